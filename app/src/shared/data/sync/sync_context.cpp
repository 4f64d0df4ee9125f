/*
 * Gives the parts of the sync runner their common access to the backend and does the reading and
 * writing of card rows and their attachments. Reading goes from card rows to their attachment rows
 * and joins the two by card id. Both ways of writing cards end in upsertCardRows(), which asks a
 * callable for the request text and may ask again for one without the status column. Static
 * helpers sort content refusals from other failures and stop a coroutine whose runner is gone.
 */
#include "src/shared/data/sync/sync_context.h"

#include <QSet>
#include <QUrlQuery>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

#include "src/core/clock.h"
#include "src/core/log.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/library_rows.h"
#include "src/shared/data/library_rows_text.h"
#include "src/shared/data/public_content_moderation_service.h"
#include "src/shared/data/rest_requests.h"

namespace tavora {

using namespace rest_requests;

SyncContext::SyncContext(const QObject& runner, Clock& clock, BackendClient& client,
                         LazyPeer<RealtimeClient> realtime,
                         LazyPeer<ArtifactUnpublisher> unpublisher)
    : m_runner(runner), m_clock(clock), m_client(client), m_realtime(std::move(realtime)),
      m_unpublisher(std::move(unpublisher))
{
}

std::optional<QString> SyncContext::userId() const
{
    return m_client.currentUserId();
}

// For use after a co_await, before members are touched; the guard must have been taken before the
// wait.
void SyncContext::ensureAlive(const ObjectGuard& alive)
{
    if (!alive)
        throw std::runtime_error("the engine has shut down");
}

// Rethrows the failure just to learn its type, so the pointer must not be null. Status 400 with
// code P0001 gives the message, as do the two known conflict messages under any code; the same
// code under another status gives none.
std::optional<QString> SyncContext::contentRefusal(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BackendError& error) {
        const QString message = QString::fromUtf8(error.what());
        // Any trigger's "raise exception" answers P0001; on the library's rows only the
        // moderation triggers raise, so the message says which one.
        if (error.status() == 400 &&
            (error.code() == u"P0001" || message == kSetTitleConflictMessage ||
             message == kSetCardsConflictMessage))
            return message;
    } catch (...) {
    }
    return std::nullopt;
}

// Works on the exception being handled: outside a catch handler the bare `throw` would end the
// program.
void SyncContext::keepContentRefusal(QHash<QString, QString>& refused, const QString& setId)
{
    const std::optional<QString> message = contentRefusal(std::current_exception());
    if (!message)
        throw;
    // Later refusals of the same set leave the first message in place.
    if (!refused.contains(setId))
        refused.insert(setId, *message);
}

// Asked anew at each call and not cached, so callers have to check for null each time.
RealtimeClient* SyncContext::realtime() const
{
    return m_realtime ? m_realtime() : nullptr;
}

ArtifactUnpublisher* SyncContext::unpublisher() const
{
    return m_unpublisher ? m_unpublisher() : nullptr;
}

QCoro::Task<QHash<QString, QList<CardAttachment>>>
SyncContext::loadAttachmentsForCards(QStringList cardIds, QString deckId)
{
    QHash<QString, QList<CardAttachment>> byCard;
    // Without ids there is nothing to ask for, so no request is sent.
    if (cardIds.isEmpty())
        co_return byCard;
    try {
        QList<Json> rows;
        // A list of exactly kInListChunk ids still goes out by card id; one more switches to
        // reading the whole deck.
        if (cardIds.size() <= kInListChunk) {
            auto pending = selectRowsIn(m_client, QStringLiteral("card_attachments"),
                                        QStringLiteral("*"), QStringLiteral("card_id"), cardIds,
                                        {{QStringLiteral("deck_id"), eq(deckId)}});
            rows = co_await pending;
        } else {
            // More ids than one request names: the set's rows in one request instead.
            QUrlQuery query;
            addParam(query, QStringLiteral("select"), QStringLiteral("*"));
            addParam(query, QStringLiteral("deck_id"), eq(deckId));
            auto pending = selectRows(m_client, QStringLiteral("card_attachments"), query);
            rows = co_await pending;
        }
        // Needed for the whole-deck read, which also returns attachments of cards nobody asked
        // for.
        const QSet<QString> wanted(cardIds.cbegin(), cardIds.cend());
        for (const Json& row : rows) {
            const auto cardId = looseString(row, "card_id");
            const auto attachment = LibraryRows::attachmentFromSupabase(row);
            // Rows without a card id, or which give no attachment, are skipped and do not fail the
            // load.
            if (cardId && attachment && wanted.contains(*cardId))
                byCard[*cardId].append(*attachment);
        }
        logLine(LogKind::Info, QStringLiteral("_loadAttachmentsForCards: deck=") + deckId +
                                   QStringLiteral(" cards=") + QString::number(cardIds.size()) +
                                   QStringLiteral(" attachments=") + QString::number(rows.size()));
    } catch (...) {
        logLine(LogKind::Warning, QStringLiteral(" _loadAttachmentsForCards failed for deck=%1: %2")
                                      .arg(deckId, caughtErrorText()));
        // Attachments gathered before the failure are dropped, so the caller gets the full map or
        // an empty one.
        byCard.clear();
    }
    co_return byCard;
}

