/*
 * Moves the user's library between the app and the backend, with updated_at deciding which side's
 * folder, set or card is kept. pushLibrary reads the backend's times, sends folders, then goes set
 * by set, dividing the cards into those to send and those fetchCards reads back. loadFromCloud
 * instead reads whole tables and joins them in memory. QCoro tasks start when they are called, so
 * one that is stored and awaited later overlaps with the work between. _cloudTimestamps and
 * fetchCards log a failure and answer with nothing, while upsertFolder and upsertDeck throw.
 */
#include "src/shared/data/sync/library_transfer.h"

#include <QSet>
#include <QUrlQuery>
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "src/core/log.h"
#include "src/shared/data/library_rows.h"
#include "src/shared/data/library_rows_text.h"
#include "src/shared/data/rest_requests.h"
#include "src/shared/data/sync/sync_context.h"

namespace tavora {

using namespace rest_requests;

namespace {

// No value stands for an id without an entry, so that cloudWins can tell a row the backend did not
// report from one with an old time.
std::optional<Timestamp> timeOf(const QHash<QString, Timestamp>& times, const QString& id)
{
    const auto it = times.constFind(id);
    return it == times.cend() ? std::nullopt : std::optional<Timestamp>(*it);
}

// The backend's copy wins when both times exist and its time is not earlier than ours.
bool cloudWins(const std::optional<Timestamp>& cloud, const std::optional<Timestamp>& local)
{
    // Equal times count for the backend: at 500 and 500 microseconds nothing is pushed, at 499
    // against 500 the local copy is. A missing time on either side gives false, so an item that is
    // new, or has no local time, is pushed. After true both optionals hold a value, which
    // pushLibrary relies on when it reads them.
    return cloud && local && cloud->microsecondsSinceEpoch() >= local->microsecondsSinceEpoch();
}

// Joins the keys only, so that a payload can be logged without the values the user typed.
QString columnNames(const Json& row)
{
    QStringList names;
    for (auto it = row.begin(); it != row.end(); ++it)
        names.append(QString::fromStdString(it.key()));
    return names.join(u',');
}

QList<FlashCard> withAttachments(QList<LibraryRows::CardRow> rows,
                                 const QHash<QString, QList<CardAttachment>>& attachments)
{
    QList<FlashCard> cards;
    cards.reserve(rows.size());
    for (LibraryRows::CardRow& row : rows) {
        // The id is read before the row is moved from in the next statement. A card without an
        // entry gets an empty list. The card id is enough as a key because fetchCards loads these
        // attachments for one set.
        QList<CardAttachment> own = attachments.value(row.card.id);
        cards.append(LibraryRows::joinAttachments(std::move(row), std::move(own)));
    }
    return cards;
}

} // namespace

LibraryTransfer::LibraryTransfer(SyncContext& context) : m_context(context)
{
}

Json LibraryTransfer::buildCardRow(const QString& deckId, const FlashCard& card) const
{
    // Signed out this builds a row with an empty user id, where upsertFolder and upsertDeck throw.
    // Nothing is sent from here.
    return LibraryRows::cardRow(deckId, card, m_context.userId().value_or(QString()),
                                m_context.clock().now());
}

QCoro::Task<> LibraryTransfer::upsertFolder(FlashFolder folder)
{
    try {
        // Checked inside the try, so that being signed out is logged like a refused request before
        // it is thrown on.
        const auto uid = m_context.userId();
        if (!uid)
            throw std::runtime_error("_userId is null - user not authenticated");
        auto pending = upsertRows(m_context.client(), QStringLiteral("folders"),
                                  LibraryRows::folderRow(folder, *uid, m_context.clock().now()),
                                  QStringLiteral("id"), false);
        co_await pending;
    } catch (...) {
        logLine(LogKind::Failure,
                QStringLiteral("_upsertFolder FAILED: id=%1 %2").arg(folder.id, caughtErrorText()));
        throw;
    }
}

QCoro::Task<> LibraryTransfer::upsertDeck(FlashSet set)
{
    try {
        const auto uid = m_context.userId();
        if (!uid)
            throw std::runtime_error("_userId is null - user not authenticated");
        // Names and descriptions are the user's content and stay out of the log.
        logLine(LogKind::Push,
                QStringLiteral("_upsertDeck START: id=%1 user=%2").arg(set.id, *uid));
        // Kept in a variable because the success line reads updated_at from it after the wait: the
        // time logged is the one sent, not one the backend answered.
        const Json row = LibraryRows::deckRow(set, *uid, m_context.clock().now());
        logLine(LogKind::Push, QStringLiteral("_upsertDeck payload: ") + columnNames(row));
        auto pending = upsertRows(m_context.client(), QStringLiteral("decks"), row,
                                  QStringLiteral("id"), false);
        co_await pending;
        logLine(LogKind::Success, QStringLiteral("_upsertDeck SUCCESS: id=%1 updated_at=%2")
                                      .arg(set.id, toQString(row.at("updated_at"))));
    } catch (...) {
        logLine(LogKind::Failure,
                QStringLiteral("_upsertDeck FAILED: id=%1 %2").arg(set.id, caughtErrorText()));
        throw;
    }
}

QCoro::Task<QList<FlashCard>> LibraryTransfer::fetchCards(QString deckId, QStringList cardIds)
{
    return fetchCards(std::move(deckId), std::move(cardIds), std::nullopt);
}

// Reads in one of two ways. Up to kInListChunk ids are named in the request; beyond that the set's
// rows are read, from oldest on if given, and filtered here by id. Both ways ask for rows of this
// deck that are not deleted, so the answer can be shorter than cardIds. The cards follow the order
// of the rows received, not that of cardIds.
QCoro::Task<QList<FlashCard>> LibraryTransfer::fetchCards(QString deckId, QStringList cardIds,
                                                          std::optional<Timestamp> oldest)
{
    QList<FlashCard> cards;
    if (cardIds.isEmpty())
        co_return cards;
    try {
        const QList<QPair<QString, QString>> live{
            {QStringLiteral("deck_id"), eq(deckId)},
            {QStringLiteral("deleted"), QStringLiteral("is.false")}};
        QList<LibraryRows::CardRow> rows;
        if (cardIds.size() <= kInListChunk) {
            // The attachments are read while the rows come.
            auto attachmentsTask = m_context.loadAttachmentsForCards(cardIds, deckId);
            // The time limit is not applied here: the ids already name the exact rows, and a limit
            // could only lose some of them.
            auto pending = selectTextsIn(m_context.client(), QStringLiteral("cards"),
                                         QStringLiteral("*"), QStringLiteral("id"), cardIds, live);
            const QList<QByteArray> texts = co_await pending;
            for (const QByteArray& text : texts)
                rows.append(library_rows_text::cardRows(text));
            const auto attachments = co_await attachmentsTask;
            co_return withAttachments(std::move(rows), attachments);
        }
        // More ids than one request names: the set's cards, from the oldest time asked for on,
        // and the wanted ones kept. Many rows go as two reads split at an id, which the backend
        // serves at once while the first answer is read here; the two ranges hold each row once.
        QUrlQuery query;
        addParam(query, QStringLiteral("select"), QStringLiteral("*"));
        for (const auto& [key, value] : live)
            addParam(query, key, value);
        if (oldest)
            addParam(query, QStringLiteral("updated_at"),
                     QStringLiteral("gte.") + LibraryRows::timeText(*oldest));
        std::vector<QCoro::Task<QByteArray>> reads;
        // With a split at id m, the row m itself comes with the second read, as lt. leaves it out
        // and gte. takes it in. Without a split point one read covers the whole set.
        const std::optional<QString> middle = splitPoint(cardIds);
        if (middle) {
            for (const QString& op : {QStringLiteral("lt."), QStringLiteral("gte.")}) {
                // A copy for each half, so that both keep the deck, deleted and time filters and
                // differ only in the bound on the id.
                QUrlQuery part = query;
                addParam(part, QStringLiteral("id"), op + *middle);
                reads.push_back(selectText(m_context.client(), QStringLiteral("cards"), part));
            }
        } else {
            reads.push_back(selectText(m_context.client(), QStringLiteral("cards"), query));
        }
        auto attachmentsTask = m_context.loadAttachmentsForCards(cardIds, deckId);
        // Ids are struck out as their rows turn up. What remains after the reads is what is still
        // missing, and a row that came twice would be kept once, because remove answers true only
        // the first time.
        QSet<QString> wanted(cardIds.cbegin(), cardIds.cend());
        rows.reserve(cardIds.size());
        for (QCoro::Task<QByteArray>& read : reads) {
            const QByteArray text = co_await read;
            for (LibraryRows::CardRow& row : library_rows_text::cardRows(text)) {
                if (wanted.remove(row.card.id))
                    rows.append(std::move(row));
            }
        }
        // A row whose time went back since it was compared is still read by its id.
        if (oldest && !wanted.isEmpty()) {
            // For example, oldest is 10:00 and a card seen at 10:05 has since been set to 09:55:
            // the time filter misses it and this read finds it. Without oldest the reads had no
            // time limit, so an id still wanted had no matching row in the set, and there is no
            // reason to ask again.
            auto missing = selectTextsIn(m_context.client(), QStringLiteral("cards"),
                                         QStringLiteral("*"), QStringLiteral("id"),
                                         QStringList(wanted.cbegin(), wanted.cend()), live);
            const QList<QByteArray> texts = co_await missing;
            for (const QByteArray& text : texts)
                rows.append(library_rows_text::cardRows(text));
        }
        const auto attachments = co_await attachmentsTask;
        co_return withAttachments(std::move(rows), attachments);
    } catch (...) {
        // The caller cannot tell a failed read from one that found no rows. pushLibrary treats
        // both alike and adds nothing to the pulled cards.
        logLine(
            LogKind::Warning,
            QStringLiteral("_fetchCards failed for deck=%1: %2").arg(deckId, caughtErrorText()));
        cards.clear();
    }
    co_return cards;
}

// ---- push

QCoro::Task<QHash<QString, Timestamp>>
LibraryTransfer::_cloudTimestamps(QString table, QString column, QStringList values, QString what)
{
    // Keyed by the row's own id, whichever column selects the rows: for cards the filter is
    // deck_id, but the keys are card ids.
    QHash<QString, Timestamp> times;
    if (values.isEmpty())
        co_return times;
    try {
        auto pending = selectTextsIn(m_context.client(), table, QStringLiteral("id,updated_at"),
                                     column, values, {});
        const QList<QByteArray> texts = co_await pending;
        for (const QByteArray& text : texts)
            times.insert(library_rows_text::rowTimes(text));
    } catch (...) {
        logLine(LogKind::Warning, what + QStringLiteral(" failed: ") + caughtErrorText());
        // The answers are added one at a time, so a failure at a later one could leave a partial
        // map. Emptying it gives the caller either the complete times or none.
        times.clear();
    }
    co_return times;
}

QCoro::Task<PullResult> LibraryTransfer::syncToCloud(QList<FlashFolder> folders,
                                                     QList<FlashSet> sets)
{
    auto pushing = pushLibrary(std::move(folders), std::move(sets));
    LibraryPush push = co_await pushing;
    co_return std::move(push.pulled);
}

QCoro::Task<LibraryPush> LibraryTransfer::pushLibrary(QList<FlashFolder> folders,
                                                      QList<FlashSet> sets)
{
    LibraryPush push;
    PullResult& pulled = push.pulled;
    if (!m_context.isAuthenticated()) {
        logLine(LogKind::Failure, QStringLiteral("syncToCloud: Not authenticated"));
        co_return push;
    }
    logLine(LogKind::Push, QStringLiteral("syncToCloud START: syncing %1 folders, %2 decks")
                               .arg(folders.size())
                               .arg(sets.size()));
    try {
        // The three reads at once: none needs another's answer, and no write comes before them.
        const QStringList deckIds = idsOf(sets);
        auto folderTimesTask =
            _cloudTimestamps(QStringLiteral("folders"), QStringLiteral("id"), idsOf(folders),
                             QStringLiteral("_fetchCloudFolderTimestamps"));
        auto deckTimesTask = _cloudTimestamps(QStringLiteral("decks"), QStringLiteral("id"),
                                              deckIds, QStringLiteral("_fetchCloudDeckTimestamps"));
        // Selected by set, so the request names the set ids however many cards they hold. There is
        // no filter on deleted: a card marked deleted in the backend still has a time here and can
        // win over the local copy. A card whose row sits under a set that is not being pushed has
        // no time and counts as new.
        auto cardTimesTask =
            _cloudTimestamps(QStringLiteral("cards"), QStringLiteral("deck_id"), deckIds,
                             QStringLiteral("_fetchAllCloudCardTimestamps"));
        // All three reads are already running, so awaiting them in turn takes about as long as the
        // slowest. A failed one arrives as an empty map, not as an exception.
        const auto folderTimes = co_await folderTimesTask;
        const auto deckTimes = co_await deckTimesTask;
        const auto cardTimes = co_await cardTimesTask;
        for (const FlashFolder& folder : folders) {
            if (cloudWins(timeOf(folderTimes, folder.id), folder.updatedAt)) {
                logLine(LogKind::Pull,
                        QStringLiteral(" syncToCloud: cloud folder newer, skipping ") + folder.id);
                continue;
            }
            // Nothing catches a failure for a single folder: it ends the whole push before any set
            // is sent. Sets differ, as a refusal of their content is noted and the loop goes on.
            auto upsert = upsertFolder(folder);
            co_await upsert;
        }

        qsizetype pulledCount = 0;
        for (const FlashSet& set : sets) {
            logLine(LogKind::Push, QStringLiteral("syncToCloud: Processing deck ") + set.id);
            // This decides about the set's own row only. The cards have their own times and are
            // compared one by one below, even when the deck row was skipped or refused for its
            // content.
            if (cloudWins(timeOf(deckTimes, set.id), set.updatedAt)) {
                logLine(LogKind::Pull,
                        QStringLiteral(" syncToCloud: cloud deck newer, skipping upsert for ") +
                            set.id);
            } else {
                try {
                    auto upsert = upsertDeck(set);
                    co_await upsert;
                } catch (...) {
                    SyncContext::keepContentRefusal(push.refused, set.id);
                }
            }
            if (set.cards.isEmpty())
                continue;

            // Each card goes to exactly one of the two lists. A card changed here at 12:00 is
            // pushed if the backend has 11:00 or no row, and pulled if the backend has 12:00 or
            // later.
            QList<FlashCard> pushCards;
            QStringList pullIds;
            std::optional<Timestamp> oldestPull;
            for (const FlashCard& card : set.cards) {
                const auto cloud = timeOf(cardTimes, card.id);
                if (cloudWins(cloud, card.updatedAt)) {
                    // Keeps the earliest backend time among the pulled cards as the lower bound
                    // for fetchCards: 12:00, 11:30 and 12:10 give 11:30, so a filter from that
                    // time on lets all three rows through.
                    if (!oldestPull ||
                        cloud->microsecondsSinceEpoch() < oldestPull->microsecondsSinceEpoch())
                        oldestPull = cloud;
                    logLine(
                        LogKind::Pull,
                        QStringLiteral(" syncToCloud: cloud newer for card=%1 cloud=%2 local=%3")
                            .arg(card.id, LibraryRows::timeText(*cloud),
                                 LibraryRows::timeText(*card.updatedAt)));
                    pullIds.append(card.id);
                } else {
                    pushCards.append(card);
                }
            }
            // The cards pushed and those pulled are not the same ones: both at once.
            std::optional<QCoro::Task<>> upsert;
            // The optionals hold the running tasks until they are awaited, and stay empty when
            // there is nothing to send or to fetch. Each request starts at its assignment, not at
            // the co_await.
            if (!pushCards.isEmpty())
                upsert = m_context.upsertCards(set.id, std::move(pushCards));
            std::optional<QCoro::Task<QList<FlashCard>>> fetch;
            if (!pullIds.isEmpty())
                fetch = fetchCards(set.id, pullIds, oldestPull);
            if (upsert) {
                // A failure of the upsert surfaces here, at the await. If it is a content refusal,
                // it is noted under the same set id as one of the deck row, and the cards fetched
                // meanwhile are still taken.
                try {
                    co_await *upsert;
                } catch (...) {
                    SyncContext::keepContentRefusal(push.refused, set.id);
                }
            }
            if (fetch) {
                QList<FlashCard> cards = co_await *fetch;
                if (!cards.isEmpty()) {
                    // Counted before the list is moved away. A set for which nothing came back
                    // gets no entry, so pulled never names a set with an empty list.
                    pulledCount += cards.size();
                    pulled.insert(set.id, std::move(cards));
                }
            }
        }
        logLine(LogKind::Success,
                QStringLiteral("Synced %1 folders, %2 decks to cloud (%3 cards pulled from cloud)")
                    .arg(folders.size())
                    .arg(sets.size())
                    .arg(pulledCount));
        for (auto it = push.refused.cbegin(); it != push.refused.cend(); ++it)
            logLine(LogKind::Warning, QStringLiteral("syncToCloud: deck %1 refused for its "
                                                     "content, kept here: %2")
                                          .arg(it.key(), it.value()));
    } catch (...) {
        logLine(LogKind::Failure, QStringLiteral("Cloud sync failed: ") + caughtErrorText());
        throw;
    }
    co_return push;
}

// ---- load

QCoro::Task<CloudLibrary> LibraryTransfer::loadFromCloud()
{
    const auto uid = m_context.userId();
    if (!uid)
        throw std::runtime_error("User not authenticated");
    CloudLibrary library;
    try {
        const QString mine = eq(*uid);
        const QString byOrder = QStringLiteral("sort_order.asc.nullslast");

        // The user's rows of a table, narrowed further by the filters.
        const auto readOwn = [&](const QString& table, QList<QPair<QString, QString>> filters) {
            QUrlQuery query;
            addParam(query, QStringLiteral("select"), QStringLiteral("*"));
            addParam(query, QStringLiteral("user_id"), mine);
            for (const auto& [key, value] : filters)
                addParam(query, key, value);
            return selectRows(m_context.client(), table, query);
        };
        // The four reads go one after another, each awaited before the next starts. If one throws,
        // the load ends with that exception, so the caller never receives a library with a table
        // left out.
        auto foldersTask = readOwn(QStringLiteral("folders"), {{QStringLiteral("order"), byOrder}});
        const QList<Json> folderRows = co_await foldersTask;
        // Both conditions are needed: in SQL a comparison with null is not true, so neq alone
        // would also drop the sets that have no origin.
        auto decksTask = readOwn(
            QStringLiteral("decks"),
            {{QStringLiteral("or"), QStringLiteral("(origin.is.null,origin.neq.curriculum)")},
             {QStringLiteral("order"), byOrder}});
        const QList<Json> deckRows = co_await decksTask;
        auto cardsTask = readOwn(QStringLiteral("cards"),
                                 {{QStringLiteral("deleted"), QStringLiteral("is.false")}});
        const QList<Json> cardRows = co_await cardsTask;
        auto attachmentsTask = readOwn(QStringLiteral("card_attachments"), {});
        const QList<Json> attachmentRows = co_await attachmentsTask;

        // Grouping first saves a search through all cards for each set. Rows without a deck_id are
        // left out here, and cards whose set was not read never get into the result, because the
        // lookups start from the set rows.
        QHash<QString, QList<Json>> cardsByDeck;
        for (const Json& row : cardRows)
            if (const auto deckId = looseString(row, "deck_id"))
                cardsByDeck[*deckId].append(row);
        // By set and card: a card moved to another set leaves its rows under the old set
        // (the rewrite only covers the cards a set holds), and those would show twice.
        const auto attachmentKey = [](const QString& deckId, const QString& cardId) {
            // The line break keeps the two ids apart: without it, set ab with card c and set a
            // with card bc would both give abc.
            return deckId + u'\n' + cardId;
        };
        QHash<QString, QList<CardAttachment>> attachmentsByCard;
        for (const Json& row : attachmentRows) {
            const auto cardId = looseString(row, "card_id");
            if (!cardId)
                continue;
            if (const auto attachment = LibraryRows::attachmentFromSupabase(row))
                attachmentsByCard[attachmentKey(looseString(row, "deck_id").value_or(QString()),
                                                *cardId)]
                    .append(*attachment);
        }

        for (const Json& row : folderRows)
            library.folders.append(LibraryRows::folderFromSupabase(row));
        for (const Json& row : deckRows) {
            if (looseString(row, "origin") == QStringLiteral("curriculum"))
                continue;
            // A copy of the group, which can be sorted in place. A set without cards gets an empty
            // list and is still loaded.
            QList<Json> rows = cardsByDeck.value(looseString(row, "id").value_or(QString()));
            const auto orderOf = [](const Json& card) {
                return optInt(card, "sort_order").value_or(0);
            };
            // Sorts only if some card has an order above 0; otherwise the cards stay as the read
            // returned them. A missing order counts as 0, so orders 2, none and 1 become none, 1,
            // 2. Cards with the same order go by id, which gives them the same sequence at each
            // load.
            if (std::any_of(rows.cbegin(), rows.cend(),
                            [&](const Json& card) { return orderOf(card) > 0; })) {
                std::stable_sort(rows.begin(), rows.end(), [&](const Json& a, const Json& b) {
                    const auto orderA = orderOf(a);
                    const auto orderB = orderOf(b);
                    if (orderA != orderB)
                        return orderA < orderB;
                    return looseString(a, "id").value_or(QString()) <
                           looseString(b, "id").value_or(QString());
                });
            }
            QList<FlashCard> cards;
            cards.reserve(rows.size());
            for (const Json& card : rows)
                cards.append(LibraryRows::cardFromSupabase(
                    card, attachmentsByCard.value(
                              attachmentKey(looseString(row, "id").value_or(QString()),
                                            looseString(card, "id").value_or(QString())))));
            // Appended in the order of the deck rows, so the sort_order asked for in the request
            // carries over, with sets that have none at the end.
            library.sets.append(LibraryRows::deckFromSupabase(row, std::move(cards)));
        }
        logLine(LogKind::Success, QStringLiteral("Loaded %1 folders, %2 decks from cloud")
                                      .arg(library.folders.size())
                                      .arg(library.sets.size()));
    } catch (...) {
        logLine(LogKind::Failure, QStringLiteral("Cloud load failed: ") + caughtErrorText());
        throw;
    }
    co_return library;
}

QCoro::Task<QSet<QString>> LibraryTransfer::fetchExistingDeckIds(QStringList deckIds)
{
    // This is the answer whenever the backend cannot be asked or the read fails: each given id
    // then counts as existing, so a caller does not mistake an outage for deleted sets.
    const QSet<QString> given(deckIds.cbegin(), deckIds.cend());
    if (!m_context.isAuthenticated() || deckIds.isEmpty())
        co_return given;
    try {
        auto pending = selectRowsIn(m_context.client(), QStringLiteral("decks"),
                                    QStringLiteral("id"), QStringLiteral("id"), deckIds, {});
        // Only ids with a row come back, so a given id that is absent from this answer is the sign
        // that its set was not found.
        const QStringList existing = columnTexts(co_await pending, "id");
        co_return QSet<QString>(existing.cbegin(), existing.cend());
    } catch (...) {
        logLine(LogKind::Warning,
                QStringLiteral("fetchExistingDeckIds failed: ") + caughtErrorText());
    }
    co_return given;
}

} // namespace tavora
