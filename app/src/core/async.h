#pragma once

#include <QPointer>
#include <QString>
#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

#include "src/core/clock.h"

namespace tavora {

// GCC 12 destroys some temporaries of a co_await expression twice (a capturing lambda or an
// aggregate built inside it). Build such values in a named variable first, then co_await
// the named task.

// A value that arrives once and can be awaited by any number of coroutines. Waiters are
// resumed synchronously by complete(); later completions are ignored.
template <typename T>
class Completer {
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
        std::vector<std::coroutine_handle<>> waiters;
    };

public:
    Completer() : m_state(std::make_shared<State>()) {}

    bool isCompleted() const { return m_state->done; }

    void complete(T value)
    {
        if (m_state->done)
            return;
        m_state->value.emplace(std::move(value));
        finish();
    }

    void completeError(std::exception_ptr error)
    {
        if (m_state->done)
            return;
        m_state->error = std::move(error);
        finish();
    }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back(h); }
        T await_resume()
        {
            if (state->error)
                std::rethrow_exception(state->error);
            return *state->value;
        }
    };

    Awaiter wait() const { return Awaiter{m_state}; }

private:
    void finish()
    {
        // Keep the state alive: a resumed waiter may drop the last other reference.
        auto state = m_state;
        state->done = true;
        auto waiters = std::exchange(state->waiters, {});
        for (auto h : waiters)
            h.resume();
    }

    std::shared_ptr<State> m_state;
};

// The message of a caught exception ("unknown error" for one that is no std::exception).
QString describeException(const std::exception_ptr& error);

// Runs a fire-and-forget task; an exception that escapes it is logged as one line naming
// `what`, never thrown onto the event loop.
void detach(QCoro::Task<> task, QString what);

template <typename T>
void detach(QCoro::Task<T> task, QString what)
{
    detach([](QCoro::Task<T> t) -> QCoro::Task<> { co_await std::move(t); }(std::move(task)),
           std::move(what));
}

namespace detail {
void logLateFailure(const std::exception_ptr& error);
} // namespace detail

// Waits for `task` at most `limit` on `clock`. The task is not cancelled when the time
// runs out: it goes on, and its late result (or failure, which is logged) is dropped.
// Returns the value, or nothing on time-out; a failure within the limit is rethrown.
template <typename T>
QCoro::Task<std::optional<T>> withTimeout(Clock& clock, std::chrono::microseconds limit,
                                          QCoro::Task<T> task)
{
    Completer<std::optional<T>> result;
    auto timedOut = std::make_shared<bool>(false);
    [](QCoro::Task<T> t, Completer<std::optional<T>> r,
       std::shared_ptr<bool> late) -> QCoro::Task<> {
        try {
            r.complete(co_await std::move(t));
        } catch (...) {
            if (*late)
                detail::logLateFailure(std::current_exception());
            else
                r.completeError(std::current_exception());
        }
    }(std::move(task), result, timedOut);
    if (result.isCompleted())
        co_return co_await result.wait();
    const auto timer = clock.schedule(limit, nullptr, [result, timedOut]() mutable {
        *timedOut = true;
        result.complete(std::nullopt);
    });
    // The task may finish after its window closed and the engine's clock is gone.
    const QPointer<Clock> clockAlive(&clock);
    auto value = co_await result.wait();
    if (clockAlive)
        clock.cancel(timer);
    co_return value;
}

// The same for a task without a value: true when it finished in time.
QCoro::Task<bool> withTimeout(Clock& clock, std::chrono::microseconds limit,
                              QCoro::Task<> task);

// Guard for a coroutine running on a QObject that may be destroyed while it is suspended:
//     const ObjectGuard alive(this);
//     co_await something;
//     if (!alive) co_return;
class ObjectGuard {
public:
    explicit ObjectGuard(const QObject* object) : m_object(object) {}
    explicit operator bool() const { return !m_object.isNull(); }

private:
    QPointer<const QObject> m_object;
};

} // namespace tavora
