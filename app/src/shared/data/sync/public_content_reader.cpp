// Public content as anybody reads it, and its moderation.

#include "src/shared/data/sync/public_content_reader.h"

#include <cmath>
#include <stdexcept>

#include "src/core/log.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/rest_requests.h"
#include "src/shared/data/sync/sync_context.h"

namespace tavora {

using namespace rest_requests;

namespace {

// Missing text becomes JSON null, which keeps "no filter given" apart from a filter that is an
// empty text.
Json nullOr(const std::optional<QString>& text)
{
    return text ? toJson(*text) : Json();
}

// Reads the total from the first row alone, so `rows` must not be empty. A missing or null
// total_count falls back to the number of rows received; any other type that is not a number
// throws.
std::int64_t totalCountOf(const QList<Json>& rows)
{
    const Json& first = rows.first();
    const auto it = first.find("total_count");
    if (it == first.end() || it->is_null())
        return rows.size();
    if (it->is_number_integer())
        return it->get<std::int64_t>();
    // A fraction is cut towards zero: 12.9 counts as 12.
    if (it->is_number_float())
        return static_cast<std::int64_t>(std::trunc(it->get<double>()));
    throw std::runtime_error("total_count is not a number");
}

} // namespace

// Pages count from 0. With a page size of 20, page 1 ends at 20 + 20 = 40, so a total of 40 has no
// more and 41 has. The page is widened first so that the product cannot overflow an int.
bool publicContentHasMore(int page, std::int64_t totalCount)
{
    return std::int64_t(page) * kPublicContentPageSize + kPublicContentPageSize < totalCount;
}

PublicContentReader::PublicContentReader(SyncContext& context) : m_context(context)
{
}

// ---- public content

QCoro::Task<PublicContentPage> PublicContentReader::fetchPublicContent(
    std::optional<QString> contentType, int page, std::optional<QString> query,
    std::optional<QString> schoolId, std::optional<QString> subject,
    std::optional<PublicContentCursor> after, std::int64_t shownBefore)
{
    PublicContentPage result;
    try {
        Json arguments = Json::object();
        // A missing query goes out as empty text, unlike the other filters, which go out as null.
        arguments["p_query"] = toJson(query.value_or(QString()));
        arguments["p_subject"] = nullOr(subject);
        arguments["p_content_type"] = nullOr(contentType);
        arguments["p_school_id"] = nullOr(schoolId);
        arguments["p_page"] = page;
        arguments["p_page_size"] = kPublicContentPageSize;
        // The three cursor arguments are sent together or left out altogether; they name the last
        // row already shown.
        if (after) {
            arguments["p_after_updated_at"] = toJson(after->updatedAt);
            arguments["p_after_content_type"] = toJson(after->contentType);
            arguments["p_after_id"] = toJson(after->id);
        }
        auto calling = callRpc(m_context.client(), QStringLiteral("search_public_content"),
                               std::move(arguments));
        const std::optional<Json> answer = co_await calling;
        if (!answer)
            co_return result;
        // Errors thrown from here on end in the catch below, so a malformed answer is reported
        // like a failed request.
        if (!answer->is_array())
            throw std::runtime_error("the search answered no list of rows");
        QList<Json> rows;
        for (const Json& row : *answer) {
            if (!row.is_object())
                throw std::runtime_error("a search row is not an object");
            rows.append(row);
        }
        // This has to come before totalCountOf(), which needs a first row. Behind a cursor an
        // empty answer means that the rows already shown were all, so their count stays the total.
        if (rows.isEmpty()) {
            result.totalCount = after ? shownBefore : 0;
            co_return result;
        }
        // After a cursor the backend counts the matches from there on.
        const std::int64_t total = totalCountOf(rows);
        // The cursor for the next page comes from the last row, read before the rows are moved
        // into the result. If one of its three parts is missing, `next` is left unset.
        const Json& last = rows.last();
        const auto updatedAt = looseString(last, "updated_at");
        const auto kind = looseString(last, "content_type");
        const auto id = looseString(last, "id");
        if (updatedAt && kind && id)
            result.next = PublicContentCursor{*updatedAt, *kind, *id};
        result.decks = std::move(rows);
        // With 40 rows shown before and 15 matches counted from the cursor on, the total is 55.
        // hasMore is judged by the 15, not by the 55.
        result.totalCount = after ? shownBefore + total : total;
        result.hasMore = publicContentHasMore(page, total);
    } catch (...) {
        logLine(LogKind::Failure,
                QStringLiteral("fetchPublicContent failed: ") + caughtErrorText());
        // A fresh page drops whatever was already filled in, so `failed` does not come with half a
        // result.
        result = PublicContentPage{};
        result.failed = true;
    }
    co_return result;
}

QCoro::Task<> PublicContentReader::copyDeckAttachmentObject(QString bucket, QString sourceKey,
                                                            QString destinationKey,
                                                            QString sourceDeckId)
{
    // Checked before the request is built, so signed out nothing is sent.
    if (!m_context.userId())
        throw std::runtime_error("Sign in to copy this set.");
    Json body = Json::object();
    body["bucketId"] = toJson(bucket);
    body["sourceKey"] = toJson(sourceKey);
    body["destinationKey"] = toJson(destinationKey);
    body["sourceDeckId"] = toJson(sourceDeckId);
    auto pending = m_context.client().sendChecked(
        "POST", QStringLiteral("/storage/v1/object/copy"), {},
        QByteArray::fromStdString(dumpJson(body)),
        {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}});
    co_await pending;
}

