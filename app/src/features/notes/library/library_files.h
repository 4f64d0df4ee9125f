#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

#include "document_meta.h"

// The blocking file work of the notes library. Everything here runs on the program's one
// file-writing thread (LibraryFileHub::runInOrder), so that the read-modify-write of an index
// never interleaves with another one, from this window or another.
namespace tavora::notes::files {

class FileError : public std::runtime_error {
public:
    explicit FileError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Creates the directory with its parents; throws FileError when that fails.
void ensureDir(const QString& dir);

// The file's bytes; none when it does not exist. Throws FileError when it exists but cannot
// be read.
std::optional<QByteArray> readFile(const QString& path);

// Replaces `path` through a temporary file that is flushed to disk and then renamed over it,
// so a crash leaves the old or the new content, never a mixture. Throws FileError.
void writeAtomically(const QString& path, const QByteArray& bytes);

// Moves a file that could not be understood out of the way, to
// "<path>.unreadable-<yyyyMMdd-hhmmss-zzz>", so that nothing overwrites it. Returns the new
// path; throws FileError when the move fails (the caller must then not write the file).
QString keepAside(const QString& path, const Timestamp& now);

// What reading a library's index found.
struct IndexRead {
    LibraryIndex index;
    // Entries made from the document files because the index could not be read: their
    // names and folders are not known here.
    QStringList rebuiltIds;
    QString keptAside; // where the unreadable index went, when it was moved
};

// The index of the library at `dir`: empty when there is none. An index that cannot be
// understood is kept aside and rebuilt from the document files in `dir` (their entries take
// `folderId`, "Untitled" and the file's time), rather than read as empty and overwritten.
// Entries whose ids could not be file names are dropped with a log line. Throws FileError
// when the index exists but cannot be read at all.
IndexRead readIndex(const QString& dir, const std::optional<QString>& folderId,
                    const Timestamp& now);

QString indexPath(const QString& dir);
QString documentPath(const QString& dir, const QString& id); // the id must be storable

} // namespace tavora::notes::files
