/*
 * Turns a set of export, print, share and import callbacks into a list of rows and shows them in a
 * modal sheet. exportSheetEntries() picks the rows that have a callback; openExportSheet() builds
 * a button for each and wires it to its index in the list. A click closes the sheet with that
 * index, and the finished handler looks the entry up again and queues its action. The order of the
 * list must therefore not change between building the rows and the lookup.
 */
#include "export_sheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "l10n/app_localizations.h"
#include "panels_look.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/sheet.h"

namespace tavora::notes {

namespace {

// The largest share of the host's height the sheet rests at.
constexpr double kExportSheetMaxFraction = 0.85;

// A push button that carries its own layout of icon, title and optional subtitle. The button has
// no text, so the accessible name and description must be set by hand.
QPushButton* exportSheetRow(const ExportSheetEntry& entry, QWidget* parent)
{
    auto* row = new QPushButton(parent);
    row->setObjectName(QStringLiteral("exportSheetRow"));
    row->setAccessibleName(entry.title);
    row->setAccessibleDescription(entry.subtitle);
    row->setCursor(Qt::PointingHandCursor);
    styleExportSheetRow(row);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(10, 10, 10, 10);
    line->setSpacing(14);
    auto* glyph = new QLabel(iconText(entry.icon), row);
    glyph->setFont(iconFont(22));
    glyph->setFixedWidth(26);
    glyph->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    line->addWidget(glyph);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Plain text: a title never renders markup.
    auto* title = new QLabel(entry.title, row);
    title->setTextFormat(Qt::PlainText);
    texts->addWidget(title);
    // Stays null without a subtitle, so the title stands alone; the styling call and the loop
    // below are handed that null.
    QLabel* subtitle = nullptr;
    if (!entry.subtitle.isEmpty()) {
        subtitle = new QLabel(entry.subtitle, row);
        subtitle->setTextFormat(Qt::PlainText);
        texts->addWidget(subtitle);
    }
    line->addLayout(texts, 1);
    styleExportSheetTexts(glyph, title, subtitle);
    // Hover and clicks have to reach the button. Labels that took mouse events would leave dead
    // spots on the row.
    for (QLabel* label : {glyph, title, subtitle})
        if (label)
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A push button computes its size hint from its own text and icon, not from a layout inside
    // it, so without this the row could be too low for its labels.
    row->setMinimumHeight(line->sizeHint().height());
    return row;
}

} // namespace

// The order here is the order on screen. An action that is not given leaves no gap: the later rows
// move up and the indices with them.
QList<ExportSheetEntry> exportSheetEntries(const AppLocalizations& texts,
                                           const ExportSheetActions& actions)
{
    QList<ExportSheetEntry> entries;
    if (actions.exportPdf)
        entries.append({QStringLiteral("picture_as_pdf"), texts.exportAsPdf(),
                        QStringLiteral("Save to a file you choose"), actions.exportPdf});
    if (actions.printPdf)
        entries.append({QStringLiteral("print"), QStringLiteral("Print PDF"),
                        QStringLiteral("Open the system print dialog"), actions.printPdf});
    if (actions.sharePdf)
        entries.append(
            {QStringLiteral("share"), QStringLiteral("Share as PDF"), QString(), actions.sharePdf});
    if (actions.exportMarkdown)
        entries.append({QStringLiteral("description"), texts.exportAsMarkdown(),
                        QStringLiteral(".md — keeps math as $…$ / $$…$$"), actions.exportMarkdown});
    if (actions.exportWord)
        entries.append({QStringLiteral("article"), QStringLiteral("Export as Word"),
                        QStringLiteral(".docx — math embedded as images"), actions.exportWord});
    if (actions.saveBundle)
        entries.append({QStringLiteral("download"), QStringLiteral("Save Mirel' Notes file"),
                        QStringLiteral(".vidazurero — add it directly to Files or Finder"),
                        actions.saveBundle});
    if (actions.exportBundle)
        entries.append({QStringLiteral("share"), QStringLiteral("Share as Mirel' Notes file"),
                        QStringLiteral(".vidazurero — keeps everything editable"),
                        actions.exportBundle});
    // The trailing true asks for a divider above the row, setting the import apart from the
    // exports.
    if (actions.importDocument)
        entries.append({QStringLiteral("upload_file"), QStringLiteral("Import document…"),
                        QStringLiteral("Open .vidazurero, Word, PDF or Pages files"),
                        actions.importDocument, true});
    return entries;
}

Sheet* openExportSheet(QWidget* anchor, QList<ExportSheetEntry> entries)
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("exportSheet"));
    styleExportSheetPanel(panel);
    auto* outer = new QVBoxLayout(panel);
    outer->setContentsMargins(12, 0, 12, 20);
    auto* scroll = new QScrollArea(panel);
    scroll->setObjectName(QStringLiteral("exportSheetScroll"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    // The list has its layout but no rows yet. Rows added later still count, because the scroll
    // area resizes the list with its content.
    scroll->setWidget(list);
    outer->addWidget(scroll);

    auto* sheet = new Sheet(anchor, panel);
    sheet->setObjectName(QStringLiteral("exportSheetOverlay"));
    for (int i = 0; i < entries.size(); ++i) {
        // No divider above the first row: when the import is the sole entry it has index 0 and
        // stands without a line.
        if (entries[i].dividerAbove && i > 0) {
            auto* line = new QFrame(list);
            line->setObjectName(QStringLiteral("exportSheetDivider"));
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Plain);
            rows->addWidget(line);
        }
        QPushButton* row = exportSheetRow(entries[i], list);
        // The index is captured by value, so each row reports its own position.
        QObject::connect(row, &QPushButton::clicked, sheet, [sheet, i] { sheet->done(i); });
        rows->addWidget(row);
    }
    // The action starts once the sheet is gone from the screen: a dialog it opens is not
    // under it, and a long build does not freeze the sheet in view.
    QObject::connect(sheet, &ModalOverlay::finished, sheet,
                     [entries = std::move(entries)](const QVariant& chosen) {
                         // The entries now live in this handler, which is why the loop over them
                         // had to come first. A result that is invalid, not a number or outside
                         // the list starts nothing.
                         bool ok = false;
                         const int index = chosen.toInt(&ok);
                         if (!chosen.isValid() || !ok || index < 0 || index >= entries.size() ||
                             !entries[index].action)
                             return;
                         // The timer keeps its own copy of the action, so it can still run after
                         // the sheet and this handler are gone.
                         QTimer::singleShot(0, entries[index].action);
                     });
    // Rests at the height of its rows, with the drag handle above them, up to the cap; more
    // rows scroll.
    const int host = ModalOverlay::overlayHost(anchor)->height();
    // Without a host height the division below has no meaning, and the sheet keeps the snap points
    // it came with.
    if (host > 0) {
        const int wanted =
            list->sizeHint().height() + outer->contentsMargins().bottom() + Sheet::kHandleHeight;
        // In a host 800 high, a wanted height of 400 rests at 0.5; 760 would be 0.95 and is held
        // to 0.85, with the remaining rows reached by scrolling.
        sheet->setSnapFractions({std::min(kExportSheetMaxFraction, double(wanted) / host)});
    }
    // Opened last, when the rows, the handler and the resting height are in place.
    sheet->open();
    return sheet;
}

} // namespace tavora::notes
