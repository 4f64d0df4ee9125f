/*
 * Reads ZIP archives through libzip, from a path or from bytes in memory, and stops when they ask
 * for too much. Each constructor opens the archive and runs admitEntries(), which checks the entry
 * count and duplicate names before a caller can read anything. All content then passes through
 * inflate(), which counts a chunk before handing it to a sink. With a ReadBudget the charges go to
 * that budget; without one the archive's own m_limits apply.
 */
#include "src/core/zip_archive.h"

#include <QFile>
#include <QSet>
#include <memory>
#include <sys/stat.h>
#include <zip.h>

namespace tavora {

namespace {

// Rounds up, so a limit of 1 byte shows as 1 MB and not 0, and 1,048,577 bytes show as 2.
QString megabytes(qint64 bytes)
{
    return QString::number((bytes + 1024 * 1024 - 1) / (1024 * 1024));
}

} // namespace

ZipArchive::ZipArchive(const QString& path, ZipLimits limits) : m_limits(limits)
{
    openPath(path);
}

ZipArchive::ZipArchive(ZipBytes archive, ZipLimits limits)
    : m_limits(limits), m_bytes(std::move(archive.bytes))
{
    openBytes();
}

ZipArchive::ZipArchive(const QString& path, ReadBudget& budget) : m_budget(&budget)
{
    openPath(path);
}

ZipArchive::ZipArchive(ZipBytes archive, ReadBudget& budget)
    : m_budget(&budget), m_bytes(std::move(archive.bytes))
{
    openBytes();
}

void ZipArchive::openPath(const QString& path)
{
    int error = 0;
    m_archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (m_archive == nullptr) {
        // These codes mean the file could not be reached or read; any other failure is reported as
        // a bad archive.
        if (error == ZIP_ER_OPEN || error == ZIP_ER_NOENT || error == ZIP_ER_READ)
            throw ZipError("The file could not be opened.");
        throw ZipError("The file is not a valid ZIP archive.");
    }
    admitEntries();
}

void ZipArchive::openBytes()
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves ownership with m_bytes: libzip reads straight from that buffer, so m_bytes must
    // not change while m_archive is open.
    zip_source_t* source =
        zip_source_buffer_create(m_bytes.constData(), zip_uint64_t(m_bytes.size()), 0, &error);
    if (source != nullptr) {
        m_archive = zip_open_from_source(source, ZIP_RDONLY, &error);
        // A successful open hands the source to the archive; after a failure it is still ours to
        // free.
        if (m_archive == nullptr)
            zip_source_free(source);
    }
    zip_error_fini(&error);
    if (m_archive == nullptr)
        throw ZipError("The file is not a valid ZIP archive.");
    admitEntries();
}

void ZipArchive::refuse(const QString& message)
{
    // The exception type follows the constructor used, so callers with a budget must catch
    // ReadLimitError and the others ZipLimitError.
    if (m_budget != nullptr)
        throw ReadLimitError(message.toStdString());
    throw ZipLimitError(message.toStdString());
}

void ZipArchive::admitEntries()
{
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    // This runs inside a constructor, and a constructor that throws never reaches the destructor,
    // so the archive has to be closed here before the exception goes on.
    try {
        if (m_budget != nullptr)
            m_budget->chargeEntries(count);
        else if (count > m_limits.maxEntries)
            refuse(QStringLiteral("The archive holds more than %1 files and was not opened.")
                       .arg(m_limits.maxEntries));
        QSet<QByteArray> seen;
        seen.reserve(qsizetype(count));
        for (zip_int64_t index = 0; index < count; ++index) {
            const char* name = zip_get_name(m_archive, zip_uint64_t(index), 0);
            if (name == nullptr)
                continue;
            const QByteArray raw(name);
            // The comparison is exact, so a.txt and A.txt are two different entries. The name
            // comes from the archive and may be very long, hence the cut to 200 characters in the
            // message.
            if (seen.contains(raw))
                refuse(QStringLiteral("The archive holds two entries named %1 and was not opened.")
                           .arg(QString::fromUtf8(raw).left(200)));
            seen.insert(raw);
        }
    } catch (...) {
        zip_discard(m_archive);
        m_archive = nullptr;
        throw;
    }
}

qint64 ZipArchive::declaredSize(const QString& name) const
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The call can succeed without a size being known, so the valid bit is checked as well.
    if (zip_stat(m_archive, name.toUtf8().constData(), 0, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_SIZE))
        return -1;
    return qint64(stat.size);
}

