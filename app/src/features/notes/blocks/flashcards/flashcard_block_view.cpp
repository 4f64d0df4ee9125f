/*
 * Shows a flashcard set inside a note, with a title, its link state and a row of two fields for
 * each card, and lets the user link the set to the library. Typing goes from the fields through
 * m_linking, and present then shows its notice and reports the change. Changes from elsewhere
 * arrive through pulled and syncFromContent, which take care not to overwrite the card field being
 * typed into. Each row keeps a draft whose card id ties its two fields to a card.
 */
#include "src/features/notes/blocks/flashcards/flashcard_block_view.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "src/shared/data/flash_repository.h"

namespace tavora::notes::canvas {

// ---- LinkSetDialog

LinkSetDialog::LinkSetDialog(FlashRepository& repository, const QString& title, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("link-set-dialog"));
    setWindowTitle(QStringLiteral("Link these cards to Tavora"));
    setFixedWidth(430);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_name = new QLineEdit(title, this);
    form->addRow(QStringLiteral("Set name"), m_name);
    m_folder = new QComboBox(this);
    // The empty string stored with this entry is what folderId later turns into "no folder".
    m_folder->addItem(QStringLiteral("No folder"), QString());
    for (const auto& folder : repository.folders())
        m_folder->addItem(folder->name, folder->id);
    // The first folder is preselected when there is one.
    m_folder->setCurrentIndex(m_folder->count() > 1 ? 1 : 0);
    form->addRow(QStringLiteral("Folder"), m_folder);
    layout->addLayout(form);
    auto* note = new QLabel(
        QStringLiteral(
            "This creates one linked set. Future edits are reflected in both Notes and Folders."),
        this);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* create = new QPushButton(QStringLiteral("Create linked set"), this);
    create->setDefault(true);
    connect(create, &QPushButton::clicked, this, &QDialog::accept);
    m_create = create;
    buttons->addWidget(cancel);
    buttons->addWidget(create);
    layout->addLayout(buttons);
}

std::optional<QString> LinkSetDialog::folderId() const
{
    const QString id = m_folder->currentData().toString();
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

// ---- FlashcardBlockView

FlashcardBlockView::FlashcardBlockView(FlashcardContent* content, Inputs inputs,
                                       FlashRepository* repository, QWidget* parent)
    : SimpleBlockView(std::move(inputs), parent), m_content(content), m_repository(repository),
      m_linking(*content, repository)
{
    setObjectName(QStringLiteral("flashcard-block"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    // Room for the block's delete button, which sits over the top right corner.
    header->setContentsMargins(0, 0, 30, 0);
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("flashcard-title"));
    m_title->setPlaceholderText(QStringLiteral("Flashcard set title"));
    m_title->setFrame(false);
    QFont f = m_title->font();
    f.setPixelSize(18);
    f.setWeight(QFont::ExtraBold);
    m_title->setFont(f);
    // textEdited fires for the user's typing but not for setText, so filling the field from the
    // content does not come back as a rename.
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_syncing)
            return;
        present(m_linking.rename(text));
    });
    header->addWidget(m_title, 1);
    m_linkedChip = new QLabel(QStringLiteral("Linked"), this);
    m_linkedChip->setObjectName(QStringLiteral("flashcard-linked"));
    header->addWidget(m_linkedChip);
    auto* link = new QPushButton(QStringLiteral("Link to a folder"), this);
    link->setObjectName(QStringLiteral("flashcard-link"));
    connect(link, &QPushButton::clicked, this, &FlashcardBlockView::startLink);
    m_linkButton = link;
    header->addWidget(link);
    layout->addLayout(header);

    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("flashcard-notice"));
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    m_notice->hide();
    layout->addWidget(m_notice);

    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(6);
    layout->addSpacing(8);
    layout->addLayout(m_rowsLayout);
    auto* add = new QPushButton(QStringLiteral("Add card"), this);
    add->setObjectName(QStringLiteral("flashcard-add"));
    connect(add, &QPushButton::clicked, this, [this] {
        // The new row exists only in the view at first; the content hears of it when something is
        // typed, through applyRows.
        addRow(FlashcardDraft{});
        m_rows.back().question->setFocus();
    });
    m_addCard = add;
    layout->addWidget(add, 0, Qt::AlignLeft);

    if (m_repository)
        connect(m_repository, &FlashRepository::changed, this, &FlashcardBlockView::pulled);
    // What changed in the set while the note was closed; it reaches the file with the next save.
    if (const auto notice = m_linking.pullFromSet().notice) {
        m_notice->setText(*notice);
        m_notice->show();
    }
    // Comes after the pull, so the rows are built from the cards as they are in the set now.
    rebuildRows();
}

