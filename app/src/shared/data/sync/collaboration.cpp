// The collaboration traffic of copies of another user's deck.

#include "src/shared/data/sync/collaboration.h"

#include <stdexcept>
#include <utility>

#include "src/core/log.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/library_rows.h"
#include "src/shared/data/rest_requests.h"
#include "src/shared/data/sync/sync_context.h"

namespace tavora {

using namespace rest_requests;

namespace {

Json textList(const QStringList& texts)
{
    Json list = Json::array();
    for (const QString& text : texts)
        list.push_back(toJson(text));
    return list;
}

} // namespace

Collaboration::Collaboration(SyncContext& context) : m_context(context)
{
}

QCoro::Task<std::optional<QString>> Collaboration::_deckOwnerId(QString deckId)
{
    if (const auto known = m_deckOwners.constFind(deckId); known != m_deckOwners.cend())
        co_return *known;
    QUrlQuery query;
    addParam(query, QStringLiteral("select"), QStringLiteral("id,user_id"));
    addParam(query, QStringLiteral("id"), eq(deckId));
    auto selecting = selectRows(m_context.client(), QStringLiteral("decks"), query);
    const QList<Json> rows = co_await selecting;
    if (rows.isEmpty())
        co_return std::nullopt;
    const auto owner = looseString(rows.first(), "user_id");
    if (owner)
        m_deckOwners.insert(deckId, *owner);
    co_return owner;
}

bool Collaboration::isNewerThan(const FlashCard& card,
                                const QHash<QString, std::optional<Timestamp>>& counterparts)
{
    const auto other = counterparts.constFind(card.id);
    if (other == counterparts.cend())
        return true;
    if (!card.updatedAt)
        return false;
    if (!*other)
        return true;
    return card.updatedAt->isAfter(**other);
}

CollaboratePlan Collaboration::planCollaboratePush(const QList<FlashCard>& localCards,
                                                   const CollaborateOrigin& origin)
{
    CollaboratePlan plan;
    QHash<QString, std::optional<Timestamp>> live;
    for (auto it = origin.cards.cbegin(); it != origin.cards.cend(); ++it)
        if (!it->deleted)
            live.insert(it.key(), it->updatedAt);
    for (const FlashCard& card : localCards) {
        const auto row = origin.cards.constFind(card.id);
        if (row == origin.cards.cend()) {
            // Never in the origin (made here), or removed there with its row.
            if (card.updatedAt && card.updatedAt->isUtc())
                plan.deletedInOrigin.insert(card.id, card.updatedAt);
            else
                plan.push.append(card);
        } else if (row->deleted) {
            // Only an edit made after the deletion brings the card back.
            const bool editedSince = card.updatedAt && !card.updatedAt->isUtc() &&
                                     (!row->updatedAt || card.updatedAt->isAfter(*row->updatedAt));
            if (editedSince)
                plan.push.append(card);
            else
                plan.deletedInOrigin.insert(card.id, card.updatedAt);
        } else if (isNewerThan(card, live)) {
            plan.push.append(card);
        }
    }
    return plan;
}

QCoro::Task<std::optional<CollaborateOrigin>>
Collaboration::fetchCollaborateOrigin(QString originDeckId)
{
    if (!m_context.isAuthenticated())
        co_return std::nullopt;
    auto owning = _deckOwnerId(originDeckId);
    const std::optional<QString> owner = co_await owning;
    if (!owner)
        co_return std::nullopt;
    QUrlQuery query;
    addParam(query, QStringLiteral("select"), QStringLiteral("id,updated_at,deleted"));
    addParam(query, QStringLiteral("deck_id"), eq(originDeckId));
    auto selecting = selectRows(m_context.client(), QStringLiteral("cards"), query);
    const QList<Json> rows = co_await selecting;
    CollaborateOrigin origin;
    origin.ownerId = *owner;
    for (const Json& row : rows) {
        const auto id = looseString(row, "id");
        if (!id)
            continue;
        const auto updatedAt = looseString(row, "updated_at");
        const auto deleted = row.find("deleted");
        origin.cards.insert(
            *id, {updatedAt ? Timestamp::parse(*updatedAt) : std::nullopt,
                  deleted != row.end() && deleted->is_boolean() && deleted->get<bool>()});
    }
    co_return origin;
}

Json Collaboration::_collaborateCardRow(const QString& deckId, const QString& ownerId,
                                        const FlashCard& card, const Timestamp& pushedAt)
{
    Json row = Json::object();
    row["id"] = toJson(card.id);
    row["deck_id"] = toJson(deckId);
    row["user_id"] = toJson(ownerId);
    row["prompt"] = toJson(card.question);
    row["answer"] = toJson(card.answer);
    row["options"] = textList(card.options);
    row["table_data"] = card.table ? card.table->toJson() : Json();
    row["diagram_data"] = LibraryRows::serializeDiagrams(card.attachments);
    row["status"] = toJson(QString(cardStatusName(card.status)));
    row["deleted"] = false;
    row["updated_at"] = toJson(LibraryRows::timeText(pushedAt));
    return row;
}

QCoro::Task<> Collaboration::pushCardChanges(QList<FlashCard> cards, QString deckId)
{
    const auto uid = m_context.userId();
    logPlain(QStringLiteral("\n\U0001F53C pushCardChanges called:"));
    logPlain(QStringLiteral("   deckId: ") + deckId);
    logPlain(QStringLiteral("   userId: ") + uid.value_or(QStringLiteral("null")));
    logPlain(QStringLiteral("   cards to push: ") + QString::number(cards.size()));
    if (!uid) {
        logLine(LogKind::Failure, QStringLiteral("pushCardChanges: Not authenticated"));
        co_return;
    }
    if (cards.isEmpty()) {
        logLine(LogKind::Warning, QStringLiteral(" pushCardChanges: No cards to push"));
        co_return;
    }
    const ObjectGuard alive = m_context.guard();
    try {
        // The rows stay the deck owner's: his library load and his own-data channel find them
        // by user_id.
        auto owning = _deckOwnerId(deckId);
        const std::optional<QString> owner = co_await owning;
        if (!owner)
            throw std::runtime_error("the origin deck cannot be read");
        // The rows must read as newer than the changes they carry, or the pull would not
        // hand them back and the copy would keep its own stamps (a clock behind, or a change
        // stamped in the same instant).
        Timestamp pushedAt = m_context.clock().now();
        for (const FlashCard& card : std::as_const(cards))
            if (card.updatedAt && !card.updatedAt->isBefore(pushedAt))
                pushedAt = Timestamp::fromMicrosecondsSinceEpoch(
                    card.updatedAt->microsecondsSinceEpoch() + 1, pushedAt.isUtc());
        QList<Json> rows;
        rows.reserve(cards.size());
        for (const FlashCard& card : cards)
            rows.append(_collaborateCardRow(deckId, *owner, card, pushedAt));
        auto upserting = m_context.batchUpsertCards(rows);
        co_await upserting;
    } catch (...) {
        const QString error = caughtErrorText();
        logLine(LogKind::Failure, QStringLiteral("pushCardChanges: batch upsert failed: ") + error);
        logLine(LogKind::Failure, QStringLiteral("pushCardChanges failed: ") + error);
        throw;
    }
    if (!alive)
        co_return;
    logLine(LogKind::Success, QStringLiteral("pushCardChanges: Successfully upserted %1 cards to "
                                             "deck=%2")
                                  .arg(cards.size())
                                  .arg(deckId));

    try {
        auto deleting = m_context.deleteAttachmentRows(deckId, idsOf(cards));
        co_await deleting;
        logLine(LogKind::Success,
                QStringLiteral("pushCardChanges: cleared old attachment rows for %1 cards")
                    .arg(cards.size()));
    } catch (...) {
        logLine(LogKind::Warning,
                QStringLiteral("pushCardChanges: attachment delete failed (non-fatal): ") +
                    caughtErrorText());
    }
    if (!alive)
        co_return;

    Json rows = Json::array();
    QSet<QPair<QString, QString>> seen;
    const QString writer = m_deckOwners.value(deckId, *uid);
    for (const FlashCard& card : std::as_const(cards)) {
        for (const CardAttachment& attachment : card.attachments) {
            if (!attachment.storageKey || attachment.storageKey->isEmpty())
                continue;
            const QPair<QString, QString> key{card.id, *attachment.storageKey};
            if (seen.contains(key))
                continue;
            seen.insert(key);
            // Rows written into the origin deck have never carried these two.
            Json row = LibraryRows::attachmentRow(deckId, card.id, attachment, writer);
            row.erase("blur_hash");
            row.erase("duration_ms");
            rows.push_back(std::move(row));
        }
    }
    if (rows.empty())
        co_return;
    try {
        auto inserting = m_context.client().sendChecked(
            "POST", QStringLiteral("/rest/v1/card_attachments"), {},
            QByteArray::fromStdString(dumpJson(rows)), {{"Prefer", "return=minimal"}});
        co_await inserting;
        logLine(LogKind::Success,
                QStringLiteral("pushCardChanges: inserted %1 attachment rows").arg(rows.size()));
    } catch (...) {
        logLine(LogKind::Warning,
                QStringLiteral("pushCardChanges: attachment insert failed (non-fatal): ") +
                    caughtErrorText());
    }
}

QCoro::Task<QList<FlashCard>> Collaboration::pullCollaborateChanges(QString deckId)
{
    const auto uid = m_context.userId();
    logPlain(QStringLiteral("\n\U0001F53D pullCollaborateChanges called:"));
    logPlain(QStringLiteral("   deckId: ") + deckId);
    logPlain(QStringLiteral("   userId: ") + uid.value_or(QStringLiteral("null")));
    logPlain(QStringLiteral("   since: all time"));
    if (!uid) {
        logLine(LogKind::Failure, QStringLiteral("pullCollaborateChanges: Not authenticated"));
        co_return QList<FlashCard>();
    }
    try {
        logPlain(QStringLiteral("   \U0001F50D Executing query..."));
        auto loading = m_context.deckCards(deckId, false);
        QList<FlashCard> cards = co_await loading;
        logPlain(QStringLiteral("   \U0001F4E5 Server returned %1 rows").arg(cards.size()));
        // Card texts are the users' content: ids only.
        for (const FlashCard& card : std::as_const(cards))
            logPlain(QStringLiteral("      Card: id=") + card.id);
        logLine(LogKind::Success,
                QStringLiteral("pullCollaborateChanges: Fetched %1 cards from deck=%2")
                    .arg(cards.size())
                    .arg(deckId));
        co_return cards;
    } catch (...) {
        logLine(LogKind::Failure,
                QStringLiteral("pullCollaborateChanges failed: ") + caughtErrorText());
        throw;
    }
}

QCoro::Task<PullResult> Collaboration::pushAndPullCollaborate(QList<FlashCard> localCards,
                                                              QString originDeckId)
{
    PullResult result;
    if (!m_context.isAuthenticated())
        co_return result;
    try {
        if (!localCards.isEmpty()) {
            auto pushing = pushCardChanges(localCards, originDeckId);
            co_await pushing;
        }
        auto pulling = pullCollaborateChanges(originDeckId);
        const QList<FlashCard> pulled = co_await pulling;
        if (pulled.isEmpty())
            co_return result;
        QHash<QString, std::optional<Timestamp>> local;
        for (const FlashCard& card : std::as_const(localCards))
            local.insert(card.id, card.updatedAt);
        QList<FlashCard> kept;
        for (const FlashCard& card : pulled)
            if (isNewerThan(card, local))
                kept.append(card);
        if (!kept.isEmpty())
            result.insert(originDeckId, std::move(kept));
    } catch (...) {
        logLine(LogKind::Failure, QStringLiteral("pushAndPullCollaborate failed for origin=%1: %2")
                                      .arg(originDeckId, caughtErrorText()));
        throw;
    }
    co_return result;
}

QCoro::Task<bool> Collaboration::deleteCardCollaborate(QString cardId, QString originDeckId)
{
    if (!m_context.isAuthenticated()) {
        logLine(LogKind::Failure, QStringLiteral("deleteCardCollaborate: Not authenticated"));
        co_return false;
    }
    try {
        Json body = Json::object();
        body["deleted"] = true;
        body["updated_at"] = toJson(LibraryRows::timeText(m_context.clock().now()));
        QUrlQuery query;
        addParam(query, QStringLiteral("id"), eq(cardId));
        addParam(query, QStringLiteral("deck_id"), eq(originDeckId));
        addParam(query, QStringLiteral("select"), QStringLiteral("id"));
        auto updating = m_context.client().sendChecked(
            "PATCH", QStringLiteral("/rest/v1/cards"), query,
            QByteArray::fromStdString(dumpJson(body)), {{"Prefer", "return=representation"}});
        const HttpReply reply = co_await updating;
        // A row the user may not write, or one that is gone, is matched by nothing: that is
        // no deletion.
        const Json rows = parseJson(reply.body);
        if (!rows.is_array() || rows.empty())
            throw std::runtime_error("no card row was marked deleted");
        logLine(LogKind::Success, QStringLiteral("deleteCardCollaborate: Marked deleted card=%1 "
                                                 "deck=%2")
                                      .arg(cardId, originDeckId));
        co_return true;
    } catch (...) {
        logLine(LogKind::Failure,
                QStringLiteral("deleteCardCollaborate failed: ") + caughtErrorText());
    }
    co_return false;
}

} // namespace tavora
