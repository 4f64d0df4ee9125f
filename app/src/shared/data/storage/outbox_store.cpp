/*
 * Keeps entries that wait to be sent in a JSON file and tracks in memory which keys are being
 * worked on. Each change reads the whole file, alters it and replaces it as one job in the hub's
 * queue, so changes queued there do not mix. The methods ending in In do this on the worker; the
 * coroutines around them log failures and return a neutral value. Every mark takes a new seq, and
 * drop removes an entry only while its seq still matches, so a change marked during a send
 * survives.
 */
#include "src/shared/data/storage/outbox_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <stdexcept>

#include "src/core/async.h"
#include "src/core/log.h"
#include "src/core/writes_in_flight.h"
#include "src/shared/data/storage/library_file_hub.h"

namespace tavora {

namespace {

void logOutbox(const QString& text)
{
    logTagged(u"Outbox", text);
}

struct OutboxFile {
    qint64 nextSeq = 1;
    QList<OutboxEntry> entries;
};

// A file that cannot be understood goes aside, so that the next write does not lose it.
void keepAside(const QString& path)
{
    const QString stem = path + QStringLiteral(".unreadable-") +
                         QString::number(QDateTime::currentMSecsSinceEpoch());
    // QFile::rename does not overwrite, so a free name is searched for: the stem, then the stem
    // with -2, -3 and so on.
    QString aside = stem;
    for (int n = 2; QFile::exists(aside); ++n)
        aside = stem + u'-' + QString::number(n);
    // The exception keeps markIn from reaching writeFile, which would replace the file that could
    // not be moved.
    if (!QFile::rename(path, aside))
        throw std::runtime_error("cannot move the unreadable outbox aside");
    logOutbox(QStringLiteral("unreadable file kept as ") + QFileInfo(aside).fileName());
}

// A missing file is an empty outbox. One that is too large or cannot be parsed is moved aside and
// also gives an empty outbox, while one that cannot be opened throws and stays in place.
OutboxFile readFile(const QString& path)
{
    OutboxFile read;
    QFile file(path);
    if (!file.exists())
        return read;
    if (file.size() > OutboxStore::kMaxFileBytes) {
        keepAside(path);
        return read;
    }
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the outbox: " + file.errorString().toStdString());
    // Limits the memory used even if the file has grown since its size was checked.
    const QByteArray bytes = file.read(OutboxStore::kMaxFileBytes + 1);
    // Closed before parsing, because the catch below may rename the file.
    file.close();
    try {
        const Json json = parseJson(bytes);
        if (!json.is_object())
            throw JsonTypeError("the outbox is no object");
        // At least 1, which keeps new seqs apart from the 0 that mark returns on failure.
        read.nextSeq = std::max<std::int64_t>(1, readInt(json, "nextSeq", 1));
        if (const Json* entries = optArray(json, "entries"))
            for (const Json& item : *entries) {
                if (read.entries.size() >= OutboxStore::kMaxEntries)
                    break;
                const Json* data = optObject(item, "data");
                OutboxEntry entry{readString(item, "key"), readString(item, "user"),
                                  readInt(item, "seq"), data ? *data : Json::object()};
                if (entry.key.isEmpty() || entry.userId.isEmpty())
                    continue;
                // Keeps new seqs above those in use: with nextSeq 3 in the file and an entry of
                // seq 7, the next one is 8. A repeated seq could let drop remove a newer entry.
                read.nextSeq = std::max(read.nextSeq, entry.seq + 1);
                read.entries.append(std::move(entry));
            }
    } catch (const std::exception&) {
        keepAside(path);
        // A fresh object, not the partly filled one, so entries read before the error are not
        // mixed into the new file.
        return OutboxFile{};
    }
    return read;
}

// Writes to a temporary file and renames it, as the hub does, but reports failures by throwing and
// neither counts nor announces the write.
void writeFile(const QString& path, const OutboxFile& outbox)
{
    Json entries = Json::array();
    for (const OutboxEntry& entry : outbox.entries)
        entries.push_back(Json{{"key", toJson(entry.key)},
                               {"user", toJson(entry.userId)},
                               {"seq", entry.seq},
                               {"data", entry.data}});
    const Json json{{"version", 1}, {"nextSeq", outbox.nextSeq}, {"entries", std::move(entries)}};
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir))
        throw std::runtime_error("cannot create the outbox folder");
    const QString temporary = path + QStringLiteral(".tmp");
    if (const auto error =
            writeFileSynced(temporary, FileContent(QByteArray::fromStdString(dumpJson(json))))) {
        QFile::remove(temporary);
        throw std::runtime_error(error->toStdString());
    }
    // std::rename replaces an existing file, which QFile::rename refuses to do.
    if (std::rename(QFile::encodeName(temporary).constData(),
                    QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporary);
        throw std::runtime_error("cannot replace the outbox");
    }
}

