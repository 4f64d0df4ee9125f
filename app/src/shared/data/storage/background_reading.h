#pragma once

// Readings of files from outside (bundles, PDF, Word, Pages) run on Qt's pool, never on the
// window's thread, and the window stops waiting for one as soon as it is cancelled or its
// deadline passes: a hostile file can hold a worker for a while, never the window.

#include <QFuture>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <type_traits>

#include "src/core/read_control.h"
#include "src/shared/data/storage/library_file_hub.h"

namespace tavora {

namespace detail {

// None when `done` finished first; the stop's text when `control` stopped first.
QCoro::Task<std::optional<QString>> readingSettled(QFuture<void> done,
                                                   std::shared_ptr<ReadControl> control);

template <typename T>
QCoro::Task<T> awaitReading(QFuture<void> done, std::shared_ptr<PoolOutcome<T>> outcome,
                            std::shared_ptr<ReadControl> control)
{
    auto settling = readingSettled(done, std::move(control));
    const std::optional<QString> stop = co_await settling;
    if (stop)
        throw ReadCancelled(stop->toStdString());
    auto finishing = awaitOutcome<T>(std::move(done), std::move(outcome));
    if constexpr (std::is_void_v<T>)
        co_await finishing;
    else
        co_return co_await finishing;
}

} // namespace detail

// Runs `job` on a thread of Qt's pool and resumes the caller on its own thread with the value,
// or rethrows there what the job threw. When `control` is cancelled or its deadline passes
// first, the caller gets ReadCancelled with the stop's text at once; the job notices the stop
// at its next checkpoint (it reads through budgets made from `control`), and its late result
// is dropped on the worker. So the job owns copies of everything it touches and makes only
// plain data (no QObject).
template <typename T>
QCoro::Task<T> runReading(std::shared_ptr<ReadControl> control, std::function<T()> job)
{
    // Not a coroutine itself, as runOnPool.
    auto outcome = std::make_shared<detail::PoolOutcome<T>>();
    QFuture<void> done =
        detail::startKeeping<T>(*QThreadPool::globalInstance(), std::move(job), outcome);
    return detail::awaitReading<T>(std::move(done), std::move(outcome), std::move(control));
}

} // namespace tavora