ZipArchive::~ZipArchive()
{
    if (m_archive != nullptr)
        zip_discard(m_archive);
}

QStringList ZipArchive::names() const
{
    // An entry whose name libzip cannot give is left out, so the list can be shorter than the
    // entry count.
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        if (const char* name = zip_get_name(m_archive, zip_uint64_t(index), 0))
            names.append(QString::fromUtf8(name));
    }
    return names;
}

bool ZipArchive::contains(const QString& name) const
{
    return zip_name_locate(m_archive, name.toUtf8().constData(), 0) >= 0;
}

bool ZipArchive::isLink(const QString& name) const
{
    const zip_int64_t index = zip_name_locate(m_archive, name.toUtf8().constData(), 0);
    if (index < 0)
        return false;
    // The high 16 bits of the attributes are a Unix mode: 0xA1FF0000 shifts down to 0xA1FF, and
    // its type part 0xA000 is S_IFLNK.
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(m_archive, zip_uint64_t(index), 0, &system, &attributes) !=
        0)
        return false;
    // Only Unix archivers keep a file type in the high half of the attributes.
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

bool ZipArchive::leavesFolder(const QString& name)
{
    if (name.startsWith(u'/') || name.startsWith(u'\\'))
        return true;
    // A drive counts even without a slash after it, as in c:x.
    if (name.size() >= 2 && name.at(1) == u':' && name.at(0).isLetter())
        return true;
    QString slashed = name;
    slashed.replace(u'\\', u'/');
    // Whole segments are compared: a..b and ..hidden pass, while a\..\b becomes a/../b and is
    // caught.
    for (QStringView segment : QStringView(slashed).tokenize(u'/')) {
        if (segment == u"..")
            return true;
    }
    return false;
}

template <typename Sink>
void ZipArchive::inflate(const QString& name, Sink&& sink)
{
    // The entry is closed on every way out, including a throw from the budget or the sink.
    const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> entry(
        zip_fopen(m_archive, name.toUtf8().constData(), 0), &zip_fclose);
    if (!entry)
        throw ZipError(
            QStringLiteral("The archive entry %1 could not be read.").arg(name).toStdString());
    char buffer[64 * 1024];
    zip_int64_t got = 0;
    while ((got = zip_fread(entry.get(), buffer, sizeof buffer)) > 0) {
        // m_inflated adds up over all entries, and reading one entry twice counts twice. The check
        // comes before the sink, so the chunk that crosses the limit is never stored.
        m_inflated += got;
        if (m_budget != nullptr)
            m_budget->chargeInflated(got);
        else if (m_inflated > m_limits.maxInflatedBytes)
            throw ZipLimitError(QStringLiteral("The archive unpacks to more than %1 MB and was not "
                                               "imported.")
                                    .arg(megabytes(m_limits.maxInflatedBytes))
                                    .toStdString());
        if (!sink(buffer, got))
            throw ZipError("The archive could not be unpacked: the disk refused the write.");
    }
    // Zero is the normal end of the entry; a negative count is a libzip error, which can come
    // after the sink has already taken earlier chunks.
    if (got < 0)
        throw ZipError(QStringLiteral("The archive entry %1 is damaged.").arg(name).toStdString());
}

QByteArray ZipArchive::read(const QString& name)
{
    QByteArray bytes;
    inflate(name, [&bytes](const char* data, zip_int64_t size) {
        bytes.append(data, qsizetype(size));
        return true;
    });
    return bytes;
}

QByteArray ZipArchive::readDocument(const QString& name)
{
    // Without a budget there is no separate cap for documents, only the total that inflate()
    // checks.
    if (m_budget == nullptr)
        return read(name);
    m_budget->checkJsonSize(declaredSize(name));
    QByteArray bytes;
    inflate(name, [&](const char* data, zip_int64_t size) {
        // Declared sizes can lie: the cut comes while inflating, not after.
        m_budget->checkJsonSize(bytes.size() + size);
        bytes.append(data, qsizetype(size));
        return true;
    });
    return bytes;
}

void ZipArchive::extractTo(const QString& name, const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ZipError("The archive could not be unpacked: the disk refused the write.");
    // A short write makes the sink return false, which inflate() turns into the disk error.
    inflate(name,
            [&file](const char* data, zip_int64_t size) { return file.write(data, size) == size; });
}

} // namespace tavora
