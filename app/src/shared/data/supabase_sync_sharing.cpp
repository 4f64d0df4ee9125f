// Shared sets, invitation links and the collaboration traffic of copies of another user's deck.

#include <QUrl>
#include <exception>
#include <stdexcept>
#include <utility>

#include "src/core/async.h"
#include "src/core/engine_context.h"
#include "src/core/log.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/rest_requests.h"
#include "src/shared/data/supabase_sync.h"

namespace tavora {

namespace {

// Reads a string field and gives nullopt when the row is not an object, the key is missing, or the
// value has another type such as null or a number. An empty string still counts as present, so
// callers that can't use one test isEmpty themselves.
std::optional<QString> textOf(const Json& row, std::string_view key)
{
    if (!row.is_object())
        return std::nullopt;
    const auto it = row.find(key);
    if (it == row.end() || !it->is_string())
        return std::nullopt;
    return toQString(*it);
}

// A missing or non-string field gives nullopt without reaching the parser, so a row with a null
// stamp is treated as unstamped and raises no error.
std::optional<Timestamp> timeOf(const Json& row, std::string_view key)
{
    const auto text = textOf(row, key);
    return text ? Timestamp::parse(*text) : std::nullopt;
}

QStringList idsOf(const QList<FlashCard>& cards)
{
    QStringList ids;
    ids.reserve(cards.size());
    for (const FlashCard& card : cards)
        ids.append(card.id);
    return ids;
}

// Starts from an explicit array so that an empty list is sent as [] and not as null, which is what
// a default-constructed Json would give.
Json textList(const QStringList& texts)
{
    Json list = Json::array();
    for (const QString& text : texts)
        list.push_back(toJson(text));
    return list;
}

// A received set: the deck row read as a set, with the share's fields.
FlashSet receivedSet(const Json& deckRow, QList<FlashCard> cards, const QString& id,
                     const std::optional<QString>& mode, const std::optional<Timestamp>& sharedAt)
{
    // The caller chooses the local id: loadSharedSets passes the id of the share row,
    // acceptShareInvitation the id of the deck. The sharer is taken from the deck row's user_id,
    // not from the share row.
    DeckShareFields share;
    share.isShared = true;
    share.localId = id;
    share.sharedMode = mode;
    share.sharedBy = textOf(deckRow, "user_id");
    share.sharedAt = sharedAt;
    FlashSet set = LibraryRows::deckFromSupabase(deckRow, std::move(cards), share);
    // Keeps the backend id of the deck itself, whatever local id the caller chose, so the set can
    // still be matched to its origin deck.
    set.originSharedId = textOf(deckRow, "id");
    return set;
}

} // namespace

// ---- requests

QCoro::Task<std::optional<Json>> SupabaseSync::_rpc(QString name, Json arguments)
{
    auto pending = m_client.sendChecked("POST", QStringLiteral("/rest/v1/rpc/") + name, {},
                                        QByteArray::fromStdString(dumpJson(arguments)));
    const HttpReply reply = co_await pending;
    // An empty body and a JSON null both become nullopt, so callers have a single "no result" case
    // to test. Other values, including false and an empty array, are passed on and must be checked
    // by the caller.
    if (reply.body.trimmed().isEmpty())
        co_return std::nullopt;
    Json value = parseJson(reply.body);
    if (value.is_null())
        co_return std::nullopt;
    co_return value;
}

// Loads the card rows of one deck, then the attachments for the ids found, and joins the two in
// memory. With withDeleted set, the filter on the deleted column is left out and rows marked
// deleted come back too. Errors are not caught here; each caller decides whether to swallow or
// rethrow them.
QCoro::Task<QList<FlashCard>> SupabaseSync::_deckCards(QString deckId, bool withDeleted)
{
    QUrlQuery query;
    rest_requests::addParam(query, QStringLiteral("select"), QStringLiteral("*"));
    rest_requests::addParam(query, QStringLiteral("deck_id"), rest_requests::eq(deckId));
    if (!withDeleted)
        rest_requests::addParam(query, QStringLiteral("deleted"), QStringLiteral("is.false"));
    auto selecting = _select(QStringLiteral("cards"), query);
    const QList<Json> rows = co_await selecting;
    // Only rows with a readable id take part in the attachment lookup, but the loop further down
    // still converts every row, so the result has one card per row in the order of the answer.
    QStringList ids;
    for (const Json& row : rows)
        if (const auto id = textOf(row, "id"))
            ids.append(*id);
    auto loading = loadAttachmentsForCards(ids, deckId);
    const auto attachments = co_await loading;
    QList<FlashCard> cards;
    cards.reserve(rows.size());
    for (const Json& row : rows)
        cards.append(
            cardFromSupabase(row, attachments.value(textOf(row, "id").value_or(QString()))));
    co_return cards;
}

// Answers from m_deckOwners when it can and otherwise asks the backend once and remembers the
// owner. pushCardChanges reads the same cache again when it writes attachment rows.
QCoro::Task<std::optional<QString>> SupabaseSync::_deckOwnerId(QString deckId)
{
    if (const auto known = m_deckOwners.constFind(deckId); known != m_deckOwners.cend())
        co_return *known;
    QUrlQuery query;
    rest_requests::addParam(query, QStringLiteral("select"), QStringLiteral("id,user_id"));
    rest_requests::addParam(query, QStringLiteral("id"), rest_requests::eq(deckId));
    auto selecting = _select(QStringLiteral("decks"), query);
    const QList<Json> rows = co_await selecting;
    if (rows.isEmpty())
        co_return std::nullopt;
    // Only an owner that was really found is cached. A deck that can't be read, or a row without a
    // user_id, gives nullopt and is asked for again on the next call.
    const auto owner = textOf(rows.first(), "user_id");
    if (owner)
        m_deckOwners.insert(deckId, *owner);
    co_return owner;
}

// ---- Shared sets

QCoro::Task<QList<FlashSet>> SupabaseSync::loadSharedSets()
{
    // Shares are read first, then the cards and attachments of all their decks together, grouped
    // in memory, so the queries are not repeated for each share. An empty list can mean not signed
    // in, no shares or a failure; only the log tells them apart.
    QList<FlashSet> sets;
    const auto uid = userId();
    if (!uid) {
        logLine(LogKind::Failure, QStringLiteral("loadSharedSets: Not authenticated"));
        co_return sets;
    }
    try {
        logLine(LogKind::Info, QStringLiteral("loadSharedSets: Querying for receiver_id=") + *uid);
        QUrlQuery query;
        // The select embeds the related deck row in each share under the key "decks", which is
        // where deckOf looks for it.
        rest_requests::addParam(query, QStringLiteral("select"), QStringLiteral("*,decks(*)"));
        rest_requests::addParam(query, QStringLiteral("receiver_id"), rest_requests::eq(*uid));
        rest_requests::addParam(query, QStringLiteral("is_active"), QStringLiteral("is.true"));
        auto selecting = _select(QStringLiteral("deck_shares"), query);
        const QList<Json> shares = co_await selecting;
        logLine(LogKind::Info, QStringLiteral("loadSharedSets: Got %1 shares").arg(shares.size()));
        if (shares.isEmpty())
            co_return sets;

        // A share whose deck is gone or unreadable is left out; the others still load.
        const auto deckOf = [](const Json& share) -> const Json* {
            if (!share.is_object())
                return nullptr;
            const auto deck = share.find("decks");
            if (deck == share.end() || !deck->is_object() || !textOf(*deck, "id"))
                return nullptr;
            return &*deck;
        };
        // Two shares can point at the same deck, so each id is collected once. Shares s1 and s2 of
        // deck d give the list [d], yet the loop at the end still builds two sets, one for each
        // share.
        QStringList deckIds;
        for (const Json& share : shares)
            if (const Json* deck = deckOf(share))
                if (!deckIds.contains(*textOf(*deck, "id")))
                    deckIds.append(*textOf(*deck, "id"));
        if (deckIds.isEmpty())
            co_return sets;

        auto cardsTask =
            _selectIn(QStringLiteral("cards"), QStringLiteral("*"), QStringLiteral("deck_id"),
                      deckIds, {{QStringLiteral("deleted"), QStringLiteral("is.false")}});
        const QList<Json> cardRows = co_await cardsTask;
        // Attachments are selected by deck and not by card, so those of deleted cards may come
        // along. They stay unused, because only the cards loaded above look up their entry in
        // attachmentsByCard.
        auto attachmentsTask = _selectIn(QStringLiteral("card_attachments"), QStringLiteral("*"),
                                         QStringLiteral("deck_id"), deckIds, {});
        const QList<Json> attachmentRows = co_await attachmentsTask;

        // Grouping by deck id keeps the backend's row order within each deck and lets several
        // shares of one deck read the same rows.
        QHash<QString, QList<Json>> cardsByDeck;
        for (const Json& row : cardRows)
            if (const auto deckId = textOf(row, "deck_id"))
                cardsByDeck[*deckId].append(row);
        QHash<QString, QList<CardAttachment>> attachmentsByCard;
        for (const Json& row : attachmentRows) {
            const auto cardId = textOf(row, "card_id");
            const auto attachment = attachmentFromSupabase(row);
            // A row without a card id, or one that can't be converted to an attachment, is dropped
            // without failing the whole load.
            if (cardId && attachment)
                attachmentsByCard[*cardId].append(*attachment);
        }

        for (const Json& share : shares) {
            const Json* deck = deckOf(share);
            // deckOf has to pass again here, and that is what makes the dereference of the deck id
            // below valid. A share row without an id of its own is skipped too, since that id
            // becomes the set's local id.
            const auto shareId = textOf(share, "id");
            if (!deck || !shareId)
                continue;
            const QString deckId = *textOf(*deck, "id");
            // Names are the user's content and stay out of the log.
            logLine(LogKind::Info, QStringLiteral("Shared deck fetched: id=") + deckId);
            QList<FlashCard> cards;
            for (const Json& row : cardsByDeck.value(deckId))
                cards.append(cardFromSupabase(
                    row, attachmentsByCard.value(textOf(row, "id").value_or(QString()))));
            // The first card may be read only when the list is not empty. The sample logs the
            // lengths of question and answer, never their text.
            if (cards.isEmpty())
                logLine(LogKind::Info, QStringLiteral("Shared deck has 0 cards loaded"));
            else
                logLine(LogKind::Info,
                        QStringLiteral("Shared deck sample: q.len=%1 a.len=%2 (of %3 cards)")
                            .arg(cards.first().question.size())
                            .arg(cards.first().answer.size())
                            .arg(cards.size()));
            sets.append(receivedSet(*deck, std::move(cards), *shareId, textOf(share, "mode"),
                                    timeOf(share, "created_at")));
        }
        logLine(LogKind::Success,
                QStringLiteral("Loaded %1 shared decks from cloud").arg(sets.size()));
    } catch (...) {
        logLine(LogKind::Failure,
                QStringLiteral("Failed to load shared decks: ") + rest_requests::caughtErrorText());
        // An error in the middle of the loop also discards the sets built so far, so the caller
        // gets either the complete list or an empty one.
        sets.clear();
    }
    co_return sets;
}

// The owner's side of deck_shares: collects the decks the user has active shares for. The set
// merges several shares of one deck, so a deck with two receivers and one unclaimed invitation
// appears once. A failure gives an empty set, the same answer as having shared nothing.
QCoro::Task<QSet<QString>> SupabaseSync::loadActiveSharerDeckIds()
{
    QSet<QString> ids;
    const auto uid = userId();
    if (!uid)
        co_return ids;
    try {
        QUrlQuery query;
        rest_requests::addParam(query, QStringLiteral("select"), QStringLiteral("deck_id"));
        rest_requests::addParam(query, QStringLiteral("owner_id"), rest_requests::eq(*uid));
        rest_requests::addParam(query, QStringLiteral("is_active"), QStringLiteral("is.true"));
        auto selecting = _select(QStringLiteral("deck_shares"), query);
        const QList<Json> rows = co_await selecting;
        for (const Json& row : rows)
            if (const auto id = textOf(row, "deck_id"); id && !id->isEmpty())
                ids.insert(*id);
        logLine(LogKind::Info,
                QStringLiteral("loadActiveSharerDeckIds: %1 decks shared by user").arg(ids.size()));
    } catch (...) {
        logLine(LogKind::Warning, QStringLiteral("loadActiveSharerDeckIds failed: ") +
                                      rest_requests::caughtErrorText());
        ids.clear();
    }
    co_return ids;
}

// Returns before the channel is joined, because the coroutine runs detached. The caller gets no
// result; success and failure show up in the log only.
void SupabaseSync::subscribeToDeckShares(std::function<void()> onChange)
{
    if (!isAuthenticated())
        return;
    detach(_subscribeToDeckShares(std::move(onChange)), QStringLiteral("subscribeToDeckShares"));
}

// Leaves the channel held so far, registers the row handlers on a new one and joins it. Several
// calls may overlap at the awaits, so after each of them the code checks that the object still
// exists and, after the join, that its channel is still the current one.
QCoro::Task<> SupabaseSync::_subscribeToDeckShares(std::function<void()> onChange)
{
    const auto uid = userId();
    if (!uid)
        co_return;
    const ObjectGuard alive(this);
    // The member is emptied before the await, so a second call that arrives while this one is
    // leaving finds nullptr and does not unsubscribe the same channel again.
    if (auto held = std::exchange(m_shareChannel, nullptr)) {
        auto leave = held->unsubscribe();
        co_await leave;
        if (!alive)
            co_return;
    }
    // Declared outside the try block so that the catch below can compare it with m_shareChannel.
    std::shared_ptr<RealtimeChannel> channel;
    try {
        auto* realtime = m_engine.findService<RealtimeClient>();
        if (!realtime)
            throw std::runtime_error("no realtime connection");
        channel = realtime->channel(QStringLiteral("public:deck_shares"));
        if (!channel)
            throw std::runtime_error("no channel");
        // The handler holds its own copy of onChange and captures neither this nor the coroutine's
        // locals, so it can outlive both. Exceptions from the callback are caught and logged here
        // and don't travel into the realtime client that calls it.
        const auto changed = [onChange](const RowChange&) {
            logLine(LogKind::Info, QStringLiteral("Realtime deck_shares change detected"));
            if (!onChange)
                return;
            try {
                onChange();
            } catch (...) {
                logLine(LogKind::Warning, QStringLiteral("deck_shares handler failed: ") +
                                              rest_requests::caughtErrorText());
            }
        };
        // One registration per event kind, all with the same handler and all limited to rows whose
        // receiver_id is this user. The callback gets no row data, only the signal that something
        // changed.
        for (const RowChangeEvent event :
             {RowChangeEvent::insert, RowChangeEvent::update, RowChangeEvent::remove})
            channel->onRowChange({QStringLiteral("public"), QStringLiteral("deck_shares"), event,
                                  QStringLiteral("receiver_id=eq.") + *uid},
                                 changed);
        // Held before the join completes, so that a newer subscription replaces this one.
        m_shareChannel = channel;
        // While the join is pending a newer call may have put its own channel in the member. This
        // one then ends without reporting success, as it is no longer the subscription in use.
        auto join = channel->subscribe();
        co_await join;
        if (!alive || m_shareChannel != channel)
            co_return;
        logLine(LogKind::Success,
                QStringLiteral("Subscribed to deck_shares realtime for receiver_id=") + *uid);
    } catch (...) {
        logLine(LogKind::Failure, QStringLiteral("Failed to subscribe to deck_shares realtime: ") +
                                      rest_requests::caughtErrorText());
        // alive is tested first because the member may not be touched once the object is gone. The
        // comparison keeps a late failure of an old join from dropping a newer subscription.
        if (alive && channel && m_shareChannel == channel)
            m_shareChannel.reset();
    }
}

// ---- Invitations

QCoro::Task<std::optional<QString>>
SupabaseSync::createShareInvitation(QString deckId, QString mode, bool receiverCanEdit,
                                    bool receiverChangesSync, bool testShowAnswers)
{
    // Inserts an active share row without a receiver and returns the token the backend put in it.
    // The row gets its receiver when the invitation is accepted, not here. Any failure is logged
    // and gives nullopt.
    const auto uid = userId();
    if (!uid)
        co_return std::nullopt;
    try {
        Json row = Json::object();
        row["deck_id"] = toJson(deckId);
        row["owner_id"] = toJson(*uid);
        // Null marks the invitation as open. shareDeckByEmail writes the same columns but fills in
        // the receiver at once.
        row["receiver_id"] = nullptr;
        row["mode"] = toJson(mode);
        row["receiver_can_edit"] = receiverCanEdit;
        row["receiver_changes_sync"] = receiverChangesSync;
        row["receiver_can_copy"] = true;
        row["receiver_can_reshare"] = false;
        row["test_show_answers"] = testShowAnswers;
        row["is_active"] = true;
        // Together with return=representation this makes the insert answer with the token column
        // only, and the Accept header asks for a single object in place of an array.
        QUrlQuery query;
        rest_requests::addParam(query, QStringLiteral("select"), QStringLiteral("token"));
        auto inserting = m_client.sendChecked(
            "POST", QStringLiteral("/rest/v1/deck_shares"), query,
            QByteArray::fromStdString(dumpJson(row)),
            {{"Prefer", "return=representation"}, {"Accept", "application/vnd.pgrst.object+json"}});
        const HttpReply reply = co_await inserting;
        Json answer = parseJson(reply.body);
        // An array with exactly one row is unwrapped as well. Any other array stays as it is,
        // textOf finds no token in it, and the throw below turns that into a logged failure.
        if (answer.is_array() && answer.size() == 1)
            answer = answer[0];
        const auto token = textOf(answer, "token");
        if (!token || token->isEmpty())
            throw std::runtime_error("the backend answered no token");
        logLine(LogKind::Success, QStringLiteral("Created invitation token for deck ") + deckId);
        co_return token;
    } catch (...) {
        logLine(LogKind::Failure,
                QStringLiteral("Failed to create invitation: ") + rest_requests::caughtErrorText());
    }
    co_return std::nullopt;
}

// Resolves the address to a user id, then inserts a share row that already names its receiver, so
// no token is involved. An unknown address and the user's own address have their own outcomes;
// everything else that goes wrong ends as failed.
QCoro::Task<SupabaseSync::EmailShareOutcome>
SupabaseSync::shareDeckByEmail(QString deckId, QString email, QString mode)
{
    const auto uid = userId();
    if (!uid)
        co_return EmailShareOutcome::failed;
    try {
        Json lookup = Json::object();
        lookup["p_email"] = toJson(email.trimmed());
        auto looking = _rpc(QStringLiteral("get_user_id_by_email"), std::move(lookup));
        const std::optional<Json> found = co_await looking;
        // The lookup must answer with a plain JSON string. Null, an object or an array is handled
        // like an address without an account.
        const auto receiver =
            found && found->is_string() ? std::optional(toQString(*found)) : std::nullopt;
        if (!receiver || receiver->isEmpty()) {
            logLine(LogKind::Warning, QStringLiteral("shareDeckByEmail: no account for address"));
            co_return EmailShareOutcome::unknownUser;
        }
        // Checked before the insert, so a deck is never shared with the user who is sharing it.
        if (*receiver == *uid)
            co_return EmailShareOutcome::ownAccount;
        // The permission flags are derived from the lowercased mode. "Collaborate" gives edit and
        // sync, "share" gives edit without sync, "test" gives neither but shows the answers, and
        // any other mode leaves all three off.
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
        auto inserting = m_client.sendChecked("POST", QStringLiteral("/rest/v1/deck_shares"), {},
                                              QByteArray::fromStdString(dumpJson(row)),
                                              {{"Prefer", "return=minimal"}});
        co_await inserting;
        logLine(LogKind::Success, QStringLiteral("Shared deck ") + deckId +
                                      QStringLiteral(" by e-mail, mode=") + lower);
        co_return EmailShareOutcome::shared;
    } catch (...) {
        logLine(LogKind::Failure,
                QStringLiteral("shareDeckByEmail failed: ") + rest_requests::caughtErrorText());
    }
    co_return EmailShareOutcome::failed;
}

// Works in three steps: look up the share by its token, claim it, then load the deck with its live
// cards. Each step needs the one before it, and a missing answer ends the attempt with nullopt.
QCoro::Task<std::optional<FlashSet>> SupabaseSync::acceptShareInvitation(QString token)
{
    if (!isAuthenticated())
        co_return std::nullopt;
    try {
        // The token is a credential: neither it nor the rows that carry it are logged.
        logLine(LogKind::Info, QStringLiteral("Looking up share invitation..."));
        Json arguments = Json::object();
        arguments["p_token"] = toJson(token);
        // The arguments are passed as a copy and not moved, because the claim below sends the same
        // object again.
        auto looking = _rpc(QStringLiteral("get_deck_share_by_token"), arguments);
        const std::optional<Json> found = co_await looking;
        // The lookup may answer with a list of rows or with one row. From a list the first entry
        // is used; an empty list counts as no share found.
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
        const auto deckId = textOf(*share, "deck_id");
        if (!deckId) {
            logLine(LogKind::Failure, QStringLiteral("Deck ID is null in share response"));
            co_return std::nullopt;
        }
        logLine(LogKind::Info,
                QStringLiteral("Claiming share via accept_deck_share RPC for deck ") + *deckId +
                    QStringLiteral("..."));
        auto claiming = _rpc(QStringLiteral("accept_deck_share"), arguments);
        const std::optional<Json> claimed = co_await claiming;
        // Only a null or empty answer counts as a refused claim; the content of any other answer
        // is not looked at. The deck is requested only after this check.
        if (!claimed) {
            logLine(LogKind::Failure,
                    QStringLiteral("accept_deck_share returned null (token invalid/inactive)"));
            co_return std::nullopt;
        }

        logLine(LogKind::Info, QStringLiteral("Loading deck data for: ") + *deckId);
        QUrlQuery deckQuery;
        rest_requests::addParam(deckQuery, QStringLiteral("select"), QStringLiteral("*"));
        rest_requests::addParam(deckQuery, QStringLiteral("id"), rest_requests::eq(*deckId));
        auto deckTask = _select(QStringLiteral("decks"), deckQuery);
        const QList<Json> deckRows = co_await deckTask;
        // Exactly one row is expected for an id. No row means the deck can't be read by this user,
        // and the throw leads to the common failure path below.
        if (deckRows.size() != 1)
            throw std::runtime_error("the shared deck cannot be read");
        logLine(LogKind::Info,
                QStringLiteral("Loading cards for deck ") + *deckId + QStringLiteral("..."));
        auto cardsTask = _deckCards(*deckId, false);
        QList<FlashCard> cards = co_await cardsTask;
        logLine(
            LogKind::Success,
            QStringLiteral("Accepted share for deck %1 — %2 cards").arg(*deckId).arg(cards.size()));
        co_return receivedSet(deckRows.first(), std::move(cards), *deckId, textOf(*share, "mode"),
                              timeOf(*share, "created_at"));
    } catch (...) {
        // The error text may quote the request, so the token is masked before logging. The check
        // for an empty token is needed because an empty search text would match at every position
        // and scatter asterisks through the message.
        QString error = rest_requests::caughtErrorText();
        if (!token.isEmpty())
            error.replace(token, QStringLiteral("***"));
        logLine(LogKind::Failure, QStringLiteral("Failed to accept invitation: ") + error);
    }
    co_return std::nullopt;
}

// Returns the deck's cards including those marked deleted, unlike pullCollaborateChanges. Errors
// are swallowed, so an empty list may mean an empty deck, a failure or no sign-in.
QCoro::Task<QList<FlashCard>> SupabaseSync::fetchDeckCards(QString deckId)
{
    if (!isAuthenticated()) {
        logLine(LogKind::Failure, QStringLiteral("fetchDeckCards: Not authenticated"));
        co_return QList<FlashCard>();
    }
    try {
        auto loading = _deckCards(deckId, true);
        QList<FlashCard> cards = co_await loading;
        logLine(LogKind::Info,
                QStringLiteral("fetchDeckCards: deck=%1 count=%2").arg(deckId).arg(cards.size()));
        co_return cards;
    } catch (...) {
        logLine(LogKind::Failure,
                QStringLiteral("fetchDeckCards failed: ") + rest_requests::caughtErrorText());
    }
    co_return QList<FlashCard>();
}

// ---- Collaboration

bool SupabaseSync::isNewerThan(const FlashCard& card,
                               const QHash<QString, std::optional<Timestamp>>& counterparts)
{
    // The order of the tests sets the rule: an unknown id is newer, an unstamped card never beats
    // a known counterpart, and a stamped card beats an unstamped one. Otherwise the stamp must be
    // strictly later, so 10:00 against 10:00 is not newer.
    const auto other = counterparts.constFind(card.id);
    if (other == counterparts.cend())
        return true;
    if (!card.updatedAt)
        return false;
    if (!*other)
        return true;
    return card.updatedAt->isAfter(**other);
}

// Sorts the local cards against the state of the origin deck. A card ends up in push, in
// deletedInOrigin, or in neither when the origin already has the same or a newer version. It sends
// nothing itself and works only on its arguments.
SupabaseSync::CollaboratePlan SupabaseSync::planCollaboratePush(const QList<FlashCard>& localCards,
                                                                const CollaborateOrigin& origin)
{
    CollaboratePlan plan;
    // Holds the stamps of the rows that are not deleted. Deleted rows can stay out because the
    // loop handles them in a branch of their own before isNewerThan is asked.
    QHash<QString, std::optional<Timestamp>> live;
    for (auto it = origin.cards.cbegin(); it != origin.cards.cend(); ++it)
        if (!it->deleted)
            live.insert(it.key(), it->updatedAt);
    for (const FlashCard& card : localCards) {
        const auto row = origin.cards.constFind(card.id);
        // With no row to compare, the kind of stamp decides. A card stamped in UTC goes to
        // deletedInOrigin; one with a local-time stamp, or none at all, counts as made here and is
        // pushed.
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
            // A row deleted at 12:00 is revived by a local-time stamp for a later instant, but not
            // by one for 12:00 or earlier, nor by a UTC stamp. If the deletion has no stamp, any
            // local-time stamp is enough.
            if (editedSince)
                plan.push.append(card);
            else
                plan.deletedInOrigin.insert(card.id, card.updatedAt);
        } else if (isNewerThan(card, live)) {
            // Here the origin has a live row, so only a strictly later local stamp leads to a
            // push. Equal, older or unstamped cards are left out of both lists.
            plan.push.append(card);
        }
    }
    return plan;
}

