#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

struct zip;

namespace tavora {

// What an untrusted archive may cost. Declared sizes can lie, so the budget is counted while
// inflating, across every entry read from one archive.
struct ZipLimits {
    qint64 maxInflatedBytes = qint64(4) * 1024 * 1024 * 1024;
    qint64 maxEntries = 200'000;
};

// A refusal or read failure, with a message fit for the user.
class ZipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The archive asks for more than its limits allow; the whole job should stop.
class ZipLimitError : public ZipError {
public:
    using ZipError::ZipError;
};

// An archive held in memory, as downloaded.
struct ZipBytes {
    QByteArray bytes;
};

// A ZIP file opened read-only. Entries are only ever read into memory or written to a path the
// caller chooses; entry names never become paths.
class ZipArchive {
public:
    // Throws ZipError when the file cannot be opened, is not a ZIP, or has too many entries.
    ZipArchive(const QString& path, ZipLimits limits = {});
    // The same over bytes in memory; nothing is written anywhere.
    ZipArchive(ZipBytes archive, ZipLimits limits = {});
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    QStringList names() const;
    // The size the entry declares for itself (it can lie); -1 when unknown.
    qint64 declaredSize(const QString& name) const;
    // Whether the entry is a directory (its name ends with "/").
    static bool isDirectoryName(const QString& name) { return name.endsWith(u'/'); }
    bool contains(const QString& name) const;
    // An entry stored as a symbolic link (Unix attributes); false for a missing one.
    bool isLink(const QString& name) const;
    // A name that would reach outside the folder it is unpacked into: absolute, with a drive,
    // or with a ".." segment ("/" and "\\" both separate).
    static bool leavesFolder(const QString& name);
    // Throw ZipError when the entry is missing, damaged, or would overrun the budget.
    QByteArray read(const QString& name);
    void extractTo(const QString& name, const QString& filePath);

    qint64 inflatedBytes() const { return m_inflated; }

private:
    template <typename Sink>
    void inflate(const QString& name, Sink&& sink);

    ZipLimits m_limits;
    qint64 m_inflated = 0;
    ::zip* m_archive = nullptr;
    QByteArray m_bytes; // what an archive in memory reads from
};

} // namespace tavora
