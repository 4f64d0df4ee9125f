#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "document_meta.h"
#include "src/features/notes/blocks/block_kinds.h"
#include "src/features/notes/model/document_model.h"
#include "src/shared/data/storage/outbox_store.h"

namespace tavora {
class Clock;
class LibraryFileHub;
class RetryBackoff;
class WritesInFlight;
} // namespace tavora

namespace tavora::notes {

class DocumentBulletin;
class NoteAssets;
class NotesDocumentRows;
struct LibraryJobNotes;
struct LibraryLocalCopy;

// What an editor opening a folder reads (DocumentLibrary::openCurrent).
struct OpenedDocument {
    QList<DocumentMeta> documents;      // newest first
    std::optional<QString> id;          // the current document, else the newest
    std::optional<QByteArray> text;     // as DocumentLibrary::loadEncoded() gives it
    std::optional<DocumentPages> pages; // `text` decoded; none: it does not decode
    QList<QByteArray> pageTexts;        // each page's text as it stands in `text`
};

// Where and for whom a library's file jobs mark its writes in the outbox.
struct LibraryOutboxMark {
    QString path;
    QString userId;
};

// The notes documents of one window on disk: one directory per library folder
// ("pages_documents" for the root, "pages_documents/<folder id>" for a folder), each with an
// "index.json" and one JSON file per document, mirrored to the user's `notes_documents` rows.
//
// Every operation names the folder it works in (none: the root library), so that one
// window's assistant working in a folder can never redirect another caller's save. The
// folder context is only the window's remembered choice, for callers to read.
//
// All file work runs on the program's one file thread, one job after another, so that two
// windows (or two overlapping operations of one) never lose each other's index entries.
// Backend writes are started without waiting; the library outlives none of its tasks'
// access to itself (each checks that it still exists after every wait). With an outbox every
// write is kept on file, in the same file job as the local change, until the backend has taken
// it, and sendPending() sends what a quit, a crash or a lost connection left there: a newer local
// copy goes over an older row, and a newer row from another device over a local edit that
// never reached it keeps both, the local one as "<name> (conflicted copy)".
class DocumentLibrary : public QObject {
    Q_OBJECT
public:
    using Folder = std::optional<QString>;
    // When a save goes to the backend: at once (a closing editor, an explicit save), or within
    // kUploadInterval of the document's last upload (typing).
    enum class Upload { now, soon };
    // Short enough that another device sees typing a few seconds later, long enough that a
    // note of many megabytes is not sent after every pause of the typist.
    static constexpr std::chrono::milliseconds kUploadInterval{5000};

    // `rows` may be null (no backend: nothing is mirrored or fetched).
    DocumentLibrary(LibraryFileHub& hub, Clock& clock, QString documentsDir,
                    NotesDocumentRows* rows, QObject* parent = nullptr);
    ~DocumentLibrary() override;

    // The window's folder context.
    Folder folderContext() const { return m_folderContext; }
    Folder setFolderContext(Folder folderId);

    // The directory of a folder's library; none when the folder id could not be a
    // directory name (logged).
    std::optional<QString> directoryOf(const Folder& folder) const;
    QString documentsDir() const { return m_documentsDir; }

    // Carries the notes' pictures, files and recordings to the user's other devices: every
    // mirrored save uploads what is new, and loaded pages find theirs by file name. May be
    // null (nothing is carried).
    void setAssets(NoteAssets* assets);
    // Where the writes the backend has not taken are kept; null: nowhere (the default).
    void setOutbox(OutboxStore* outbox);
    // Where the engine counts the backend writes under way (quitting waits a moment for them).
    void setWritesInFlight(WritesInFlight* writes);
    // Sends what the outbox holds for the signed-in user (never another user's), after the
    // writes queued before. Called at start, on reconnect and sign-in, and again after a failed
    // write with a growing wait.
    void sendPending();
    // A write failed and its retry waits.
    bool isRetryPending() const;
    // The name of the local copy kept beside a newer row from another device.
    static QString conflictedCopyName(const QString& name);
    // Points the pages' references to files missing here at this device's copies, fetching
    // those not here yet. True when a reference changed.
    bool resolveAssets(DocumentPages& pages);

    // ---- Pages. The pages are encoded before these return: callers may change or drop
    // them at once.

    // Throws on file-system failures and refused folders. The entry's preview is the pages'.
    QCoro::Task<DocumentMeta> create(Folder folder, QString name, const DocumentPages& pages);
    // Never throws; failures are logged as "[Library] save error: ...".
    QCoro::Task<> save(Folder folder, QString id, const DocumentPages& pages);
    // The document's pages, or none. A local copy that cannot be decoded is kept aside
    // (unreadableFileKept) and the backend's copy is tried instead.
    QCoro::Task<std::optional<DocumentPages>> load(Folder folder, QString id);
    // Makes "My document" in an empty library, from the legacy workspace (root library, once)
    // or from `seed`.
    QCoro::Task<> ensureInitialised(Folder folder, std::function<DocumentPages()> seed);
    // The trimmed texts of the first page's text blocks, one per line, at most 240
    // characters.
    static QString previewOf(const DocumentPages& pages);