// The card ids must be known before the attachments can be read, so the two requests run one after
// the other. Only the first can fail the call: if the attachments cannot be loaded, the cards come
// back without them.
QCoro::Task<QList<FlashCard>> SyncContext::deckCards(QString deckId, bool withDeleted)
{
    QUrlQuery query;
    addParam(query, QStringLiteral("select"), QStringLiteral("*"));
    addParam(query, QStringLiteral("deck_id"), eq(deckId));
    if (!withDeleted)
        addParam(query, QStringLiteral("deleted"), QStringLiteral("is.false"));
    auto selecting = selectRows(m_client, QStringLiteral("cards"), query);
    const QList<Json> rows = co_await selecting;
    auto loading = loadAttachmentsForCards(columnTexts(rows, "id"), deckId);
    const auto attachments = co_await loading;
    QList<FlashCard> cards;
    cards.reserve(rows.size());
    for (const Json& row : rows)
        cards.append(LibraryRows::cardFromSupabase(
            row, attachments.value(looseString(row, "id").value_or(QString()))));
    co_return cards;
}

// Calls `rows` with true first and, at most once more, with false. batchUpsertCards() relies on
// that order, because its callable removes the status for good.
QCoro::Task<> SyncContext::upsertCardRows(std::function<QByteArray(bool withStatus)> rows,
                                          bool hasStatus)
{
    // The failure is carried out of the handler because C++ allows no co_await inside a catch
    // block, and the second request needs one.
    std::exception_ptr failure;
    QString failureText;
    try {
        auto pending =
            upsertText(m_client, QStringLiteral("cards"), rows(true), QStringLiteral("id"), false);
        co_await pending;
    } catch (...) {
        failure = std::current_exception();
        failureText = caughtErrorText();
    }
    if (!failure)
        co_return;
    // Resending helps only if the rows carried a status and the backend complained about that
    // column; otherwise the first failure goes to the caller.
    if (!hasStatus || !LibraryRows::isMissingStatusColumn(failureText))
        std::rethrow_exception(failure);
    auto retry =
        upsertText(m_client, QStringLiteral("cards"), rows(false), QStringLiteral("id"), false);
    co_await retry;
}

QCoro::Task<> SyncContext::batchUpsertCards(QList<Json> rows)
{
    if (rows.isEmpty())
        co_return;
    // Only the first row is asked, so a list whose first row lacks the status is not resent.
    const bool hasStatus = rows.first().contains("status");
    // std::function copies its callable; through the shared pointer such copies use one array
    // instead of duplicating the rows. The rows are moved into it, not copied.
    auto all = std::make_shared<Json>(Json::array());
    auto& items = all->get_ref<Json::array_t&>();
    items.reserve(std::size_t(rows.size()));
    for (Json& row : rows)
        items.push_back(std::move(row));
    rows.clear();
    auto upserting = upsertCardRows(
        [all](bool withStatus) {
            // Erases in place, which is fine as the text without status is the last one asked for.
            if (!withStatus)
                for (Json& row : all->get_ref<Json::array_t&>())
                    row.erase("status");
            return QByteArray::fromStdString(dumpJson(*all));
        },
        hasStatus);
    co_await upserting;
}

QCoro::Task<> SyncContext::upsertCards(QString deckId, QList<FlashCard> cards)
{
    if (cards.isEmpty())
        co_return;
    // User id and time are taken once, so a resent text differs from the first only by the status.
    // Rows are written straight to text, without building a Json for each card.
    auto upserting = upsertCardRows(
        [deckId, cards, userId = userId().value_or(QString()),
         now = m_clock.now()](bool withStatus) {
            JsonOutput out;
            LocalZoneCache zone;
            out.raw('[');
            for (qsizetype i = 0; i < cards.size(); ++i) {
                if (i > 0)
                    out.raw(',');
                library_rows_text::writeCardRow(out, deckId, cards[i], userId, now, withStatus,
                                                zone);
            }
            out.raw(']');
            return QByteArray::fromStdString(out.take());
        },
        true);
    co_await upserting;
}

// Chunks go out one after another, and a failure stops at its chunk. Rows of earlier chunks stay
// deleted, so calling again with the same ids finishes the work.
QCoro::Task<> SyncContext::deleteAttachmentRows(QString deckId, QStringList cardIds)
{
    const QList<QStringList> chunks = chunked(cardIds);
    for (const QStringList& chunk : chunks) {
        QUrlQuery query;
        addParam(query, QStringLiteral("deck_id"), eq(deckId));
        addParam(query, QStringLiteral("card_id"), inList(chunk));
        auto pending = deleteRows(m_client, QStringLiteral("card_attachments"), query);
        co_await pending;
    }
}

} // namespace tavora
