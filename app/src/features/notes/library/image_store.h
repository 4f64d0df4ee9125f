#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>

namespace tavora {
class Clock;
} // namespace tavora

namespace tavora::notes {

// Turns picked, cropped and imported image and file bytes into paths that blocks keep, and
// reads the bytes behind a block's reference. Everything it writes goes to the library's
// "pages_documents/imported_assets" folder of the window's documents directory, so that a
// note never points into the temporary folder or at a picked file that may move away.
class ImageStore : public QObject {
    Q_OBJECT
public:
    ImageStore(Clock& clock, QString documentsDir);

    static bool isRemote(const QString& reference); // "http://" or "https://"
    static bool isBlob(const QString& reference);   // "blob:"
    static QString blobId(const QString& reference);

    // The bytes behind a local reference; none for the empty text, a remote or a blob
    // reference (there is no browser storage here) or an unreadable file.
    std::optional<QByteArray> readBytes(const QString& reference) const;
    // A picked file is copied in (its own path is not kept); without a path the bytes are
    // stored; none without either, or when the picked file cannot be read.
    std::optional<QString> storePicked(const std::optional<QByteArray>& bytes,
                                       const QString& extension, const QString& path);
    // Bytes such as a cropped image; a new file per call. Throws std::runtime_error when the
    // file cannot be written.
    QString storeBytes(const QByteArray& bytes, const QString& extension);
    // Imported bytes under "<image id>_<cleaned name>". Throws std::runtime_error.
    QString storeImportedAsset(const QByteArray& bytes, const QString& name);

    QString assetsDir() const;
    // "img-", microseconds, "-", the millisecond (0 to 999).
    QString newId() const;

    // Every character other than an ASCII letter, digit, "_", "." or "-" becomes "_".
    static QString cleanName(const QString& name);

    // Tells the views that a file of the assets folder arrived (downloaded from another
    // device's upload), so that those that could not read it try again.
    void announceArrival(const QString& path) { emit assetArrived(path); }

signals:
    void assetArrived(const QString& path);

private:
    // Writes `bytes` under a file name made from a new id that is not taken yet.
    QString writeNew(const QByteArray& bytes, const QString& prefix, const QString& suffix);

    Clock& m_clock;
    QString m_documentsDir;
};

} // namespace tavora::notes
