#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/json.h"
#include "src/features/notes/model/document_model.h"

namespace tavora {
class BackendClient;
} // namespace tavora

namespace tavora::notes {

class ImageStore;

// Carries the pictures, files and recordings a note references between the user's devices.
// Blocks keep absolute local paths, which mean nothing on another device: every asset the App
// made (a file of the assets folder, or a recording) is uploaded once to the user's own folder
// of the storage, keyed by its file name, and a device missing a referenced file finds it by
// that name in its own assets folder or downloads it there.
//
// Only names of the store's cleaned form are ever joined to a folder, and only the signed-in
// user's own folder is read or written.
class NoteAssets : public QObject {
    Q_OBJECT
public:
    // Owner-only and keyed by the user id in its first segment.
    static constexpr auto kBucket = "lecture-transcriptions";
    static constexpr qint64 kMaxAssetBytes = 50LL * 1024 * 1024;

    NoteAssets(BackendClient& client, ImageStore& store, QString documentsDir,
               QObject* parent = nullptr);
    ~NoteAssets() override;

    // A file name the store could have made: ASCII letters, digits, "_", "." and "-", not
    // starting with ".", at most 200 characters.
    static bool isAssetName(const QString& name);
    // The local references (pictures and files) of a document's JSON, in document order,
    // each once.
    static QStringList referencedPaths(const Json& document);
    // "<user id>/notes_assets/<name>".
    static QString storageKey(const QString& userId, const QString& name);

    // Uploads what the document references and this device has not uploaded for the
    // signed-in user yet. Failures are logged and left for the next call.
    QCoro::Task<> uploadReferenced(Json document);
    // The same for a document's encoded text, read for its references beside the window's
    // thread.
    QCoro::Task<> uploadReferencedIn(QByteArray document);
    // Points references to files that are not here at the same name in the assets folder,
    // and starts the download of those not there either. True when a reference changed.
    bool resolve(DocumentPages& pages);
    // Downloads one asset into the assets folder unless it is there; its path, or none.
    QCoro::Task<std::optional<QString>> fetch(QString name);

    // Whether the named file is recorded as uploaded for the signed-in user.
    bool isUploaded(const QString& name);
    // Whether uploads or downloads are under way.
    bool busy() const { return m_uploading > 0 || !m_fetching.isEmpty(); }

signals:
    void settled();

private:
    QCoro::Task<> uploadPaths(QStringList references);
    struct Candidate {
        QString name;
        QString path;
    };
    // The asset behind a reference when it is one of the App's own files.
    std::optional<Candidate> ownAsset(const QString& reference) const;
    QString recordPath() const;
    void loadRecord();
    // Takes in the entries of the record file that this object does not know yet.
    void mergeRecordFile();
    void saveRecord();
    void settleIfIdle();

    QPointer<BackendClient> m_client;
    ImageStore& m_store;
    QString m_documentsDir;
    // Per user id: the uploaded names with their sizes.
    QHash<QString, QHash<QString, qint64>> m_uploaded;
    bool m_recordLoaded = false;
    QSet<QString> m_inFlight;
    QSet<QString> m_fetching;
    int m_uploading = 0;
};

} // namespace tavora::notes
