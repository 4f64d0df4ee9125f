/*
 * Reads, writes and copies the library file on disk. FileFlashStorage works out the path and hands
 * each job to the shared LibraryFileHub, so that reads, writes and corrupt copies of this process
 * do not cross. The hub's fileWritten signal comes back to each store, which passes on only the
 * writes of others to its own path. Jobs get copies of the path and stamp and touch no member of
 * the store.
 */
#include "src/shared/data/storage/flash_storage_io.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "src/core/clock.h"
#include "src/core/log.h"
#include "src/core/text.h"
#include "src/shared/data/storage/library_file_hub.h"

namespace tavora {

namespace {

constexpr char16_t kFileName[] = u"flash_store.json";
constexpr char16_t kCorruptInfix[] = u".corrupt-";

// Both fields stay empty when there was no file to copy, and reportCopy() then logs nothing.
struct CopyOutcome {
    std::optional<QString> path;
    QString error; // set when a file existed but could not be copied
};

// Runs in the hub's queue, so no write of this process can replace the file meanwhile and
// no other copy can take the chosen name.
CopyOutcome copyBeside(const QString& path, const QString& stamp)
{
    CopyOutcome outcome;
    QFile source(path);
    if (!source.exists())
        return outcome;
    if (!source.open(QIODevice::ReadOnly)) {
        outcome.error = source.errorString();
        return outcome;
    }
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError) {
        outcome.error = source.errorString();
        return outcome;
    }
    const QString base = path + QString::fromUtf16(kCorruptInfix) + stamp;
    QString target = base;
    // Never overwrites an earlier copy: if the name ending in the stamp is taken, -1 is added,
    // then -2, until a name is free.
    for (int counter = 1; QFileInfo::exists(target); ++counter)
        target = base + u'-' + QString::number(counter);
    if (const auto error = writeFileSynced(target, FileContent(bytes))) {
        outcome.error = *error;
        return outcome;
    }
    outcome.path = target;
    return outcome;
}

// Uses only the task it was given, not the store, and turns a failure into a warning and an empty
// result.
QCoro::Task<std::optional<QString>> reportCopy(QCoro::Task<CopyOutcome> copying)
{
    const CopyOutcome outcome = co_await std::move(copying);
    if (outcome.path)
        logLine(LogKind::Warning,
                QStringLiteral("Kept a copy of the unreadable library file: ") + *outcome.path);
    else if (!outcome.error.isEmpty())
        logLine(LogKind::Warning,
                QStringLiteral("Could not keep a copy of the unreadable library file: ") +
                    outcome.error);
    co_return outcome.path;
}

} // namespace

FlashReadResult readFlashFile(const QString& path)
{
    FlashReadResult result;
    result.path = path;
    // Only ENOENT means that there is no library yet. Another error, such as a denied permission,
    // must be Failed, or the caller would take an existing library for a new one.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
        return result;
    const auto fail = [&](const char* what, int error) {
        result.status = FlashReadResult::Status::Failed;
        result.error = QLatin1String(what) + path + QStringLiteral(": ") +
                       QString::fromLocal8Bit(std::strerror(error));
        return result;
    };
    if (fd < 0)
        return fail("cannot open ", errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        // A directory can be opened for reading and fstat succeeds on it, so errno holds no reason
        // and EISDIR is put in. The value is taken before close(), which may change errno.
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd);
        return fail("cannot read ", error);
    }
    // In memory of its own, not a QByteArray's: the reader hands the pages back as it goes
    // (release()), so the file and the records built from it are not held at once.
    auto bytes = std::make_shared<ReleasableBytes>(std::size_t(info.st_size));
    if (!bytes->data()) {
        ::close(fd);
        return fail("cannot read ", ENOMEM);
    }
    std::size_t done = 0;
    // One read() may bring fewer bytes than asked for, so it goes on from `done` until the size is
    // reached.
    while (done < bytes->size()) {
        const ssize_t got = ::read(fd, bytes->data() + done, bytes->size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return fail("cannot read ", error);
        }
        if (got == 0)
            break; // the file got shorter meanwhile
        done += std::size_t(got);
    }
    ::close(fd);
    result.status = FlashReadResult::Status::Read;
    // fromRawData() does not copy: the array points into the mapping, which `releasable` must keep
    // alive as long as `bytes` is used. The length is what was read, not the size asked for: 6000
    // if a file of 10000 bytes shrank to that.
    result.bytes = QByteArray::fromRawData(bytes->data(), qsizetype(done));
    result.releasable = std::move(bytes);
    // Checked while all pages are still held, since pages given back read as zeros.
    result.isUtf8 = isValidUtf8(result.bytes);
    return result;
}

FileFlashStorage::FileFlashStorage(LibraryPlace place, QObject* parent)
    : FlashStorage(parent), m_place(std::move(place))
{
    connect(&hub(), &LibraryFileHub::fileWritten, this,
            [this](const QString& path, quint64 generation, const void* writer) {
                // The store's own write comes back through this signal too; without the writer
                // check it would be reported as a change by another window. Paths are compared as
                // text, which is why libraryFilePath() normalizes.
                if (writer != this && path == filePath())
                    emit changedByOtherWriter(generation);
            });
}

FileFlashStorage::~FileFlashStorage() = default;

QString libraryFilePath(const QString& appSupport)
{
    return LibraryFileHub::normalizePath(appSupport + u'/' + QString::fromUtf16(kFileName));
}

QString FileFlashStorage::filePath() const
{
    return libraryFilePath(m_place.appSupport);
}

QCoro::Task<FlashReadResult> FileFlashStorage::read()
{
    const QString path = filePath();
    return hub().runInOrder<FlashReadResult>([path] { return readFlashFile(path); });
}

QCoro::Task<WriteResult> FileFlashStorage::writeProduced(std::function<FileContent()> produce,
                                                         WriteMode mode)
{
    // `this` goes along as the writer that the signal handler compares with.
    return hub().write(filePath(), std::move(produce), this, mode);
}

QCoro::Task<std::optional<QString>> FileFlashStorage::keepCorruptCopy()
{
    const QString path = filePath();
    // Taken at the call, so the name tells when the copy was asked for and not when the queue
    // reached it.
    const QString stamp =
        m_place.clock.now().toQDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return reportCopy(
        hub().runInOrder<CopyOutcome>([path, stamp] { return copyBeside(path, stamp); }));
}

} // namespace tavora
