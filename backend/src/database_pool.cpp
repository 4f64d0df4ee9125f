/*
 * Runs queued jobs on a fixed set of threads and lends each job a database connection that belongs
 * to the thread it runs on. A job goes in through enqueue(), is taken by work() under m_mutex and
 * runs without the lock; connection() then finds the thread's connection in a thread-local slot.
 * Awaited jobs end in resumeLater(), which hands the coroutine back to the thread of m_context.
 */
#include "database_pool.h"

#include <QDebug>
#include <QMetaObject>

namespace tavora::backend {

namespace {

// The worker the current thread is, if any: a connection belongs to one pool's worker.
struct PoolWorkerSlot {
    const DatabasePool* pool = nullptr;
    std::unique_ptr<Database> connection;
    // The m_generation this connection was opened under; a difference means it has to be replaced.
    int generation = 0;
};

thread_local PoolWorkerSlot t_poolWorker;

} // namespace

DatabasePool::DatabasePool(std::unique_ptr<Database> control, QString connectionInfo, int workers,
                           int statementTimeoutMs, int perLane)
    : m_control(std::move(control)), m_connectionInfo(std::move(connectionInfo)),
      m_statementTimeoutMs(statementTimeoutMs), m_queue(std::max(1, workers), perLane)
{
    // The threads use the queue, mutex and condition variable at once, so they start only here,
    // after every member is built.
    for (int i = 0; i < std::max(1, workers); ++i) {
        m_threads.emplace_back([this, i] { work(i); });
    }
}

DatabasePool::~DatabasePool()
{
    stop();
}

void DatabasePool::stop()
{
    {
        // Set under the lock, so a worker that has just tested its wait condition cannot miss the
        // change and sleep through the join below.
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads) {
        // stop() may run twice, once by hand and again from the destructor; joined threads are
        // skipped the second time.
        if (thread.joinable()) {
            thread.join();
        }
    }
}

Database& DatabasePool::connection()
{
    if (t_poolWorker.pool != this) {
        return *m_control;
    }
    // Read once, so the value compared is the value stored. After renewConnections() goes from 0
    // to 1, a worker still at 0 drops its connection and opens another for this job.
    const int generation = m_generation;
    if (t_poolWorker.generation != generation) {
        t_poolWorker.connection.reset();
        t_poolWorker.generation = generation;
    }
    if (!t_poolWorker.connection) {
        // Throws when the database does not answer; the next job tries again.
        t_poolWorker.connection = Database::connect(m_connectionInfo, m_statementTimeoutMs);
    }
    return *t_poolWorker.connection;
}

void DatabasePool::post(WorkLane lane, std::function<void(Database&)> work)
{
    enqueue(lane, [this, work = std::move(work)] {
        try {
            work(connection());
        } catch (const DatabaseError& error) {
            qWarning().noquote() << "background database work failed:" << error.sqlState();
        } catch (const std::exception& error) {
            qWarning().noquote() << "background work failed:" << error.what();
        }
    });
}

void DatabasePool::enqueue(const WorkLane& lane, std::function<void()> job)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopping) {
            return;
        }
        m_queue.push(lane, std::move(job));
    }
    m_wake.notify_one();
}

void DatabasePool::resumeLater(std::coroutine_handle<> waiting)
{
    // Queued with m_context as receiver: Qt discards the call if that object is destroyed first.
    QMetaObject::invokeMethod(
        &m_context, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
}

void DatabasePool::work(int)
{
    t_poolWorker.pool = this;
    for (;;) {
        std::optional<FairQueue::Start> started;
        {
            std::unique_lock lock(m_mutex);
            // The condition itself takes the job, so finding work and claiming it are one step
            // under the lock.
            m_wake.wait(lock, [this, &started] {
                if (!m_stopping) {
                    started = m_queue.take();
                }
                return m_stopping || started.has_value();
            });
            if (m_stopping) {
                break;
            }
        }
        started->job();
        // The place this frees can only go to work that this worker takes itself next.
        const std::lock_guard lock(m_mutex);
        m_queue.finished(*started);
    }
    t_poolWorker.connection.reset();
    t_poolWorker.pool = nullptr;
}

} // namespace tavora::backend
