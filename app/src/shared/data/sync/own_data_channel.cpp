/*
 * Routes realtime row changes of the signed-in user's folders, decks and cards to the caller's
 * handlers. subscribe() names the topic after the user id and hands RealtimeSubscription a
 * callback, which runs listen() on the new channel before it is joined. Inserts and updates pass
 * the whole new row on, while deletes pass only ids taken from the old row. Handlers run inside
 * guarded(), so one that throws costs a log line and nothing else.
 */
#include "src/shared/data/sync/own_data_channel.h"

#include <utility>

#include "src/core/log.h"
#include "src/shared/data/realtime_channel.h"
#include "src/shared/data/rest_requests.h"
#include "src/shared/data/sync/sync_context.h"

namespace tavora {

namespace {

const QString kOwnDataSchema = QStringLiteral("public");

// Catches what a realtime callback throws: it must not reach the event loop.
template <typename F>
void guarded(const char* what, F&& f)
{
    try {
        f();
    } catch (...) {
        logLine(LogKind::Warning, QStringLiteral("own-data %1 handler failed: %2")
                                      .arg(QLatin1String(what), rest_requests::caughtErrorText()));
    }
}

// Adds the listeners of every table and event, each filtered to the user's rows.
void listen(RealtimeChannel& channel, const QString& uid, const OwnDataHandlers& handlers)
{
    const QString mine = QStringLiteral("user_id=eq.") + uid;
    // Binds one callback to one table and event, with the user's row filter added to each binding.
    const auto on = [&](const QString& table, RowChangeEvent event,
                        std::function<void(const RowChange&)> callback) {
        channel.onRowChange({kOwnDataSchema, table, event, mine}, std::move(callback));
    };
    // An empty handler is allowed and its changes are dropped. The returned callback keeps `what`
    // as a bare pointer, so pass a string literal, which outlives the channel.
    const auto upsertOf = [](std::function<void(const Json&)> handler, const char* what) {
        return [handler = std::move(handler), what](const RowChange& change) {
            if (handler)
                guarded(what, [&] { handler(change.newRow); });
        };
    };
    // Insert and update share one handler, which therefore has to cope with a row it already
    // knows.
    for (const RowChangeEvent event : {RowChangeEvent::insert, RowChangeEvent::update}) {
        on(QStringLiteral("folders"), event, upsertOf(handlers.onFolderUpsert, "folder"));
        on(QStringLiteral("decks"), event, upsertOf(handlers.onDeckUpsert, "deck"));
        on(QStringLiteral("cards"), event, upsertOf(handlers.onCardUpsert, "card"));
    }
    // A delete is read from oldRow; without an id in it the handler is not called.
    on(QStringLiteral("folders"), RowChangeEvent::remove,
       [handler = handlers.onFolderDelete](const RowChange& change) {
           const auto id = looseString(change.oldRow, "id");
           if (handler && id)
               guarded("folder delete", [&] { handler(*id); });
       });
    on(QStringLiteral("decks"), RowChangeEvent::remove,
       [handler = handlers.onDeckDelete](const RowChange& change) {
           const auto id = looseString(change.oldRow, "id");
           if (handler && id)
               guarded("deck delete", [&] { handler(*id); });
       });
    // The card handler takes the deck id as well, so an old row lacking either id is dropped.
    on(QStringLiteral("cards"), RowChangeEvent::remove,
       [handler = handlers.onCardDelete](const RowChange& change) {
           const auto deckId = looseString(change.oldRow, "deck_id");
           const auto id = looseString(change.oldRow, "id");
           if (handler && deckId && id)
               guarded("card delete", [&] { handler(*deckId, *id); });
       });
}

} // namespace

OwnDataChannel::OwnDataChannel(SyncContext& context) : m_context(context), m_subscription(context)
{
}

QCoro::Task<> OwnDataChannel::subscribe(OwnDataHandlers handlers)
{
    const auto uid = m_context.userId();
    // Signed out, this returns before replace(), so a channel already held stays held.
    if (!uid)
        co_return;
    // The callback owns its copies of the user id and the handlers, as it runs only after the old
    // channel has been left.
    auto replacing = m_subscription.replace(
        QStringLiteral("own-data-") + *uid,
        [uid = *uid, handlers = std::move(handlers)](RealtimeChannel& channel) {
            listen(channel, uid, handlers);
        },
        QStringLiteral("Subscribed to own folders/decks/cards realtime for user=") + *uid,
        QStringLiteral("Failed to subscribe to own data realtime: "));
    co_await replacing;
}

} // namespace tavora
