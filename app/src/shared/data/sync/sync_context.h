#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/async.h"
#include "src/core/json.h"
#include "src/core/lazy_peer.h"
#include "src/shared/models/flash_entities.h"

class QObject;

namespace tavora {

class ArtifactUnpublisher;
class BackendClient;
class Clock;
class RealtimeClient;

// What the parts of the sync runner share: the backend client, the signed-in user, the
// engine's clock, the runner's lifetime, its late peers and the card rows that the library,
// sharing and collaboration traffic all read and write. The parts never reach one another.
class SyncContext {
public:
    SyncContext(const QObject& runner, Clock& clock, BackendClient& client,
                LazyPeer<RealtimeClient> realtime, LazyPeer<ArtifactUnpublisher> unpublisher);

    BackendClient& client() const { return m_client; }
    Clock& clock() const { return m_clock; }
    // The id of the client's current session's user; none when signed out. No request.
    std::optional<QString> userId() const;
    bool isAuthenticated() const { return userId().has_value(); }

    // The message of a write the backend refused for its content (a blocked phrase in a
    // public set: HTTP 400 with the Community Guidelines' messages or SQLSTATE P0001); none
    // for any other failure.
    static std::optional<QString> contentRefusal(const std::exception_ptr& failure);
    // Inside a catch handler of a set's row write: notes a content refusal for the set (its
    // first one counts) and returns; any other failure is thrown on.
    static void keepContentRefusal(QHash<QString, QString>& refused, const QString& setId);

    // Turns false once the runner is destroyed; coroutines take one before they suspend.
    ObjectGuard guard() const { return ObjectGuard(&m_runner); }
    // Throws when the runner is gone: the engine shut down while a request was out.
    static void ensureAlive(const ObjectGuard& alive);

    // Each none when the engine has none (any more).
    RealtimeClient* realtime() const;
    ArtifactUnpublisher* unpublisher() const;

    // Attachments of the given cards of one set, by card id. Never fails (empty map).
    QCoro::Task<QHash<QString, QList<CardAttachment>>> loadAttachmentsForCards(QStringList cardIds,
                                                                               QString deckId);
    // The deck's card rows as cards with their attachments. Throws on a failure.
    QCoro::Task<QList<FlashCard>> deckCards(QString deckId, bool withDeleted);
    // One upsert of all rows on "id"; resent without "status" when the backend lacks that
    // column. Throws on a refusal.
    QCoro::Task<> batchUpsertCards(QList<Json> rows);
    // The same for the cards of one set, written as the rows LibraryRows::cardRow makes.
    QCoro::Task<> upsertCards(QString deckId, QList<FlashCard> cards);
    // Deletes the attachment rows of the given cards of one set, in chunks. Throws on a
    // failure.
    QCoro::Task<> deleteAttachmentRows(QString deckId, QStringList cardIds);

private:
    // Sends the rows' text, and on a backend without the status column the text without it.
    QCoro::Task<> upsertCardRows(std::function<QByteArray(bool withStatus)> rows, bool hasStatus);

    const QObject& m_runner;
    Clock& m_clock;
    BackendClient& m_client;
    LazyPeer<RealtimeClient> m_realtime;
    LazyPeer<ArtifactUnpublisher> m_unpublisher;
};

} // namespace tavora
