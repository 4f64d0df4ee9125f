/*
 * Awaits a dialog's finished signal to get a yes or no, and finds a widget's window.
 */
#include "dialog_answer.h"

#include <QDialog>
#include <QPointer>
#include <qcoro/qcorosignal.h>

namespace tavora::cards {

QCoro::Task<bool> dialogAccepted(QDialog* dialog)
{
    // Goes null if the dialog is destroyed during the wait, for instance with its parent.
    const QPointer<QDialog> guard(dialog);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    if (!guard)
        co_return false;
    guard->deleteLater();
    co_return result == QDialog::Accepted;
}

QWidget* dialogOwner(QWidget* anchor)
{
    return anchor ? anchor->window() : nullptr;
}

} // namespace tavora::cards
