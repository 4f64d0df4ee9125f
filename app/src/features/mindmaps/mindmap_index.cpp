/*
 * Keeps the in-memory list of mind maps in step with the backend. Most edits change m_maps, count
 * the edit with markEdited(), emit changed() and only then wait for the backend, so the screen
 * need not wait for the network. An editor's save instead checks the stored row before it touches
 * the index, unless told to overwrite or given no known time. List loads note the edit count
 * before they read and skip rows edited since. Coroutines that use members after a wait hold an
 * ObjectGuard, because the index may be gone by then.
 */
#include "mindmap_index.h"

#include <QStringList>
#include <algorithm>

#include "mindmap_backend.h"
#include "src/core/async.h"
#include "src/core/clock.h"
#include "src/core/ids.h"
#include "src/shared/data/storage/outbox_store.h"
#include "src/shared/data/sync/retry_backoff.h"

namespace tavora::mindmaps {

MindmapIndex::MindmapIndex(MindmapBackend& backend, Clock& clock, QObject* parent)
    : QObject(parent), m_backend(backend), m_clock(clock),
      m_retry(new RetryBackoff(
          clock, [this] { sendPending(); }, this))
{
}

MindmapIndex::~MindmapIndex() = default;

QList<FlashMindmap> MindmapIndex::mindmapsForFolder(const QString& folderId) const
{
    QList<FlashMindmap> maps;
    m_maps.forEach([&](const QString&, const FlashMindmap& map) {
        if (map.folderId == folderId)
            maps.append(map);
    });
    // Stable, so maps with the same change time keep their order in the index.
    std::stable_sort(maps.begin(), maps.end(), [](const FlashMindmap& a, const FlashMindmap& b) {
        return a.updatedAt.isAfter(b.updatedAt);
    });
    return maps;
}

QCoro::Task<FlashMindmap> MindmapIndex::createMindmap(QString folderId, QString title)
{
    FlashMindmap map;
    map.id = newUuidV4();
    map.folderId = folderId;
    map.title = title;
    // An empty object, not null: loadAllMindmaps() then counts the new map as one with content and
    // does not replace it with a list row.
    map.content = std::make_shared<const Json>(Json::object());
    map.updatedAt = m_clock.now();
    m_maps.insert(map.id, map);
    markEdited(map.id);
    emit changed();
    auto saving = sendKept(map);
    // The outcome is not looked at; the caller gets the map either way.
    co_await std::move(saving);
    co_return map;
}

QCoro::Task<> MindmapIndex::saveMindmap(FlashMindmap record)
{
    record.updatedAt = m_clock.now();
    m_maps.insert(record.id, record);
    markEdited(record.id);
    emit changed();
    // Moved only here, after the last use of `record.id`.
    auto saving = sendKept(std::move(record));
    co_await std::move(saving);
}

QCoro::Task<MindmapIndex::EditorSave>
MindmapIndex::saveEditedMindmap(FlashMindmap record, std::optional<Timestamp> knownAt,
                                bool overwrite)
{
    // Tested after the waits that are followed by member access. Where a branch only returns
    // `notTaken` or a fresh EditorSave after its wait, no test is needed, as those are local.
    const ObjectGuard alive(this);
    record.updatedAt = m_clock.now();
    const Timestamp stamp = record.updatedAt;
    // Copied, because `record` is moved into the backend call while the id is still needed.
    const QString id = record.id;
    auto keeping = keep(record, knownAt, overwrite);
    const qint64 seq = co_await keeping;
    if (!alive)
        co_return EditorSave{};
    // Kept: the backend takes it later. Not kept (signed out): it failed.
    const EditorSave notTaken{.outcome = seq != 0 ? MindmapSaveOutcome::pending
                                                  : MindmapSaveOutcome::failed};
    // Held while this save is checked and sent; the paths that return with the index alive release
    // it.
    m_claims.claim(id);
    if (!overwrite && knownAt) {
        // The check and the write are two requests: a write elsewhere between them can still
        // be overwritten, but an idle or stale editor no longer overwrites newer work.
        std::optional<Timestamp> stored;
        // Carries the failure out of the handler, as C++ allows no co_await inside a catch block.
        bool reached = true;
        try {
            auto reading = m_backend.fetchMindmapUpdatedAt(id);
            stored = co_await std::move(reading);
        } catch (...) {
            reached = false;
        }
        if (!alive)
            co_return EditorSave{};
        if (!reached) {
            m_claims.release(id);
            auto settling = settleKept(id, seq, false);
            co_await settling;
            co_return notTaken;
        }
        // Any other time than the one known means another writer, whatever its clock says;
        // this index's own resend of the editor's map is not another writer.
        const auto resent = m_resentAt.constFind(id);
        // If the editor knows 10:00 and the outbox then wrote the map at 10:05, the stored 10:05
        // equals the resend time, and the save goes on.
        const bool ownResend =
            stored && resent != m_resentAt.cend() && stored->isAtSameMomentAs(resent.value());
        // Known 10:00 and stored 10:05 from another device is refused, and so is a stored 9:55. No
        // stored row passes.
        if (stored && !ownResend && !stored->isAtSameMomentAs(*knownAt)) {
            // The editor asks what to keep; nothing is left to send of this save.
            m_claims.release(id);
            // Settled as taken although nothing was written: this drops the kept save, so it is
            // not sent again later.
            auto dropping = settleKept(id, seq, true);
            co_await dropping;
            co_return EditorSave{.outcome = MindmapSaveOutcome::newerElsewhere};
        }
    }
    // Only now does the index show the edit; a refused save, or one whose check could not reach
    // the backend, leaves it as it was.
    m_maps.insert(id, record);
    markEdited(id);
    emit changed();
    auto saving = m_backend.saveMindmap(std::move(record));
    const bool written = co_await std::move(saving);
    // The write may have succeeded though the index is gone, and the locals are enough to report
    // it.
    if (!alive)
        co_return written ? EditorSave{.outcome = MindmapSaveOutcome::saved, .storedAt = stamp}
                          : EditorSave{};
    auto settling = settleKept(id, seq, written);
    co_await settling;
    if (!alive)
        co_return EditorSave{};
    m_claims.release(id);
    if (!written)
        co_return notTaken;
    // The stored row now carries `stamp`, which the caller passes back as `knownAt` next time, so
    // the older resend time has served its purpose.
    m_resentAt.remove(id);
    co_return EditorSave{.outcome = MindmapSaveOutcome::saved, .storedAt = stamp};
}

QCoro::Task<> MindmapIndex::renameMindmap(QString mindmapId, QString title)
{
    // A map the index does not hold is not renamed in the backend either. The pointer is used only
    // before the first wait, as m_maps may change during one.
    const FlashMindmap* map = m_maps.find(mindmapId);
    if (!map)
        co_return;
    m_maps.insert(mindmapId, map->copyWith({.title = title, .updatedAt = m_clock.now()}));
    markEdited(mindmapId);
    emit changed();
    auto renaming = m_backend.renameMindmap(mindmapId, title);
    co_await std::move(renaming);
}

QCoro::Task<> MindmapIndex::setMindmapIcon(QString mindmapId, std::optional<QString> icon)
{
    FlashMindmap* map = m_maps.find(mindmapId);
    if (!map)
        co_return;
    FlashMindmap withIcon = *map;
    // Assigned directly, so an empty optional takes the icon away. `updatedAt` stays, and with it
    // the map's place in mindmapsForFolder().
    withIcon.icon = icon;
    *map = std::move(withIcon);
    markEdited(mindmapId);
    emit changed();
    auto updating = m_backend.setMindmapIcon(mindmapId, icon);
    co_await std::move(updating);
}

QCoro::Task<> MindmapIndex::moveMindmap(QString mindmapId, QString folderId)
{
    const FlashMindmap* map = m_maps.find(mindmapId);
    // A move to the folder it is already in sends nothing and notifies nobody.
    if (!map || map->folderId == folderId)
        co_return;
    FlashMindmap moved = *map;
    moved.folderId = folderId;
    m_maps.insert(mindmapId, std::move(moved));
    markEdited(mindmapId);
    emit changed();
    auto moving = m_backend.moveMindmap(mindmapId, folderId);
    co_await std::move(moving);
}

QCoro::Task<> MindmapIndex::deleteMindmap(QString mindmapId)
{
    m_maps.remove(mindmapId);
    // The mark outlives the removed entry, so a list read begun before the deletion cannot bring
    // the map back.
    markEdited(mindmapId);
    emit changed();
    auto deleting = m_backend.deleteMindmap(mindmapId);
    co_await std::move(deleting);
}

QCoro::Task<std::optional<Json>> MindmapIndex::loadMindmapContent(QString mindmapId)
{
    auto fetching = m_backend.fetchMindmapContent(std::move(mindmapId));
    const std::optional<FlashMindmap> map = co_await std::move(fetching);
    // A missing row and a row without content look the same to the caller; loadStoredMindmap()
    // tells them apart. Neither puts what it read into the index.
    if (!map || !map->content)
        co_return std::nullopt;
    co_return *map->content;
}

QCoro::Task<std::optional<FlashMindmap>> MindmapIndex::loadStoredMindmap(QString mindmapId)
{
    auto fetching = m_backend.fetchMindmapContent(std::move(mindmapId));
    co_return co_await std::move(fetching);
}

QCoro::Task<> MindmapIndex::loadMindmapsForFolder(QString folderId)
{
    const ObjectGuard alive(this);
    // With m_edits at 7 here, a rename during the read marks its map 8, and 8 > 7 skips the stale
    // row. A map last marked 7 or lower takes the row.
    const quint64 since = m_edits;
    auto loading = m_backend.loadMindmapsForFolder(folderId);
    const QList<FlashMindmap> rows = co_await std::move(loading);
    if (!alive)
        co_return;
    for (const FlashMindmap& row : rows)
        if (!editedSince(row.id, since))
            m_maps.insert(row.id, row);
    emit changed();
}

QCoro::Task<> MindmapIndex::loadAllMindmaps()
{
    const ObjectGuard alive(this);
    const quint64 since = m_edits;
    auto loading = m_backend.loadAllMindmaps();
    const QList<FlashMindmap> rows = co_await std::move(loading);
    if (!alive)
        co_return;
    for (const FlashMindmap& row : rows) {
        if (editedSince(row.id, since))
            continue;
        FlashMindmap* known = m_maps.find(row.id);
        // Replacing an opened map with its list row could lose the content already loaded, hence
        // the copy with only some fields renewed.
        if (known && known->content) {
            // An opened map keeps its content; the list only refreshes what it shows.
            FlashMindmap refreshed =
                known->copyWith({.title = row.title, .updatedAt = row.updatedAt});
            refreshed.icon = row.icon;
            *known = std::move(refreshed);
        } else {
            m_maps.insert(row.id, row);
        }
    }
    emit changed();
}

void MindmapIndex::moveFolderToRoot(const QString& folderId)
{
    // The empty id stands for the root, where these maps would go anyway.
    if (folderId.isEmpty())
        return;
    // Ids are gathered first, so m_maps is not changed while forEach() walks it.
    QStringList moved;
    m_maps.forEach([&](const QString& id, const FlashMindmap& map) {
        if (map.folderId == folderId)
            moved << id;
    });
    if (moved.isEmpty())
        return;
    // One time for all of them, so they sort as equals and keep their index order.
    const Timestamp stamp = m_clock.now();
    for (const QString& id : moved) {
        const FlashMindmap* map = m_maps.find(id);
        m_maps.insert(id, map->copyWith({.folderId = QString(), .updatedAt = stamp}));
        markEdited(id);
    }
    emit changed();
}

void MindmapIndex::clear()
{
    // What is kept stays on file for its user's next sign-in.
    if (!m_pending.isEmpty()) {
        // Done before the early return below, since saves can be pending while the index holds no
        // maps.
        m_pending.clear();
        emit pendingChanged();
    }
    if (m_maps.isEmpty())
        return;
    m_maps.clear();
    emit changed();
}

} // namespace tavora::mindmaps