// Reads just enough of the origin deck for planCollaboratePush: its owner and, for each card,
// stamp and deleted flag. nullopt means not signed in or no readable owner. Request errors are not
// caught here and reach the caller, so they can't be mistaken for an empty deck.
QCoro::Task<std::optional<SupabaseSync::CollaborateOrigin>>
SupabaseSync::fetchCollaborateOrigin(QString originDeckId)
{
    if (!isAuthenticated())
        co_return std::nullopt;
    auto owning = _deckOwnerId(originDeckId);
    const std::optional<QString> owner = co_await owning;
    if (!owner)
        co_return std::nullopt;
    // No filter on deleted, on purpose: the plan treats a row marked deleted differently from a
    // row that is missing.
    QUrlQuery query;
    rest_requests::addParam(query, QStringLiteral("select"),
                            QStringLiteral("id,updated_at,deleted"));
    rest_requests::addParam(query, QStringLiteral("deck_id"), rest_requests::eq(originDeckId));
    auto selecting = _select(QStringLiteral("cards"), query);
    const QList<Json> rows = co_await selecting;
    CollaborateOrigin origin;
    origin.ownerId = *owner;
    for (const Json& row : rows) {
        const auto id = textOf(row, "id");
        if (!id)
            continue;
        // textOf has already found an id, so the row is known to be an object and can be searched
        // directly. A missing or non-boolean flag counts as not deleted.
        const auto deleted = row.find("deleted");
        origin.cards.insert(*id, {timeOf(row, "updated_at"), deleted != row.end() &&
                                                                 deleted->is_boolean() &&
                                                                 deleted->get<bool>()});
    }
    co_return origin;
}

