/*
 * Turns the end of a QDialog into the result of a coroutine. Either finished or destroyed posts
 * the answer to the application's event queue, and the waiting coroutine completes from there.
 * dialogAccepted() builds on dialogResult() and also deletes the dialog.
 */
#include "src/shared/widgets/dialog_answer.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <memory>

#include "src/core/async.h"

namespace tavora {

QCoro::Task<int> dialogResult(QDialog* dialog)
{
    Completer<int> answer;
    const auto answerLater = [answer](int result) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [answer, result]() mutable { answer.complete(result); },
            Qt::QueuedConnection);
    };
    // A queued wait on the dialog's own signal would never resume once the dialog is gone.
    auto gone = std::make_shared<QMetaObject::Connection>();
    *gone = QObject::connect(dialog, &QObject::destroyed,
                             [answerLater] { answerLater(QDialog::Rejected); });
    // The destroyed connection is cut first, so deleting the answered dialog later does not post a
    // second answer.
    QObject::connect(dialog, &QDialog::finished, dialog, [gone, answerLater](int result) {
        QObject::disconnect(*gone);
        answerLater(result);
    });
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    co_return co_await answer.wait();
}

QCoro::Task<bool> dialogAccepted(QDialog* dialog)
{
    // Turns null if the dialog dies during the wait, and deleteLater() is then skipped.
    const QPointer<QDialog> guard(dialog);
    auto answer = dialogResult(dialog);
    const int result = co_await answer;
    if (guard)
        guard->deleteLater();
    co_return result == QDialog::Accepted;
}

QWidget* dialogOwner(QWidget* anchor)
{
    return anchor ? anchor->window() : nullptr;
}

} // namespace tavora
