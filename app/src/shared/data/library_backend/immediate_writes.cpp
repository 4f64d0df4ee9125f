/*
 * Sends small card and deck changes and review records to the backend's REST interface without
 * waiting for a sync run. The card setters go through updateCardMetadata(), which reads, merges
 * and writes back; the deck setters go through updateDeck(), which patches the given columns. Card
 * and review calls do nothing when signed out and log their failures, while deck calls throw in
 * both cases. The user id is asked for at each call, so a sign-in or sign-out counts from the next
 * call on.
 */
#include "src/shared/data/library_backend/immediate_writes.h"

#include <QUrlQuery>
#include <algorithm>
#include <stdexcept>

#include "src/core/clock.h"
#include "src/core/log.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/library_rows.h"
#include "src/shared/data/rest_requests.h"

namespace tavora {

namespace {

QUrlQuery idQuery(const QString& id)
{
    QUrlQuery query;
    // This filter is what limits a PATCH to one row; without any filter it would apply to every
    // row the user may change.
    rest_requests::addParam(query, QStringLiteral("id"), rest_requests::eq(id));
    return query;
}

// The backend refuses longer reviews.
constexpr int kLongestReviewSeconds = 3600;

} // namespace

ImmediateWrites::ImmediateWrites(BackendClient& client, Clock& clock,
                                 std::function<std::optional<QString>()> userId)
    : m_client(client), m_clock(clock), m_userId(std::move(userId))
{
}

// A PATCH replaces the whole metadata column, so the stored object is read first and the changes
// are laid over it; sending the changes alone would drop the other keys. For example, stored {"a":
// 1, "b": 2} with changes {"b": null, "c": 3} is written back as {"a": 1, "c": 3}.
QCoro::Task<> ImmediateWrites::updateCardMetadata(QString cardId, Json changes, QString operation)
{
    if (!m_userId())
        co_return;
    try {
        QUrlQuery query = idQuery(cardId);
        query.addQueryItem(QStringLiteral("select"), QStringLiteral("metadata"));
        auto reading = m_client.sendChecked("GET", QStringLiteral("/rest/v1/cards"), query);
        const HttpReply reply = co_await reading;
        const Json rows = parseJson(reply.body);
        // No row: there is nothing to update.
        if (!rows.is_array() || rows.empty())
            co_return;
        // Metadata that is absent, null or not an object counts as empty, so the first key can
        // still be set.
        Json metadata =
            rows[0].is_object() && rows[0].contains("metadata") && rows[0]["metadata"].is_object()
                ? rows[0]["metadata"]
                : Json::object();
        for (const auto& [key, value] : changes.items()) {
            // Null in the changes means "remove this key"; it is not stored as a null.
            if (value.is_null())
                metadata.erase(key);
            else
                metadata[key] = value;
        }
        // updated_at stays: the sync run never writes metadata, so a newer stamp here would
        // only make the backend's copy of the card win over the device's.
        Json body = Json::object();
        body["metadata"] = metadata;
        auto writing = m_client.sendChecked(
            "PATCH", QStringLiteral("/rest/v1/cards"), idQuery(cardId),
            QByteArray::fromStdString(dumpJson(body)), {{"Prefer", "return=minimal"}});
        co_await writing;
    } catch (...) {
        // Whatever the read, the parsing or the write throws ends here, so a caller awaiting a
        // card setter learns of a failure only from the log.
        logLine(LogKind::Warning,
                operation + QStringLiteral(" failed: ") + rest_requests::caughtErrorText());
    }
}

QCoro::Task<> ImmediateWrites::setCardMnemonicImage(QString cardId, std::optional<QString> url)
{
    Json changes = Json::object();
    // No URL becomes a JSON null, which makes updateCardMetadata() remove the key.
    changes["mnemonic_image_url"] = url ? toJson(*url) : Json();
    auto updating =
        updateCardMetadata(cardId, std::move(changes), QStringLiteral("setCardMnemonicImage"));
    co_await updating;
}

QCoro::Task<> ImmediateWrites::setCardSavedHints(QString cardId, QStringList hints)
{
    // Starts as an array so that an empty list of hints is stored as [] and not taken for a
    // removal.
    Json list = Json::array();
    for (const QString& hint : std::as_const(hints))
        list.push_back(toJson(hint));
    Json changes = Json::object();
    changes["saved_hints"] = list;
    auto updating =
        updateCardMetadata(cardId, std::move(changes), QStringLiteral("setCardSavedHints"));
    co_await updating;
}

QCoro::Task<> ImmediateWrites::setCardAiVerdict(QString cardId, QString note, QString verdict)
{
    Json changes = Json::object();
    // Verdict and note travel in one object and so in one PATCH; they cannot be stored one without
    // the other.
    changes["ai_verdict"] = toJson(verdict);
    changes["ai_verdict_note"] = toJson(note);
    auto updating =
        updateCardMetadata(cardId, std::move(changes), QStringLiteral("setCardAiVerdict"));
    co_await updating;
}

QCoro::Task<> ImmediateWrites::updateDeck(QString deckId, Json changes)
{
    const auto uid = m_userId();
    if (!uid)
        throw std::runtime_error("Not authenticated");
    // Stamped so that the next sync run finds the backend's copy at least as new and does not
    // push the deck again for this change.
    changes["updated_at"] = toJson(LibraryRows::timeText(m_clock.now()));
    QUrlQuery query = idQuery(deckId);
    // The second filter ties the update to the user's own decks: the id of someone else's deck
    // matches no row.
    query.addQueryItem(QStringLiteral("user_id"), QStringLiteral("eq.") + *uid);
    auto updating = m_client.sendChecked("PATCH", QStringLiteral("/rest/v1/decks"), query,
                                         QByteArray::fromStdString(dumpJson(changes)),
                                         {{"Prefer", "return=minimal"}});
    co_await updating;
}

QCoro::Task<> ImmediateWrites::setPublished(QString deckId, bool isPublic)
{
    Json changes = Json::object();
    changes["is_public"] = isPublic;
    auto updating = updateDeck(deckId, std::move(changes));
    co_await updating;
}

QCoro::Task<> ImmediateWrites::setShowInLanguageApp(QString deckId, bool show)
{
    Json changes = Json::object();
    changes["show_in_language_app"] = show;
    auto updating = updateDeck(deckId, std::move(changes));
    co_await updating;
}

QCoro::Task<> ImmediateWrites::recordCardReview(QString cardId, QString deckId, int durationSeconds,
                                                bool isCorrect)
{
    const auto uid = m_userId();
    if (!uid)
        co_return;
    try {
        Json arguments = Json::object();
        arguments["p_card_id"] = toJson(cardId);
        arguments["p_deck_id"] = toJson(deckId);
        arguments["p_user_id"] = toJson(*uid);
        // Values outside the range are moved to its nearest end and still sent: -5 becomes 0 and
        // 4000 becomes 3600.
        arguments["p_duration_sec"] = std::clamp(durationSeconds, 0, kLongestReviewSeconds);
        arguments["p_is_correct"] = isCorrect;
        // The keys above must match the parameter names of the backend function, since arguments
        // are passed by name.
        auto recording = m_client.rpc(QStringLiteral("record_card_review"), std::move(arguments));
        co_await recording;
    } catch (...) {
        // The review is not sent again from here, so a failure costs this one record but does not
        // disturb the learning session.
        logLine(LogKind::Warning,
                QStringLiteral("recordCardReview: ") + rest_requests::caughtErrorText());
    }
}

} // namespace tavora
