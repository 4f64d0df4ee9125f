#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

#include "src/core/read_budget.h"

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
// caller chooses; entry names never become paths. An archive that names one entry twice is
// refused: which of the two a reader gets would be up to the library.
class ZipArchive {
public:
    // Throws ZipError when the file cannot be opened, is not a ZIP, or has too many entries.
    ZipArchive(const QString& path, ZipLimits limits = {});
    // The same over bytes in memory; nothing is written anywhere.
    ZipArchive(ZipBytes archive, ZipLimits limits = {});
    // Drawing on the budget of the file it belongs to, shared with every archive nested in it
    // (the caller enters ReadBudget::Nested for those): its entries are charged when it opens,
    // its inflated bytes chunk by chunk, each chunk a checkpoint. Refusals are then
    // ReadLimitError, stops ReadCancelled; a file that is no ZIP is still ZipError. The budget
    // must outlive the archive.
    ZipArchive(const QString& path, ReadBudget& budget);
    ZipArchive(ZipBytes archive, ReadBudget& budget);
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
    // An entry that is parsed whole (JSON, XML): with a budget, refused past its maxJsonBytes on
    // the size the entry declares, before a byte is inflated, and again on what it inflates to.
    QByteArray readDocument(const QString& name);

    qint64 inflatedBytes() const { return m_inflated; }

private:
    void openPath(const QString& path);
    void openBytes();
    // Counts the entries and refuses a name given twice; closes the archive before throwing.
    void admitEntries();
    [[noreturn]] void refuse(const QString& message);
    template <typename Sink>
    void inflate(const QString& name, Sink&& sink);

    ZipLimits m_limits;
    ReadBudget* m_budget = nullptr;
    qint64 m_inflated = 0;
    ::zip* m_archive = nullptr;
    QByteArray m_bytes; // what an archive in memory reads from
};

} // namespace tavora
