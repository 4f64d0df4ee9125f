#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/json.h"

namespace tavora {

class LibraryFileHub;
class WritesInFlight;

// One write that the backend has not confirmed yet.
struct OutboxEntry {
    QString key;    // what it is about (a document or map id)
    QString userId; // whose it is: it is sent only while he is signed in
    qint64 seq = 0; // a new number at every mark, so an older confirmation leaves a newer mark
    Json data = Json::object(); // what its owner needs to send it again

    bool operator==(const OutboxEntry& other) const = default;
};

// The writes of one kind that the backend has not confirmed, kept in one JSON file under the
// App's data folder, so that a quit, a crash or a lost connection loses none. One per file for
// the whole process (a child of the file hub), shared by every window on that file.
//
// All file work runs on the hub's thread in submission order, so a read-modify-write never
// interleaves with another; the blocking `...In` functions are for jobs already running there
// (a document write and its mark in one job). A missing file is an empty outbox; a file that
// cannot be understood is moved aside ("<path>.unreadable-<micros>") and logged, never
// overwritten.
//
// Claims say which keys a window is sending now (in memory only): whoever sends an entry
// again skips the keys claimed by someone else.
class OutboxStore : public QObject {
    Q_OBJECT
public:
    // Caps on what is read back: a larger file is kept aside unread, further entries dropped.
    static constexpr qint64 kMaxFileBytes = 256LL * 1024 * 1024;
    static constexpr int kMaxEntries = 100'000;

    // The store of `path` on `hub`, made on first use.
    static OutboxStore& of(LibraryFileHub& hub, const QString& path);

    const QString& path() const { return m_path; }
    LibraryFileHub& hub() const { return m_hub; }

    // Gives the entry of `key` the data `merge` makes of its current data (none when it has
    // no entry), the user and a new seq; returns the seq.
    using Merge = std::function<Json(const std::optional<OutboxEntry>& current)>;
    QCoro::Task<qint64> mark(QString key, QString userId, Merge merge);
    // Replaces the entry of `key` with what `settle` makes of it (none: removed). Not called
    // when there is no entry.
    using Settle = std::function<std::optional<OutboxEntry>(const OutboxEntry& current)>;
    QCoro::Task<> settle(QString key, Settle settle);
    // Removes the entry of `key` while its seq is still `seq`.
    QCoro::Task<> drop(QString key, qint64 seq);
    // The user's entries in the order they were first marked.
    QCoro::Task<QList<OutboxEntry>> pending(QString userId);
    QCoro::Task<std::optional<OutboxEntry>> find(QString key);

    static qint64 markIn(const QString& path, const QString& key, const QString& userId,
                         const Merge& merge);
    static void settleIn(const QString& path, const QString& key, const Settle& settle);
    static QList<OutboxEntry> readIn(const QString& path);

    // Counted: a key claimed twice is free after two releases.
    void claim(const QString& key);
    void release(const QString& key);
    bool isClaimed(const QString& key) const { return m_claims.value(key) > 0; }

signals:
    // A key's last claim was released.
    void released(const QString& key);

private:
    OutboxStore(LibraryFileHub& hub, QString path);

    LibraryFileHub& m_hub;
    QString m_path;
    QHash<QString, int> m_claims;
};

// One sender's claims on a store, counted per key. Those still held when it goes are released
// (what it was sending is left to the next sender); each claim counts as a write in flight.
class OutboxClaims {
public:
    OutboxClaims() = default;
    ~OutboxClaims();
    OutboxClaims(const OutboxClaims&) = delete;
    OutboxClaims& operator=(const OutboxClaims&) = delete;

    void setStore(OutboxStore* store);
    void setWrites(WritesInFlight* writes);
    // Nothing without a store.
    void claim(const QString& key);
    void release(const QString& key);
    int count(const QString& key) const { return m_counts.value(key); }

private:
    QPointer<OutboxStore> m_store;
    QPointer<WritesInFlight> m_writes;
    QHash<QString, int> m_counts;
};

// How one owner sends entries again (see sendOutboxEntries).
struct OutboxSender {
    QPointer<QObject> owner;        // the sending stops when it goes
    std::function<bool()> stillFor; // still signed in as the entries' user
    std::function<void(const QString& key)> claim;
    std::function<void(const QString& key)> release;
    // Sends one entry and settles it; false when the backend did not take it.
    std::function<QCoro::Task<bool>(OutboxEntry entry)> send;
};

// Sends the entries one after another, each claimed while it is sent, skipping those someone
// else has claimed. One the backend does not take holds up no other; two in a row mean the
// backend is away and end it. Another user signed in meanwhile ends it too. Whether all were
// reached; none when the owner went.
QCoro::Task<std::optional<bool>> sendOutboxEntries(QPointer<OutboxStore> store,
                                                   QList<OutboxEntry> entries, OutboxSender sender);

} // namespace tavora