    // ---- Text-level operations: the document JSON as UTF-8 text.

    QCoro::Task<QList<DocumentMeta>> list(Folder folder);
    QCoro::Task<std::optional<QString>> currentId(Folder folder);
    QCoro::Task<> setCurrent(Folder folder, std::optional<QString> id);
    // Throws on file-system failures and refused folders. `preview` is the entry's until the
    // first save.
    QCoro::Task<DocumentMeta> createEncoded(Folder folder, QString name, QByteArray json,
                                            QString preview = QString());
    // Writes the document and touches its entry; never throws (failures are logged as
    // "[Library] save error: ..."). At most one upload of a document is under way; a save
    // made meanwhile goes next, and only the latest of those.
    QCoro::Task<> saveEncoded(Folder folder, QString id, QByteArray json, QString preview,
                              Upload upload = Upload::now);
    // The same for a document given as its pages' texts (PersistenceService::encodePage),
    // joined on the file thread: a save of a large note costs the window no copy of it.
    QCoro::Task<> savePageTexts(Folder folder, QString id, QList<QByteArray> pageTexts,
                                QString preview, Upload upload = Upload::now);
    // Sends the document's upload that waits for its interval now (its editor closes).
    void uploadWaiting(const QString& id);
    // The document's text: the local file, unless the backend row is newer (then the row's
    // content, kept locally); a note known only to the backend is fetched and gets its index
    // entry from its row. A local file that is not a JSON object is kept aside and reported
    // through unreadableFileKept. None when there is no readable copy.
    QCoro::Task<std::optional<QByteArray>> loadEncoded(Folder folder, QString id);
    // setCurrent(`requested`), list(), currentId() and loadEncoded() of that document, decoded
    // with `kinds`, in one file job: each job waits its turn on a busy machine. None when the
    // folder holds no document yet (nothing is changed then) or is refused.
    QCoro::Task<std::optional<OpenedDocument>>
    openCurrent(Folder folder, std::optional<QString> requested,
                BlockKinds kinds = BlockKinds::builtIn());
    QCoro::Task<> rename(Folder folder, QString id, QString name, bool manual = true);
    QCoro::Task<> setIcon(Folder folder, QString id, std::optional<QString> icon);
    // Returns the index's "current" after the deletion.
    QCoro::Task<std::optional<QString>> remove(Folder folder, QString id);
    // Takes the document, file and entry, out of one folder's library into another's and
    // moves its backend row after it. False when `from` does not hold it; throws on
    // file-system failures, refused ids, and a document of that id already in `to`.
    QCoro::Task<bool> move(Folder from, QString id, Folder to);
    // Makes the first document of an empty library from `seedJson` (called only then). The
    // legacy single-file workspace, when `legacyReadable` accepts it, is taken instead, once,
    // and only into the root library.
    QCoro::Task<> ensureInitialisedEncoded(Folder folder, std::function<QByteArray()> seedJson,
                                           std::function<bool(const QByteArray&)> legacyReadable);
    QCoro::Task<> syncFromCloud(Folder folder);
    QCoro::Task<> refreshGlobalIndex();
    QCoro::Task<QHash<QString, int>> countDocumentsByFolder();

    const QList<NoteRef>& globalIndex() const { return m_globalIndex; }

    // New document ids: "doc-", microseconds, "-", milliseconds + 1000.
    QString newId() const;

signals:
    // A file that could not be read was moved to `keptPath` instead of being overwritten.
    void unreadableFileKept(const QString& keptPath);
    void globalIndexChanged();
    // A folder's documents or their entries were written (made, saved, renamed, given an
    // icon, deleted, moved in or out, or taken from the backend).
    void documentsChanged(const std::optional<QString>& folder);
    // A document was deleted or renamed, by this window's library or by another window's on
    // the same file hub. Editors holding it open follow: a deleted one is never written again.
    void documentRemoved(const std::optional<QString>& folder, const QString& id);
    void documentRenamed(const std::optional<QString>& folder, const QString& id,
                         const QString& name);
    // The document's file now holds its row's newer content from another device; what was here
    // went into a conflicted copy. Editors holding it open read it again.
    void documentReplaced(const std::optional<QString>& folder, const QString& id);

private:
    struct Place {
        QString dir;
        Folder folder;
    };
    std::optional<Place> placeOf(const Folder& folder) const;
    // Hands a job to the file thread and reports kept-aside files and rebuilt entries on
    // the way back.
    template <typename T>
    QCoro::Task<T> onFileThread(const Place& place, std::function<T(LibraryJobNotes&)> job);

