#pragma once

#include "database.h"
#include "fair_queue.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <qcoro/qcorotask.h>
#include <thread>
#include <vector>

namespace tavora::backend {

// A few worker threads, each with a connection of its own, so that a slow statement holds up
// only the request that made it. Request handlers are plain blocking code over one connection
// (transactions of several statements, catalogue reads); run whole on a worker they stay that
// way, and their parsing and JSON work leaves the event loop as well. Work is queued by lane
// (FairQueue), so that one user's slow requests cannot take every worker.
class DatabasePool {
public:
    // `control` is the connection of the thread that made the pool: start-up work (migrations,
    // catalogues) and the health check. Workers connect when they first get work, with the
    // statement time-out. One lane runs at most `perLane` jobs at once.
    DatabasePool(std::unique_ptr<Database> control, QString connectionInfo, int workers,
                 int statementTimeoutMs, int perLane = 2);
    // Finishes the work that is running; work still queued, or queued later, is dropped and
    // its waiters are never resumed. The control connection stays.
    void stop();
    ~DatabasePool();
    DatabasePool(const DatabasePool&) = delete;
    DatabasePool& operator=(const DatabasePool&) = delete;

    // The calling thread's connection: a worker's own, the control connection elsewhere.
    Database& connection();
    Database& control() { return *m_control; }
    // The workers open new connections before their next work, e.g. after the database was
    // started again: a connection whose server went away looks fine until a statement fails.
    void renewConnections() { ++m_generation; }
    int workerCount() const { return int(m_threads.size()); }
    // Jobs of one lane on the workers at once.
    int perLane() const { return m_queue.perLane(); }

    // Runs `work` on a worker in `lane`'s turn; the coroutine resumes on the pool's thread with
    // its result, or with its exception rethrown.
    template <typename T>
    QCoro::Task<T> run(WorkLane lane, std::function<T(Database&)> work);
    // The same for work that takes its connection, if it needs one, from connection().
    template <typename T>
    QCoro::Task<T> call(WorkLane lane, std::function<T()> work);
    // Runs `work` on a worker; nobody waits for it. Exceptions are logged.
    void post(WorkLane lane, std::function<void(Database&)> work);

private:
    template <typename T>
    class Awaiter;

    void enqueue(const WorkLane& lane, std::function<void()> job);
    // Resumes `waiting` on the pool's thread, unless the pool is gone by then.
    void resumeLater(std::coroutine_handle<> waiting);
    void work(int index);

    std::unique_ptr<Database> m_control;
    QString m_connectionInfo;
    int m_statementTimeoutMs;
    std::atomic<int> m_generation = 0;
    QObject m_context;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    FairQueue m_queue;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

template <typename T>
class DatabasePool::Awaiter {
public:
    Awaiter(DatabasePool& pool, WorkLane lane, std::function<T()> work)
        : m_pool(pool), m_lane(std::move(lane)), m_work(std::move(work))
    {
    }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_pool.enqueue(m_lane, [this, waiting] {
            try {
                m_result.emplace(m_work());
            } catch (...) {
                m_error = std::current_exception();
            }
            m_pool.resumeLater(waiting);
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
    DatabasePool& m_pool;
    WorkLane m_lane;
    std::function<T()> m_work;
    std::optional<T> m_result;
    std::exception_ptr m_error;
};

template <typename T>
QCoro::Task<T> DatabasePool::run(WorkLane lane, std::function<T(Database&)> work)
{
    // A connection that cannot be opened fails the work like a statement would.
    Awaiter<T> waiting(*this, std::move(lane),
                       [this, work = std::move(work)] { return work(connection()); });
    T result = co_await waiting;
    co_return result;
}

template <typename T>
QCoro::Task<T> DatabasePool::call(WorkLane lane, std::function<T()> work)
{
    Awaiter<T> waiting(*this, std::move(lane), std::move(work));
    T result = co_await waiting;
    co_return result;
}

} // namespace tavora::backend
