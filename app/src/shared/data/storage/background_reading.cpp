#include "src/shared/data/storage/background_reading.h"

#include <QFutureWatcher>
#include <QTimer>
#include <utility>

#include "src/core/async.h"

namespace tavora::detail {

QCoro::Task<std::optional<QString>> readingSettled(QFuture<void> done,
                                                   std::shared_ptr<ReadControl> control)
{
    // A stop asked for wins over a job that happened to finish: the caller asked for no result.
    if (control->isStopped())
        co_return control->stopText();
    if (done.isFinished())
        co_return std::nullopt;
    Completer<std::optional<QString>> settled;
    // Dropped with the frame when nobody waits any more, so no signal resumes a gone frame.
    struct Owned {
        QObject* object;
        ~Owned() { delete object; }
    } owned{new QObject};
    QObject* context = owned.object;
    auto* watcher = new QFutureWatcher<void>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [settled]() mutable { settled.complete(std::nullopt); });
    // Queued: a cancel may come from a destructor or from inside a dialog's own signal, and
    // the waiter resumes from the event loop, never under its caller.
    QObject::connect(
        control.get(), &ReadControl::cancelRequested, context,
        [settled]() mutable { settled.complete(kReadCancelledText); }, Qt::QueuedConnection);
    if (!control->deadline().isForever()) {
        auto* timer = new QTimer(context);
        timer->setSingleShot(true);
        // A coarse timer may fire a little early; it still is the deadline's stop.
        timer->setTimerType(Qt::CoarseTimer);
        QObject::connect(timer, &QTimer::timeout, context,
                         [settled]() mutable { settled.complete(kReadTimedOutText); });
        timer->start(std::chrono::milliseconds(control->deadline().remainingTime()));
    }
    watcher->setFuture(done);
    std::optional<QString> stop = co_await settled.wait();
    // Resumed from inside a signal of one of its objects: they go away later, never under
    // their own emission.
    std::exchange(owned.object, nullptr)->deleteLater();
    co_return stop;
}

} // namespace tavora::detail
