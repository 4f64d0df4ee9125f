/*
 * Asks the AI service for a mnemonic for each card of a set and lists the results as they come.
 * showMnemonicsSheet() puts the widget in a sheet and starts run(), which handles one card at a
 * time and adds a row for each result. The header, bar and visible page are derived by refresh()
 * from m_running, m_processed and m_results, so it must follow any change to them. The widget can
 * be destroyed while run() waits, hence the guard check after each co_await.
 */
#include "mnemonics_sheet.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "sets_look.h"
#include "src/core/async.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/services/ai_service.h"
#include "src/shared/widgets/sheet.h"

namespace tavora::sets {

MnemonicsSheet::MnemonicsSheet(AiService& ai, FlashSet set, QWidget* parent)
    : QWidget(parent), m_ai(ai), m_set(std::move(set))
{
    setObjectName(QStringLiteral("mnemonicsSheet"));
    styleWhitePanel(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 16);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("🧠  Mnemonics — ") + m_set.name, this);
    title->setObjectName(QStringLiteral("mnemonicsTitle"));
    styleSetText(title, SetText::heading);
    // By default QLabel guesses the format, and a name that looks like HTML would be rendered
    // instead of shown as typed.
    title->setTextFormat(Qt::PlainText);
    header->addWidget(title, 1);
    m_progressText = new QLabel(this);
    styleSetText(m_progressText, SetText::grey);
    header->addWidget(m_progressText);
    column->addLayout(header);
    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(4);
    column->addWidget(m_bar);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    styleSetText(divider, SetText::divider);
    column->addWidget(divider);

    auto* pages = new QWidget(this);
    m_stack = new QStackedLayout(pages);
    auto* empty = new QLabel(l10n(this)->noMnemonics(), pages);
    empty->setObjectName(QStringLiteral("noMnemonics"));
    empty->setAlignment(Qt::AlignCenter);
    // The empty text must be added first and the list second, since refresh() selects them as
    // pages 0 and 1.
    m_stack->addWidget(empty);
    auto* scroll = new QScrollArea(pages);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    m_rows = new QVBoxLayout(list);
    // Stays the last item of the layout and pushes the rows to the top; run() inserts in front of
    // it.
    m_rows->addStretch(1);
    scroll->setWidget(list);
    m_stack->addWidget(scroll);
    column->addWidget(pages, 1);
    refresh();
}

QString MnemonicsSheet::progressText() const
{
    return QString::number(m_processed) + QStringLiteral(" / ") +
           QString::number(m_set.cards.size());
}

QColor MnemonicsSheet::qualityColor(const QString& quality)
{
    if (quality == QStringLiteral("good"))
        return QColor(kMnemonicGood);
    if (quality == QStringLiteral("neutral"))
        return QColor(kMnemonicNeutral);
    // Any other value, the empty string included, gets this colour.
    return QColor(kMnemonicPoor);
}

QString MnemonicsSheet::qualityLabel(const QString& quality)
{
    // Both parts of an empty string are empty, so an empty quality gives an empty label.
    return quality.left(1).toUpper() + quality.mid(1);
}

QCoro::Task<> MnemonicsSheet::run()
{
    // Made before the first suspension, while the widget surely exists.
    const ObjectGuard alive(this);
    // Set before the tier is awaited, so the bar and the list page already show during that wait.
    m_running = true;
    refresh();
    auto reading = m_ai.getTier();
    m_tier = co_await std::move(reading);
    if (!alive)
        co_return;
    // The loop keeps its place in m_set.cards across suspensions, so that list must not change
    // during a run. as_const keeps the loop from detaching the shared list.
    for (const FlashCard& card : std::as_const(m_set.cards)) {
        auto asking = m_ai.findMnemonic(card.question, card.answer, m_tier);
        const auto result = co_await std::move(asking);
        if (!alive)
            co_return;
        // Counts cards without a result too, so the progress reaches the total even when some
        // requests fail.
        ++m_processed;
        if (result) {
            m_results.append({card, *result});
            // Lands just before the stretch: with two rows present count() is 3, and the new row
            // goes in at 2, after the older ones.
            m_rows->insertWidget(m_rows->count() - 1, resultRow(m_results.last(), this));
        }
        refresh();
    }
    m_running = false;
    refresh();
}

void MnemonicsSheet::refresh()
{
    m_progressText->setVisible(m_running);
    m_progressText->setText(progressText());
    m_bar->setVisible(m_running);
    // A range of 0 to 0 would turn QProgressBar into a busy indicator, so an empty set gets 0 to 1
    // with the value 0.
    m_bar->setRange(0, std::max<int>(1, int(m_set.cards.size())));
    m_bar->setValue(m_set.cards.isEmpty() ? 0 : m_processed);
    // The empty text shows only while nothing runs; during a run the list page stays up even
    // before its first row.
    m_stack->setCurrentIndex(m_results.isEmpty() && !m_running ? 0 : 1);
}

QWidget* MnemonicsSheet::resultRow(const Entry& entry, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("mnemonicRow"));
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 8, 0, 8);
    auto* question = new QLabel(entry.card.question, row);
    question->setTextFormat(Qt::PlainText);
    question->setWordWrap(true);
    styleSetText(question, SetText::strong);
    column->addWidget(question);
    auto* line = new QHBoxLayout;
    auto* quality = new QLabel(qualityLabel(entry.result.quality), row);
    quality->setObjectName(QStringLiteral("mnemonicQuality"));
    const QColor colour = qualityColor(entry.result.quality);
    styleMnemonicQuality(quality, colour);
    line->addWidget(quality);
    auto* note = new QLabel(row);
    styleSetText(note, SetText::greyCaption);
    // Cut once to 360 pixels with the label's font metrics, so the style has to be applied first.
    // The row does not cut it again when resized.
    note->setText(note->fontMetrics().elidedText(entry.result.qualityNote, Qt::ElideRight, 360));
    line->addWidget(note, 1);
    column->addLayout(line);
    auto* mnemonic = new QLabel(entry.result.mnemonic, row);
    mnemonic->setTextFormat(Qt::PlainText);
    mnemonic->setWordWrap(true);
    column->addWidget(mnemonic);
    return row;
}

void showMnemonicsSheet(QWidget* anchor, AiService& ai, FlashSet set)
{
    // Made inside its sheet, so that it finds its window's texts.
    auto* sheet = new Sheet(anchor);
    auto* content = new MnemonicsSheet(ai, std::move(set), sheet);
    sheet->setContent(content);
    sheet->setObjectName(QStringLiteral("mnemonicsSheetOverlay"));
    sheet->setSnapFractions({0.4, 0.75, 0.95});
    sheet->setFraction(0.75);
    sheet->open();
    // Called once the content sits in the open sheet. run() works at once up to its first
    // suspension, and the rest goes on after this function has returned.
    detach(content->run(), QStringLiteral("mnemonics"));
}

} // namespace tavora::sets
