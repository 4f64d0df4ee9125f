/*
 * Stores notes as one JSON file per document plus an index per folder directory, and mirrors
 * changes to the backend's rows. An operation checks its ids, runs its disk work as a job on the
 * file thread, then resumes to emit signals, update `m_globalIndex` and queue the backend write.
 * Where the object is used after a wait, an ObjectGuard is tested first, because the library may
 * be destroyed meanwhile. `m_unnamed` holds ids whose entries were rebuilt with defaults, so that
 * those defaults do not replace real names. The bulletin shares deletions between the libraries of
 * one hub.
 */
#include "document_library.h"
#include "document_library_private.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <exception>
#include <memory>

#include "library_files.h"
#include "note_assets.h"
#include "notes_document_rows.h"
#include "src/core/async.h"
#include "src/core/clock.h"
#include "src/core/json.h"
#include "src/core/json_cursor.h"
#include "src/core/log.h"
#include "src/core/text.h"
#include "src/core/writes_in_flight.h"
#include "src/features/notes/model/persistence_service.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "src/shared/data/storage/outbox_store.h"
#include "src/shared/data/sync/retry_backoff.h"

namespace tavora::notes {

using JobNotes = LibraryJobNotes;

void logLibrary(const QString& text)
{
    logTagged(u"Library", text);
}

QString caughtText()
{
    return describeException(std::current_exception());
}

namespace {

const QString kLibraryDir = QStringLiteral("pages_documents");
const QString kLegacyWorkspace = QStringLiteral("pages_studio_workspace.json");
// Beside the root library's index: the legacy workspace has been taken in once.
const QString kLegacyMigrated = QStringLiteral(".legacy_workspace_migrated");

} // namespace

// Reads an index and copies what had to be repaired into the job's notes: the path of a file kept
// aside and the ids of rebuilt entries. Jobs look at these notes to decide whether an otherwise
// unchanged index still has to be written.
LibraryIndex readNoting(const QString& dir, const std::optional<QString>& folder,
                        const Timestamp& now, JobNotes& notes)
{
    files::IndexRead read = files::readIndex(dir, folder, now);
    if (!read.keptAside.isEmpty())
        notes.kept.append(read.keptAside);
    notes.rebuiltIds.append(read.rebuiltIds);
    return std::move(read.index);
}

void writeIndex(const QString& dir, const LibraryIndex& index)
{
    files::writeAtomically(files::indexPath(dir), index.toText());
}

// "doc-", microseconds, "-", milliseconds + 1000. A clock that has not moved on since the last
// id gives the next free microsecond instead of the same id, which would overwrite a document.
QString freeDocumentId(const QString& dir, const LibraryIndex& index, const Timestamp& now)
{
    // Both places are looked at, because a note known only to the backend has an entry but no
    // file, and a file may lie there without an entry.
    const auto taken = [&](const QString& id) {
        if (QFileInfo::exists(files::documentPath(dir, id)))
            return true;
        for (const DocumentMeta& meta : index.documents)
            if (meta.id == id)
                return true;
        return false;
    };
    // Only the microseconds are counted up. At 1700000000123456 the first try is
    // "doc-1700000000123456-1123"; if that is taken, the next is "doc-1700000000123457-1123".
    // Adding 1000 keeps the last part at four digits.
    std::int64_t micros = now.microsecondsSinceEpoch();
    const int millis = now.millisecond() + 1000;
    QString id;
    do {
        id = QStringLiteral("doc-%1-%2").arg(micros++).arg(millis);
    } while (taken(id));
    return id;
}

std::optional<DocumentMeta> findEntry(const LibraryIndex& index, const QString& id)
{
    for (const DocumentMeta& meta : index.documents)
        if (meta.id == id)
            return meta;
    return std::nullopt;
}

// Takes the name, folder and icon from the row but leaves `updatedAt` to the caller: adoptRow()
// takes the row's time as well, while the merges in syncFromCloud() and pushAdoptingRow() keep the
// local one.
void takeRowFields(DocumentMeta& entry, const DocumentMeta& row)
{
    entry.name = row.name;
    entry.nameManuallySet = row.nameManuallySet;
    entry.folderId = row.folderId;
    entry.icon = row.icon;
    // An empty preview in the row does not wipe the one known here.
    if (!row.preview.isEmpty())
        entry.preview = row.preview;
}

// Makes the index agree with a row, adding the entry if it is missing. The row's time is taken
// too: once an entry at 10:00 has adopted a row of 10:05, the next load compares 10:05 with 10:05
// and does not fetch the content again.
void adoptRow(LibraryIndex& index, const DocumentMeta& row)
{
    bool found = false;
    for (DocumentMeta& meta : index.documents) {
        if (meta.id != row.id)
            continue;
        found = true;
        takeRowFields(meta, row);
        meta.updatedAt = row.updatedAt;
    }
    if (!found)
        index.documents.append(row);
    sortNewestFirst(index.documents);
}

namespace {

// Checked by walking the text, not by building a tree: a large note is decoded right after.
bool isJsonObjectText(const QByteArray& bytes)
{
    if (!isValidUtf8(bytes))
        return false;
    try {
        JsonCursor cursor(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        if (cursor.peek() != JsonCursor::Type::object)
            return false;
        cursor.skip();
        cursor.finish();
        return true;
    } catch (const JsonParseError&) {
        return false;
    }
}

// A document file that is there but cannot be read or is no JSON object is moved aside
// before anything is written over it (an editor that could not open it saves fresh pages).
void keepAsideIfUnreadable(const QString& path, const Timestamp& now, JobNotes& notes)
{
    // With no file there is nothing to lose, and the save simply creates one.
    if (!QFileInfo::exists(path))
        return;
    bool unreadable = false;
    try {
        const auto bytes = files::readFile(path);
        // No bytes means the file is not there any more, which is not the same as unreadable; a
        // file that resists reading arrives as a FileError below.
        unreadable = bytes && !isJsonObjectText(*bytes);
    } catch (const files::FileError&) {
        unreadable = true;
    }
    if (unreadable)
        notes.kept.append(files::keepAside(path, now));
}

} // namespace

// Ids become parts of file paths, which is why they are tested here before a path is built from
// them. A refused id is logged, cut to 200 characters so that a huge one cannot flood the log.
bool acceptId(const QString& id)
{
    if (isStorableId(id))
        return true;
    logLibrary(QStringLiteral("refused id: ") + id.left(200));
    return false;
}

// What the libraries of all windows must hear of each other: one per file hub, living as its
// child. Documents deleted while the program runs stay listed, so that a save still on its way
// from an editor (this window's or another's) cannot write them back.
class DocumentBulletin : public QObject {
public:
    static DocumentBulletin& of(LibraryFileHub& hub)
    {
        const QString name = QStringLiteral("notesDocumentBulletin");
        // The class declares no Q_OBJECT, so findChild() cannot search for its type: the object
        // name finds the child and the cast confirms what it is.
        if (auto* found = dynamic_cast<DocumentBulletin*>(hub.findChild<QObject*>(name)))
            return *found;
        auto* made = new DocumentBulletin(&hub);
        made->setObjectName(name);
        return *made;
    }
    // The directory is part of the key, so that move() can bar saves to the old place while the
    // same id stays writable in the new one.
    static QString key(const QString& dir, const QString& id) { return dir + u'\n' + id; }