// Builds the row for the upsert. It carries the owner's id in place of the pushing user's, and the
// common push time in place of the card's own stamp.
Json SupabaseSync::_collaborateCardRow(const QString& deckId, const QString& ownerId,
                                       const FlashCard& card, const Timestamp& pushedAt) const
{
    Json row = Json::object();
    row["id"] = toJson(card.id);
    row["deck_id"] = toJson(deckId);
    row["user_id"] = toJson(ownerId);
    row["prompt"] = toJson(card.question);
    row["answer"] = toJson(card.answer);
    row["options"] = textList(card.options);
    // A card without a table sends an explicit null, so a table stored earlier is cleared and not
    // left behind.
    row["table_data"] = card.table ? card.table->toJson() : Json();
    row["diagram_data"] = serializeDiagrams(card.attachments);
    row["status"] = toJson(QString(cardStatusName(card.status)));
    // Written on every push, so a card that planCollaboratePush chose to bring back loses its
    // deletion mark in the origin.
    row["deleted"] = false;
    row["updated_at"] = toJson(timeText(pushedAt));
    return row;
}

// Upserts the cards, then replaces their attachment rows by deleting the old ones and inserting
// the current ones. A failed upsert is rethrown so that the caller stops. A failure in either
// attachment step is only logged, as the cards themselves are stored by then.
QCoro::Task<> SupabaseSync::pushCardChanges(QList<FlashCard> cards, QString deckId)
{
    const auto uid = userId();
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
    const ObjectGuard alive(this);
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
        Timestamp pushedAt = m_engine.clock().now();
        // Raises the common stamp until it is later than every card's own. With the clock at 1000
        // µs and cards stamped 1000 and 1500, it goes to 1001 and then 1501, and all rows are sent
        // with 1501. The result keeps the UTC or local kind of the clock's time.
        for (const FlashCard& card : std::as_const(cards))
            if (card.updatedAt && !card.updatedAt->isBefore(pushedAt))
                pushedAt = Timestamp::fromMicrosecondsSinceEpoch(
                    card.updatedAt->microsecondsSinceEpoch() + 1, pushedAt.isUtc());
        QList<Json> rows;
        rows.reserve(cards.size());
        for (const FlashCard& card : cards)
            rows.append(_collaborateCardRow(deckId, *owner, card, pushedAt));
        auto upserting = batchUpsertCards(rows);
        co_await upserting;
    } catch (...) {
        // The text is taken once for both log lines. The rethrow keeps pushAndPullCollaborate from
        // pulling after a push that didn't go through.
        const QString error = rest_requests::caughtErrorText();
        logLine(LogKind::Failure, QStringLiteral("pushCardChanges: batch upsert failed: ") + error);
        logLine(LogKind::Failure, QStringLiteral("pushCardChanges failed: ") + error);
        throw;
    }
    // The object may have been destroyed during the upsert, and the steps below use its members,
    // so the coroutine ends here in that case.
    if (!alive)
        co_return;
    logLine(LogKind::Success, QStringLiteral("pushCardChanges: Successfully upserted %1 cards to "
                                             "deck=%2")
                                  .arg(cards.size())
                                  .arg(deckId));

    try {
        const QStringList ids = idsOf(cards);
        // The ids travel in the query string, so they are sent in groups of kInListChunk. With
        // five ids and a chunk of two, the requests would carry two, two and one. Cards without
        // attachments are included, which is how removed attachments disappear from the origin.
        for (qsizetype at = 0; at < ids.size(); at += kInListChunk) {
            QStringList quoted;
            for (QString id : ids.mid(at, kInListChunk)) {
                // Backslashes must be escaped before quotes. The id a"b becomes a\"b; in the
                // reverse order the backslash just added would be doubled and the quote would end
                // the value early.
                id.replace(u'\\', QStringLiteral("\\\\"));
                id.replace(u'"', QStringLiteral("\\\""));
                quoted.append(u'"' + id + u'"');
            }
            QUrlQuery query;
            // Limits the deletion to this deck as well as to the listed cards.
            rest_requests::addParam(query, QStringLiteral("deck_id"), rest_requests::eq(deckId));
            rest_requests::addParam(query, QStringLiteral("card_id"),
                                    QStringLiteral("in.(") + quoted.join(u',') + u')');
            auto deleting = _delete(QStringLiteral("card_attachments"), query);
            co_await deleting;
        }
        logLine(LogKind::Success,
                QStringLiteral("pushCardChanges: cleared old attachment rows for %1 cards")
                    .arg(cards.size()));
    } catch (...) {
        logLine(LogKind::Warning,
                QStringLiteral("pushCardChanges: attachment delete failed (non-fatal): ") +
                    rest_requests::caughtErrorText());
    }
    if (!alive)
        co_return;

    Json rows = Json::array();
    // One row is written per pair of card and storage key. If a card lists the same key twice, the
    // first entry wins, including its side; the same key on two different cards still gives two
    // rows.
    QSet<QPair<QString, QString>> seen;
    // _deckOwnerId filled this cache entry before the upsert, so attachment rows get the same
    // owner as the card rows. The user's own id is used only if the entry is no longer there.
    const QString writer = m_deckOwners.value(deckId, *uid);
    for (const FlashCard& card : std::as_const(cards)) {
        for (const CardAttachment& attachment : card.attachments) {
            // Without a storage key there is no stored file for the row to refer to, so the
            // attachment is skipped.
            if (!attachment.storageKey || attachment.storageKey->isEmpty())
                continue;
            const QPair<QString, QString> key{card.id, *attachment.storageKey};
            if (seen.contains(key))
                continue;
            seen.insert(key);
            Json row = Json::object();
            row["deck_id"] = toJson(deckId);
            row["user_id"] = toJson(writer);
            row["card_id"] = toJson(card.id);
            row["storage_key"] = toJson(*attachment.storageKey);
            if (attachment.mimeType)
                row["mime_type"] = toJson(*attachment.mimeType);
            if (attachment.byteSize)
                row["byte_size"] = *attachment.byteSize;
            if (attachment.checksum)
                row["checksum"] = toJson(*attachment.checksum);
            row["side"] = toJson(QString(attachmentSideName(attachment.side)));
            rows.push_back(std::move(row));
        }
    }
    // Nothing to insert is a normal end: the old rows were already cleared above, so the cards now
    // simply have no attachments.
    if (rows.empty())
        co_return;
    try {
        auto inserting = m_client.sendChecked("POST", QStringLiteral("/rest/v1/card_attachments"),
                                              {}, QByteArray::fromStdString(dumpJson(rows)),
                                              {{"Prefer", "return=minimal"}});
        co_await inserting;
        logLine(LogKind::Success,
                QStringLiteral("pushCardChanges: inserted %1 attachment rows").arg(rows.size()));
    } catch (...) {
        logLine(LogKind::Warning,
                QStringLiteral("pushCardChanges: attachment insert failed (non-fatal): ") +
                    rest_requests::caughtErrorText());
    }
}

