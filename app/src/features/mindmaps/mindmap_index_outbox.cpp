// The index's outbox: whole-map saves kept on file until the backend has taken them.

#include "mindmap_index.h"

#include "mindmap_backend.h"
#include "src/core/async.h"
#include "src/core/clock.h"
#include "src/core/ids.h"
#include "src/core/log.h"
#include "src/shared/data/storage/outbox_store.h"
#include "src/shared/data/sync/retry_backoff.h"

namespace tavora::mindmaps {

namespace {

// A kept save: the record with its content, and the check it asked for.
Json keptSave(const FlashMindmap& record, const std::optional<Timestamp>& knownAt, bool overwrite)
{
    // resend takes the time from updatedAtMicros and puts it over the record's own, so the save
    // goes out with the moment it was made. A missing knownAt is written as JSON null.
    return Json{{"record", record.toJson()},
                {"updatedAtMicros", record.updatedAt.microsecondsSinceEpoch()},
                {"knownAtMicros", knownAt ? Json(knownAt->microsecondsSinceEpoch()) : Json()},
                {"overwrite", overwrite}};
}

// Reads back a time that keptSave wrote as microseconds; without a number under the key there is
// no time, which resend treats as no check asked for or as an unusable entry.
std::optional<Timestamp> microsAt(const Json& data, std::string_view key)
{
    const std::optional<std::int64_t> micros = optInt(data, key);
    if (!micros)
        return std::nullopt;
    return Timestamp::fromMicrosecondsSinceEpoch(*micros, false);
}

} // namespace
// A title of nothing but spaces counts as empty and gives "Untitled (conflicted copy)"; any other
// title is kept as it is, outer spaces included.
QString conflictedMindmapTitle(const QString& title)
{
    const QString base = title.trimmed().isEmpty() ? QStringLiteral("Untitled") : title;
    return base + QStringLiteral(" (conflicted copy)");
}

// The claims work on the same store as the outbox. With a null outbox, keep files nothing and
// returns 0, and sendPending does nothing.
void MindmapIndex::setOutbox(OutboxStore* outbox)
{
    m_outbox = outbox;
    m_claims.setStore(outbox);
}

bool MindmapIndex::isRetryPending() const
{
    return m_retry->isPending();
}

// Signals only a real change, so callers can set the same state repeatedly without waking
// listeners.
void MindmapIndex::setPending(const QString& mindmapId, bool pending)
{
    const bool was = m_pending.contains(mindmapId);
    if (was == pending)
        return;
    if (pending)
        m_pending.insert(mindmapId);
    else
        m_pending.remove(mindmapId);
    emit pendingChanged();
}

void MindmapIndex::setWritesInFlight(WritesInFlight* writes)
{
    m_claims.setWrites(writes);
}

// Files the save and returns its sequence number, or 0 when nothing was kept, as without an outbox
// or a signed-in user. settleKept needs that number to drop this save and not a later one.
QCoro::Task<qint64> MindmapIndex::keep(FlashMindmap record, std::optional<Timestamp> knownAt,
                                       bool overwrite)
{
    const std::optional<QString> user = m_backend.userId();
    if (!m_outbox || !user)
        co_return 0;
    const ObjectGuard alive(this);
    // Marked before the first wait: a quit right after this call still finds it on file.
    auto marking = m_outbox->mark(record.id, *user,
                                  [data = keptSave(record, knownAt, overwrite)](
                                      const std::optional<OutboxEntry>&) { return data; });
    const qint64 seq = co_await marking;
    // The wait may outlive the index, so its members are touched only while it is alive; the entry
    // on file stands either way.
    if (alive && seq != 0) {
        m_latestSeq[record.id] = seq;
        setPending(record.id, true);
    }
    co_return seq;
}

// Ends what keep began: a save that was taken leaves the file, one that was not stays there and
// starts the retry delay. A seq of 0 means nothing was filed, so there is nothing to settle.
QCoro::Task<> MindmapIndex::settleKept(QString mindmapId, qint64 seq, bool taken)
{
    if (!m_outbox || seq == 0)
        co_return;
    if (!taken) {
        m_retry->failed();
        co_return;
    }
    const ObjectGuard alive(this);
    auto dropping = m_outbox->drop(mindmapId, seq);
    co_await dropping;
    if (!alive)
        co_return;
    // A later save of the map, still under way, keeps it pending.
    if (m_latestSeq.value(mindmapId) == seq) {
        m_latestSeq.remove(mindmapId);
        setPending(mindmapId, false);
    }
    // The backend has just taken a save, so entries waiting out a retry delay are sent now.
    if (m_retry->isPending())
        sendPending();
}

// Files the save before trying the backend, so a failed write is still there to resend. It is kept
// with overwrite set and no known time, so resend skips the check for a newer row.
QCoro::Task<bool> MindmapIndex::sendKept(FlashMindmap record)
{
    const ObjectGuard alive(this);
    auto keeping = keep(record, std::nullopt, true);
    const qint64 seq = co_await keeping;
    if (!alive)
        co_return false;
    m_claims.claim(record.id);
    auto saving = m_backend.saveMindmap(record);
    const bool written = co_await std::move(saving);
    if (!alive)
        co_return written;
    auto settling = settleKept(record.id, seq, written);
    co_await settling;
    // Released after settling: until the entry is off the file, a flush finding it unclaimed could
    // send it a second time.
    if (alive)
        m_claims.release(record.id);
    co_return written;
}

// One flush runs at a time. A call during a flush only sets m_flushAgain, which flushOutbox looks
// at when it ends.
void MindmapIndex::sendPending()
{
    if (!m_outbox)
        return;
    if (m_flushing) {
        m_flushAgain = true;
        return;
    }
    detach(flushOutbox(), QStringLiteral("mind-map outbox"));
}

QCoro::Task<> MindmapIndex::flushOutbox()
{
    const std::optional<QString> user = m_backend.userId();
    if (!m_outbox || !user)
        co_return;
    const ObjectGuard alive(this);
    // Set before the first wait, so a sendPending arriving while the file is read does not start a
    // second flush.
    m_flushing = true;
    auto reading = m_outbox->pending(*user);
    const QList<OutboxEntry> entries = co_await reading;
    if (!alive)
        co_return;
    // Entries filed by an earlier run are not in m_pending yet, so they are marked before sending
    // starts.
    for (const OutboxEntry& entry : entries)
        setPending(entry.key, true);
    // A save of this window or another sends an entry it has claimed.
    auto sending = sendOutboxEntries(
        m_outbox, entries,
        OutboxSender{.owner = this,
                     .stillFor = [this, user] { return m_backend.userId() == user; },
                     .claim = [this](const QString& key) { m_claims.claim(key); },
                     .release = [this](const QString& key) { m_claims.release(key); },
                     .send = [this](OutboxEntry entry) { return resend(std::move(entry)); }});
    const std::optional<bool> reached = co_await sending;
    if (!alive || !reached)
        co_return;
    m_flushing = false;
    if (*reached)
        m_retry->succeeded();
    else
        m_retry->failed();
    // The flag is cleared even when the backend was not reached; the retry started above then does
    // the resending.
    if (std::exchange(m_flushAgain, false) && *reached)
        sendPending();
}

// Sends one kept save. False means the check or the write failed and the entry should be tried
// again; true covers sent, dropped, and left on file because the user changed.
QCoro::Task<bool> MindmapIndex::resend(OutboxEntry entry)
{
    const ObjectGuard alive(this);
    const QString id = entry.key;
    const Json* recordJson = entry.data.is_object() ? optObject(entry.data, "record") : nullptr;
    std::optional<FlashMindmap> read;
    try {
        if (recordJson)
            read = FlashMindmap::fromJson(*recordJson, m_clock.now());
    } catch (const std::exception&) {
        read.reset();
    }
    const std::optional<Timestamp> madeAt = microsAt(entry.data, "updatedAtMicros");
    if (!read || read->id != id || !read->content || !madeAt) {
        // Nothing that could be sent: it goes.
        auto dropping = m_outbox->drop(id, entry.seq);
        co_await dropping;
        if (alive)
            setPending(id, false);
        co_return true;
    }
    FlashMindmap record = *read;
    record.updatedAt = *madeAt;
    const std::optional<Timestamp> knownAt = microsAt(entry.data, "knownAtMicros");
    const bool overwrite = readBool(entry.data, "overwrite");
    std::optional<FlashMindmap> copy;
    // Three times are compared. With knownAt 10:00 and the save made at 10:05, a row at 10:00 is
    // unchanged and gets written, one at 10:05 is this very save, and any other time is a
    // conflict. Without a row, the save goes out under its own id.
    if (!overwrite && knownAt) {
        std::optional<Timestamp> stored;
        try {
            auto reading = m_backend.fetchMindmapUpdatedAt(id);
            stored = co_await std::move(reading);
        } catch (...) {
            co_return false;
        }
        if (!alive)
            co_return true;
        if (stored && !stored->isAtSameMomentAs(record.updatedAt) &&
            !stored->isAtSameMomentAs(*knownAt)) {
            // Written elsewhere meanwhile: both are kept, this one beside it.
            copy = record.copyWith(
                {.title = conflictedMindmapTitle(record.title), .updatedAt = m_clock.now()});
            // The new id keeps the copy from overwriting the row written elsewhere.
            copy->id = newUuidV4();
        } else if (stored && stored->isAtSameMomentAs(record.updatedAt)) {
            // It got there before the quit that kept it.
            auto dropping = m_outbox->drop(id, entry.seq);
            co_await dropping;
            if (alive)
                setPending(id, false);
            co_return true;
        }
    }
    // The user may have changed during the check; the entry then stays on file instead of being
    // written under another account.
    if (m_backend.userId() != entry.userId)
        co_return true;
    const FlashMindmap sent = copy ? *copy : record;
    auto saving = m_backend.saveMindmap(sent);
    if (!co_await std::move(saving))
        co_return false;
    if (!alive)
        co_return true;
    auto dropping = m_outbox->drop(id, entry.seq);
    co_await dropping;
    if (!alive)
        co_return true;
    // After a restart no sequence is recorded for the map, so the default makes this entry the
    // latest. A newer save has another number and stays pending.
    if (m_latestSeq.value(id, entry.seq) == entry.seq) {
        m_latestSeq.remove(id);
        setPending(id, false);
    }
    if (copy) {
        logLine(LogKind::Info,
                QStringLiteral("Kept both copies of a mind map changed elsewhere: ") + id);
    } else {
        m_resentAt.insert(id, sent.updatedAt);
    }
    // An edit made here during the resend has a later time and must not be replaced by the older
    // save.
    const FlashMindmap* known = m_maps.find(sent.id);
    if (!known || !known->updatedAt.isAfter(sent.updatedAt)) {
        m_maps.insert(sent.id, sent);
        emit changed();
    }
    co_return true;
}

} // namespace tavora::mindmaps
