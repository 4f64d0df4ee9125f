#pragma once

#include <QByteArray>
#include <QStringList>
#include <stdexcept>

struct zip;

namespace tavora::backend {

// An archive read from memory, each entry inflated under a budget the caller keeps (one budget
// may span several archives): the sizes an archive declares are not trusted.
class ZipReader {
public:
    class Unreadable : public std::runtime_error {
    public:
        Unreadable() : std::runtime_error("not a readable ZIP archive") {}
    };
    class OverBudget : public std::runtime_error {
    public:
        OverBudget() : std::runtime_error("the ZIP archive holds too much") {}
    };

    // Throws Unreadable for anything but an archive, OverBudget for more than maxEntries entries.
    ZipReader(const QByteArray& file, qint64 maxEntries);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // In the archive's order, folders included.
    QStringList names() const;
    // The entry inflated, `budget` lowered by its size; throws Unreadable for a missing or broken
    // entry and OverBudget once the budget runs out.
    QByteArray read(const QString& name, qint64& budget);

    static bool isArchive(const QByteArray& bytes)
    {
        return bytes.startsWith(QByteArrayLiteral("PK\x03\x04")) ||
               bytes.startsWith(QByteArrayLiteral("PK\x05\x06"));
    }

private:
    zip* m_archive = nullptr;
};

} // namespace tavora::backend
