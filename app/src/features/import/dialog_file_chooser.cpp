/*
 * Opens Qt's file dialog and hands back the chosen path as an awaitable result. The two public
 * methods just configure a dialog for a file or a folder; run() shows it, waits for it to finish,
 * reads the choice and disposes of it.
 */
#include "src/features/import/dialog_file_chooser.h"

#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>
#include <qcoro/qcorosignal.h>

namespace tavora::import {

namespace {

QCoro::Task<std::optional<QString>> run(QFileDialog* dialog)
{
    const QPointer<QFileDialog> guard(dialog);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    // The dialog belongs to the asking widget and may have been destroyed with it, so it is
    // checked before being read.
    if (!guard)
        co_return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    dialog->deleteLater();
    // The result code decides first, since a cancelled dialog can still report a selection.
    if (result != QDialog::Accepted || chosen.isEmpty())
        co_return std::nullopt;
    co_return chosen.constFirst();
}

} // namespace

QCoro::Task<std::optional<QString>> DialogFileChooser::chooseFile(QWidget* parent, QString title,
                                                                  QString filter)
{
    auto* dialog = new QFileDialog(parent, title);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(filter);
    return run(dialog);
}

QCoro::Task<std::optional<QString>> DialogFileChooser::chooseFolder(QWidget* parent,
                                                                    QString acceptLabel)
{
    // The label serves as the window title as well as the text of the accept button.
    auto* dialog = new QFileDialog(parent, acceptLabel);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, acceptLabel);
    return run(dialog);
}

} // namespace tavora::import