// Reads in three steps: the deck, a possible block, then the cards. A deck that is missing, not
// public or owned by somebody the reader has blocked gives an empty list, while a failed read
// throws.
QCoro::Task<QList<Json>> PublicContentReader::fetchPublicDeckCards(QString deckId)
{
    const auto uid = m_context.userId();
    // Taken before the first wait. After each of the next two reads ensureAlive() must run before
    // m_context is touched again, because the runner may be gone by then.
    const ObjectGuard alive = m_context.guard();
    QUrlQuery deckQuery;
    addParam(deckQuery, QStringLiteral("select"), QStringLiteral("is_public,user_id"));
    addParam(deckQuery, QStringLiteral("id"), eq(deckId));
    auto readingDeck = selectRows(m_context.client(), QStringLiteral("decks"), deckQuery);
    const QList<Json> decks = co_await readingDeck;
    SyncContext::ensureAlive(alive);
    if (decks.isEmpty() || !decks.first().is_object())
        co_return {};
    const Json& deck = decks.first();
    const auto isPublic = deck.find("is_public");
    // Only a JSON true passes: a missing column, null or the text "true" counts as not public.
    if (isPublic == deck.end() || !isPublic->is_boolean() || !isPublic->get<bool>())
        co_return {};

    const auto owner = looseString(deck, "user_id");
    // Signed out there is nobody whose blocks could apply, so the check is skipped. One row is
    // enough to prove a block, hence the limit of 1.
    if (uid && owner && !owner->isEmpty()) {
        QUrlQuery blockQuery;
        addParam(blockQuery, QStringLiteral("select"), QStringLiteral("blocked_user_id"));
        addParam(blockQuery, QStringLiteral("blocker_id"), eq(*uid));
        addParam(blockQuery, QStringLiteral("blocked_user_id"), eq(*owner));
        addParam(blockQuery, QStringLiteral("limit"), QStringLiteral("1"));
        auto readingBlock =
            selectRows(m_context.client(), QStringLiteral("blocked_users"), blockQuery);
        const QList<Json> blocks = co_await readingBlock;
        SyncContext::ensureAlive(alive);
        if (!blocks.isEmpty())
            co_return {};
    }

    // Cards come by sort_order, those without one last; ties go to the latest updated_at and then
    // to the id, which keeps the order the same from read to read.
    QUrlQuery cardQuery;
    addParam(cardQuery, QStringLiteral("select"),
             QStringLiteral("id,prompt,answer,options,table_data,diagram_data,"
                            "card_attachments(storage_key,mime_type,side,label)"));
    addParam(cardQuery, QStringLiteral("deck_id"), eq(deckId));
    addParam(cardQuery, QStringLiteral("deleted"), QStringLiteral("eq.false"));
    // The order the set's owner sees: newest first, as the App keeps a set's cards.
    addParam(cardQuery, QStringLiteral("order"),
             QStringLiteral("sort_order.asc.nullslast,updated_at.desc,id.asc"));
    auto readingCards = selectRows(m_context.client(), QStringLiteral("cards"), cardQuery);
    // m_context is not used after this wait, so no ensureAlive() follows.
    co_return co_await readingCards;
}

// No answer and an empty list both mean that there is no such publication and give none without a
// log line. A malformed answer is thrown to the catch in this method, logged, and gives none too.
QCoro::Task<std::optional<Json>> PublicContentReader::fetchPublicArtifact(QString artifactId)
{
    try {
        Json arguments = Json::object();
        arguments["p_id"] = toJson(artifactId);
        auto calling = callRpc(m_context.client(), QStringLiteral("get_public_artifact"),
                               std::move(arguments));
        const std::optional<Json> answer = co_await calling;
        if (!answer)
            co_return std::nullopt;
        if (!answer->is_array())
            throw std::runtime_error("the backend answered no list of rows");
        if (answer->empty())
            co_return std::nullopt;
        if (!answer->front().is_object())
            throw std::runtime_error("the publication row is not an object");
        co_return answer->front();
    } catch (...) {
        logLine(LogKind::Failure,
                QStringLiteral("fetchPublicArtifact failed: ") + caughtErrorText());
    }
    co_return std::nullopt;
}

// ---- moderation

QCoro::Task<> PublicContentReader::reportPublicDeck(QString deckId, QString details, QString reason)
{
    const auto uid = m_context.userId();
    if (!uid)
        throw std::runtime_error("Sign in to report public content.");
    Json row = Json::object();
    row["reporter_id"] = toJson(*uid);
    row["deck_id"] = toJson(deckId);
    row["reason"] = toJson(reason);
    // Details of nothing but white space leave the column out of the row.
    const QString trimmed = details.trimmed();
    if (!trimmed.isEmpty())
        row["details"] = toJson(trimmed);
    row["status"] = "open";
    // The conflict columns are the reporter and the deck, so reporting the same deck again meets
    // the existing row instead of adding a second one.
    auto pending = upsertRows(m_context.client(), QStringLiteral("public_deck_reports"),
                              std::move(row), QStringLiteral("reporter_id,deck_id"), false);
    co_await pending;
}

QCoro::Task<> PublicContentReader::blockPublicDeckOwner(QString ownerId)
{
    const auto uid = m_context.userId();
    if (!uid)
        throw std::runtime_error("Sign in to block a user.");
    // Refused here, before any request goes out.
    if (ownerId == *uid)
        throw std::runtime_error("You cannot block yourself.");
    Json row = Json::object();
    row["blocker_id"] = toJson(*uid);
    row["blocked_user_id"] = toJson(ownerId);
    // One row per pair of users, so a repeated block adds none. fetchPublicDeckCards() looks for
    // this same pair.
    auto pending = upsertRows(m_context.client(), QStringLiteral("blocked_users"), std::move(row),
                              QStringLiteral("blocker_id,blocked_user_id"), false);
    co_await pending;
}

} // namespace tavora
