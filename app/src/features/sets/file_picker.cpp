#include "src/features/sets/file_picker.h"

#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>
#include <qcoro/qcorosignal.h>

namespace tavora::sets {

namespace {

QCoro::Task<QStringList> runDialog(QWidget* anchor, QString title, QString filter,
                                   QFileDialog::FileMode mode)
{
    auto* dialog =
        new QFileDialog(anchor ? anchor->window() : nullptr, title,
                        QStandardPaths::writableLocation(QStandardPaths::HomeLocation), filter);
    dialog->setObjectName(QStringLiteral("tavoraFileDialog"));
    dialog->setFileMode(mode);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Qt's own dialog: the same under every desktop and drivable under a virtual display.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    const QPointer<QFileDialog> guard(dialog);
    dialog->open();
    const int result = co_await qCoro(dialog, &QFileDialog::finished);
    if (!guard)
        co_return QStringList{};
    // Read before the dialog goes: deleted on close, it could be gone by the time this
    // coroutine resumes.
    const QStringList chosen = guard->selectedFiles();
    guard->deleteLater();
    co_return result == QDialog::Accepted ? chosen : QStringList{};
}

} // namespace

QCoro::Task<std::optional<QString>> DialogFilePicker::pickFile(QWidget* anchor, QString title,
                                                               QString filter)
{
    const QStringList files =
        co_await runDialog(anchor, std::move(title), std::move(filter), QFileDialog::ExistingFile);
    if (files.isEmpty())
        co_return std::nullopt;
    co_return files.first();
}

QCoro::Task<QStringList> DialogFilePicker::pickFiles(QWidget* anchor, QString title, QString filter)
{
    co_return co_await runDialog(anchor, std::move(title), std::move(filter),
                                 QFileDialog::ExistingFiles);
}

} // namespace tavora::sets