qsizetype indexOf(const OutboxFile& outbox, const QString& key)
{
    for (qsizetype i = 0; i < outbox.entries.size(); ++i)
        if (outbox.entries.at(i).key == key)
            return i;
    return -1;
}

// Call it only inside a catch block; elsewhere there is no current exception to describe.
QString caught()
{
    return describeException(std::current_exception());
}

} // namespace

// The hub becomes the parent, so it owns the store and deletes it.
OutboxStore::OutboxStore(LibraryFileHub& hub, QString path)
    : QObject(&hub), m_hub(hub), m_path(std::move(path))
{
}

// Returns the one store per hub and file, so that everyone who asks shares the same claims. Paths
// are normalised first, so different spellings find the same store.
OutboxStore& OutboxStore::of(LibraryFileHub& hub, const QString& path)
{
    const QString normalised = LibraryFileHub::normalizePath(path);
    for (OutboxStore* store : hub.findChildren<OutboxStore*>(QString(), Qt::FindDirectChildrenOnly))
        if (store->m_path == normalised)
            return *store;
    return *new OutboxStore(hub, normalised);
}

qint64 OutboxStore::markIn(const QString& path, const QString& key, const QString& userId,
                           const Merge& merge)
{
    OutboxFile outbox = readFile(path);
    const qsizetype at = indexOf(outbox, key);
    // A copy of the old entry, or nothing for a new key, so merge can build on data that has not
    // been sent yet.
    const std::optional<OutboxEntry> current =
        at >= 0 ? std::optional<OutboxEntry>(outbox.entries.at(at)) : std::nullopt;
    // The entry takes the old value and the file keeps the next: with nextSeq 5 the entry gets 5
    // and 6 is stored. If merge throws, nothing is written.
    OutboxEntry entry{key, userId, outbox.nextSeq++, merge(current)};
    const qint64 seq = entry.seq;
    // Replaced in place, so a key marked again keeps its position in the list.
    if (at >= 0)
        outbox.entries[at] = std::move(entry);
    else
        outbox.entries.append(std::move(entry));
    writeFile(path, outbox);
    return seq;
}

void OutboxStore::settleIn(const QString& path, const QString& key, const Settle& settle)
{
    OutboxFile outbox = readFile(path);
    const qsizetype at = indexOf(outbox, key);
    if (at < 0)
        return;
    // The callback decides: no value removes the entry, an equal one leaves the file unwritten,
    // and a different one replaces it.
    const std::optional<OutboxEntry> settled = settle(outbox.entries.at(at));
    if (settled && *settled == outbox.entries.at(at))
        return;
    if (settled)
        outbox.entries[at] = *settled;
    else
        outbox.entries.removeAt(at);
    writeFile(path, outbox);
}

QList<OutboxEntry> OutboxStore::readIn(const QString& path)
{
    return readFile(path).entries;
}

QCoro::Task<qint64> OutboxStore::mark(QString key, QString userId, Merge merge)
{
    try {
        // The job holds copies and calls a static function, so the worker does not touch this
        // object.
        auto marking = m_hub.runInOrder<qint64>(
            [path = m_path, key, userId, merge] { return markIn(path, key, userId, merge); });
        co_return co_await marking;
    } catch (...) {
        logOutbox(QStringLiteral("mark error: ") + caught());
    }
    co_return 0;
}

QCoro::Task<> OutboxStore::settle(QString key, Settle settle)
{
    try {
        auto settling = m_hub.runInOrder<bool>([path = m_path, key, settle] {
            settleIn(path, key, settle);
            return true;
        });
        co_await settling;
    } catch (...) {
        logOutbox(QStringLiteral("settle error: ") + caught());
    }
}

// Suppose an entry was sent with seq 5 and marked again as 6 meanwhile: drop with 5 hands the
// entry back unchanged, and settleIn leaves the file alone.
QCoro::Task<> OutboxStore::drop(QString key, qint64 seq)
{
    auto settling = settle(std::move(key), [seq](const OutboxEntry& entry) {
        return entry.seq == seq ? std::nullopt : std::optional<OutboxEntry>(entry);
    });
    co_await settling;
}

