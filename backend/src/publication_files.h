#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <optional>
#include <stdexcept>

namespace tavora::backend {

class DatabasePool;
class StorageApi;

// What one published file may make the server read for its texts. Honest bundles stay far
// below: the App itself opens no folder export of more than 5,000 entries.
struct BundleTextLimits {
    qint64 maxEntries = 5000;                   // per archive
    qint64 maxInflatedBytes = 64 * 1024 * 1024; // entries read, over every archive in the file
    qint64 maxTextBytes = 16 * 1024 * 1024;     // the texts found
    int maxJsonDepth = 256;                     // deeper JSON counts as plain text
};

// A file past the limits: its texts cannot be vouched for.
class BundleTooLarge : public std::runtime_error {
public:
    BundleTooLarge() : std::runtime_error("the file holds too much to check") {}
};

// The texts a published file shows, one per line. A ZIP archive (and an archive inside it, one
// level down, as a folder export holds notes) gives the texts of its entries other than
// pictures, sounds, videos, fonts and PDFs; JSON gives its string values, other UTF-8 text
// itself, anything else nothing. Throws BundleTooLarge past the limits.
QByteArray bundleTexts(const QByteArray& file, const BundleTextLimits& limits = {});

// Checks the file a publication row names before the row is written: the texts inside the
// bundle the publisher uploaded get the phrase check that the row's own texts get in the
// database. Only the caller's own files are read (rows naming others' are refused there).
class PublicationFileCheck {
public:
    PublicationFileCheck(DatabasePool& pool, StorageApi& storage, BundleTextLimits limits = {});

    // For a write of `rows` to `table` by `user`: throws a 400 with the export's message when a
    // named file holds a blocked phrase, a 413 when it is too large to check.
    void check(const QString& table, const QJsonArray& rows,
               const std::optional<QString>& user) const;

private:
    DatabasePool& m_pool;
    StorageApi& m_storage;
    BundleTextLimits m_limits;
};

} // namespace tavora::backend
