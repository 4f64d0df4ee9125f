#include "src/features/notes/blocks/block_file_dialog.h"

#include <QFileDialog>
#include <qcoro/qcorosignal.h>

namespace tavora::notes::canvas {

QCoro::Task<QStringList> chooseFilesToOpen(QPointer<QWidget> anchor, QString title, QString folder,
                                           QString filter, bool several)
{
    auto* dialog = new QFileDialog(anchor ? anchor->window() : nullptr, title, folder, filter);
    dialog->setObjectName(QStringLiteral("block-open-dialog"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    // Qt's own dialog: the same under every desktop and drivable under a virtual display.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    const QPointer<QFileDialog> guard(dialog);
    dialog->open();
    const int result = co_await qCoro(dialog, &QFileDialog::finished);
    if (!guard)
        co_return QStringList{};
    // Read before the dialog goes.
    const QStringList chosen = guard->selectedFiles();
    guard->deleteLater();
    co_return result == QDialog::Accepted ? chosen : QStringList{};
}

} // namespace tavora::notes::canvas
