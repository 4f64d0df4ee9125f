/*
 * Keeps image and file bytes as files in one assets folder and reads them back by path. A picked
 * path is read through readBytes and stored as an imported asset, while raw bytes go through
 * storeBytes. Both routes end in writeNew, which picks a free file name, writes the file and
 * returns the path to pass to readBytes later. Nothing is cached, so each read opens the file
 * again.
 */
#include "image_store.h"

#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include "library_files.h"
#include "src/core/clock.h"
#include "src/core/log.h"

namespace tavora::notes {

namespace {

// Before the image id of files that storeBytes writes.
const QString kBytesPrefix = QStringLiteral("notes_img_");

// An extension becomes part of a file name: letters and digits only.
QString cleanExtension(const QString& extension)
{
    // Dots are dropped too, so "tar.gz" becomes "targz". With nothing left, as for "" or ".", the
    // result is "bin"; longer ones are cut to 16 characters.
    QString cleaned;
    for (QChar c : extension) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
            cleaned.append(c);
    }
    return cleaned.isEmpty() ? QStringLiteral("bin") : cleaned.left(16);
}

} // namespace

ImageStore::ImageStore(Clock& clock, QString documentsDir)
    : m_clock(clock), m_documentsDir(std::move(documentsDir))
{
}

bool ImageStore::isRemote(const QString& reference)
{
    return reference.startsWith(QStringLiteral("http://")) ||
           reference.startsWith(QStringLiteral("https://"));
}

bool ImageStore::isBlob(const QString& reference)
{
    return reference.startsWith(QStringLiteral("blob:"));
}

QString ImageStore::blobId(const QString& reference)
{
    // 5 is the length of "blob:". The prefix is not checked here, so call isBlob first.
    return reference.mid(5);
}

std::optional<QByteArray> ImageStore::readBytes(const QString& reference) const
{
    if (reference.isEmpty() || isRemote(reference))
        return std::nullopt;
    if (isBlob(reference)) {
        logTagged(u"ImageStore",
                  QStringLiteral("blob read failed: Web persistence backend is not available on "
                                 "this platform"));
        return std::nullopt;
    }
    QFile file(reference);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // readAll returns what it got before a failure, so without this check a partly read file would
    // pass as complete. An empty file gives an empty array, not none.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

std::optional<QString> ImageStore::storePicked(const std::optional<QByteArray>& bytes,
                                               const QString& extension, const QString& path)
{
    // A path wins over bytes, and the extension argument is then ignored: the stored name ends in
    // the picked file's own name.
    if (!path.isEmpty()) {
        // The picked file is copied: it may be moved, deleted or on a removable disk later.
        const auto picked = readBytes(path);
        if (!picked) {
            logTagged(u"ImageStore", QStringLiteral("cannot read the picked file"));
            return std::nullopt;
        }
        return storeImportedAsset(*picked, QFileInfo(path).fileName());
    }
    if (!bytes)
        return std::nullopt;
    return storeBytes(*bytes, extension);
}

QString ImageStore::storeBytes(const QByteArray& bytes, const QString& extension)
{
    return writeNew(bytes, kBytesPrefix, u'.' + cleanExtension(extension));
}

QString ImageStore::storeImportedAsset(const QByteArray& bytes, const QString& name)
{
    return writeNew(bytes, QString(), u'_' + cleanName(name));
}

QString ImageStore::assetsDir() const
{
    return m_documentsDir + QStringLiteral("/pages_documents/imported_assets");
}

QString ImageStore::newId() const
{
    const Timestamp now = m_clock.now();
    return QStringLiteral("img-%1-%2")
        .arg(now.microsecondsSinceEpoch())
        .arg(m_clock.now().millisecond());
}

QString ImageStore::cleanName(const QString& name)
{
    QString cleaned = name;
    // Replaced one for one, so "my photo(1).png" becomes "my_photo_1_.png". A "/" goes too, so the
    // name adds no directory level.
    for (QChar& c : cleaned) {
        const char16_t u = c.unicode();
        const bool kept = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                          (u >= '0' && u <= '9') || u == '_' || u == '.' || u == '-';
        if (!kept)
            c = u'_';
    }
    return cleaned;
}

QString ImageStore::writeNew(const QByteArray& bytes, const QString& prefix, const QString& suffix)
{
    const QString dir = assetsDir();
    files::ensureDir(dir);
    // Two stores within one microsecond must not share a file.
    const Timestamp now = m_clock.now();
    std::int64_t micros = now.microsecondsSinceEpoch();
    QString path;
    do {
        // With 1700000000123456 microseconds, "notes_img_" and ".png" this gives
        // "notes_img_img-1700000000123456-123.png". If that is taken, the next try ends in
        // 457-123: only the microseconds move on.
        path = dir + u'/' + prefix +
               QStringLiteral("img-%1-%2").arg(micros++).arg(now.millisecond()) + suffix;
    } while (QFileInfo::exists(path));
    files::writeAtomically(path, bytes);
    return path;
}

} // namespace tavora::notes
