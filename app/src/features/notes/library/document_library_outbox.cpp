// The library's outbox: every backend write is marked in the file job of its local change and
// settled when the backend has taken it; what is left is sent again later.
//
// An entry's data: "folder" (where the document is, null at the root), "save" (the stamp in
// microseconds of the local save whose content is to be sent), "entry" (its name, icon or
// folder is to be sent), "remove" (its row is to be deleted).

#include "document_library.h"
#include "document_library_private.h"

#include <QFile>
#include <qcoro/qcorosignal.h>

#include "library_files.h"
#include "note_assets.h"
#include "notes_document_rows.h"
#include "src/core/async.h"
#include "src/core/clock.h"
#include "src/core/json.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "src/shared/data/storage/outbox_store.h"
#include "src/shared/data/sync/retry_backoff.h"

namespace tavora::notes {

using JobNotes = LibraryJobNotes;

namespace {

constexpr char kSave[] = "save";
constexpr char kEntry[] = "entry";
constexpr char kRemove[] = "remove";

Json dataOf(const std::optional<OutboxEntry>& current, const QString& userId)
{
    // Another user's mark of the same local file is replaced: only one can send it.
    return current && current->userId == userId && current->data.is_object() ? current->data
                                                                             : Json::object();
}

void markWith(const OutboxMark& mark, const QString& id, const std::function<void(Json&)>& change)
{
    if (!mark)
        return;
    try {
        OutboxStore::markIn(mark->path, id, mark->userId,
                            [&](const std::optional<OutboxEntry>& current) {
                                Json data = dataOf(current, mark->userId);
                                change(data);
                                return data;
                            });
    } catch (...) {
        logLibrary(QStringLiteral("outbox error: ") + caughtText());
    }
}

Json folderJson(const std::optional<QString>& folder)
{
    return folder ? toJson(*folder) : Json();
}

// What a write the backend took covers of an entry: a save of that stamp, the entry, the
// deletion. With `ifSeq` nothing is taken off when the entry was marked again since it was
// read. An entry left with nothing to send goes.
struct Covered {
    std::optional<std::int64_t> savedAt;
    bool entry = false;
    bool remove = false;
    std::optional<qint64> ifSeq;
};

OutboxStore::Settle settled(Covered covered)
{
    return [covered](const OutboxEntry& current) -> std::optional<OutboxEntry> {
        if (covered.ifSeq && current.seq != *covered.ifSeq)
            return current;
        OutboxEntry left = current;
        Json& data = left.data;
        if (!data.is_object())
            return std::nullopt;
        const auto save = data.find(kSave);
        if (covered.savedAt && save != data.end() && save->is_number_integer() &&
            save->get<std::int64_t>() == *covered.savedAt)
            data.erase(kSave);
        if (covered.entry)
            data.erase(kEntry);
        if (covered.remove)
            data.erase(kRemove);
        if (!data.contains(kSave) && !data.contains(kEntry) && !data.contains(kRemove))
            return std::nullopt;
        return left;
    };
}

// The same document, whatever the order of its keys (the backend may hand them back sorted).
bool sameDocument(const Json& row, const QByteArray& local)
{
    try {
        return nlohmann::json::parse(dumpJson(row)) ==
               nlohmann::json::parse(local.constData(), local.constData() + local.size());
    } catch (...) {
        return false;
    }
}

struct LocalCopy {
    std::optional<QByteArray> bytes;
    std::optional<DocumentMeta> entry;
};

} // namespace

void markSaved(const OutboxMark& mark, const QString& id, const std::optional<QString>& folder,
               const Timestamp& savedAt)
{
    markWith(mark, id, [&](Json& data) {
        data.erase(kRemove);
        data["folder"] = folderJson(folder);
        data[kSave] = savedAt.microsecondsSinceEpoch();
    });
}

void markEntryChanged(const OutboxMark& mark, const QString& id,
                      const std::optional<QString>& folder)
{
    markWith(mark, id, [&](Json& data) {
        data["folder"] = folderJson(folder);
        data[kEntry] = true;
    });
}

void markRemoved(const OutboxMark& mark, const QString& id)
{
    markWith(mark, id, [](Json& data) { data = Json{{kRemove, true}}; });
}

QString DocumentLibrary::conflictedCopyName(const QString& name)
{
    const QString base = name.trimmed().isEmpty() ? QStringLiteral("Untitled") : name;
    return base + QStringLiteral(" (conflicted copy)");
}

void DocumentLibrary::setOutbox(OutboxStore* outbox)
{
    m_outbox = outbox;
    m_claims.setStore(outbox);
}

void DocumentLibrary::setWritesInFlight(WritesInFlight* writes)
{
    m_writes = writes;
}

std::optional<LibraryOutboxMark> DocumentLibrary::outboxMark() const
{
    if (!m_outbox || !m_rows)
        return std::nullopt;
    const std::optional<QString> user = m_rows->userId();
    if (!user)
        return std::nullopt;
    return LibraryOutboxMark{m_outbox->path(), *user};
}

bool DocumentLibrary::signedInAs(const QString& userId) const
{
    return m_rows && !userId.isEmpty() && m_rows->userId() == userId;
}

QCoro::Task<> DocumentLibrary::sendWrite(BackendWrite write)
{
    const ObjectGuard alive(this);
    // Asked for under another account (or signed out): its outbox entry waits for that user.
    if (!signedInAs(write.userId)) {
        m_claims.release(write.id);
        co_return;
    }
    bool taken = false;
    try {
        auto sending = write.send();
        taken = co_await sending;
    } catch (...) {
        logLibrary(QStringLiteral("cloud push error: ") + caughtText());
    }
    if (!alive)
        co_return;
    if (!taken) {
        m_claims.release(write.id);
        // Kept in the outbox: tried again later. Signed out nothing was kept.
        if (outboxMark())
            m_retry->failed();
        co_return;
    }
    if (m_outbox) {
        // A later write of the same document, still queued, sends its own changes.
        const bool last = m_claims.count(write.id) <= 1;
        Covered covered;
        if (write.kind == WriteKind::save)
            covered.savedAt = write.savedAt;
        covered.entry = last && write.kind != WriteKind::remove;
        covered.remove = write.kind == WriteKind::remove;
        auto settling = m_outbox->settle(write.id, settled(covered));
        co_await settling;
        if (!alive)
            co_return;
    }
    m_claims.release(write.id);
    // The backend answers again: what an earlier failure left is sent now, not after the wait.
    if (m_retry->isPending())
        sendPending();
}

bool DocumentLibrary::isRetryPending() const
{
    return m_retry->isPending();
}

void DocumentLibrary::sendPending()
{
    if (!m_outbox || !m_rows || m_flushQueued)
        return;
    m_flushQueued = true;
    toBackendQueue([this] { return flushOutbox(); });
}

QCoro::Task<> DocumentLibrary::flushOutbox()
{
    m_flushQueued = false;
    const std::optional<QString> user = m_rows ? m_rows->userId() : std::nullopt;
    if (!m_outbox || !user)
        co_return;
    const ObjectGuard alive(this);
    auto reading = m_outbox->pending(*user);
    const QList<OutboxEntry> entries = co_await reading;
    if (!alive)
        co_return;
    // Another window sends an entry it has claimed, or a queued write of this one settles it.
    auto sending = sendOutboxEntries(
        m_outbox, entries,
        OutboxSender{.owner = this,
                     .stillFor = [this, user] { return signedInAs(*user); },
                     .claim = [this](const QString& key) { m_claims.claim(key); },
                     .release = [this](const QString& key) { m_claims.release(key); },
                     .send = [this](OutboxEntry entry) { return settleEntry(std::move(entry)); }});
    const std::optional<bool> reached = co_await sending;
    if (!alive || !reached)
        co_return;
    if (*reached)
        m_retry->succeeded();
    else
        m_retry->failed();
}

QCoro::Task<bool> DocumentLibrary::settleEntry(OutboxEntry entry)
{
    const ObjectGuard alive(this);
    const QString id = entry.key;
    const Covered everything{
        .savedAt = std::nullopt, .entry = true, .remove = true, .ifSeq = entry.seq};
    if (!entry.data.is_object() || !isStorableId(id)) {
        auto dropping = m_outbox->drop(id, entry.seq);
        co_await dropping;
        co_return true;
    }
    if (entry.data.contains(kRemove)) {
        if (!signedInAs(entry.userId))
            co_return true;
        auto deleting = m_rows->deleteNotesDoc(id);
        if (!co_await deleting)
            co_return false;
        if (alive && m_outbox) {
            auto settling = m_outbox->settle(id, settled(Covered{.remove = true}));
            co_await settling;
        }
        co_return true;
    }
    const auto place = placeOf(optString(entry.data, "folder"));
    if (!place) {
        auto dropping = m_outbox->drop(id, entry.seq);
        co_await dropping;
        co_return true;
    }
    if (entry.data.contains(kSave)) {
        auto saving = settleSave(*place, entry);
        co_return co_await saving;
    }
    const Timestamp now = m_clock.now();
    auto reading = onFileThread<std::optional<DocumentMeta>>(
        *place, [dir = place->dir, folder = place->folder, id, now](JobNotes& notes) {
            return findEntry(readNoting(dir, folder, now, notes), id);
        });
    const std::optional<DocumentMeta> local = co_await reading;
    if (!alive)
        co_return true;
    if (local) {
        if (!signedInAs(entry.userId))
            co_return true;
        auto sending = m_rows->setNotesDocEntry(id, local->name, local->nameManuallySet,
                                                local->icon, local->folderId);
        if (!co_await sending)
            co_return false;
        if (!alive)
            co_return true;
    }
    // Gone here: nothing is left to send of it.
    auto settling = m_outbox->settle(id, settled(everything));
    co_await settling;
    co_return true;
}

QCoro::Task<bool> DocumentLibrary::settleSave(Place place, OutboxEntry entry)
{
    const ObjectGuard alive(this);
    const QString id = entry.key;
    const std::int64_t savedAt = readInt(entry.data, kSave);
    const Covered sent{.savedAt = savedAt, .entry = true, .ifSeq = entry.seq};
    const Timestamp now = m_clock.now();
    auto reading = onFileThread<LocalCopy>(
        place, [dir = place.dir, folder = place.folder, id, now](JobNotes& notes) {
            LocalCopy local;
            local.bytes = files::readFile(files::documentPath(dir, id));
            local.entry = findEntry(readNoting(dir, folder, now, notes), id);
            return local;
        });
    const LocalCopy local = co_await reading;
    if (!alive)
        co_return true;
    const std::optional<Json> content = local.bytes ? tryParseJson(*local.bytes) : std::nullopt;
    if (!content || !content->is_object() || !local.entry) {
        // Nothing readable here to send (deleted, or kept aside as unreadable).
        auto dropping = m_outbox->drop(id, entry.seq);
        co_await dropping;
        co_return true;
    }
    std::optional<DocumentMeta> row;
    if (!signedInAs(entry.userId))
        co_return true;
    try {
        auto asking = m_rows->fetchNotesDocRow(id);
        const std::optional<Json> found = co_await asking;
        if (found)
            row = DocumentMeta::fromRow(*found, now);
        if (row && row->updatedAt.isAfter(local.entry->updatedAt)) {
            // Written elsewhere after this save, which never got there.
            auto fetching = m_rows->fetchNotesDocContent(id);
            const std::optional<Json> theirs = co_await fetching;
            if (!alive)
                co_return true;
            if (theirs) {
                if (!sameDocument(*theirs, *local.bytes)) {
                    auto keeping = keepBoth(place, id, entry.userId, *local.bytes, *local.entry,
                                            *row, QByteArray::fromStdString(dumpJson(*theirs)));
                    co_await keeping;
                    co_return true;
                }
                auto settling = m_outbox->settle(id, settled(sent));
                co_await settling;
                co_return true;
            }
        }
    } catch (...) {
        logLibrary(QStringLiteral("outbox: backend not reached: ") + caughtText());
        co_return false;
    }
    if (!alive || !signedInAs(entry.userId))
        co_return true;
    if (m_assets)
        detach(m_assets->uploadReferenced(*content), QStringLiteral("[Library] asset upload"));
    const DocumentMeta& meta = *local.entry;
    auto saving = m_rows->saveNotesDoc(*content, meta.folderId, meta.icon, id, meta.name,
                                       meta.nameManuallySet, meta.preview, meta.updatedAt);
    if (!co_await saving)
        co_return false;
    if (!alive)
        co_return true;
    auto settling = m_outbox->settle(id, settled(sent));
    co_await settling;
    co_return true;
}

QCoro::Task<bool> DocumentLibrary::keepBoth(Place place, QString id, QString userId,
                                            QByteArray localJson, DocumentMeta local,
                                            DocumentMeta row, QByteArray rowJson)
{
    const ObjectGuard alive(this);
    if (!m_outbox || !signedInAs(userId))
        co_return false;
    const Timestamp now = m_clock.now();
    const OutboxMark mark = LibraryOutboxMark{m_outbox->path(), userId};
    const std::int64_t savedAt = local.updatedAt.microsecondsSinceEpoch();
    auto keeping = onFileThread<std::optional<DocumentMeta>>(
        place,
        [dir = place.dir, folder = place.folder, id, localJson, local, row, rowJson, now, mark,
         savedAt](JobNotes& notes) -> std::optional<DocumentMeta> {
            const QString path = files::documentPath(dir, id);
            // Saved again since it was read: that save is sent, and this is decided anew.
            if (files::readFile(path) != localJson)
                return std::nullopt;
            LibraryIndex index = readNoting(dir, folder, now, notes);
            DocumentMeta copy = local;
            copy.id = freeDocumentId(dir, index, now);
            copy.name = DocumentLibrary::conflictedCopyName(local.name);
            copy.nameManuallySet = true;
            copy.folderId = folder;
            copy.updatedAt = now;
            // The copy first: a crash in between leaves both texts, never only one.
            files::writeAtomically(files::documentPath(dir, copy.id), localJson);
            index.documents.prepend(copy);
            writeIndex(dir, index);
            markSaved(mark, copy.id, folder, now);
            files::writeAtomically(path, rowJson);
            adoptRow(index, row);
            writeIndex(dir, index);
            if (mark)
                OutboxStore::settleIn(mark->path, id,
                                      settled(Covered{.savedAt = savedAt, .entry = true}));
            return copy;
        });
    const std::optional<DocumentMeta> copy = co_await keeping;
    if (!alive || !copy)
        co_return false;
    logLibrary(QStringLiteral("kept both copies of a note changed on two devices: ") + id);
    m_unnamed[place.dir].remove(id);
    indexLocally(*copy);
    emit documentsChanged(place.folder);
    emit documentReplaced(place.folder, id);
    // Otherwise the copy's mark waits for its user.
    if (signedInAs(userId))
        pushToCloud(*copy, localJson);
    co_return true;
}

QCoro::Task<bool> DocumentLibrary::resolveBeforeLoad(Place place, QString id, QByteArray localJson,
                                                     DocumentMeta local, DocumentMeta row)
{
    const ObjectGuard alive(this);
    const std::optional<QString> user = m_rows ? m_rows->userId() : std::nullopt;
    auto finding = m_outbox->find(id);
    const std::optional<OutboxEntry> pending = co_await finding;
    if (!alive || !user || !pending || pending->userId != *user || !pending->data.is_object() ||
        !pending->data.contains(kSave))
        co_return false;
    // Being sent by a write or the outbox: what it decides is read once it is done.
    if (m_outbox->isClaimed(id)) {
        const QPointer<OutboxStore> outbox = m_outbox;
        while (alive && outbox && outbox->isClaimed(id)) {
            auto releasing = qCoro(outbox.data(), &OutboxStore::released);
            co_await releasing;
        }
        co_return true;
    }
    m_claims.claim(id);
    bool changed = true;
    try {
        auto fetching = m_rows->fetchNotesDocContent(id);
        const std::optional<Json> theirs = co_await fetching;
        if (alive && theirs && !sameDocument(*theirs, localJson)) {
            auto keeping = keepBoth(place, id, *user, localJson, local, row,
                                    QByteArray::fromStdString(dumpJson(*theirs)));
            co_await keeping;
        } else if (alive && theirs) {
            // The same text came from elsewhere: nothing of this save is left to send.
            changed = false;
            auto settling = m_outbox->settle(
                id, settled(Covered{.savedAt = local.updatedAt.microsecondsSinceEpoch(),
                                    .entry = true,
                                    .ifSeq = pending->seq}));
            co_await settling;
        }
    } catch (...) {
        logLibrary(QStringLiteral("outbox: backend not reached: ") + caughtText());
    }
    if (alive)
        m_claims.release(id);
    co_return changed;
}

} // namespace tavora::notes