// An error gives an empty list, which the caller cannot tell from having nothing to send; only the
// log shows the difference.
QCoro::Task<QList<OutboxEntry>> OutboxStore::pending(QString userId)
{
    try {
        auto reading = m_hub.runInOrder<QList<OutboxEntry>>([path = m_path, userId] {
            QList<OutboxEntry> entries = readIn(path);
            entries.removeIf([&](const OutboxEntry& e) { return e.userId != userId; });
            return entries;
        });
        co_return co_await reading;
    } catch (...) {
        logOutbox(QStringLiteral("read error: ") + caught());
    }
    co_return QList<OutboxEntry>();
}

QCoro::Task<std::optional<OutboxEntry>> OutboxStore::find(QString key)
{
    try {
        auto reading = m_hub.runInOrder<std::optional<OutboxEntry>>([path = m_path, key] {
            for (const OutboxEntry& entry : readIn(path))
                if (entry.key == key)
                    return std::optional<OutboxEntry>(entry);
            return std::optional<OutboxEntry>();
        });
        co_return co_await reading;
    } catch (...) {
        logOutbox(QStringLiteral("read error: ") + caught());
    }
    co_return std::nullopt;
}

// Gives back what is still held, once per count: a key claimed twice gets two releases and two
// end() calls. It does not go through release(), which would erase from the map during the loop.
OutboxClaims::~OutboxClaims()
{
    for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
        for (int i = 0; i < it.value(); ++i) {
            if (m_store)
                m_store->release(it.key());
            if (m_writes)
                m_writes->end();
        }
}

void OutboxClaims::setStore(OutboxStore* store)
{
    m_store = store;
}

void OutboxClaims::setWrites(WritesInFlight* writes)
{
    m_writes = writes;
}

void OutboxClaims::claim(const QString& key)
{
    // Without a store nothing is counted, so the matching release finds no key and does not call
    // end() without a begin().
    if (!m_store || key.isEmpty())
        return;
    ++m_counts[key];
    m_store->claim(key);
    if (m_writes)
        m_writes->begin();
}

void OutboxClaims::release(const QString& key)
{
    auto found = m_counts.find(key);
    // A release without a claim of this object is ignored, so it cannot take away a claim that
    // another holder has on the store.
    if (found == m_counts.end())
        return;
    if (--found.value() == 0)
        m_counts.erase(found);
    if (m_store)
        m_store->release(key);
    if (m_writes)
        m_writes->end();
}

// Sends the entries one by one. The result is true if no attempted send reported failure, false if
// one did, and empty if the owner or the store went away.
QCoro::Task<std::optional<bool>> sendOutboxEntries(QPointer<OutboxStore> store,
                                                   QList<OutboxEntry> entries, OutboxSender sender)
{
    bool reached = true;
    int failedInARow = 0;
    for (const OutboxEntry& entry : entries) {
        // Checked in every round, since either may have been destroyed during the previous send.
        if (!sender.owner || !store)
            co_return std::nullopt;
        // Somebody is already working on this key. Skipping it does not count as a failure.
        if (store->isClaimed(entry.key))
            continue;
        if (!sender.stillFor())
            break;
        sender.claim(entry.key);
        // Stays true when send throws: the error is logged, but it counts as reached and resets
        // the row of failures. The entry is not removed here.
        bool sent = true;
        try {
            auto sending = sender.send(entry);
            sent = co_await sending;
        } catch (...) {
            logOutbox(QStringLiteral("send error: ") + caught());
        }
        if (!sender.owner)
            co_return std::nullopt;
        sender.release(entry.key);
        if (sent) {
            failedInARow = 0;
            continue;
        }
        reached = false;
        // Two failures in a row end the run, while a success in between starts the count again.
        // The result is false either way.
        if (++failedInARow >= 2)
            break;
    }
    co_return reached;
}

void OutboxStore::claim(const QString& key)
{
    ++m_claims[key];
}

void OutboxStore::release(const QString& key)
{
    auto found = m_claims.find(key);
    if (found == m_claims.end())
        return;
    // Only the last release announces the key: with two claims the first release is silent and the
    // second one emits.
    if (--found.value() > 0)
        return;
    // Erased before the signal, so a slot that claims the key again at once starts a new count.
    m_claims.erase(found);
    emit released(key);
}

} // namespace tavora