    // Starts the backend upsert of a document without waiting for it, stamped with its
    // entry's time (document_library_uploads.cpp).
    void pushToCloud(const DocumentMeta& meta, const QByteArray& json, Upload when = Upload::now);
    // The latest save of a document not sent yet, and when its last upload began.
    struct PendingUpload {
        DocumentMeta meta;
        QByteArray json;
        bool due = false;     // a save waits to be sent
        bool urgent = false;  // ... without its interval
        bool sending = false; // an upload is queued or under way
        std::optional<qint64> lastStartUs;
        std::optional<quint64> timer;
    };
    void scheduleUpload(const QString& id);
    void startUpload(const QString& id);
    void stopWaiting(PendingUpload& upload);
    // One backend write of a document: what it sends and which mark of its outbox entry its
    // success settles.
    enum class WriteKind { save, entry, remove };
    struct BackendWrite {
        QString id;
        QString userId; // who was signed in when it was asked for: only his session sends it
        WriteKind kind = WriteKind::save;
        std::int64_t savedAt = 0; // a save's stamp in microseconds
        std::function<QCoro::Task<bool>()> send;
    };
    // Backend writes run one after another in the order they were asked for: a rename
    // started while the document's first upsert is still under way must not reach the
    // backend before it (and be overwritten by it).
    void toBackend(BackendWrite write);
    void toBackendQueue(std::function<QCoro::Task<>()> call);
    QCoro::Task<> sendWrite(BackendWrite write);
    QCoro::Task<> sendUpload(BackendWrite write);
    // A save of the text `text` makes on the file thread.
    QCoro::Task<> saveText(Folder folder, QString id, std::function<QByteArray()> text,
                           QString preview, Upload upload);
    void indexLocally(const DocumentMeta& meta);
    QCoro::Task<> runBackendQueue();
    // After a save that found no trustworthy entry: take the name, folder and icon from the
    // backend row (the row's name is never replaced with a default), record them locally,
    // then push, stamped `savedAt` (the save's time, which its outbox mark holds).
    QCoro::Task<> pushAdoptingRow(Place place, QString id, QByteArray json, QString preview,
                                  Timestamp savedAt);

    // ---- The outbox (document_library_outbox.cpp)
    // None without an outbox or a user.
    std::optional<LibraryOutboxMark> outboxMark() const;
    QCoro::Task<> flushOutbox();
    // Sends one entry again; false when the backend could not be reached.
    QCoro::Task<bool> settleEntry(OutboxEntry entry);
    QCoro::Task<bool> settleSave(Place place, OutboxEntry entry);
    // Keeps the local text as a conflicted copy and takes the row's newer content into the
    // document. False when the document changed meanwhile (then nothing was done).
    QCoro::Task<bool> keepBoth(Place place, QString id, QString userId, QByteArray localJson,
                               DocumentMeta local, DocumentMeta row, QByteArray rowJson);
    // A load found a newer row over a local save still in the outbox: resolved here before
    // the row could replace it. True when the local copy may have changed.
    QCoro::Task<bool> resolveBeforeLoad(Place place, QString id, QByteArray localJson,
                                        DocumentMeta local, DocumentMeta row);
    QCoro::Task<std::optional<QByteArray>> loadEncodedOnce(Folder folder, QString id,
                                                           bool resolvePending);
    // The text a load gives for `local`: the backend row's when it is newer.
    QCoro::Task<std::optional<QByteArray>>
    withNewerRow(Place place, QString id, LibraryLocalCopy local, bool resolvePending);
    // Whether the rows are still `userId`'s: checked right before each send, so that nothing
    // asked for under one account goes out under another.
    bool signedInAs(const QString& userId) const;
    // Entries rebuilt from document files take their rows' names and folders.
    void noteRebuilt(const Place& place, const QStringList& ids);
    // Moves the document file aside when it still holds `unreadable`.
    QCoro::Task<> keepAsideDocument(Place place, QString id, QByteArray unreadable);

    // Tells every library on the hub (this one too) of a deletion or a rename in `dir`.
    void announceRemoved(const QString& dir, const Folder& folder, const QString& id);
    void announceRenamed(const QString& dir, const Folder& folder, const QString& id,
                         const QString& name);
    bool isRemoved(const QString& dir, const QString& id) const;

    LibraryFileHub& m_hub;
    QPointer<DocumentBulletin> m_bulletin;
    Clock& m_clock;
    QString m_documentsDir;
    NotesDocumentRows* m_rows;
    QPointer<NoteAssets> m_assets;
    Folder m_folderContext;
    QList<NoteRef> m_globalIndex;
    // Entries rebuilt from files whose names are not known yet, per directory.
    QHash<QString, QSet<QString>> m_unnamed;
    std::deque<std::function<QCoro::Task<>()>> m_backendQueue;
    bool m_backendRunning = false;
    QPointer<OutboxStore> m_outbox;
    QPointer<WritesInFlight> m_writes;
    RetryBackoff* m_retry = nullptr;
    bool m_flushQueued = false;
    OutboxClaims m_claims;
    QHash<QString, PendingUpload> m_uploads;
};

// Whether a document id or a folder id may name a file or directory; a refusal is logged as
// "[Library] refused id: <id>".
bool acceptId(const QString& id);

} // namespace tavora::notes
