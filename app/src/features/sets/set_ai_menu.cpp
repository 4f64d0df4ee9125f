/*
 * Builds the two AI sheets of a set. Both follow the same path: a static list of entries becomes a
 * column of buttons on a panel, the panel goes into a sheet over the anchor, and a click dismisses
 * the sheet and then hands the choice to the caller's callback. What a choice leads to is decided
 * by that callback, not here. No state is kept between calls; what a click needs is copied into
 * its handler. The rows have to be in place before the panel's height is measured, and the sheet
 * is opened last.
 */
#include "set_ai_menu.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "sets_look.h"
#include "sets_screens.h"
#include "src/features/import/import_screens.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/sheet.h"
#include "src/shell/screen_request.h"

namespace tavora::sets {

// The list grows with the number of cards. An empty set gets three entries (generate, OCR, fact
// check), one card adds mnemonics and chat for five, and from two cards on the duplicate search
// makes it six, in third place.
QList<SetAiMenuEntry> SetAiMenu::entries(const FlashSet& set)
{
    const auto id = [](const char* screen) { return QString::fromLatin1(screen); };
    const bool hasCards = !set.cards.isEmpty();
    QList<SetAiMenuEntry> list{
        {QStringLiteral("auto_awesome"), QStringLiteral("Generate with AI"),
         id(import::kDocumentImportScreen)},
        {QStringLiteral("image"), QStringLiteral("OCR — scan image"), id(import::kOcrImportScreen)},
    };
    // A pair takes two cards; runFindDuplicates has the same lower limit.
    if (set.cards.size() >= 2)
        list.append({QStringLiteral("search"), QStringLiteral("Find duplicates"),
                     id(kFindDuplicatesScreen)});
    // Listed for an empty set too; runFactCheck returns at once when there are no cards.
    list.append(
        {QStringLiteral("check_circle"), QStringLiteral("Fact-check cards"), id(kFactCheckScreen)});
    if (hasCards) {
        list.append({QStringLiteral("psychology"), QStringLiteral("Find mnemonics"),
                     id(kFindMnemonicsScreen)});
        list.append({QStringLiteral("chat_bubble_outline"), QStringLiteral("Chat with deck"),
                     id(kDeckChatScreen)});
    }
    return list;
}

// The set is read only while the rows are built, so it need not outlive this call; open is copied
// into each row's handler and must stay valid for as long as the sheet can be clicked.
void SetAiMenu::show(QWidget* anchor, const FlashSet& set,
                     std::function<void(const SetAiMenuEntry&)> open)
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("setAiMenu"));
    styleWhitePanel(panel);
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(16, 4, 16, 24);
    auto* heading = new QLabel(QStringLiteral("AI tools"), panel);
    styleSetText(heading, SetText::sheetTitle);
    rows->addWidget(heading);
    auto* sheet = new Sheet(anchor, panel);
    sheet->setObjectName(QStringLiteral("setAiMenuOverlay"));
    // Becomes null when the sheet is destroyed, so a handler never calls dismiss on a dead one.
    const QPointer<Sheet> guard(sheet);
    for (const SetAiMenuEntry& entry : entries(set)) {
        auto* row =
            new QPushButton(iconText(entry.icon) + QStringLiteral("   ") + entry.title, panel);
        row->setObjectName(QStringLiteral("setAiMenuRow"));
        row->setAccessibleName(entry.title);
        row->setCursor(Qt::PointingHandCursor);
        styleAiMenuRow(row);
        // The entry is copied because the list it comes from is gone when the loop ends. With the
        // panel as context, the connection ends when the panel is destroyed.
        QObject::connect(row, &QPushButton::clicked, panel, [guard, entry, open] {
            if (guard)
                guard->dismiss();
            open(entry);
        });
        rows->addWidget(row);
    }
    // Measured after the loop, since the size hint counts only the rows added so far.
    panel->setMinimumHeight(panel->sizeHint().height());
    sheet->open();
}

// The same three entries for every set, each marked with an enum value instead of a screen name,
// so the caller chooses how to start the tool.
QList<SetAiToolEntry> SetAiMenu::toolEntries()
{
    return {
        {SetAiTool::generate, QStringLiteral("auto_awesome"), QStringLiteral("Generate with AI"),
         QStringLiteral("From notes, a PDF, a document or images")},
        {SetAiTool::ocr, QStringLiteral("document_scanner"), QStringLiteral("OCR image → cards"),
         QStringLiteral("Extract text from a photo or scan")},
        {SetAiTool::excel, QStringLiteral("grid_on"), QStringLiteral("Convert Excel → cards"),
         QStringLiteral("Import a spreadsheet or CSV")},
    };
}

void SetAiMenu::showTools(QWidget* anchor, std::function<void(SetAiTool)> start)
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("setAiToolsSheet"));
    styleWhitePanel(panel);
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(16, 4, 16, 24);
    rows->setSpacing(4);
    auto* sheet = new Sheet(anchor, panel);
    sheet->setObjectName(QStringLiteral("setAiToolsOverlay"));
    const QPointer<Sheet> guard(sheet);
    for (const SetAiToolEntry& entry : toolEntries()) {
        // The button has no text of its own; its labels lie in a layout on top of it. The
        // accessible name below therefore carries the title for screen readers.
        auto* row = new QPushButton(panel);
        row->setObjectName(QStringLiteral("setAiToolRow"));
        row->setAccessibleName(entry.title);
        row->setCursor(Qt::PointingHandCursor);
        styleAiToolRow(row);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(10, 10, 10, 10);
        line->setSpacing(14);
        auto* icon = new QLabel(iconText(entry.icon), row);
        icon->setFont(iconFont(24));
        styleSetText(icon, SetText::accent);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = new QLabel(entry.title, row);
        styleSetText(title, SetText::toolTitle);
        auto* subtitle = new QLabel(entry.subtitle, row);
        subtitle->setObjectName(QStringLiteral("setAiToolSubtitle"));
        styleSetText(subtitle, SetText::rowText);
        // Mouse events pass by the labels to the button beneath, so the whole row acts as one
        // click target.
        for (QLabel* label : {icon, title, subtitle})
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(title);
        texts->addWidget(subtitle);
        line->addWidget(icon);
        // The stretch gives the texts the width that the icon leaves over.
        line->addLayout(texts, 1);
        // A button does not take its layout's height by itself.
        row->setMinimumHeight(line->sizeHint().height());
        QObject::connect(row, &QPushButton::clicked, panel, [guard, tool = entry.tool, start] {
            if (guard)
                guard->dismiss();
            start(tool);
        });
        rows->addWidget(row);
    }
    panel->setMinimumHeight(panel->sizeHint().height());
    sheet->open();
}

} // namespace tavora::sets
