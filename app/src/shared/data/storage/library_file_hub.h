#pragma once

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QThreadPool>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>
#include <string>
#include <type_traits>
#include <vector>

namespace tavora {

// The outcome of one file write. Failures are values, never exceptions, because the work
// ran on another thread.
struct WriteResult {
    bool ok = false;
    QString error;          // why it failed; empty when ok
    quint64 generation = 0; // the path's generation after this write; 0 when it failed
    bool unchanged = false; // ok without writing: the file held the content already
};

// Whether a write may leave a file alone that holds its content already. Checking costs a
// read of the file, so only writes likely to find it so ask for it (the first after a load).
enum class WriteMode { always, unlessUnchanged };

// What a write puts into a file: `bytes`, then `parts` one after the other. A large text
// need not be joined into one buffer first: for a 50 MB library the join (fresh pages and a
// copy) costs as much as encoding a good part of it.
struct FileContent {
    FileContent() = default;
    FileContent(QByteArray whole) : bytes(std::move(whole)) {}
    FileContent(std::vector<std::string> pieces) : parts(std::move(pieces)) {}

    QByteArray bytes;
    std::vector<std::string> parts;

    qsizetype size() const;
    QByteArray joined() const;
};

namespace detail {

template <typename T>
struct PoolOutcome {
    std::optional<T> value;
    std::exception_ptr error;
};

template <>
struct PoolOutcome<void> {
    std::exception_ptr error;
};

// Starts `job` on `pool`; the future finishes when the job has run (never with an error).
QFuture<void> startOnPool(QThreadPool& pool, std::function<void()> job);

} // namespace detail

// Writes all of `content` to `path` (created or truncated) and forces it to the disk.
// Returns the error, or none on success. Blocks: call it on a worker thread.
std::optional<QString> writeFileSynced(const QString& path, const FileContent& content);

namespace detail {

// Starts `job` on `pool`, its value or what it threw kept in `outcome`.
template <typename T>
QFuture<void> startKeeping(QThreadPool& pool, std::function<T()> job,
                           std::shared_ptr<PoolOutcome<T>> outcome)
{
    return startOnPool(pool, [job = std::move(job), outcome = std::move(outcome)] {
        try {
            if constexpr (std::is_void_v<T>)
                job();
            else
                outcome->value.emplace(job());
        } catch (...) {
            outcome->error = std::current_exception();
        }
    });
}

template <typename T>
QCoro::Task<T> awaitOutcome(QFuture<void> done, std::shared_ptr<PoolOutcome<T>> outcome)
{
    co_await done;
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*outcome->value);
}

} // namespace detail

// Runs `job` on a thread of `pool` and resumes the caller on its own thread with the value,
// or rethrows there what the job threw. The job must own (copy) everything it touches.
// The job is submitted before this returns, so jobs start in call order.
template <typename T>
QCoro::Task<T> runOnPool(QThreadPool& pool, std::function<T()> job)
{
    // Not a coroutine itself: GCC 12 mishandles lambdas that capture by move inside a
    // coroutine body.
    auto outcome = std::make_shared<detail::PoolOutcome<T>>();
    QFuture<void> done = detail::startKeeping<T>(pool, std::move(job), outcome);
    return detail::awaitOutcome<T>(std::move(done), std::move(outcome));
}

// The same on Qt's shared pool: parsing and model building that must not hold up the
// window's event loop.
template <typename T>
QCoro::Task<T> runInBackground(std::function<T()> job)
{
    return runOnPool<T>(*QThreadPool::globalInstance(), std::move(job));
}

// The one writer of the library file for the whole process. Every window runs its own
// repository over the same file; without a single queue, two windows saving at once would
// write the same temporary file and one window's save could drop what the other added.
//
// All jobs (writes, and reads or copies handed to runInOrder) run one after another, in the
// order they were submitted, on one worker thread, so the window never waits for the disk.
// Call it from the main thread only; results and signals arrive on the main thread.
class LibraryFileHub : public QObject {
    Q_OBJECT
public:
    // Replaces the final rename (tests simulate a crash in the middle of a save with it).
    // Called on the worker thread; returns whether the rename happened.
    using Renamer = std::function<bool(const QString& from, const QString& to)>;

    explicit LibraryFileHub(QObject* parent = nullptr);
    // Waits for every submitted job: a save is never cut off at exit.
    ~LibraryFileHub() override;

    // Queues a write of `path`: `produce` runs on the worker thread (so the caller hands it a
    // snapshot and the encoding happens off the event loop) and returns a QByteArray or the
    // parts of a FileContent. The content goes to path + ".tmp", which is flushed to disk
    // and then renamed over `path`, so the file holds either the previous or the new
    // content, never a mixture. `writer` identifies the caller in fileWritten. A `produce`
    // that throws fails the write and leaves the file untouched. With
    // WriteMode::unlessUnchanged a file that holds the content already is not written (nor
    // announced, nor counted).
    QCoro::Task<WriteResult> write(QString path, std::function<FileContent()> produce,
                                   const void* writer, WriteMode mode = WriteMode::always);

    // Runs a file job in the same queue as the writes (a read then sees every write
    // submitted before it). What the job throws is rethrown to the caller.
    template <typename T>
    QCoro::Task<T> runInOrder(std::function<T()> job)
    {
        return runOnPool<T>(m_pool, std::move(job));
    }

    // Successful writes of `path` so far; paths are compared after normalizePath.
    quint64 generation(const QString& path) const;

    void setRenamer(Renamer renamer);

    // The absolute, cleaned form under which paths are counted and reported.
    static QString normalizePath(const QString& path);

signals:
    // After each successful write, on the main thread; `path` is normalised.
    void fileWritten(const QString& path, quint64 generation, const void* writer);

private:
    QCoro::Task<WriteResult> announce(QCoro::Task<WriteResult> write, QString path,
                                      const void* writer);
    WriteResult writeNow(const QString& path, const std::function<FileContent()>& produce,
                         const Renamer& renamer, WriteMode mode);

    QThreadPool m_pool;
    mutable QMutex m_mutex; // guards the two members below, shared with the worker
    QHash<QString, quint64> m_generations;
    Renamer m_renamer;
};

} // namespace tavora
