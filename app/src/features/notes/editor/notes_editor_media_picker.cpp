#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "notes_editor_media_picker.h"
#include "notes_editor_state.h"
#include "src/core/async.h"

namespace tavora::notes {

EditorMediaPicker::EditorMediaPicker(QWidget* page, NotesEditorState& state,
                                     const NotesEditorPage::Options& options)
    : m_page(page), m_state(state), m_options(options)
{
}

void EditorMediaPicker::pickImages()
{
    if (!m_options.imageStore)
        return;
    const QStringList picked =
        m_options.pickImagePaths
            ? m_options.pickImagePaths()
            : QFileDialog::getOpenFileNames(
                  m_page, QStringLiteral("Insert image"),
                  QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                  QStringLiteral("Images (*.jpg *.jpeg *.png *.gif *.webp)"));
    if (!picked.isEmpty())
        m_state.media().insertPickedImages(*m_options.imageStore, picked);
}

void EditorMediaPicker::pickFile()
{
    if (!m_options.imageStore)
        return;
    const QString picked =
        m_options.pickFilePath
            ? m_options.pickFilePath()
            : QFileDialog::getOpenFileName(
                  m_page, QStringLiteral("Attach file"),
                  QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (!picked.isEmpty())
        m_state.media().insertPickedFile(*m_options.imageStore, picked);
}

void EditorMediaPicker::promptAndGenerateImage()
{
    if (!m_options.ai || !m_options.imageStore)
        return;
    QDialog dialog(m_page);
    dialog.setWindowTitle(QStringLiteral("Generate image"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* field = new QPlainTextEdit(&dialog);
    field->setPlaceholderText(QStringLiteral("Describe the image to generate…"));
    field->setFixedHeight(field->fontMetrics().lineSpacing() * 3 + 16);
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QDialogButtonBox::Cancel);
    buttons->addButton(QStringLiteral("Generate"), QDialogButtonBox::AcceptRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    field->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString description = field->toPlainText().trimmed();
    if (description.isEmpty())
        return;
    detach(m_state.media().generateImage(*m_options.ai, *m_options.imageStore, description,
                                         m_options.download),
           QStringLiteral("[_generateImage]"));
}

} // namespace tavora::notes
