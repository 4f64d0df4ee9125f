#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace tavora::backend {

// Hands its work to a thread pool and resumes the waiting coroutine on the thread of
// `context`, with the work's result or its exception; when the context is gone by then, the
// coroutine is never resumed.
template <typename T>
class OffThread {
public:
    OffThread(QThreadPool& pool, QObject& context, std::function<T()> work)
        : m_pool(pool), m_context(context), m_work(std::move(work))
    {
    }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        QObject* context = &m_context;
        m_pool.start([this, waiting, context] {
            try {
                m_result = m_work();
            } catch (...) {
                m_error = std::current_exception();
            }
            QMetaObject::invokeMethod(
                context, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
        });
    }
    T await_resume()
    {
        if (m_error) {
            std::rethrow_exception(m_error);
        }
        return std::move(*m_result);
    }

private:
    QThreadPool& m_pool;
    QObject& m_context;
    std::function<T()> m_work;
    std::optional<T> m_result;
    std::exception_ptr m_error;
};

// GCC 12 mishandles temporaries inside co_await expressions, so awaited things are named.
template <typename T>
QCoro::Task<T> runOffThread(QThreadPool& pool, QObject& context, std::function<T()> work)
{
    OffThread<T> waiting(pool, context, std::move(work));
    T result = co_await waiting;
    co_return result;
}

// At most a few of something at once, for coroutines on one thread: acquire() waits for a
// place, which release() hands to the next waiter.
class AsyncGate {
public:
    explicit AsyncGate(int places) : m_free(places) {}
    AsyncGate(const AsyncGate&) = delete;
    AsyncGate& operator=(const AsyncGate&) = delete;

    class Waiting {
    public:
        explicit Waiting(AsyncGate& gate) : m_gate(gate) {}
        bool await_ready() const noexcept
        {
            if (m_gate.m_free > 0) {
                --m_gate.m_free;
                return true;
            }
            return false;
        }
        void await_suspend(std::coroutine_handle<> waiting) { m_gate.m_waiters.push_back(waiting); }
        void await_resume() const noexcept {}

    private:
        AsyncGate& m_gate;
    };

    Waiting acquire() { return Waiting(*this); }
    void release()
    {
        if (m_waiters.empty()) {
            ++m_free;
            return;
        }
        // The place goes straight to the next waiter, resumed from the event loop.
        const std::coroutine_handle<> next = m_waiters.front();
        m_waiters.pop_front();
        QMetaObject::invokeMethod(
            &m_context, [next] { next.resume(); }, Qt::QueuedConnection);
    }

private:
    int m_free;
    std::deque<std::coroutine_handle<>> m_waiters;
    QObject m_context;
};

// Holds a place of a gate until it goes out of scope.
class GatePlace {
public:
    explicit GatePlace(AsyncGate& gate) : m_gate(gate) {}
    ~GatePlace() { m_gate.release(); }
    GatePlace(const GatePlace&) = delete;
    GatePlace& operator=(const GatePlace&) = delete;

private:
    AsyncGate& m_gate;
};

} // namespace tavora::backend
