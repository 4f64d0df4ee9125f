/*
 * Asks the user for images, a file or a description of an image to generate, and hands the answer
 * to the editor's media part. Each request is a coroutine that does nothing without an image
 * store. The page can be destroyed while a dialog is open, so after each wait a guard on it is
 * checked before any member is used again.
 */
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "notes_editor_media_picker.h"
#include "notes_editor_state.h"
#include "src/core/async.h"
#include "src/shared/widgets/dialog_answer.h"
#include "src/shared/widgets/file_chooser.h"

namespace tavora::notes {

EditorMediaPicker::EditorMediaPicker(QWidget* page, NotesEditorState& state,
                                     const NotesEditorPage::Options& options)
    : m_page(page), m_state(state), m_options(options)
{
}

QCoro::Task<> EditorMediaPicker::pickImages()
{
    if (!m_options.imageStore)
        co_return;
    QStringList picked;
    if (m_options.pickImagePaths) {
        // Paths supplied through the options come back without a wait, so this branch needs no
        // page check.
        picked = m_options.pickImagePaths();
    } else {
        // The guard is a local of the coroutine, so it can still be read after the wait when the
        // page is gone; it's then null.
        const QPointer<QWidget> page(m_page);
        picked = co_await chooseFilesToOpen(
            m_page, QStringLiteral("Insert image"),
            QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
            QStringLiteral("Images (*.jpg *.jpeg *.png *.gif *.webp)"), true);
        if (!page)
            co_return;
    }
    if (!picked.isEmpty())
        m_state.media().insertPickedImages(*m_options.imageStore, picked);
}

QCoro::Task<> EditorMediaPicker::pickFile()
{
    if (!m_options.imageStore)
        co_return;
    QString picked;
    if (m_options.pickFilePath) {
        picked = m_options.pickFilePath();
    } else {
        const QPointer<QWidget> page(m_page);
        const QStringList chosen = co_await chooseFilesToOpen(
            m_page, QStringLiteral("Attach file"),
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QString(), false);
        if (!page)
            co_return;
        // value(0) gives an empty string when nothing was chosen, where at(0) would be out of
        // range.
        picked = chosen.value(0);
    }
    if (!picked.isEmpty())
        m_state.media().insertPickedFile(*m_options.imageStore, picked);
}

QCoro::Task<> EditorMediaPicker::promptAndGenerateImage()
{
    if (!m_options.ai || !m_options.imageStore)
        co_return;
    const QPointer<QWidget> page(m_page);
    auto* dialog = new QDialog(dialogOwner(m_page));
    dialog->setWindowTitle(QStringLiteral("Generate image"));
    auto* layout = new QVBoxLayout(dialog);
    auto* field = new QPlainTextEdit(dialog);
    field->setPlaceholderText(QStringLiteral("Describe the image to generate…"));
    // Room for three lines plus 16 pixels: a line spacing of 17 gives 67.
    field->setFixedHeight(field->fontMetrics().lineSpacing() * 3 + 16);
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QDialogButtonBox::Cancel);
    buttons->addButton(QStringLiteral("Generate"), QDialogButtonBox::AcceptRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // The text is taken as the dialog answers, before it is deleted.
    auto description = std::make_shared<QString>();
    // The string is shared between this handler and the coroutine, so it outlives the dialog and
    // its field. Trimming makes a description of only spaces count as empty below.
    QObject::connect(dialog, &QDialog::accepted, dialog,
                     [field, description] { *description = field->toPlainText().trimmed(); });
    // The answer is kept and awaited later, so that the field gets the focus before the coroutine
    // suspends.
    auto answer = dialogAccepted(dialog);
    field->setFocus();
    const bool accepted = co_await std::move(answer);
    if (!page || !accepted || description->isEmpty())
        co_return;
    // Generation is started but not awaited here, so this coroutine ends without waiting for the
    // image.
    detach(m_state.media().generateImage(*m_options.ai, *m_options.imageStore, *description,
                                         m_options.download),
           QStringLiteral("[_generateImage]"));
}

} // namespace tavora::notes
