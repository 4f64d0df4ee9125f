/*
 * Reads and writes the index and document files of a notes library with blocking calls, where a
 * failed read, move or write is thrown as FileError. The central path is readIndex: it parses what
 * readFile returns and, when the content makes no sense, moves the index away, lists the document
 * files in its place and writes the new index. The move comes first and throws on failure, so the
 * unreadable bytes are never written over. No state is held between calls.
 */
#include "library_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "src/core/log.h"
#include "src/shared/data/storage/library_file_hub.h"

namespace tavora::notes::files {

namespace {

const QString kIndexName = QStringLiteral("index.json");

// Takes each file name without its last suffix as the id, so "a.b.json" gives "a.b", and the
// file's modification time as the time of the last update. The ids also go to rebuiltIds, which
// tells the caller which entries lack their real names.
QList<DocumentMeta> rebuildFromDocuments(const QString& dir, const std::optional<QString>& folderId,
                                         QStringList& rebuiltIds)
{
    QList<DocumentMeta> entries;
    const QFileInfoList found =
        QDir(dir).entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Time);
    for (const QFileInfo& info : found) {
        // The index matches the "*.json" pattern too, but is no document.
        if (info.fileName() == kIndexName)
            continue;
        const QString id = info.completeBaseName();
        if (!isStorableId(id))
            continue;
        DocumentMeta meta;
        meta.id = id;
        meta.updatedAt = Timestamp::fromQDateTime(info.lastModified()).toLocal();
        meta.folderId = folderId;
        entries.append(meta);
        rebuiltIds.append(id);
    }
    sortNewestFirst(entries);
    return entries;
}

} // namespace

void ensureDir(const QString& dir)
{
    if (!QDir().mkpath(dir) || !QFileInfo(dir).isDir())
        throw FileError(QStringLiteral("cannot create the directory ") + dir);
}

std::optional<QByteArray> readFile(const QString& path)
{
    // Absence is tested before opening, so that a missing file gives none while one that exists
    // but cannot be opened throws.
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("cannot read ") + path + QStringLiteral(": ") +
                        file.errorString());
    QByteArray bytes = file.readAll();
    // readAll returns what it got even after an error; without this check a partly read file would
    // pass for the whole.
    if (file.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("cannot read ") + path + QStringLiteral(": ") +
                        file.errorString());
    return bytes;
}

void writeAtomically(const QString& path, const QByteArray& bytes)
{
    const QString temporary = path + QStringLiteral(".tmp");
    if (const auto error = writeFileSynced(temporary, tavora::FileContent(bytes))) {
        QFile::remove(temporary);
        throw FileError(*error);
    }
    // On POSIX systems std::rename replaces an existing target in one step, whereas QFile::rename
    // refuses when the target exists. The temporary file lies in the same folder, so the rename
    // does not cross file systems.
    if (std::rename(QFile::encodeName(temporary).constData(),
                    QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporary);
        throw FileError(QStringLiteral("cannot replace ") + path);
    }
}

QString keepAside(const QString& path, const Timestamp& now)
{
    // The stamp follows ".json", so an index kept aside no longer matches the pattern of the
    // rebuild and is not listed as a document.
    const QString base = path + QStringLiteral(".unreadable-") +
                         now.toQDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz"));
    QString target = base;
    // Files set aside within the same millisecond get "~1", "~2" and so on, up to the first free
    // name.
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = base + u'~' + QString::number(n);
    if (!QFile::rename(path, target))
        throw FileError(QStringLiteral("cannot keep aside ") + path);
    logTagged(u"Library", QStringLiteral("kept an unreadable file as ") + target);
    return target;
}

IndexRead readIndex(const QString& dir, const std::optional<QString>& folderId,
                    const Timestamp& now)
{
    IndexRead read;
    const QString path = indexPath(dir);
    // Read outside the try block: an index that cannot be read at all throws to the caller and
    // stays where it is, instead of being treated as broken content.
    const auto bytes = readFile(path);
    if (!bytes)
        return read;
    try {
        const Json json = parseJson(*bytes);
        if (!json.is_object())
            throw JsonTypeError("the index is no object");
        if (const Json* list = optArray(json, "documents")) {
            for (const Json& entry : *list) {
                // An exception from here makes the whole index count as unreadable, while an id
                // that is not storable costs just its own entry.
                DocumentMeta meta = DocumentMeta::fromJson(entry, now);
                if (!isStorableId(meta.id)) {
                    logTagged(u"Library", QStringLiteral("refused id in index: ") + meta.id);
                    continue;
                }
                read.index.documents.append(std::move(meta));
            }
        }
        read.index.current = optString(json, "current");
        return read;
    } catch (const std::exception& e) {
        logTagged(u"Library", QStringLiteral("index read error: ") + QString::fromUtf8(e.what()));
    }
    read.keptAside = keepAside(path, now);
    // Replaces the whole list, so entries parsed before the error do not stand beside the rebuilt
    // ones. The current document has not been assigned at this point, as that is the last step of
    // a successful read.
    read.index.documents = rebuildFromDocuments(dir, folderId, read.rebuiltIds);
    // The index is written again at once, so that a second reader does not rebuild too.
    writeAtomically(path, read.index.toText());
    return read;
}

QString indexPath(const QString& dir)
{
    return dir + u'/' + kIndexName;
}

QString documentPath(const QString& dir, const QString& id)
{
    return dir + u'/' + id + QStringLiteral(".json");
}

} // namespace tavora::notes::files
