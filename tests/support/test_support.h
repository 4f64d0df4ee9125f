#pragma once

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <qcoro/qcorotask.h>

namespace tavora::test {

// Runs the event loop until the task finishes and returns its value.
template <typename T>
T await(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(std::move(task));
}

inline void await(QCoro::Task<>&& task)
{
    QCoro::waitFor(std::move(task));
}

// Processes events until `done` holds or `limit` passes; returns whether it held.
bool runUntil(const std::function<bool()>& done,
              std::chrono::milliseconds limit = std::chrono::seconds(10));

// Processes the events that are ready now, including deferred deletions.
void drainEvents();

} // namespace tavora::test
