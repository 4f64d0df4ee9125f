/*
 * Replaces files in one step from a single worker thread and tells listeners about each
 * replacement. A write is queued on the calling thread; the worker builds the content, writes and
 * flushes a temporary file, renames it over the target and raises the path's counter, and a
 * coroutine on the caller's side then emits the signal. The mutex covers the counters and the
 * renamer, which both sides use. The order of flush, rename, directory sync and count matters,
 * because each step relies on the one before it.
 */
#include "src/shared/data/storage/library_file_hub.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "src/core/async.h"

namespace tavora {

namespace detail {

QFuture<void> startOnPool(QThreadPool& pool, std::function<void()> job)
{
    // QPromise can only be moved, so it is held through a shared pointer: the lambda stays
    // copyable and the promise lives until the job has run.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    pool.start([promise, job = std::move(job)] {
        // An exception here would skip finish() and escape into the pool's thread, so a job must
        // not throw. startKeeping catches whatever its own job throws before it gets this far.
        job();
        promise->finish();
    });
    return future;
}

} // namespace detail

namespace {

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString failure(const QString& what, const QString& path, int error)
{
    return what + QStringLiteral(" ") + path + QStringLiteral(": ") + errnoText(error);
}

} // namespace

qsizetype FileContent::size() const
{
    qsizetype total = bytes.size();
    for (const std::string& part : parts)
        total += qsizetype(part.size());
    return total;
}

QByteArray FileContent::joined() const
{
    QByteArray all;
    all.reserve(size());
    all += bytes;
    for (const std::string& part : parts)
        all.append(part.data(), qsizetype(part.size()));
    return all;
}

namespace {

// Returns errno on failure, 0 on success.
int writeAll(int fd, const char* data, qsizetype left)
{
    while (left > 0) {
        // write() may take fewer bytes than asked. If 4 of 10 bytes go out, the next round starts
        // at data + 4 with 6 left.
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            // A signal interrupted the call before anything was written, so the same range is
            // tried again.
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        left -= written;
    }
    return 0;
}

} // namespace

std::optional<QString> writeFileSynced(const QString& path, const FileContent& content)
{
    const QByteArray native = QFile::encodeName(path);
    // O_TRUNC lets a temporary file left by an earlier failed write be used again.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return failure(QStringLiteral("cannot create"), path, errno);
    int error = writeAll(fd, content.bytes.constData(), content.bytes.size());
    for (auto part = content.parts.begin(); error == 0 && part != content.parts.end(); ++part)
        error = writeAll(fd, part->data(), qsizetype(part->size()));
    if (error != 0) {
        ::close(fd);
        return failure(QStringLiteral("cannot write"), path, error);
    }
    if (::fsync(fd) != 0) {
        // Saved before close(), which may set errno itself.
        const int error = errno;
        ::close(fd);
        return failure(QStringLiteral("cannot flush"), path, error);
    }
    // Some file systems report a failed write only on close, so the result counts as part of the
    // write.
    if (::close(fd) != 0)
        return failure(QStringLiteral("cannot close"), path, errno);
    return std::nullopt;
}

