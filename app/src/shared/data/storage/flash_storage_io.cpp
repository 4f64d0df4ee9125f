#include "src/shared/data/storage/flash_storage_io.h"

#include <QFile>
#include <QFileInfo>

#include "src/core/engine_context.h"
#include "src/core/log.h"
#include "src/core/text.h"
#include "src/shared/data/storage/library_file_hub.h"

namespace tavora {

namespace {

constexpr char16_t kFileName[] = u"flash_store.json";
constexpr char16_t kCorruptInfix[] = u".corrupt-";

FlashReadResult readFile(const QString& path)
{
    FlashReadResult result;
    QFile file(path);
    if (!file.exists())
        return result;
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = FlashReadResult::Status::Failed;
        result.error =
            QStringLiteral("cannot open ") + path + QStringLiteral(": ") + file.errorString();
        return result;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.status = FlashReadResult::Status::Failed;
        result.error =
            QStringLiteral("cannot read ") + path + QStringLiteral(": ") + file.errorString();
        return result;
    }
    result.status = FlashReadResult::Status::Read;
    result.isUtf8 = isValidUtf8(bytes);
    result.bytes = std::move(bytes);
    return result;
}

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
    for (int counter = 1; QFileInfo::exists(target); ++counter)
        target = base + u'-' + QString::number(counter);
    if (const auto error = writeFileSynced(target, FileContent(bytes))) {
        outcome.error = *error;
        return outcome;
    }
    outcome.path = target;
    return outcome;
}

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

FileFlashStorage::FileFlashStorage(EngineContext& context, QObject* parent)
    : FlashStorage(parent), m_context(context)
{
    connect(&hub(), &LibraryFileHub::fileWritten, this,
            [this](const QString& path, quint64 generation, const void* writer) {
                if (writer != this && path == filePath())
                    emit changedByOtherWriter(generation);
            });
}

FileFlashStorage::~FileFlashStorage() = default;

LibraryFileHub& FileFlashStorage::hub()
{
    return m_context.process().get<LibraryFileHub>();
}

QString FileFlashStorage::filePath() const
{
    return LibraryFileHub::normalizePath(m_context.paths().appSupport + u'/' +
                                         QString::fromUtf16(kFileName));
}

QCoro::Task<FlashReadResult> FileFlashStorage::read()
{
    const QString path = filePath();
    return hub().runInOrder<FlashReadResult>([path] { return readFile(path); });
}

QCoro::Task<WriteResult> FileFlashStorage::writeProduced(std::function<FileContent()> produce)
{
    return hub().write(filePath(), std::move(produce), this);
}

QCoro::Task<std::optional<QString>> FileFlashStorage::keepCorruptCopy()
{
    const QString path = filePath();
    const QString stamp =
        m_context.clock().now().toQDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return reportCopy(
        hub().runInOrder<CopyOutcome>([path, stamp] { return copyBeside(path, stamp); }));
}

} // namespace tavora
