// Shared sets, invitation links and the deck_shares channel.

#include "src/shared/data/sync/deck_sharing.h"

#include <stdexcept>
#include <utility>

#include "src/core/log.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/library_rows.h"
#include "src/shared/data/realtime_channel.h"
#include "src/shared/data/rest_requests.h"
#include "src/shared/data/sync/sync_context.h"

namespace tavora {

using namespace rest_requests;

namespace {

// Reads and writes deck_shares rows for both ends of a share: the owner creates invitations and
// shares by e-mail, the receiver lists, accepts and watches. Methods first take the signed-in user
// from the shared context and end early when there is none. Except in the subscription, the
// backend work runs inside a try block, so a failure is logged and turned into an empty, none or
// failed result. Listing and accepting both gather a share row, its deck row and its cards, then
// build the set through one common helper.
std::optional<Timestamp> timeOf(const Json& row, std::string_view key)
{
    // A missing time, or one that does not parse, gives none, and the set is still built without
    // its share time.
    const auto text = looseString(row, key);
    return text ? Timestamp::parse(*text) : std::nullopt;
}

// A received set: the deck row read as a set, with the share's fields.
FlashSet receivedSet(const Json& deckRow, QList<FlashCard> cards, const QString& id,
                     const std::optional<QString>& mode, const std::optional<Timestamp>& sharedAt)
{
    DeckShareFields share;
    share.isShared = true;
    // The caller chooses this id: loadSharedSets passes the share row's id, acceptShareInvitation
    // the deck's id.
    share.localId = id;
    share.sharedMode = mode;
    // The sharer is taken from the deck row's user_id, not from the share row's owner_id.
    share.sharedBy = looseString(deckRow, "user_id");
    share.sharedAt = sharedAt;
    FlashSet set = LibraryRows::deckFromSupabase(deckRow, std::move(cards), share);
    // The backend's deck id is kept separately, because the local id may be that of the share row.
    set.originSharedId = looseString(deckRow, "id");
    return set;
}

} // namespace

// The context is held by reference and also handed to the subscription, so it must outlive this
// object.
DeckSharing::DeckSharing(SyncContext& context) : m_context(context), m_subscription(context)
{
}

// ---- Shared sets

QCoro::Task<QList<FlashSet>> DeckSharing::loadSharedSets()
{
    // Declared outside the try block so that the catch branch can empty it and the final co_return
    // can still hand it back.
    QList<FlashSet> sets;
    const auto uid = m_context.userId();
    if (!uid) {
        logLine(LogKind::Failure, QStringLiteral("loadSharedSets: Not authenticated"));
        co_return sets;
    }
    try {
        logLine(LogKind::Info, QStringLiteral("loadSharedSets: Querying for receiver_id=") + *uid);
        QUrlQuery query;
        // The embedded select returns each share row with its deck nested under "decks", which
        // saves a separate query for the decks.
        addParam(query, QStringLiteral("select"), QStringLiteral("*,decks(*)"));
        // Open invitations are stored with a null receiver_id, so they do not match this filter.
        addParam(query, QStringLiteral("receiver_id"), eq(*uid));
        addParam(query, QStringLiteral("is_active"), QStringLiteral("is.true"));
        auto selecting = selectRows(m_context.client(), QStringLiteral("deck_shares"), query);
        const QList<Json> shares = co_await selecting;
        logLine(LogKind::Info, QStringLiteral("loadSharedSets: Got %1 shares").arg(shares.size()));
        if (shares.isEmpty())
            co_return sets;

        // A share whose deck is gone or unreadable is left out; the others still load.
        const auto deckOf = [](const Json& share) -> const Json* {
            if (!share.is_object())
                return nullptr;
            const auto deck = share.find("decks");
            if (deck == share.end() || !deck->is_object() || !looseString(*deck, "id"))
                return nullptr;
            // The pointer leads into the share row itself, so it is valid only as long as the
            // shares list lives unchanged.
            return &*deck;
        };
        // Each deck id is listed once even if several shares name it: shares of decks A, B, A give
        // A, B, and the cards of A are asked for once.
        QStringList deckIds;
        for (const Json& share : shares)
            if (const Json* deck = deckOf(share))
                if (!deckIds.contains(*looseString(*deck, "id")))
                    deckIds.append(*looseString(*deck, "id"));
        // With no readable deck there is nothing to ask for, so the two queries by deck id are
        // skipped.
        if (deckIds.isEmpty())
            co_return sets;

        // Cards and attachments are fetched for all decks together rather than deck by deck. Cards
        // marked deleted are filtered out by the query.
        auto cardsTask = selectRowsIn(m_context.client(), QStringLiteral("cards"),
                                      QStringLiteral("*"), QStringLiteral("deck_id"), deckIds,
                                      {{QStringLiteral("deleted"), QStringLiteral("is.false")}});
        const QList<Json> cardRows = co_await cardsTask;
        auto attachmentsTask =
            selectRowsIn(m_context.client(), QStringLiteral("card_attachments"),
                         QStringLiteral("*"), QStringLiteral("deck_id"), deckIds, {});
        const QList<Json> attachmentRows = co_await attachmentsTask;

        // Rows are grouped by deck id once, so that the loop over the shares can look them up
        // instead of scanning them all. A row without a deck id is dropped.
        QHash<QString, QList<Json>> cardsByDeck;
        for (const Json& row : cardRows)
            if (const auto deckId = looseString(row, "deck_id"))
                cardsByDeck[*deckId].append(row);
        // Attachments are grouped by card id in the same way. One that has no card id or cannot be
        // read is skipped, and its card still loads.
        QHash<QString, QList<CardAttachment>> attachmentsByCard;
        for (const Json& row : attachmentRows) {
            const auto cardId = looseString(row, "card_id");
            const auto attachment = LibraryRows::attachmentFromSupabase(row);
            if (cardId && attachment)
                attachmentsByCard[*cardId].append(*attachment);
        }

        // The loop goes over the shares, not the distinct decks, so two shares of one deck give
        // two sets, each with its own id, mode and time.
        for (const Json& share : shares) {
            const Json* deck = deckOf(share);
            const auto shareId = looseString(share, "id");
            if (!deck || !shareId)
                continue;
            const QString deckId = *looseString(*deck, "id");
            // Names are the user's content and stay out of the log.
            logLine(LogKind::Info, QStringLiteral("Shared deck fetched: id=") + deckId);
            QList<FlashCard> cards;
            // A deck that has no card rows yields an empty list here, and its set is still
            // returned with 0 cards.
            for (const Json& row : cardsByDeck.value(deckId))
                cards.append(LibraryRows::cardFromSupabase(
                    row, attachmentsByCard.value(looseString(row, "id").value_or(QString()))));
            if (cards.isEmpty())
                logLine(LogKind::Info, QStringLiteral("Shared deck has 0 cards loaded"));
            else
                logLine(LogKind::Info,
                        QStringLiteral("Shared deck sample: q.len=%1 a.len=%2 (of %3 cards)")
                            .arg(cards.first().question.size())
                            .arg(cards.first().answer.size())
                            .arg(cards.size()));
            // The cards are moved away here, so the log lines that read them have to come before.
            sets.append(receivedSet(*deck, std::move(cards), *shareId, looseString(share, "mode"),
                                    timeOf(share, "created_at")));
        }
        logLine(LogKind::Success,
                QStringLiteral("Loaded %1 shared decks from cloud").arg(sets.size()));
    } catch (...) {
        logLine(LogKind::Failure,
                QStringLiteral("Failed to load shared decks: ") + caughtErrorText());
        // All or nothing: sets built before the failure are dropped, and the caller sees the same
        // empty list as for a user without shares.
        sets.clear();
    }
    co_return sets;
}

QCoro::Task<QSet<QString>> DeckSharing::loadActiveSharerDeckIds()
{
    QSet<QString> ids;
    const auto uid = m_context.userId();
    if (!uid)
        co_return ids;
    try {
        QUrlQuery query;
        addParam(query, QStringLiteral("select"), QStringLiteral("deck_id"));
        // The filter goes by owner alone, so active invitations that have no receiver yet count as
        // shared too.
        addParam(query, QStringLiteral("owner_id"), eq(*uid));
        addParam(query, QStringLiteral("is_active"), QStringLiteral("is.true"));
        auto selecting = selectRows(m_context.client(), QStringLiteral("deck_shares"), query);
        const QStringList deckIds = columnTexts(co_await selecting, "deck_id");
        // The set merges repeats: a deck shared with two people comes back as two rows but counts
        // as one id.
        for (const QString& id : deckIds)
            if (!id.isEmpty())
                ids.insert(id);
        logLine(LogKind::Info,
                QStringLiteral("loadActiveSharerDeckIds: %1 decks shared by user").arg(ids.size()));
    } catch (...) {
        logLine(LogKind::Warning,
                QStringLiteral("loadActiveSharerDeckIds failed: ") + caughtErrorText());
        ids.clear();
    }
    co_return ids;
}

QCoro::Task<> DeckSharing::subscribeToDeckShares(std::function<void()> onChange)
{
    const auto uid = m_context.userId();
    // Signed out, the method leaves before the replacement, so a channel opened earlier is not
    // touched.
    if (!uid)
        co_return;
    // The callback and the user id are captured by value, so the handlers do not depend on this
    // coroutine's frame once it has finished.
    const auto listen = [onChange = std::move(onChange), uid = *uid](RealtimeChannel& channel) {
        const auto changed = [onChange](const RowChange&) {
            logLine(LogKind::Info, QStringLiteral("Realtime deck_shares change detected"));
            if (!onChange)
                return;
            // An exception from the caller's callback is stopped and logged here, so it does not
            // travel up into the code that delivers the change.
            try {
                onChange();
            } catch (...) {
                logLine(LogKind::Warning,
                        QStringLiteral("deck_shares handler failed: ") + caughtErrorText());
            }
        };
        // One handler serves all three kinds of change and passes no row on, so the callback has
        // to reload what it needs. There is no is_active condition, so a share being switched off
        // is reported as an update.
        for (const RowChangeEvent event :
             {RowChangeEvent::insert, RowChangeEvent::update, RowChangeEvent::remove})
            channel.onRowChange({QStringLiteral("public"), QStringLiteral("deck_shares"), event,
                                 QStringLiteral("receiver_id=eq.") + uid},
                                changed);
    };
    // There is no try block in this method: the promise not to fail rests on replace, which
    // receives the failure text to log.
    auto replacing = m_subscription.replace(
        QStringLiteral("public:deck_shares"), listen,
        QStringLiteral("Subscribed to deck_shares realtime for receiver_id=") + *uid,
        QStringLiteral("Failed to subscribe to deck_shares realtime: "));
    co_await replacing;
}

// ---- Invitations

QCoro::Task<std::optional<QString>> DeckSharing::createShareInvitation(QString deckId, QString mode,
                                                                       bool receiverCanEdit,
                                                                       bool receiverChangesSync,
                                                                       bool testShowAnswers)
{
    const auto uid = m_context.userId();
    if (!uid)
        co_return std::nullopt;
    try {
        Json row = Json::object();
        row["deck_id"] = toJson(deckId);
        row["owner_id"] = toJson(*uid);
        // Nobody is named as receiver yet. The row is meant to be found by its token, which
        // acceptShareInvitation passes to the backend.
        row["receiver_id"] = nullptr;
        row["mode"] = toJson(mode);
        // The rights are stored as the caller gives them and are not derived from the mode, unlike
        // in shareDeckByEmail.
        row["receiver_can_edit"] = receiverCanEdit;
        row["receiver_changes_sync"] = receiverChangesSync;
        row["receiver_can_copy"] = true;
        row["receiver_can_reshare"] = false;
        row["test_show_answers"] = testShowAnswers;
        row["is_active"] = true;
        QUrlQuery query;
        // The row sent carries no token, so the backend has to supply it. Selecting that column
        // together with return=representation brings it back in the reply.
        addParam(query, QStringLiteral("select"), QStringLiteral("token"));
        auto inserting = m_context.client().sendChecked(
            "POST", QStringLiteral("/rest/v1/deck_shares"), query,
            QByteArray::fromStdString(dumpJson(row)),
            {{"Prefer", "return=representation"}, {"Accept", "application/vnd.pgrst.object+json"}});
        const HttpReply reply = co_await inserting;
        Json answer = parseJson(reply.body);
        // The Accept header asks for a single object, but a list of one is unwrapped too:
        // [{"token":"t"}] becomes {"token":"t"}.
        if (answer.is_array() && answer.size() == 1)
            answer = answer[0];
        const auto token = looseString(answer, "token");
        // The throw lands in the catch below, so a reply without a token is logged and returned as
        // none, although the row may already be stored.
        if (!token || token->isEmpty())
            throw std::runtime_error("the backend answered no token");
        logLine(LogKind::Success, QStringLiteral("Created invitation token for deck ") + deckId);
        co_return token;
    } catch (...) {
        logLine(LogKind::Failure,
                QStringLiteral("Failed to create invitation: ") + caughtErrorText());
    }
    co_return std::nullopt;
}

// Resolves the address to a user id through an RPC, then inserts a share row made out to that
// user. The outcome tells an unknown address and the user's own account apart from a real failure.
QCoro::Task<EmailShareOutcome> DeckSharing::shareDeckByEmail(QString deckId, QString email,
                                                             QString mode)
{
    const auto uid = m_context.userId();
    if (!uid)
        co_return EmailShareOutcome::failed;
    try {
        Json lookup = Json::object();
        lookup["p_email"] = toJson(email.trimmed());
        auto looking =
            callRpc(m_context.client(), QStringLiteral("get_user_id_by_email"), std::move(lookup));
        const std::optional<Json> found = co_await looking;
        // Only a JSON string counts as a user id; a null or any other type is treated as no
        // account.
        const auto receiver =
            found && found->is_string() ? std::optional(toQString(*found)) : std::nullopt;
        if (!receiver || receiver->isEmpty()) {
            logLine(LogKind::Warning, QStringLiteral("shareDeckByEmail: no account for address"));
            co_return EmailShareOutcome::unknownUser;
        }
        // Sharing with oneself is turned down before anything is written.
        if (*receiver == *uid)
            co_return EmailShareOutcome::ownAccount;
        // The mode is lowered once and the rights follow from it. "Collaborate" becomes
        // "collaborate" and gives editing and syncing; "share" gives editing only; "test" gives
        // only the shown answers; any other mode gives none of the three.
        const QString lower = mode.toLower();
        Json row = Json::object();
        row["deck_id"] = toJson(deckId);
        row["owner_id"] = toJson(*uid);
        row["receiver_id"] = toJson(*receiver);
        row["mode"] = toJson(lower);
        row["receiver_can_edit"] = lower == u"share" || lower == u"collaborate";
        row["receiver_changes_sync"] = lower == u"collaborate";
        row["receiver_can_copy"] = true;
        row["receiver_can_reshare"] = false;
        row["test_show_answers"] = lower == u"test";
        row["is_active"] = true;
        // The receiver is already known, so no token is needed and the backend is asked not to
        // send the row back.
        auto inserting = m_context.client().sendChecked(
            "POST", QStringLiteral("/rest/v1/deck_shares"), {},
            QByteArray::fromStdString(dumpJson(row)), {{"Prefer", "return=minimal"}});
        co_await inserting;
        logLine(LogKind::Success, QStringLiteral("Shared deck ") + deckId +
                                      QStringLiteral(" by e-mail, mode=") + lower);
        co_return EmailShareOutcome::shared;
    } catch (...) {
        logLine(LogKind::Failure, QStringLiteral("shareDeckByEmail failed: ") + caughtErrorText());
    }
    co_return EmailShareOutcome::failed;
}

// Works in fixed steps: look the share up by token, claim it, read the deck, then read its cards.
// The first step supplies the deck id, mode and creation time that the later ones use.
QCoro::Task<std::optional<FlashSet>> DeckSharing::acceptShareInvitation(QString token)
{
    if (!m_context.isAuthenticated())
        co_return std::nullopt;
    try {
        // The token is a credential: neither it nor the rows that carry it are logged.
        logLine(LogKind::Info, QStringLiteral("Looking up share invitation..."));
        // Both RPCs take the same arguments, so the object is passed without being moved and stays
        // usable for the claim.
        Json arguments = Json::object();
        arguments["p_token"] = toJson(token);
        auto looking =
            callRpc(m_context.client(), QStringLiteral("get_deck_share_by_token"), arguments);
        const std::optional<Json> found = co_await looking;
        // The reply may be a list of rows or a single object. [] and null leave the share empty,
        // and of a longer list the first row is taken.
        std::optional<Json> share;
        if (found && found->is_array() && !found->empty())
            share = (*found)[0];
        else if (found && found->is_object())
            share = *found;
        logLine(LogKind::Info, QStringLiteral("Share response type: ") +
                                   (share ? QStringLiteral("row") : QStringLiteral("none")));
        if (!share) {
            logLine(LogKind::Failure, QStringLiteral("No share found for the invitation"));
            co_return std::nullopt;
        }
        // Checked before the claim, so a share that names no deck is not claimed.
        const auto deckId = looseString(*share, "deck_id");
        if (!deckId) {
            logLine(LogKind::Failure, QStringLiteral("Deck ID is null in share response"));
            co_return std::nullopt;
        }
        logLine(LogKind::Info,
                QStringLiteral("Claiming share via accept_deck_share RPC for deck ") + *deckId +
                    QStringLiteral("..."));
        // The claim's reply is tested only for being there; its content is not read. If a later
        // step fails, the method returns none although the claim has already been made.
        auto claiming = callRpc(m_context.client(), QStringLiteral("accept_deck_share"), arguments);
        const std::optional<Json> claimed = co_await claiming;
        if (!claimed) {
            logLine(LogKind::Failure,
                    QStringLiteral("accept_deck_share returned null (token invalid/inactive)"));
            co_return std::nullopt;
        }

        logLine(LogKind::Info, QStringLiteral("Loading deck data for: ") + *deckId);
        QUrlQuery deckQuery;
        addParam(deckQuery, QStringLiteral("select"), QStringLiteral("*"));
        addParam(deckQuery, QStringLiteral("id"), eq(*deckId));
        auto deckTask = selectRows(m_context.client(), QStringLiteral("decks"), deckQuery);
        const QList<Json> deckRows = co_await deckTask;
        // The filter is by id, so anything but exactly one row means the deck is not readable, and
        // the throw leads to the catch below.
        if (deckRows.size() != 1)
            throw std::runtime_error("the shared deck cannot be read");
        logLine(LogKind::Info,
                QStringLiteral("Loading cards for deck ") + *deckId + QStringLiteral("..."));
        // The false leaves out cards marked deleted; fetchDeckCards passes true to get them as
        // well.
        auto cardsTask = m_context.deckCards(*deckId, false);
        QList<FlashCard> cards = co_await cardsTask;
        logLine(
            LogKind::Success,
            QStringLiteral("Accepted share for deck %1 — %2 cards").arg(*deckId).arg(cards.size()));
        co_return receivedSet(deckRows.first(), std::move(cards), *deckId,
                              looseString(*share, "mode"), timeOf(*share, "created_at"));
    } catch (...) {
        // The error text could quote the token, so each occurrence is masked before logging: "bad
        // token abc" becomes "bad token ***" for the token abc. The check for an empty token
        // matters because replacing an empty string would insert the mask throughout the text.
        QString error = caughtErrorText();
        if (!token.isEmpty())
            error.replace(token, QStringLiteral("***"));
        logLine(LogKind::Failure, QStringLiteral("Failed to accept invitation: ") + error);
    }
    co_return std::nullopt;
}

QCoro::Task<QList<FlashCard>> DeckSharing::fetchDeckCards(QString deckId)
{
    if (!m_context.isAuthenticated()) {
        logLine(LogKind::Failure, QStringLiteral("fetchDeckCards: Not authenticated"));
        co_return QList<FlashCard>();
    }
    try {
        // Cards marked deleted are included, so callers have to check for them before showing the
        // list.
        auto loading = m_context.deckCards(deckId, true);
        QList<FlashCard> cards = co_await loading;
        logLine(LogKind::Info,
                QStringLiteral("fetchDeckCards: deck=%1 count=%2").arg(deckId).arg(cards.size()));
        co_return cards;
    } catch (...) {
        logLine(LogKind::Failure, QStringLiteral("fetchDeckCards failed: ") + caughtErrorText());
    }
    // Reached only after a failure, which the caller cannot tell from a deck without cards except
    // through the log.
    co_return QList<FlashCard>();
}

} // namespace tavora
