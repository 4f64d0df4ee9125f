#pragma once

// For tests that link the App's layers (it uses core's Completer).

#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include "src/core/async.h"

namespace tavora::test {

// Waits for the timer's next timeout, whether or not it is running yet. The slot takes no
// arguments: QCoro's signal awaiter takes every argument of the signal, and the private tag of
// QTimer::timeout reaches it as a null reference (undefined behaviour). Awaiting the timer
// itself would return at once while it is not running.
inline QCoro::Task<> nextTimeout(QTimer& timer)
{
    Completer<bool> fired;
    // Dropped with the frame, so that a task destroyed while waiting is never resumed.
    struct Connection {
        QMetaObject::Connection handle;
        ~Connection() { QObject::disconnect(handle); }
    } connection{QObject::connect(&timer, &QTimer::timeout, &timer,
                                  [fired]() mutable { fired.complete(true); })};
    auto waiting = fired.wait();
    co_await std::move(waiting);
}

} // namespace tavora::test