// Fetches all live cards of the deck every time; there is no lower time limit, and
// pushAndPullCollaborate does the filtering. Cards marked deleted are not in the result, so a
// deletion can't be read from it; fetchCollaborateOrigin provides those flags. Errors are
// rethrown, but a missing sign-in gives an empty list.
QCoro::Task<QList<FlashCard>> SupabaseSync::pullCollaborateChanges(QString deckId)
{
    const auto uid = userId();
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
        auto loading = _deckCards(deckId, false);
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
        logLine(LogKind::Failure, QStringLiteral("pullCollaborateChanges failed: ") +
                                      rest_requests::caughtErrorText());
        throw;
    }
}

// Pushes first and pulls second, so the pull already contains what was just sent. The result has
// at most one entry, under the origin deck's id, with the cards that are newer than the local
// ones. A failed request is rethrown; a missing sign-in gives an empty result.
QCoro::Task<PullResult> SupabaseSync::pushAndPullCollaborate(QList<FlashCard> localCards,
                                                             QString originDeckId)
{
    PullResult result;
    if (!isAuthenticated())
        co_return result;
    try {
        // Without local cards the call is a plain pull, and every live card of the origin is then
        // kept as unknown here.
        if (!localCards.isEmpty()) {
            auto pushing = pushCardChanges(localCards, originDeckId);
            co_await pushing;
        }
        auto pulling = pullCollaborateChanges(originDeckId);
        const QList<FlashCard> pulled = co_await pulling;
        if (pulled.isEmpty())
            co_return result;
        // These are the stamps from before the push, as pushCardChanges doesn't alter this list. A
        // card stamped 1000 and pushed as 1001 therefore comes back as newer and is kept, which
        // lets the copy take over the pushed stamp.
        QHash<QString, std::optional<Timestamp>> local;
        for (const FlashCard& card : std::as_const(localCards))
            local.insert(card.id, card.updatedAt);
        QList<FlashCard> kept;
        for (const FlashCard& card : pulled)
            if (isNewerThan(card, local))
                kept.append(card);
        // The entry is made only when there is something to apply, so an empty result means no
        // changes.
        if (!kept.isEmpty())
            result.insert(originDeckId, std::move(kept));
    } catch (...) {
        logLine(LogKind::Failure, QStringLiteral("pushAndPullCollaborate failed for origin=%1: %2")
                                      .arg(originDeckId, rest_requests::caughtErrorText()));
        throw;
    }
    co_return result;
}

