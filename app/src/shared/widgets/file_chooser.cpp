/*
 * Puts up Qt's open dialog and hands the answer back as a coroutine task. Each request takes the
 * same path: newFileDialog builds the dialog in an existing start folder, the caller adds what is
 * special to it, and runFileDialog awaits the result, collects the paths and disposes of the
 * dialog. A cancel and a dialog destroyed with its window both come out as an empty list, or as
 * nullopt where one path is asked for.
 */
#include "src/shared/widgets/file_chooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#include "src/shared/widgets/dialog_answer.h"

namespace tavora {

namespace {

QString homeFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
}

// Qt takes the last part of a folder that does not exist (no ~/Pictures yet) for the name of
// the file to open; start in the nearest folder that does.
QString existingFolder(const QString& folder)
{
    // QDir reads an empty path as the current directory, so an empty folder is passed on before it
    // can turn into that.
    if (folder.isEmpty())
        return folder;
    QString path = QDir(folder).absolutePath();
    while (!QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).path();
        // The root is its own parent, so the climb has to end here.
        if (parent == path)
            return homeFolder();
        path = parent;
    }
    return path;
}

QFileDialog* newFileDialog(QWidget* anchor, const QString& title, const QString& folder,
                           const QString& filter, QFileDialog::FileMode mode)
{
    auto* dialog = new QFileDialog(dialogOwner(anchor), title, existingFolder(folder), filter);
    dialog->setObjectName(QStringLiteral("tavoraFileDialog"));
    dialog->setFileMode(mode);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Qt's own dialog: the same under every desktop and drivable under a virtual display.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    return dialog;
}

QCoro::Task<QStringList> runFileDialog(QFileDialog* dialog)
{
    // The dialog belongs to another widget and can be destroyed during the wait; the guard then
    // reads null and the dialog is not touched again.
    const QPointer<QFileDialog> guard(dialog);
    auto answer = dialogResult(dialog);
    const int result = co_await answer;
    if (!guard)
        co_return QStringList{};
    const QStringList chosen = guard->selectedFiles();
    // The paths are copied out first; deleteLater keeps the dialog alive until the event loop runs
    // again, as this may resume from inside one of its own signals.
    guard->deleteLater();
    co_return result == QDialog::Accepted ? chosen : QStringList{};
}

QCoro::Task<std::optional<QString>> firstChosen(QFileDialog* dialog)
{
    const QStringList chosen = co_await runFileDialog(dialog);
    if (chosen.isEmpty())
        co_return std::nullopt;
    co_return chosen.first();
}

} // namespace

QCoro::Task<QStringList> chooseFilesToOpen(QWidget* anchor, QString title, QString folder,
                                           QString filter, bool several, QString objectName)
{
    QFileDialog* dialog =
        newFileDialog(anchor, title, folder, filter,
                      several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!objectName.isEmpty())
        dialog->setObjectName(objectName);
    return runFileDialog(dialog);
}

QCoro::Task<std::optional<QString>> DialogFileChooser::chooseFile(QWidget* anchor, QString title,
                                                                  QString filter)
{
    return firstChosen(
        newFileDialog(anchor, title, homeFolder(), filter, QFileDialog::ExistingFile));
}

QCoro::Task<QStringList> DialogFileChooser::chooseFiles(QWidget* anchor, QString title,
                                                        QString filter)
{
    return chooseFilesToOpen(anchor, title, homeFolder(), filter, true);
}

QCoro::Task<std::optional<QString>> DialogFileChooser::chooseFolder(QWidget* anchor,
                                                                    QString acceptLabel)
{
    auto* dialog =
        newFileDialog(anchor, acceptLabel, homeFolder(), QString(), QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, acceptLabel);
    return firstChosen(dialog);
}

} // namespace tavora
