/*
 * Asks for multi-line text in a modal-style card and hands it back through a coroutine.
 */
#include "paste_notes_dialog.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "src/shared/l10n_ext.h"

namespace tavora::import {

PasteNotesDialog::PasteNotesDialog(QWidget* anchor)
    : DialogCard(anchor, QStringLiteral("Paste your notes"), QString()),
      m_field(new QPlainTextEdit(card()))
{
    setObjectName(QStringLiteral("pasteNotesDialog"));
    m_field->setObjectName(QStringLiteral("pasteNotesField"));
    const auto texts = l10n(this);
    m_field->setPlaceholderText(texts->pasteLectureNotes());
    // The limits follow the font: with a line spacing of 20 the field is between 80 and 332 pixels
    // high.
    const int lineHeight = m_field->fontMetrics().lineSpacing();
    m_field->setMinimumHeight(lineHeight * 4);
    m_field->setMaximumHeight(lineHeight * kMaxLines + 12);
    body()->addWidget(m_field);
    addButton(texts->cancel(), QVariant(), false);
    QPushButton* next = addButton(texts->continueAction(), QVariant(), true);
    next->setObjectName(QStringLiteral("pasteNotesContinue"));
    // The button's value would be fixed now, before anything is typed. Dropping the clicked
    // connections to this dialog leaves only the handler below, which reads the text at the click.
    disconnect(next, &QPushButton::clicked, this, nullptr);
    connect(next, &QPushButton::clicked, this, [this] { done(m_field->toPlainText()); });
}

void PasteNotesDialog::layoutContent()
{
    // In a window 1000 wide the card is 648 wide at x 176; at 500 it shrinks to 452 at x 24.
    const int w = std::min(kFieldWidth + 48, width() - 48);
    const int h = std::min(card()->heightForWidth(w) > 0 ? card()->heightForWidth(w)
                                                         : card()->sizeHint().height(),
                           height() - 48);
    card()->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

QCoro::Task<std::optional<QString>> PasteNotesDialog::ask(QWidget* anchor)
{
    auto* dialog = new PasteNotesDialog(anchor);
    dialog->open();
    dialog->field()->setFocus();
    const QVariant result = co_await dialog->result();
    // Continue with an empty field still gives a valid QVariant, so the caller gets an empty
    // string and not nullopt.
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toString();
}

} // namespace tavora::import