    QSet<QString> removed;
    QList<QPointer<DocumentLibrary>> libraries;

private:
    using QObject::QObject;
};

DocumentLibrary::DocumentLibrary(LibraryFileHub& hub, Clock& clock, QString documentsDir,
                                 NotesDocumentRows* rows, QObject* parent)
    : QObject(parent), m_hub(hub), m_bulletin(&DocumentBulletin::of(hub)), m_clock(clock),
      m_documentsDir(std::move(documentsDir)), m_rows(rows)
{
    // Registered for the whole life of this object, so that announcements from other windows reach
    // it; the destructor takes it off again.
    m_bulletin->libraries.append(this);
    m_retry = new RetryBackoff(
        m_clock, [this] { sendPending(); }, this);
}

DocumentLibrary::~DocumentLibrary()
{
    // The bulletin belongs to the hub and may be destroyed before this library, hence the tests of
    // `m_bulletin` here and elsewhere.
    if (m_bulletin)
        m_bulletin->libraries.removeAll(this);
    // Balances the begin() of toBackendQueue(): the queue's coroutine returns without calling
    // end() once this object is gone, so exactly one of the two does it.
    if (m_backendRunning && m_writes)
        m_writes->end();
    // Their timers go with this object.
    for (const PendingUpload& upload : std::as_const(m_uploads))
        if (upload.timer && m_writes)
            m_writes->end();
}

bool DocumentLibrary::isRemoved(const QString& dir, const QString& id) const
{
    return m_bulletin && m_bulletin->removed.contains(DocumentBulletin::key(dir, id));
}

// Tells the libraries on the same directory, this one included, that a document has left the
// folder. move() uses it as well, since for an editor showing the old place a move is a removal.
void DocumentLibrary::announceRemoved(const QString& dir, const Folder& folder, const QString& id)
{
    if (!m_bulletin)
        return;
    // Iterated as a copy, because a slot may create or destroy a library and so change the shared
    // list. The copy holds QPointers, which turn null for a library destroyed on the way.
    const QList<QPointer<DocumentLibrary>> libraries = m_bulletin->libraries;
    // Folder ids alone do not tell libraries apart: with another documents directory the same id
    // names other files, so the resolved directories are compared.
    for (const QPointer<DocumentLibrary>& library : libraries)
        if (library && library->placeOf(folder) && library->placeOf(folder)->dir == dir)
            emit library->documentRemoved(folder, id);
}

void DocumentLibrary::announceRenamed(const QString& dir, const Folder& folder, const QString& id,
                                      const QString& name)
{
    if (!m_bulletin)
        return;
    const QList<QPointer<DocumentLibrary>> libraries = m_bulletin->libraries;
    // Filtered by directory as in announceRemoved(), so that editors of the same files in other
    // windows take over the new name.
    for (const QPointer<DocumentLibrary>& library : libraries)
        if (library && library->placeOf(folder) && library->placeOf(folder)->dir == dir)
            emit library->documentRenamed(folder, id, name);
}

DocumentLibrary::Folder DocumentLibrary::setFolderContext(Folder folderId)
{
    m_folderContext = std::move(folderId);
    return m_folderContext;
}

// Turns a folder into its directory, or into nothing when the id is refused. Folder "f1" becomes
// "pages_documents/f1" below the documents directory, so folder libraries lie inside the root's
// own directory; countDocumentsByFolder() relies on that when it walks the subdirectories.
std::optional<DocumentLibrary::Place> DocumentLibrary::placeOf(const Folder& folder) const
{
    const QString root = m_documentsDir + u'/' + kLibraryDir;
    // The empty folder id names the root's directory, as it always has on disk.
    if (!folder || folder->isEmpty())
        return Place{root, folder};
    if (!acceptId(*folder))
        return std::nullopt;
    return Place{root + u'/' + *folder, folder};
}

std::optional<QString> DocumentLibrary::directoryOf(const Folder& folder) const
{
    const auto place = placeOf(folder);
    return place ? std::optional<QString>(place->dir) : std::nullopt;
}

QString DocumentLibrary::newId() const
{
    const Timestamp now = m_clock.now();
    return QStringLiteral("doc-%1-%2")
        .arg(now.microsecondsSinceEpoch())
        .arg(m_clock.now().millisecond() + 1000);
}

// Remembers entries that hold defaults because their index was lost. While an id is listed, a save
// asks for the backend's row before it uploads, and an automatic name is not sent. An id leaves
// the list once a row or a manual rename has supplied the name, or when the document is deleted.
void DocumentLibrary::noteRebuilt(const Place& place, const QStringList& ids)
{
    QSet<QString>& unnamed = m_unnamed[place.dir];
    for (const QString& id : ids)
        unnamed.insert(id);
    // The rows know the names and folders that the lost index held.
    if (m_rows)
        detach(syncFromCloud(place.folder), QStringLiteral("[Library] syncFromCloud"));
}

QCoro::Task<> DocumentLibrary::keepAsideDocument(Place place, QString id, QByteArray unreadable)
{
    const Timestamp now = m_clock.now();
    auto keeping =
        onFileThread<bool>(place, [dir = place.dir, id, unreadable, now](JobNotes& notes) {
            const QString path = files::documentPath(dir, id);
            const auto bytes = files::readFile(path);
            // The file is moved only if it still holds the very bytes that could not be opened. A
            // save that got in between has replaced them, and its good content must stay where it
            // is.
            if (bytes && *bytes == unreadable)
                notes.kept.append(files::keepAside(path, now));
            return true;
        });
    co_await keeping;
}

// ---- Operations

QCoro::Task<QList<DocumentMeta>> DocumentLibrary::list(Folder folder)
{
    const auto place = placeOf(folder);
    if (!place)
        co_return QList<DocumentMeta>();
    const Timestamp now = m_clock.now();
    auto running =
        onFileThread<QList<DocumentMeta>>(*place, [dir = place->dir, folder, now](JobNotes& notes) {
            files::ensureDir(dir);
            QList<DocumentMeta> entries = readNoting(dir, folder, now, notes).documents;
            // Sorted for the answer only; the index on disk keeps its order.
            sortNewestFirst(entries);
            return entries;
        });
    co_return co_await running;
}

QCoro::Task<std::optional<QString>> DocumentLibrary::currentId(Folder folder)
{
    const auto place = placeOf(folder);
    if (!place)
        co_return std::nullopt;
    const Timestamp now = m_clock.now();
    auto running = onFileThread<std::optional<QString>>(
        *place, [dir = place->dir, folder, now](JobNotes& notes) {
            files::ensureDir(dir);
            return readNoting(dir, folder, now, notes).current;
        });
    co_return co_await running;
}

QCoro::Task<> DocumentLibrary::setCurrent(Folder folder, std::optional<QString> id)
{
    const auto place = placeOf(folder);
    if (!place || (id && !acceptId(*id)))
        co_return;
    const Timestamp now = m_clock.now();
    auto running = onFileThread<bool>(*place, [dir = place->dir, folder, id, now](JobNotes& notes) {
        files::ensureDir(dir);
        // Together with the notes, this makes sure that a missing or repaired index is written
        // even when `current` already matches, so that what was rebuilt reaches the disk.
        const bool existed = QFileInfo::exists(files::indexPath(dir));
        LibraryIndex index = readNoting(dir, folder, now, notes);
        // Opening the note that is current already writes nothing: the write waits for the
        // disk, and the open waits for the write.
        if (existed && id && index.current == id && notes.kept.isEmpty() &&
            notes.rebuiltIds.isEmpty())
            return true;
        index.current = id;
        writeIndex(dir, index);
        return true;
    });
    co_await running;
}

// Creates a document, makes it current and returns its entry. Finding the free id and writing the
// file happen in one job, so that no other job on the file thread can take the id in between.
QCoro::Task<DocumentMeta> DocumentLibrary::createEncoded(Folder folder, QString name,
                                                         QByteArray json, QString preview)
{
    const auto place = placeOf(folder);
    if (!place)
        throw files::FileError(QStringLiteral("refused folder id"));
    const Timestamp now = m_clock.now();
    const ObjectGuard alive(this);
    auto running =
        onFileThread<DocumentMeta>(*place, [dir = place->dir, folder, name, json, preview, now,
                                            mark = outboxMark()](JobNotes& notes) {
            files::ensureDir(dir);
            LibraryIndex index = readNoting(dir, folder, now, notes);
            DocumentMeta meta;
            meta.id = freeDocumentId(dir, index, now);
            meta.name = name;
            meta.updatedAt = now;
            meta.folderId = folder;
            meta.preview = preview;
            // The content goes before the index: if the second write fails, a file without an
            // entry is left, not an entry that points at nothing.
            files::writeAtomically(files::documentPath(dir, meta.id), json);
            sortNewestFirst(index.documents);
            // Put in front after sorting, so that the new note leads the list even if the clock
            // was set back and older entries carry later times.
            index.documents.prepend(meta);
            index.current = meta.id;
            writeIndex(dir, index);
            // Recorded after both files, so that a creation that failed to write them is not
            // listed as waiting for the backend.
            markSaved(mark, meta.id, folder, now);
            return meta;
        });
    // A failure in the job is thrown to the caller from here, unlike in saveText(), which logs it.
    DocumentMeta meta = co_await running;
    // If the clock repeats itself, the id of a deleted note can be given out again. Its old
    // deletion mark would then make saveText() skip the saves of the new note.
    if (alive && m_bulletin)
        m_bulletin->removed.remove(DocumentBulletin::key(place->dir, meta.id));
    if (alive) {
        pushToCloud(meta, json);
        indexLocally(meta);
        emit documentsChanged(folder);
    }
    co_return meta;
}

QCoro::Task<> DocumentLibrary::saveEncoded(Folder folder, QString id, QByteArray json,
                                           QString preview, Upload upload)
{
    return saveText(
        std::move(folder), std::move(id), [json] { return json; }, std::move(preview), upload);
}

QCoro::Task<> DocumentLibrary::savePageTexts(Folder folder, QString id, QList<QByteArray> pageTexts,
                                             QString preview, Upload upload)
{
    // The page texts are joined only when the job calls the function, so the work of assembling a
    // large note is done on the file thread.
    return saveText(
        std::move(folder), std::move(id),
        [pageTexts] { return PersistenceService::assemble(pageTexts); }, std::move(preview),
        upload);
}

// The common path of both kinds of save: writes the content, brings the index entry up to date and
// passes the document on to the backend. `text` is called inside the job, so whatever it captures
// must be usable on the file thread. Errors end in the log and are not thrown.
QCoro::Task<> DocumentLibrary::saveText(Folder folder, QString id, std::function<QByteArray()> text,
                                        QString preview, Upload upload)
{
    if (!acceptId(id))
        co_return;
    const auto place = placeOf(folder);
    if (!place)
        co_return;
    // Tested before the job is queued. remove() and move() set their mark before they queue their
    // own job, so a save that starts after them stops here and does not create the file again.
    if (isRemoved(place->dir, id)) {
        logLibrary(QStringLiteral("save skipped, deleted document: ") + id);
        co_return;
    }
    const ObjectGuard alive(this);
    // From the file write until its upload is queued: a quit waits for both.
    const WritesInFlight::Hold holding(m_writes);
    struct Written {
        std::optional<DocumentMeta> entry;
        QByteArray json;
    };
    try {
        const Timestamp now = m_clock.now();
        auto running = onFileThread<Written>(*place, [dir = place->dir, folder, id, text, preview,
                                                      now, mark = outboxMark()](JobNotes& notes) {
            Written written{std::nullopt, text()};
            files::ensureDir(dir);
            const QString path = files::documentPath(dir, id);
            // Must come before the write below, which would otherwise destroy the only copy of
            // content that could not be read.
            keepAsideIfUnreadable(path, now, notes);
            files::writeAtomically(path, written.json);
            // Recorded as soon as the content is on disk, before the index is touched, so that
            // trouble with the index does not keep the save from being listed for the backend.
            markSaved(mark, id, folder, now);
            LibraryIndex index = readNoting(dir, folder, now, notes);
            for (DocumentMeta& meta : index.documents) {
                if (meta.id != id)
                    continue;
                meta.updatedAt = now;
                meta.preview = preview;
                written.entry = meta;
            }
            // A document without an entry gets none here, because its name and folder are not
            // known at this point; pushAdoptingRow() below asks the backend for them.
            if (written.entry) {
                sortNewestFirst(index.documents);
                writeIndex(dir, index);
            }
            return written;
        });
        const Written written = co_await running;
        if (!alive)
            co_return;
        emit documentsChanged(folder);
        // Uploading a rebuilt entry directly would replace the real name in the backend with a
        // default. Such a document, like one without an entry, first takes over what the row
        // holds.
        if (written.entry && !m_unnamed.value(place->dir).contains(id))
            pushToCloud(*written.entry, written.json, upload);
        else
            detach(pushAdoptingRow(*place, id, written.json, preview, now),
                   QStringLiteral("[Library] cloud push"));
    } catch (...) {
        logLibrary(QStringLiteral("save error: ") + caughtText());
    }
}

void DocumentLibrary::setAssets(NoteAssets* assets)
{
    m_assets = assets;
}

bool DocumentLibrary::resolveAssets(DocumentPages& pages)
{
    return m_assets && m_assets->resolve(pages);
}

void DocumentLibrary::toBackend(BackendWrite write)
{
    // A rename or deletion must not reach the backend before a save made earlier.
    if (const auto waiting = m_uploads.constFind(write.id);
        waiting != m_uploads.constEnd() && waiting->due && !waiting->sending)
        startUpload(write.id);
    // The user is noted when the write is queued, not when its turn comes; an empty text stands
    // for no user.
    write.userId = m_rows ? m_rows->userId().value_or(QString()) : QString();
    // Claimed while queued: nobody else sends its outbox entry meanwhile.
    m_claims.claim(write.id);
    toBackendQueue([this, write = std::move(write)] { return sendWrite(write); });
}

// Runs backend calls one after another in the order they were queued, so that a rename followed by
// a deletion arrives in that order. The first call starts the runner, and later ones only join the
// queue.
void DocumentLibrary::toBackendQueue(std::function<QCoro::Task<>()> call)
{
    m_backendQueue.push_back(std::move(call));
    if (m_backendRunning)
        return;
    // Set before the runner starts: QCoro tasks run at once up to their first wait, and a call
    // queued during that time must not start a second runner.
    m_backendRunning = true;
    if (m_writes)
        m_writes->begin();
    detach(runBackendQueue(), QStringLiteral("[Library] backend writes"));
}

QCoro::Task<> DocumentLibrary::runBackendQueue()
{
    const ObjectGuard alive(this);
    while (alive && !m_backendQueue.empty()) {
        // Moved into this frame and taken off the queue before it runs. The function object has to
        // outlive its task, whose captures may still be read after a wait, and the queue may grow
        // meanwhile.
        const std::function<QCoro::Task<>()> call = std::move(m_backendQueue.front());
        m_backendQueue.pop_front();
        // The rows log their own failures; this only keeps one from stopping the queue.
        try {
            auto running = call();
            co_await running;
        } catch (...) {
            logLibrary(QStringLiteral("cloud push error: ") + caughtText());
        }
    }
    // The destructor has already called end() for this run, and the members must not be touched
    // any more.
    if (!alive)
        co_return;
    m_backendRunning = false;
    if (m_writes)
        m_writes->end();
}

// Uploads a save whose index entry is missing or holds only defaults. It asks for the backend's
// row first, merges the row's name, folder and icon into the index, and then sends the merged
// entry together with the new content.
QCoro::Task<> DocumentLibrary::pushAdoptingRow(Place place, QString id, QByteArray json,
                                               QString preview, Timestamp savedAt)
{
    if (!m_rows)
        co_return;
    const ObjectGuard alive(this);
    auto asking = m_rows->loadNotesDocRow(id);
    const std::optional<Json> row = co_await asking;
    if (!alive)
        co_return;
    const Timestamp now = m_clock.now();
    std::optional<DocumentMeta> fromRow = row ? DocumentMeta::fromRow(*row, now) : std::nullopt;
    if (!fromRow) {
        // Nothing in the backend to overwrite: the document is new there.
        DocumentMeta meta;
        meta.id = id;
        meta.updatedAt = savedAt;
        meta.folderId = place.folder;
        meta.preview = preview;
        pushToCloud(meta, json);
        co_return;
    }
    const DocumentMeta known = *fromRow;
    // Looked up here and handed to the job as a copy, because `m_unnamed` belongs to this object
    // and is not touched on the file thread.
    const bool wasUnnamed = m_unnamed.value(place.dir).contains(id);
    auto recording =
        onFileThread<DocumentMeta>(place, [dir = place.dir, folder = place.folder, known, id,
                                           preview, now, savedAt, wasUnnamed](JobNotes& notes) {
            LibraryIndex index = readNoting(dir, folder, now, notes);
            DocumentMeta result = known;
            // The name comes from the row, but the time and the preview belong to the save just
            // made, which is newer than what the row describes.
            result.updatedAt = savedAt;
            result.preview = preview;
            bool found = false;
            for (DocumentMeta& meta : index.documents) {
                if (meta.id != id)
                    continue;
                found = true;
                // Only an entry with defaults is overwritten. If another job has added a proper
                // entry since the save, its name and folder win over the row's.
                if (wasUnnamed)
                    takeRowFields(meta, known);
                meta.preview = preview;
                // The upload takes the entry as the index now has it, so that the backend and the
                // disk end up with the same values.
                result = meta;
            }
            if (!found)
                index.documents.append(result);
            sortNewestFirst(index.documents);
            writeIndex(dir, index);
            return result;
        });
    const DocumentMeta meta = co_await recording;
    if (!alive)
        co_return;
    // The index holds the row's name now, so later saves can upload directly.
    m_unnamed[place.dir].remove(id);
    pushToCloud(meta, json);
}

QCoro::Task<std::optional<QByteArray>> DocumentLibrary::loadEncoded(Folder folder, QString id)
{
    // `true` allows one round of settling a local save that the backend never took; the repeated
    // load passes `false`.
    return loadEncodedOnce(std::move(folder), std::move(id), true);
}

namespace {

// On the file thread: the document's file, kept aside when it is not a JSON object.
LibraryLocalCopy readLocalCopy(const QString& dir, const QString& id, const LibraryIndex& index,
                               const Timestamp& now, JobNotes& notes)
{
    LibraryLocalCopy local;
    const QString path = files::documentPath(dir, id);
    local.bytes = files::readFile(path);
    if (local.bytes && !isJsonObjectText(*local.bytes)) {
        notes.kept.append(files::keepAside(path, now));
        // From here on the document counts as having no local content, which makes withNewerRow()
        // fetch the backend's copy.
        local.bytes.reset();
    }
    local.entry = findEntry(index, id);
    return local;
}

} // namespace

QCoro::Task<std::optional<QByteArray>> DocumentLibrary::loadEncodedOnce(Folder folder, QString id,
                                                                        bool resolvePending)
{
    if (!acceptId(id))
        co_return std::nullopt;
    const auto place = placeOf(folder);
    if (!place)
        co_return std::nullopt;
    const ObjectGuard alive(this);
    try {
        const Timestamp now = m_clock.now();
        auto reading = onFileThread<LibraryLocalCopy>(
            *place, [dir = place->dir, folder, id, now](JobNotes& notes) {
                files::ensureDir(dir);
                // The file first: the index read may note it kept aside.
                LibraryLocalCopy local = readLocalCopy(dir, id, LibraryIndex{}, now, notes);
                // Replaces the lookup in the empty index passed above, which could find nothing.
                local.entry = findEntry(readNoting(dir, folder, now, notes), id);
                return local;
            });
        LibraryLocalCopy local = co_await reading;
        if (!alive)
            co_return local.bytes;
        auto settling = withNewerRow(*place, id, std::move(local), resolvePending);
        co_return co_await settling;
    } catch (...) {
        logLibrary(QStringLiteral("load error: ") + caughtText());
    }
    co_return std::nullopt;
}

// Decides whether the local copy or the backend's is opened, and records the backend's copy on
// disk when it wins. The local content is the answer when there are no rows, when the row is
// absent or unusable, or when this object is destroyed during a wait.
QCoro::Task<std::optional<QByteArray>>
DocumentLibrary::withNewerRow(Place place, QString id, LibraryLocalCopy local, bool resolvePending)
{
    if (!m_rows)
        co_return local.bytes;
    const Folder folder = place.folder;
    const ObjectGuard alive(this);
    auto asking = m_rows->loadNotesDocRow(id);
    const std::optional<Json> row = co_await asking;
    if (!alive)
        co_return local.bytes;
    const std::optional<DocumentMeta> fromRow =
        row ? DocumentMeta::fromRow(*row, m_clock.now()) : std::nullopt;
    if (!fromRow)
        co_return local.bytes;
    // Without local content the row wins. Otherwise its time must be strictly later: an entry of
    // 10:00 gives way to a row of 10:05, but not to one of 10:00. Content without an index entry
    // has no time to compare and stays.
    const bool rowNewer =
        !local.bytes || (local.entry && fromRow->updatedAt.isAfter(local.entry->updatedAt));
    // `local.entry` may be dereferenced below: with local content present, `rowNewer` can only be
    // true through a comparison with that entry's time.
    if (rowNewer && local.bytes && m_outbox) {
        // A local save the backend never took is not replaced by the row: both are kept.
        auto resolving = resolveBeforeLoad(place, id, *local.bytes, *local.entry, *fromRow);
        const bool changed = co_await resolving;
        if (!alive)
            co_return local.bytes;
        // Settling has changed what is stored, so the document is read again from the start. The
        // second round passes `false`, which ends in the branch below instead of loading for ever.
        if (changed && resolvePending) {
            auto again = loadEncodedOnce(folder, id, false);
            co_return co_await again;
        }
        if (changed)
            co_return local.bytes;
    }
    std::optional<QByteArray> text = local.bytes;
    if (rowNewer) {
        auto fetching = m_rows->loadNotesDocContent(id);
        const std::optional<Json> content = co_await fetching;
        if (!alive)
            co_return local.bytes;
        // Missing content or content that is no object leaves the local text in place.
        if (content && content->is_object())
            text = QByteArray::fromStdString(dumpJson(*content));
    }
    const bool fetched = text && text != local.bytes;
    // With an entry present and nothing new fetched, there is nothing to record. The entry keeps
    // its older time, so after a failed download the next load tries again. A note without an
    // entry goes on, even without content, to get one from the row.
    if (!fetched && local.entry)
        co_return text;
    // The row's copy is kept locally, and a note known only to the backend gets its
    // entry from the row, never a default name or folder.
    const DocumentMeta known = *fromRow;
    const QByteArray written = fetched ? *text : QByteArray();
    const Timestamp now = m_clock.now();
    auto recording = onFileThread<bool>(
        place, [dir = place.dir, folder, id, known, written, fetched, now](JobNotes& notes) {
            // The content is written before the index takes the row's time. The other way round, a
            // failure in between would leave old content under the new time, and the next load
            // would take it for current.
            if (fetched)
                files::writeAtomically(files::documentPath(dir, id), written);
            LibraryIndex index = readNoting(dir, folder, now, notes);
            adoptRow(index, known);
            writeIndex(dir, index);
            return true;
        });
    co_await recording;
    if (alive) {
        m_unnamed[place.dir].remove(id);
        emit documentsChanged(folder);
    }
    co_return text;
}

// Opens a folder's document in one go: a single job reads the index, notes the requested id as
// current, reads the file and decodes it. Afterwards the backend is asked for a newer copy. Gives
// nothing for an empty library, a refused folder or an error, and the last of these is logged.
QCoro::Task<std::optional<OpenedDocument>>
DocumentLibrary::openCurrent(Folder folder, std::optional<QString> requested, BlockKinds kinds)
{
    const auto place = placeOf(folder);
    if (!place)
        co_return std::nullopt;
    const ObjectGuard alive(this);
    try {
        struct Found {
            OpenedDocument opened;
            LibraryLocalCopy local;
        };
        const Timestamp now = m_clock.now();
        auto reading = onFileThread<std::optional<Found>>(
            *place,
            [dir = place->dir, folder, requested, now,
             kinds](JobNotes& notes) -> std::optional<Found> {
                files::ensureDir(dir);
                const bool existed = QFileInfo::exists(files::indexPath(dir));
                LibraryIndex index = readNoting(dir, folder, now, notes);
                if (index.documents.isEmpty())
                    return std::nullopt;
                // As setCurrent(): opening the note that is current already writes nothing.
                const bool refused = requested && !acceptId(*requested);
                // A refused id leaves `current` as it was, so the document that was open before is
                // opened again.
                if (!refused && !(existed && requested && index.current == requested &&
                                  notes.kept.isEmpty() && notes.rebuiltIds.isEmpty())) {
                    index.current = requested;
                    writeIndex(dir, index);
                }
                Found found;
                found.opened.documents = index.documents;
                sortNewestFirst(found.opened.documents);
                found.opened.id = index.current;
                // With no current document the newest one is opened; the list was sorted just
                // above and is known not to be empty.
                if (!found.opened.id)
                    found.opened.id = found.opened.documents.first().id;
                // The id may come straight from the index file, so it is tested like one from a
                // caller before it is used in a path.
                if (!acceptId(*found.opened.id))
                    return found;
                found.local = readLocalCopy(dir, *found.opened.id, index, now, notes);
                if (found.local.bytes)
                    found.opened.pages = PersistenceService::decode(*found.local.bytes,
                                                                    &found.opened.pageTexts, kinds);
                return found;
            });
        std::optional<Found> found = co_await reading;
        // An unusable id is answered with the document list but without content, so that the
        // caller can still show the library.
        if (!found || !alive || !found->opened.id || !acceptId(*found->opened.id))
            co_return found ? std::optional<OpenedDocument>(std::move(found->opened))
                            : std::nullopt;
        OpenedDocument opened = std::move(found->opened);
        // Copied before `found->local` is moved away below; the comparison after the wait tells
        // whether the pages decoded in the job are still the right ones.
        const std::optional<QByteArray> local = found->local.bytes;
        auto settling = withNewerRow(*place, *opened.id, std::move(found->local), true);
        opened.text = co_await settling;
        if (!alive)
            co_return std::nullopt;
        if (opened.text != local) {
            // The backend's newer copy: decoded again, off the window's thread too.
            opened.pageTexts.clear();
            // Cleared first, so that the old pages cannot be paired with the new text if decoding
            // gives none.
            opened.pages.reset();
            if (opened.text) {
                auto decoding =
                    runInBackground<std::pair<std::optional<DocumentPages>, QList<QByteArray>>>(
                        [text = *opened.text, kinds] {
                            QList<QByteArray> texts;
                            std::optional<DocumentPages> pages =
                                PersistenceService::decode(text, &texts, kinds);
                            return std::make_pair(std::move(pages), std::move(texts));
                        });
                auto decoded = co_await decoding;
                opened.pages = std::move(decoded.first);
                opened.pageTexts = std::move(decoded.second);
            }
        }
        co_return opened;
    } catch (...) {
        logLibrary(QStringLiteral("load error: ") + caughtText());
    }
    co_return std::nullopt;
}

// Changes a document's name in the index, the other windows and the backend. `manual` marks a name
// chosen by hand, which later automatic names do not replace. `updatedAt` is left alone, because
// withNewerRow() uses it to compare contents.
QCoro::Task<> DocumentLibrary::rename(Folder folder, QString id, QString name, bool manual)
{
    if (!acceptId(id))
        co_return;
    const auto place = placeOf(folder);
    if (!place)
        co_return;
    const ObjectGuard alive(this);
    const Timestamp now = m_clock.now();
    // An automatic name must not replace the name a lost index held.
    const bool sent = manual || !m_unnamed.value(place->dir).contains(id);
    // A name that will not be sent gets no outbox mark either, so that it is not listed as a
    // change waiting for the backend. The test below holds back the same renames.
    const OutboxMark mark = sent ? outboxMark() : std::nullopt;
    auto running = onFileThread<std::optional<DocumentMeta>>(
        *place, [dir = place->dir, folder, id, name, manual, now, mark](JobNotes& notes) {
            files::ensureDir(dir);
            LibraryIndex index = readNoting(dir, folder, now, notes);
            sortNewestFirst(index.documents);
            std::optional<DocumentMeta> changed;
            for (DocumentMeta& meta : index.documents) {
                if (meta.id != id)
                    continue;
                if (manual) {
                    meta.name = name;
                    meta.nameManuallySet = true;
                } else if (!meta.nameManuallySet) {
                    meta.name = name;
                }
                // Also set when an automatic name was turned down, so that the announcement and
                // the row carry the name the index really holds and not the one asked for.
                changed = meta;
            }
            writeIndex(dir, index);
            if (changed)
                markEntryChanged(mark, id, folder);
            return changed;
        });
    const std::optional<DocumentMeta> entry = co_await running;
    if (alive && entry) {
        indexLocally(*entry);
        emit documentsChanged(folder);
        announceRenamed(place->dir, folder, id, entry->name);
    }
    if (!alive || !entry || !m_rows)
        co_return;
    QSet<QString>& unnamed = m_unnamed[place->dir];
    // An automatic name must not replace the name a lost index held.
    if (unnamed.contains(id) && !manual)
        co_return;
    // A name given by hand settles the question of the lost one, so later saves need not ask the
    // row.
    unnamed.remove(id);
    toBackend(BackendWrite{
        .id = id,
        .kind = WriteKind::entry,
        .send = [rows = m_rows, id, name = entry->name, manualName = entry->nameManuallySet] {
            return rows->renameNotesDoc(id, name, manualName);
        }});
}

QCoro::Task<> DocumentLibrary::setIcon(Folder folder, QString id, std::optional<QString> icon)
{
    if (!acceptId(id))
        co_return;
    const auto place = placeOf(folder);
    if (!place)
        co_return;
    const ObjectGuard alive(this);
    const Timestamp now = m_clock.now();
    auto running = onFileThread<bool>(
        *place, [dir = place->dir, folder, id, icon, now, mark = outboxMark()](JobNotes& notes) {
            files::ensureDir(dir);
            LibraryIndex index = readNoting(dir, folder, now, notes);
            sortNewestFirst(index.documents);
            bool found = false;
            for (DocumentMeta& meta : index.documents)
                if (meta.id == id) {
                    meta.icon = icon;
                    found = true;
                }
            writeIndex(dir, index);
            // Without an entry nothing was changed on disk, so there is nothing to mark.
            if (found)
                markEntryChanged(mark, id, folder);
            return true;
        });
    co_await running;
    if (!alive)
        co_return;
    // Only the icon is replaced in place. indexLocally() would need the full entry, and it would
    // add a note that is not listed yet.
    for (NoteRef& ref : m_globalIndex)
        if (ref.id == id)
            ref.icon = icon;
    emit globalIndexChanged();
    emit documentsChanged(folder);
    if (m_rows)
        toBackend(
            BackendWrite{.id = id, .kind = WriteKind::entry, .send = [rows = m_rows, id, icon] {
                             return rows->setNotesDocIcon(id, icon);
                         }});
}

// Deletes the file and the entry, and returns the id that is current afterwards: the newest
// remaining document if the deleted one was current, otherwise the one that was. For a refused id
// nothing is deleted and the present current id is returned.
QCoro::Task<std::optional<QString>> DocumentLibrary::remove(Folder folder, QString id)
{
    const auto place = placeOf(folder);
    if (!place || !acceptId(id))
        co_return co_await currentId(folder);
    const ObjectGuard alive(this);
    const Timestamp now = m_clock.now();
    // From here on no save may write the document back, also one queued behind this job.
    const QPointer<DocumentBulletin> bulletin = m_bulletin;
    const QString key = DocumentBulletin::key(place->dir, id);
    // Remembered so that a failure takes back only a mark set by this call, not one left by an
    // earlier deletion.
    const bool wasRemoved = bulletin && bulletin->removed.contains(key);
    if (bulletin)
        bulletin->removed.insert(key);
    auto running = onFileThread<std::optional<QString>>(
        *place, [dir = place->dir, folder, id, now, mark = outboxMark()](JobNotes& notes) {
            files::ensureDir(dir);
            const QString path = files::documentPath(dir, id);
            // A missing file is no error, since a document may be known only by its entry while
            // its content is in the backend. If an existing file cannot be deleted, the job stops
            // here and the index keeps the entry.
            if (QFileInfo::exists(path) && !QFile::remove(path))
                throw files::FileError(QStringLiteral("cannot delete ") + path);
            markRemoved(mark, id);
            LibraryIndex index = readNoting(dir, folder, now, notes);
            sortNewestFirst(index.documents);
            index.documents.removeIf([&id](const DocumentMeta& meta) { return meta.id == id; });
            // The list is sorted already, so its first entry is the newest. With notes of 10:00
            // and 09:00, deleting the current one of 10:00 makes the one of 09:00 current;
            // deleting the last note leaves none.
            if (index.current == id)
                index.current = index.documents.isEmpty()
                                    ? std::nullopt
                                    : std::optional<QString>(index.documents.first().id);
            writeIndex(dir, index);
            return index.current;
        });
    std::optional<QString> current;
    try {
        current = co_await running;
    } catch (...) {
        // The document may still be there, so saves have to be let through again.
        if (bulletin && !wasRemoved)
            bulletin->removed.remove(key);
        throw;
    }
    if (alive) {
        announceRemoved(place->dir, folder, id);
        m_unnamed[place->dir].remove(id);
        // The folder counts read the global index too: a deleted note must leave it.
        if (m_globalIndex.removeIf([&id](const NoteRef& ref) { return ref.id == id; }) > 0)
            emit globalIndexChanged();
        emit documentsChanged(folder);
        if (m_rows)
            toBackend(
                BackendWrite{.id = id, .kind = WriteKind::remove, .send = [rows = m_rows, id] {
                                 return rows->deleteNotesDoc(id);
                             }});
    }
    co_return current;
}

// Moves a document between two folders' directories and returns whether it was moved. The answer
// is false when both folders share a directory or the document is unknown. Refused ids, a target
// that already holds the id, and file errors are thrown.
QCoro::Task<bool> DocumentLibrary::move(Folder from, QString id, Folder to)
{
    if (!acceptId(id))
        throw files::FileError(QStringLiteral("refused document id"));
    const auto source = placeOf(from);
    const auto target = placeOf(to);
    if (!source || !target)
        throw files::FileError(QStringLiteral("refused folder id"));
    // Directories are compared instead of folder ids, because no folder and the empty folder id
    // both name the root. Going on would find the document in its own target and throw.
    if (source->dir == target->dir)
        co_return false;
    const ObjectGuard alive(this);
    const Timestamp now = m_clock.now();
    // As for a deletion: no save queued behind the move may write the document back where it
    // was.
    const QPointer<DocumentBulletin> bulletin = m_bulletin;
    const QString leftKey = DocumentBulletin::key(source->dir, id);
    const bool wasRemoved = bulletin && bulletin->removed.contains(leftKey);
    if (bulletin)
        bulletin->removed.insert(leftKey);
    const auto unmark = [&] {
        if (bulletin && !wasRemoved)
            bulletin->removed.remove(leftKey);
    };
    // One job for both libraries, so that no other job sees the document in neither. The
    // new place is written before the old one is cleared: a crash in between leaves two
    // copies, never none.
    auto running = onFileThread<std::optional<DocumentMeta>>(
        *source,
        [from, to, fromDir = source->dir, toDir = target->dir, id, now,
         mark = outboxMark()](JobNotes& notes) -> std::optional<DocumentMeta> {
            files::ensureDir(fromDir);
            files::ensureDir(toDir);
            LibraryIndex origin = readNoting(fromDir, from, now, notes);
            const QString oldPath = files::documentPath(fromDir, id);
            const std::optional<QByteArray> bytes = files::readFile(oldPath);
            std::optional<DocumentMeta> entry = findEntry(origin, id);
            // Either one is enough to move: an entry without a file has its content in the
            // backend, and a file without an entry gets a fresh entry below.
            if (!entry && !bytes)
                return std::nullopt;
            LibraryIndex destination = readNoting(toDir, to, now, notes);
            const QString newPath = files::documentPath(toDir, id);
            // Neither an entry nor a file in the target may be overwritten; the check comes before
            // the first document write, so the source is still whole.
            if (findEntry(destination, id) || QFileInfo::exists(newPath))
                throw files::FileError(QStringLiteral("the folder already holds ") + id);
            DocumentMeta moved = entry.value_or(DocumentMeta{});
            moved.id = id;
            if (!entry)
                moved.updatedAt = now;
            moved.folderId = to;
            // A document known only by its entry (its content is in the backend) moves
            // without a file.
            if (bytes)
                files::writeAtomically(newPath, *bytes);
            destination.documents.append(moved);
            sortNewestFirst(destination.documents);
            writeIndex(toDir, destination);

            // The new copy and its index are already on disk here. If the deletion fails, both
            // places hold the document, and taking back the mark lets saves to the old place
            // through again.
            if (bytes && !QFile::remove(oldPath))
                throw files::FileError(QStringLiteral("cannot delete ") + oldPath);
            origin.documents.removeIf([&id](const DocumentMeta& meta) { return meta.id == id; });
            if (origin.current == id)
                origin.current = origin.documents.isEmpty()
                                     ? std::nullopt
                                     : std::optional<QString>(origin.documents.first().id);
            writeIndex(fromDir, origin);
            // Marked with the target folder, since that is where the content is found from now on.
            markEntryChanged(mark, id, to);
            return moved;
        });
    std::optional<DocumentMeta> moved;
    try {
        moved = co_await running;
    } catch (...) {
        unmark();
        throw;
    }
    // Nothing was found to move, so the old place must not stay barred.
    if (!moved)
        unmark();
    if (!alive || !moved)
        co_return moved.has_value();
    // The target may carry a mark from an earlier move. After a move from A to B, A is barred;
    // moving back from B to A has to lift that, or saves in A would be skipped.
    if (bulletin)
        bulletin->removed.remove(DocumentBulletin::key(target->dir, id));
    announceRemoved(source->dir, from, id);
    // An entry that held only defaults still does after the move, so its id changes lists together
    // with it.
    if (m_unnamed[source->dir].remove(id))
        m_unnamed[target->dir].insert(id);
    bool indexed = false;
    for (NoteRef& ref : m_globalIndex)
        if (ref.id == id) {
            ref.folderId = to;
            indexed = true;
        }
    if (indexed)
        emit globalIndexChanged();
    emit documentsChanged(from);
    emit documentsChanged(to);
    if (m_rows)
        toBackend(BackendWrite{.id = id, .kind = WriteKind::entry, .send = [rows = m_rows, id, to] {
                                   return rows->moveNotesDoc(id, to);
                               }});
    co_return true;
}

// Gives an empty library its first document, from the legacy workspace or from `seedJson`. It
// takes two jobs: the first looks, then the callbacks run on this object's thread, and the second
// writes. A library that already holds documents is left as it is.
QCoro::Task<>
DocumentLibrary::ensureInitialisedEncoded(Folder folder, std::function<QByteArray()> seedJson,
                                          std::function<bool(const QByteArray&)> legacyReadable)
{
    const auto place = placeOf(folder);
    if (!place)
        throw files::FileError(QStringLiteral("refused folder id"));
    const ObjectGuard alive(this);
    const Timestamp now = m_clock.now();
    // Only the root library takes the legacy workspace, and only once.
    const bool rootLibrary = !folder.has_value();
    const QString legacyPath = m_documentsDir + u'/' + kLegacyWorkspace;
    const QString markerPath = place->dir + u'/' + kLegacyMigrated;
    struct Found {
        bool empty = false;
        std::optional<QByteArray> legacy;
    };
    auto looking = onFileThread<Found>(*place, [dir = place->dir, folder, now, rootLibrary,
                                                legacyPath, markerPath](JobNotes& notes) {
        files::ensureDir(dir);
        Found found;
        found.empty = readNoting(dir, folder, now, notes).documents.isEmpty();
        // The marker matters when a user has deleted the documents: the library is empty again,
        // but the old workspace must not come back.
        if (found.empty && rootLibrary && !QFileInfo::exists(markerPath))
            found.legacy = files::readFile(legacyPath);
        return found;
    });
    const Found found = co_await looking;
    if (!alive || !found.empty)
        co_return;
    // A legacy file that `legacyReadable` turns down, or that comes without such a callback, is
    // passed over and the seed is used.
    const bool migrating = found.legacy && legacyReadable && legacyReadable(*found.legacy);
    const QByteArray json = migrating ? *found.legacy : seedJson();
    auto writing = onFileThread<std::optional<DocumentMeta>>(
        *place, [dir = place->dir, folder, json, now, migrating, markerPath,
                 mark = outboxMark()](JobNotes& notes) {
            // Read again, because other jobs may have run since the first look; the answer from
            // then cannot be relied on.
            LibraryIndex index = readNoting(dir, folder, now, notes);
            // Another window may have filled it in the meantime.
            if (!index.documents.isEmpty())
                return std::optional<DocumentMeta>();
            DocumentMeta meta;
            meta.id = freeDocumentId(dir, index, now);
            meta.name = QStringLiteral("My document");
            meta.updatedAt = now;
            meta.folderId = folder;
            files::writeAtomically(files::documentPath(dir, meta.id), json);
            index.documents = {meta};
            index.current = meta.id;
            writeIndex(dir, index);
            // Written after the document, so that a failure to store it leaves the legacy
            // workspace available for another attempt.
            if (migrating)
                files::writeAtomically(markerPath, QByteArray());
            markSaved(mark, meta.id, folder, now);
            return std::optional<DocumentMeta>(meta);
        });
    const std::optional<DocumentMeta> made = co_await writing;
    if (alive && made) {
        pushToCloud(*made, json);
        indexLocally(*made);
        emit documentsChanged(folder);
    }
}

// Merges the backend's list into the local index: unknown documents are added, and entries rebuilt
// with defaults get their name, folder and icon. Other local entries stay as they are, and no
// content is fetched; that happens when a document is loaded.
QCoro::Task<> DocumentLibrary::syncFromCloud(Folder folder)
{
    const auto place = placeOf(folder);
    if (!place || !m_rows)
        co_return;
    const ObjectGuard alive(this);
    try {
        auto listing = m_rows->listNotesDocs(folder);
        const QList<Json> rows = co_await listing;
        // An empty answer changes nothing here; documents are not removed locally because the
        // backend does not list them.
        if (!alive || rows.isEmpty())
            co_return;
        const Timestamp now = m_clock.now();
        QList<DocumentMeta> known;
        for (const Json& row : rows) {
            auto meta = DocumentMeta::fromRow(row, now);
            if (meta && acceptId(meta->id))
                known.append(*meta);
        }
        // A copy for the file thread. The ids in the job's own notes are tested as well, because
        // the index may turn out to be lost only when this job reads it.
        const QSet<QString> unnamed = m_unnamed.value(place->dir);
        auto merging = onFileThread<std::pair<QStringList, bool>>(
            *place, [dir = place->dir, folder, known, unnamed, now](JobNotes& notes) {
                files::ensureDir(dir);
                LibraryIndex index = readNoting(dir, folder, now, notes);
                QStringList named;
                bool changed = false;
                for (const DocumentMeta& row : known) {
                    bool found = false;
                    for (DocumentMeta& meta : index.documents) {
                        if (meta.id != row.id)
                            continue;
                        found = true;
                        // Rebuilt entries hold defaults only: the row knows better.
                        if (unnamed.contains(row.id) || notes.rebuiltIds.contains(row.id)) {
                            takeRowFields(meta, row);
                            named.append(row.id);
                            changed = true;
                        }
                    }
                    if (!found) {
                        index.documents.append(row);
                        changed = true;
                    }
                }
                if (changed) {
                    sortNewestFirst(index.documents);
                    writeIndex(dir, index);
                }
                return std::pair(named, changed);
            });
        const std::pair<QStringList, bool> merged = co_await merging;
        if (!alive)
            co_return;
        // Only ids whose entries were really filled in are struck off; the others go on waiting
        // for a row.
        for (const QString& id : merged.first)
            m_unnamed[place->dir].remove(id);
        if (merged.second)
            emit documentsChanged(folder);
    } catch (...) {
        logLibrary(QStringLiteral("syncFromCloud error: ") + caughtText());
    }
}

void DocumentLibrary::indexLocally(const DocumentMeta& meta)
{
    // The palette lists notes made or renamed here before the next read of the rows.
    NoteRef ref{meta.id, meta.name, meta.folderId, meta.icon};
    bool found = false;
    for (NoteRef& known : m_globalIndex)
        if (known.id == meta.id) {
            known = ref;
            found = true;
        }
    // A new note goes to the front, so the most recent one leads until the next refresh replaces
    // the list.
    if (!found)
        m_globalIndex.prepend(std::move(ref));
    emit globalIndexChanged();
}

QCoro::Task<> DocumentLibrary::refreshGlobalIndex()
{
    if (!m_rows)
        co_return;
    const ObjectGuard alive(this);
    auto listing = m_rows->listAllNotesDocs();
    const QList<Json> rows = co_await listing;
    if (!alive)
        co_return;
    try {
        // Collected in a separate list and swapped in at the end, so that a row that throws
        // half-way leaves the previous index intact.
        QList<NoteRef> refs;
        for (const Json& row : rows) {
            const auto id = looseString(row, "id");
            if (!id || !acceptId(*id))
                continue;
            refs.append(NoteRef{*id, looseString(row, "name").value_or(QStringLiteral("Untitled")),
                                looseString(row, "folder_id"), looseString(row, "icon")});
        }
        m_globalIndex = std::move(refs);
        emit globalIndexChanged();
    } catch (...) {
        logLibrary(QStringLiteral("refreshGlobalIndex error: ") + caughtText());
    }
}

// Counts the documents of each folder by joining two sources, the global index and the local index
// files. Ids are gathered in sets, so a note known to both counts once: a and b from the one and b
// and c from the other make 3. Notes in the root are left out.
QCoro::Task<QHash<QString, int>> DocumentLibrary::countDocumentsByFolder()
{
    QHash<QString, QSet<QString>> byFolder;
    for (const NoteRef& ref : m_globalIndex)
        if (ref.folderId && !ref.folderId->isEmpty())
            byFolder[*ref.folderId].insert(ref.id);
    // The job runs for the root's place, although it reads the indexes of the folders below it.
    const Place root{m_documentsDir + u'/' + kLibraryDir, std::nullopt};
    auto counting =
        onFileThread<QHash<QString, QSet<QString>>>(root, [dir = root.dir, byFolder](JobNotes&) {
            QHash<QString, QSet<QString>> counted = byFolder;
            try {
                if (!QFileInfo(dir).isDir())
                    return counted;
                const QStringList folders =
                    QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
                for (const QString& folderId : folders) {
                    if (!isStorableId(folderId))
                        continue;
                    // The index is read and parsed directly, not through readNoting(), so that
                    // counting neither rebuilds an index nor moves one aside.
                    const auto bytes = files::readFile(files::indexPath(dir + u'/' + folderId));
                    if (!bytes)
                        continue;
                    const Json index = parseJson(*bytes);
                    if (const Json* documents = optArray(index, "documents"))
                        for (const Json& entry : *documents)
                            if (const auto id = optString(entry, "id"))
                                counted[folderId].insert(*id);
                }
            } catch (...) {
                // An error ends the walk through the folders, and what was gathered up to then,
                // including the ids from the global index, is still returned.
                logLibrary(QStringLiteral("local folder count error: ") + caughtText());
            }
            return counted;
        });
    const QHash<QString, QSet<QString>> counted = co_await counting;
    QHash<QString, int> sizes;
    for (auto it = counted.begin(); it != counted.end(); ++it)
        sizes.insert(it.key(), int(it.value().size()));
    co_return sizes;
}

} // namespace tavora::notes