namespace {

// Whether the file at `path` holds exactly `content`; read piece by piece, and only as far as
// the first difference.
bool fileHolds(const QString& path, const FileContent& content)
{
    QFile file(path);
    // Comparing sizes first settles most changes without reading the file. It also means that a
    // match on every piece below covers the whole file.
    if (!file.open(QIODevice::ReadOnly) || file.size() != content.size())
        return false;
    QByteArray buffer;
    // Reads on from where the previous call stopped, so the pieces must be compared in the order
    // in which they are written.
    const auto same = [&](const char* data, qsizetype size) {
        // 1 << 20 is 1,048,576 bytes. A piece of 2.5 times that is compared in three reads, the
        // last of them half a chunk, so the buffer stays small however large the piece is.
        constexpr qsizetype kChunk = qsizetype(1) << 20;
        for (qsizetype done = 0; done < size; done += kChunk) {
            const qsizetype length = std::min(kChunk, size - done);
            buffer.resize(length);
            if (file.read(buffer.data(), length) != length ||
                std::memcmp(buffer.constData(), data + done, std::size_t(length)) != 0)
                return false;
        }
        return true;
    };
    if (!same(content.bytes.constData(), content.bytes.size()))
        return false;
    for (const std::string& part : content.parts) {
        if (!same(part.data(), qsizetype(part.size())))
            return false;
    }
    return true;
}

// Makes the rename itself durable; a failure here loses nothing that is not already on disk.
void syncDirectory(const QString& dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

LibraryFileHub::LibraryFileHub(QObject* parent) : QObject(parent)
{
    // One thread that never expires: jobs run strictly in submission order.
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1);
}

LibraryFileHub::~LibraryFileHub()
{
    // Members are destroyed in reverse order, so m_generations and m_mutex go before m_pool.
    // Waiting only in the pool's own destructor would let a running job use them after their end.
    m_pool.waitForDone();
}

QString LibraryFileHub::normalizePath(const QString& path)
{
    // Works on the text of the path: symbolic links are not resolved, so two links to one file
    // count as two paths.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

quint64 LibraryFileHub::generation(const QString& path) const
{
    const QMutexLocker lock(&m_mutex);
    return m_generations.value(normalizePath(path), 0);
}

void LibraryFileHub::setRenamer(Renamer renamer)
{
    const QMutexLocker lock(&m_mutex);
    m_renamer = std::move(renamer);
}

QCoro::Task<WriteResult> LibraryFileHub::write(QString path, std::function<FileContent()> produce,
                                               const void* writer, WriteMode mode)
{
    QString key = normalizePath(path);
    Renamer renamer;
    {
        const QMutexLocker lock(&m_mutex);
        // Copied at submission, so a later setRenamer affects only writes queued after it.
        renamer = m_renamer;
    }
    // Queued now, so writes run in call order.
    auto job = runInOrder<WriteResult>([this, key, produce = std::move(produce),
                                        renamer = std::move(renamer),
                                        mode] { return writeNow(key, produce, renamer, mode); });
    // A QCoro task starts at once, so the signal is still emitted when the caller drops the
    // returned task.
    return announce(std::move(job), std::move(key), writer);
}

QCoro::Task<WriteResult> LibraryFileHub::announce(QCoro::Task<WriteResult> write, QString path,
                                                  const void* writer)
{
    // The hub may be destroyed while this coroutine is suspended. The parameters and the result
    // live in the coroutine's frame, so the result can still be returned; only the signal needs
    // the hub.
    const ObjectGuard alive(this);
    WriteResult result = co_await std::move(write);
    if (result.ok && !result.unchanged && alive)
        emit fileWritten(path, result.generation, writer);
    co_return result;
}

// Runs on the worker. Each failure returns early with generation 0, and the counter is raised only
// after the rename has succeeded.
WriteResult LibraryFileHub::writeNow(const QString& path,
                                     const std::function<FileContent()>& produce,
                                     const Renamer& renamer, WriteMode mode)
{
    WriteResult result;
    FileContent content;
    try {
        content = produce();
    } catch (const std::exception& e) {
        result.error = QStringLiteral("cannot encode: ") + QString::fromUtf8(e.what());
        return result;
    } catch (...) {
        result.error = QStringLiteral("cannot encode: unknown error");
        return result;
    }
    if (mode == WriteMode::unlessUnchanged && fileHolds(path, content)) {
        // Taken only after the comparison, so that generation() on another thread does not wait
        // while the file is read.
        const QMutexLocker lock(&m_mutex);
        result.ok = true;
        result.unchanged = true;
        // The counter is read, not raised: a file this hub has not written yet gives ok with
        // generation 0.
        result.generation = m_generations.value(path, 0);
        return result;
    }

    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir)) {
        result.error = QStringLiteral("cannot create the folder ") + dir;
        return result;
    }
    // In the same folder as the target, since rename() replaces a file in one step only within one
    // file system. The fixed name is enough because writes run one at a time.
    const QString temporary = path + QStringLiteral(".tmp");
    if (const auto error = writeFileSynced(temporary, content)) {
        result.error = *error;
        return result;
    }
    if (renamer) {
        if (!renamer(temporary, path)) {
            result.error = QStringLiteral("cannot replace ") + path;
            return result;
        }
    } else if (std::rename(QFile::encodeName(temporary).constData(),
                           QFile::encodeName(path).constData()) != 0) {
        result.error = failure(QStringLiteral("cannot replace"), path, errno);
        return result;
    }
    syncDirectory(dir);

    const QMutexLocker lock(&m_mutex);
    result.ok = true;
    // operator[] starts an unknown path at 0, so its first successful write gets generation 1.
    result.generation = ++m_generations[path];
    return result;
}

} // namespace tavora