// Marks the card's row as deleted and keeps it in the table, so that other copies can learn of the
// deletion through fetchCollaborateOrigin. Returns true only if the backend reports a changed row;
// failures are logged and give false.
QCoro::Task<bool> SupabaseSync::deleteCardCollaborate(QString cardId, QString originDeckId)
{
    if (!isAuthenticated()) {
        logLine(LogKind::Failure, QStringLiteral("deleteCardCollaborate: Not authenticated"));
        co_return false;
    }
    try {
        Json body = Json::object();
        body["deleted"] = true;
        // The stamp records when the deletion happened. planCollaboratePush compares later edits
        // with it to decide whether a card comes back.
        body["updated_at"] = toJson(timeText(m_engine.clock().now()));
        QUrlQuery query;
        rest_requests::addParam(query, QStringLiteral("id"), rest_requests::eq(cardId));
        rest_requests::addParam(query, QStringLiteral("deck_id"), rest_requests::eq(originDeckId));
        // With return=representation the answer lists the id of each row that was changed, which
        // is what the check below counts.
        rest_requests::addParam(query, QStringLiteral("select"), QStringLiteral("id"));
        auto updating = m_client.sendChecked("PATCH", QStringLiteral("/rest/v1/cards"), query,
                                             QByteArray::fromStdString(dumpJson(body)),
                                             {{"Prefer", "return=representation"}});
        const HttpReply reply = co_await updating;
        // A row the user may not write, or one that is gone, is matched by nothing: that is
        // no deletion.
        const Json rows = parseJson(reply.body);
        // The throw is caught just below, so an update that matched no row ends in the same logged
        // false as a failed request.
        if (!rows.is_array() || rows.empty())
            throw std::runtime_error("no card row was marked deleted");
        logLine(LogKind::Success, QStringLiteral("deleteCardCollaborate: Marked deleted card=%1 "
                                                 "deck=%2")
                                      .arg(cardId, originDeckId));
        co_return true;
    } catch (...) {
        logLine(LogKind::Failure, QStringLiteral("deleteCardCollaborate failed: ") +
                                      rest_requests::caughtErrorText());
    }
    co_return false;
}

} // namespace tavora
