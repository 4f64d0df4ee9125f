/*
 * Reads a deck's figures for the signed-in user, revokes shares and reports views and copies, each
 * through the backend client. fetchDeckAnalytics checks for a user and lets gather send its
 * requests one after the other; the result is filled in only once they have answered. Failures end
 * differently: fetching falls back to empty data, counting only logs, and revoking logs and throws
 * again.
 */
#include "src/shared/data/analytics_service.h"

#include <QUrlQuery>
#include <algorithm>
#include <stdexcept>

#include "src/core/log.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/rest_requests.h"

namespace tavora {

using rest_requests::addParam;
using rest_requests::caughtErrorText;
using rest_requests::eq;
using rest_requests::inList;
using rest_requests::kInListChunk;

namespace {

constexpr qsizetype kShortIdLength = 8;

} // namespace

// Reads the fields leniently: a missing share_id or mode becomes an empty text.
ShareReceiver ShareReceiver::fromRow(const Json& row)
{
    ShareReceiver receiver;
    receiver.shareId = optString(row, "share_id").value_or(QString());
    receiver.mode = optString(row, "mode").value_or(QString());
    receiver.receiverId = optString(row, "receiver_id");
    const auto email = optString(row, "receiver_email");
    // An empty address counts as none. The id "0123456789abcdef" without an address is then shown
    // as "01234567".
    if (email && !email->isEmpty())
        receiver.receiverEmail = *email;
    else if (!receiver.receiverId)
        receiver.receiverEmail = QStringLiteral("Pending");
    else
        receiver.receiverEmail = receiver.receiverId->left(kShortIdLength);
    return receiver;
}

QList<ShareReceiver> DeckAnalyticsData::byMode(const QString& mode) const
{
    QList<ShareReceiver> matching;
    for (const ShareReceiver& receiver : receivers)
        if (receiver.mode == mode)
            matching.append(receiver);
    return matching;
}

int DeckAnalyticsData::countByMode(const QString& mode) const
{
    return int(std::count_if(receivers.cbegin(), receivers.cend(),
                             [&](const ShareReceiver& r) { return r.mode == mode; }));
}

AnalyticsService::AnalyticsService(BackendClient& client) : m_client(client)
{
}

QCoro::Task<QStringList> AnalyticsService::_cardIdsForDeck(QString deckId)
{
    QStringList ids;
    try {
        QUrlQuery query;
        addParam(query, QStringLiteral("select"), QStringLiteral("id"));
        addParam(query, QStringLiteral("deck_id"), eq(deckId));
        // Keeps rows whose flag is null as well as those where it is false; a plain comparison
        // with false would lose the null ones.
        addParam(query, QStringLiteral("deleted"), QStringLiteral("not.is.true"));
        auto pending = rest_requests::selectRows(m_client, QStringLiteral("cards"), query);
        const QList<Json> rows = co_await pending;
        for (const Json& row : rows)
            if (const auto id = optString(row, "id"))
                ids.append(*id);
    } catch (...) {
        // Drops ids collected before the failure, so the study time is never based on part of a
        // deck. gather carries on with the counters and receivers.
        ids.clear();
    }
    co_return ids;
}

QCoro::Task<DeckAnalyticsData> AnalyticsService::fetchDeckAnalytics(QString deckId)
{
    const auto uid = m_client.currentUserId();
    if (!uid)
        co_return DeckAnalyticsData();
    try {
        auto gathering = gather(*uid, deckId);
        // The await has to stay inside the try, because an exception from gather comes out here.
        co_return co_await gathering;
    } catch (...) {
        logLine(LogKind::Warning,
                QStringLiteral("AnalyticsService.fetchDeckAnalytics: ") + caughtErrorText());
    }
    co_return DeckAnalyticsData();
}

QCoro::Task<DeckAnalyticsData> AnalyticsService::gather(QString uid, QString deckId)
{
    auto listingCards = _cardIdsForDeck(deckId);
    const QStringList cardIds = co_await listingCards;

    QUrlQuery analyticsQuery;
    addParam(analyticsQuery, QStringLiteral("select"), QStringLiteral("view_count,copy_count"));
    addParam(analyticsQuery, QStringLiteral("deck_id"), eq(deckId));
    addParam(analyticsQuery, QStringLiteral("limit"), QStringLiteral("1"));
    auto readingCounts =
        rest_requests::selectRows(m_client, QStringLiteral("deck_analytics"), analyticsQuery);
    const QList<Json> analyticsRows = co_await readingCounts;

    Json receiverArguments = Json::object();
    receiverArguments["p_deck_id"] = toJson(deckId);
    receiverArguments["p_owner_id"] = toJson(uid);
    auto readingReceivers =
        m_client.rpc(QStringLiteral("get_deck_share_receivers"), std::move(receiverArguments));
    const Json receiverRows = co_await readingReceivers;
    // Caught by fetchDeckAnalytics, which logs it and answers with empty data.
    if (!receiverRows.is_array())
        throw std::runtime_error("the backend answered no list of rows");

    QList<Json> progressRows;
    // Splits the ids so that no single request carries more than kInListChunk of them; mid cuts
    // the last piece short. Without cards the loop does not run and no progress is asked for.
    for (qsizetype at = 0; at < cardIds.size(); at += kInListChunk) {
        QUrlQuery query;
        addParam(query, QStringLiteral("select"), QStringLiteral("card_id,duration_seconds"));
        addParam(query, QStringLiteral("user_id"), eq(uid));
        addParam(query, QStringLiteral("card_id"), inList(cardIds.mid(at, kInListChunk)));
        auto reading = rest_requests::selectRows(m_client, QStringLiteral("progress"), query);
        progressRows.append(co_await reading);
    }

    DeckAnalyticsData data;
    qint64 counted = 0;
    for (const Json& row : std::as_const(progressRows)) {
        const qint64 seconds = optInt(row, "duration_seconds").value_or(0);
        // Rows without a positive time stay out of both the sum and the divisor. Times of 50, 0
        // and 300 give 350 over 2 rows, an average of 175.
        if (seconds <= 0)
            continue;
        data.totalSeconds += seconds;
        ++counted;
    }
    // With nothing counted the average stays unset, which also avoids dividing by zero.
    if (counted > 0)
        data.avgSecondsPerCard = double(data.totalSeconds) / double(counted);
    for (const Json& row : receiverRows)
        data.receivers.append(ShareReceiver::fromRow(row));
    // A deck without a counter row keeps both counts at 0.
    if (!analyticsRows.isEmpty()) {
        data.viewCount = optInt(analyticsRows.first(), "view_count").value_or(0);
        data.copyCount = optInt(analyticsRows.first(), "copy_count").value_or(0);
    }
    co_return data;
}

QCoro::Task<> AnalyticsService::revokeShare(QString shareId)
{
    const auto uid = m_client.currentUserId();
    if (!uid)
        co_return;
    try {
        Json arguments = Json::object();
        arguments["p_share_id"] = toJson(shareId);
        arguments["p_owner_id"] = toJson(*uid);
        auto revoking = m_client.rpc(QStringLiteral("revoke_deck_share"), std::move(arguments));
        co_await revoking;
    } catch (...) {
        logLine(LogKind::Warning,
                QStringLiteral("AnalyticsService.revokeShare: ") + caughtErrorText());
        // Passed on so that the caller does not take the share for revoked.
        throw;
    }
}

// Shared by both counters: the procedure says what to count and logName which method the warning
// names. The texts are taken by value because the coroutine needs its own copies while it is
// suspended.
QCoro::Task<> AnalyticsService::increment(QString procedure, QString deckId, QString logName)
{
    try {
        Json arguments = Json::object();
        arguments["p_deck_id"] = toJson(deckId);
        auto counting = m_client.rpc(procedure, std::move(arguments));
        co_await counting;
    } catch (...) {
        logLine(LogKind::Warning, QStringLiteral("AnalyticsService.") + logName +
                                      QStringLiteral(": ") + caughtErrorText());
    }
}

QCoro::Task<> AnalyticsService::incrementView(QString deckId)
{
    auto counting =
        increment(QStringLiteral("increment_deck_view"), deckId, QStringLiteral("incrementView"));
    co_await counting;
}

QCoro::Task<> AnalyticsService::incrementCopy(QString deckId)
{
    auto counting =
        increment(QStringLiteral("increment_deck_copy"), deckId, QStringLiteral("incrementCopy"));
    co_await counting;
}

} // namespace tavora