QLineEdit* FlashcardBlockView::questionField(int row) const
{
    // Returns null for a row outside the list, so callers have to check.
    return row >= 0 && row < rowCount() ? m_rows[std::size_t(row)].question : nullptr;
}

QLineEdit* FlashcardBlockView::answerField(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows[std::size_t(row)].answer : nullptr;
}

void FlashcardBlockView::addRow(const FlashcardDraft& draft)
{
    Row row;
    row.draft = draft;
    // The box is the parent of both fields, so deleting it in rebuildRows removes the whole row.
    row.box = new QWidget(this);
    auto* h = new QHBoxLayout(row.box);
    h->setContentsMargins(0, 0, 0, 0);
    row.question = new QLineEdit(draft.question, row.box);
    row.question->setPlaceholderText(QStringLiteral("Question"));
    row.answer = new QLineEdit(draft.answer, row.box);
    row.answer->setPlaceholderText(QStringLiteral("Answer"));
    // A row can be added at any time, so it takes the current read-only state here; setReadOnly
    // reaches only rows that exist already.
    row.question->setReadOnly(m_readOnly);
    row.answer->setReadOnly(m_readOnly);
    h->addWidget(row.question, 1);
    h->addWidget(row.answer, 1);
    connect(row.question, &QLineEdit::textEdited, this, &FlashcardBlockView::applyRows);
    connect(row.answer, &QLineEdit::textEdited, this, &FlashcardBlockView::applyRows);
    m_rowsLayout->addWidget(row.box);
    m_rows.push_back(row);
}

void FlashcardBlockView::rebuildRows()
{
    for (Row& row : m_rows)
        delete row.box;
    // The entries now point to deleted widgets and have to go before new rows are added.
    m_rows.clear();
    for (const FlashcardDraft& draft : m_linking.drafts())
        addRow(draft);
    m_syncing = true;
    // Set only when different, because setText moves the cursor to the end.
    if (m_title->text() != m_content->title)
        m_title->setText(m_content->title);
    m_syncing = false;
    updateHeader();
}

// Walks the rows and the content's drafts side by side and compares id, question and answer, so a
// different order counts as a mismatch too. Empty rows are passed over, which keeps a freshly
// added row from being rebuilt away.
bool FlashcardBlockView::rowsMatchContent() const
{
    const std::vector<FlashcardDraft> drafts = m_linking.drafts();
    std::size_t next = 0;
    for (const Row& row : m_rows) {
        if (row.draft.isEmpty() && row.question->text().isEmpty() && row.answer->text().isEmpty())
            continue; // an empty row is no card
        if (next >= drafts.size() || drafts[next].cardId != row.draft.cardId ||
            drafts[next].question != row.question->text() ||
            drafts[next].answer != row.answer->text())
            return false;
        ++next;
    }
    // Every draft must have found its row. The exception is content with a single empty draft: its
    // row was skipped above, so next is 0 and not 1, yet the two agree.
    return next == drafts.size() || (drafts.size() == 1 && drafts[0].isEmpty());
}

void FlashcardBlockView::applyRows()
{
    std::vector<FlashcardDraft> drafts;
    drafts.reserve(m_rows.size());
    for (Row& row : m_rows) {
        row.draft.question = row.question->text();
        row.draft.answer = row.answer->text();
        drafts.push_back(row.draft);
    }
    // The drafts have the order and number of the rows, so the ids can be copied back by index.
    // Without that, the next keystroke would hand in a new card without its id again.
    const FlashcardLinking::Outcome outcome = m_linking.applyDrafts(drafts);
    // New cards learned their ids.
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i].draft.cardId = drafts[i].cardId;
    present(outcome);
}

void FlashcardBlockView::present(const FlashcardLinking::Outcome& outcome)
{
    // An outcome without a notice leaves an earlier message standing.
    if (outcome.notice) {
        m_notice->setText(*outcome.notice);
        m_notice->show();
    }
    updateHeader();
    if (outcome.changed)
        reportChange(m_content->title);
}

void FlashcardBlockView::pulled()
{
    const FlashcardLinking::Outcome outcome = m_linking.pullFromSet();
    // The repository may signal a change that leaves this set as it was; then the fields are not
    // touched.
    if (!outcome.changed)
        return;
    if (outcome.notice)
        present(outcome); // unlinking is worth a save
    // Needed after present as well, which refreshes the header but not the rows.
    syncFromContent();
}

void FlashcardBlockView::syncFromContent()
{
    if (!rowsMatchContent()) {
        // Keep the row being typed into when the content still holds its card.
        QWidget* focused = focusWidget();
        // Focus in the title does not count as typing in a card, so the rows may then be rebuilt.
        const bool typing = focused && focused != m_title && isAncestorOf(focused);
        if (!typing) {
            rebuildRows();
        } else {
            // Rebuilding would delete the field under the cursor, so rows are matched by card id
            // and updated in place. This neither adds nor removes rows; that waits for a rebuild.
            for (Row& row : m_rows) {
                for (const FlashcardDraft& d : m_linking.drafts()) {
                    if (d.cardId != row.draft.cardId)
                        continue;
                    if (!row.question->hasFocus() && row.question->text() != d.question)
                        row.question->setText(d.question);
                    if (!row.answer->hasFocus() && row.answer->text() != d.answer)
                        row.answer->setText(d.answer);
                    // Takes over the whole draft even when a field kept its own text; applyRows
                    // reads the fields again at the next edit.
                    row.draft = d;
                }
            }
        }
    }
    m_syncing = true;
    if (!m_title->hasFocus() && m_title->text() != m_content->title)
        m_title->setText(m_content->title);
    m_syncing = false;
    updateHeader();
}

void FlashcardBlockView::updateHeader()
{
    const bool linked = m_linking.isLinked();
    m_linkedChip->setVisible(linked);
    m_linkButton->setVisible(!linked);
    // An unlinked set shows the button even when it cannot be used, and it stays disabled without
    // a repository or in a read-only note.
    m_linkButton->setEnabled(m_repository && !m_readOnly);
    m_title->setReadOnly(m_readOnly);
    m_addCard->setVisible(!m_readOnly);
}

void FlashcardBlockView::setReadOnly(bool readOnly)
{
    SimpleBlockView::setReadOnly(readOnly);
    for (Row& row : m_rows) {
        row.question->setReadOnly(readOnly);
        row.answer->setReadOnly(readOnly);
    }
    updateHeader();
}

void FlashcardBlockView::startLink()
{
    // The last condition keeps a second dialog from opening over the first.
    if (!m_repository || m_linking.isLinked() || m_dialog)
        return;
    // The dialog reads the folders once, while it is built, so opening it before the library has
    // loaded would offer an incomplete list.
    if (!m_repository->isInitialized()) {
        m_notice->setText(QStringLiteral("The library is still loading. Try again in a moment."));
        m_notice->show();
        return;
    }
    m_dialog = new LinkSetDialog(*m_repository, m_content->title, this);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_dialog, &QDialog::accepted, this, [this] {
        // When linking fails, the rows and the notice stay as they were and no change is reported.
        if (!m_dialog || !m_linking.link(m_dialog->nameField()->text(), m_dialog->folderId()))
            return;
        m_notice->hide();
        // Gives the rows the drafts as they stand after linking, card ids included.
        rebuildRows();
        reportChange(m_content->title);
    });
    // open returns at once, so the result arrives through the accepted signal and not here.
    m_dialog->open();
}

} // namespace tavora::notes::canvas
