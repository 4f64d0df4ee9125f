#include "src/shared/data/supabase_sync.h"

#include <QDebug>
#include <QJsonObject>
#include <QUrl>
#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include "src/core/async.h"
#include "src/core/engine_context.h"
#include "src/core/log.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/rest_requests.h"

namespace tavora {

namespace {

const QString kOwnDataSchema = QStringLiteral("public");

// For the two openers the shared log kinds do not have (🚩, ℹ️).
void logWithOpener(const QString& opener, QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    qInfo().noquote() << opener + u' ' + text;
}

const QString kFlagOpener = QStringLiteral(u"\U0001F6A9");
const QString kNoteOpener = QStringLiteral(u"\u2139\uFE0F");

// Filter values are percent-encoded here, so that a comma, quote, "&" or "%" inside an id
// stays part of the value on its way through the URL.
void addParam(QUrlQuery& query, const QString& key, const QString& value)
{
    query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
}

QString eq(const QString& value)
{
    return QStringLiteral("eq.") + value;
}

// "in.(...)" with every value quoted, so separators inside a value cannot split it.
QString inList(const QStringList& values)
{
    QStringList quoted;
    quoted.reserve(values.size());
    for (QString value : values) {
        value.replace(u'\\', QStringLiteral("\\\\"));
        value.replace(u'"', QStringLiteral("\\\""));
        quoted.append(u'"' + value + u'"');
    }
    return QStringLiteral("in.(") + quoted.join(u',') + u')';
}

QList<QStringList> chunked(const QStringList& values, qsizetype size)
{
    QList<QStringList> chunks;
    for (qsizetype at = 0; at < values.size(); at += size)
        chunks.append(values.mid(at, size));
    return chunks;
}

std::optional<QString> textOf(const Json& row, std::string_view key)
{
    const auto it = row.find(key);
    if (it == row.end() || !it->is_string())
        return std::nullopt;
    return toQString(*it);
}

std::optional<Timestamp> timeOf(const QHash<QString, Timestamp>& times, const QString& id)
{
    const auto it = times.constFind(id);
    return it == times.cend() ? std::nullopt : std::optional<Timestamp>(*it);
}

// The backend's copy wins when both times exist and its time is not earlier than ours.
bool cloudWins(const std::optional<Timestamp>& cloud, const std::optional<Timestamp>& local)
{
    return cloud && local && cloud->microsecondsSinceEpoch() >= local->microsecondsSinceEpoch();
}

QStringList idsOf(const QList<FlashFolder>& folders)
{
    QStringList ids;
    for (const FlashFolder& folder : folders)
        ids.append(folder.id);
    return ids;
}

QStringList idsOf(const QList<FlashSet>& sets)
{
    QStringList ids;
    for (const FlashSet& set : sets)
        ids.append(set.id);
    return ids;
}

QStringList idsOf(const QList<FlashCard>& cards)
{
    QStringList ids;
    for (const FlashCard& card : cards)
        ids.append(card.id);
    return ids;
}

QString columnNames(const Json& row)
{
    QStringList names;
    for (auto it = row.begin(); it != row.end(); ++it)
        names.append(QString::fromStdString(it.key()));
    return names.join(u',');
}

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

} // namespace

SupabaseSync::SupabaseSync(EngineContext& engine)
    : m_engine(engine), m_client(engine.service<BackendClient>())
{
}

SupabaseSync::~SupabaseSync() = default;

std::optional<QString> SupabaseSync::userId() const
{
    return m_client.currentUserId();
}

// ---- requests

QCoro::Task<QList<Json>> SupabaseSync::_select(QString table, QUrlQuery query)
{
    auto pending = m_client.sendChecked("GET", QStringLiteral("/rest/v1/") + table, query);
    const HttpReply reply = co_await pending;
    const Json rows = parseJson(reply.body);
    if (!rows.is_array())
        throw std::runtime_error("the backend answered no list of rows");
    QList<Json> out;
    out.reserve(qsizetype(rows.size()));
    for (const Json& row : rows)
        out.append(row);
    co_return out;
}

QCoro::Task<QList<Json>> SupabaseSync::_selectIn(QString table, QString select, QString column,
                                                 QStringList values,
                                                 QList<QPair<QString, QString>> filters)
{
    QList<Json> rows;
    const QList<QStringList> chunks = chunked(values, kInListChunk);
    for (const QStringList& chunk : chunks) {
        QUrlQuery query;
        addParam(query, QStringLiteral("select"), select);
        for (const auto& [key, value] : filters)
            addParam(query, key, value);
        addParam(query, column, inList(chunk));
        auto pending = _select(table, query);
        rows.append(co_await pending);
    }
    co_return rows;
}

QCoro::Task<> SupabaseSync::_upsert(QString table, Json rows, QString onConflict,
                                    bool ignoreDuplicates)
{
    QUrlQuery query;
    addParam(query, QStringLiteral("on_conflict"), onConflict);
    const QByteArray prefer = ignoreDuplicates ? "resolution=ignore-duplicates,return=minimal"
                                               : "resolution=merge-duplicates,return=minimal";
    auto pending =
        m_client.sendChecked("POST", QStringLiteral("/rest/v1/") + table, query,
                             QByteArray::fromStdString(dumpJson(rows)), {{"Prefer", prefer}});
    co_await pending;
}

QCoro::Task<> SupabaseSync::_delete(QString table, QUrlQuery query)
{
    auto pending = m_client.sendChecked("DELETE", QStringLiteral("/rest/v1/") + table, query);
    co_await pending;
}

// ---- rows

Json SupabaseSync::buildCardRow(const QString& deckId, const FlashCard& card) const
{
    return cardRow(deckId, card, userId().value_or(QString()), m_engine.clock().now());
}

QCoro::Task<> SupabaseSync::upsertFolder(FlashFolder folder)
{
    try {
        const auto uid = userId();
        if (!uid)
            throw std::runtime_error("_userId is null - user not authenticated");
        auto pending =
            _upsert(QStringLiteral("folders"), folderRow(folder, *uid, m_engine.clock().now()),
                    QStringLiteral("id"), false);
        co_await pending;
    } catch (...) {
        logLine(LogKind::Failure, QStringLiteral("_upsertFolder FAILED: id=%1 %2")
                                      .arg(folder.id, rest_requests::caughtErrorText()));
        throw;
    }
}

QCoro::Task<> SupabaseSync::upsertDeck(FlashSet set)
{
    try {
        const auto uid = userId();
        if (!uid)
            throw std::runtime_error("_userId is null - user not authenticated");
        // Names and descriptions are the user's content and stay out of the log.
        logLine(LogKind::Push,
                QStringLiteral("_upsertDeck START: id=%1 user=%2").arg(set.id, *uid));
        const Json row = deckRow(set, *uid, m_engine.clock().now());
        logLine(LogKind::Push, QStringLiteral("_upsertDeck payload: ") + columnNames(row));
        auto pending = _upsert(QStringLiteral("decks"), row, QStringLiteral("id"), false);
        co_await pending;
        logLine(LogKind::Success, QStringLiteral("_upsertDeck SUCCESS: id=%1 updated_at=%2")
                                      .arg(set.id, toQString(row.at("updated_at"))));
    } catch (...) {
        logLine(LogKind::Failure, QStringLiteral("_upsertDeck FAILED: id=%1 %2")
                                      .arg(set.id, rest_requests::caughtErrorText()));
        throw;
    }
}

QCoro::Task<> SupabaseSync::batchUpsertCards(QList<Json> rows)
{
    if (rows.isEmpty())
        co_return;
    Json all = Json::array();
    for (const Json& row : rows)
        all.push_back(row);
    std::exception_ptr failure;
    QString failureText;
    try {
        auto pending = _upsert(QStringLiteral("cards"), all, QStringLiteral("id"), false);
        co_await pending;
    } catch (...) {
        failure = std::current_exception();
        failureText = rest_requests::caughtErrorText();
    }
    if (!failure)
        co_return;
    if (!rows.first().contains("status") || !isMissingStatusColumn(failureText))
        std::rethrow_exception(failure);
    Json withoutStatus = Json::array();
    for (Json row : rows) {
        row.erase("status");
        withoutStatus.push_back(std::move(row));
    }
    auto retry = _upsert(QStringLiteral("cards"), withoutStatus, QStringLiteral("id"), false);
    co_await retry;
}

QCoro::Task<QHash<QString, QList<CardAttachment>>>
SupabaseSync::loadAttachmentsForCards(QStringList cardIds, QString deckId)
{
    QHash<QString, QList<CardAttachment>> byCard;
    if (cardIds.isEmpty())
        co_return byCard;
    try {
        auto pending = _selectIn(QStringLiteral("card_attachments"), QStringLiteral("*"),
                                 QStringLiteral("card_id"), cardIds,
                                 {{QStringLiteral("deck_id"), eq(deckId)}});
        const QList<Json> rows = co_await pending;
        for (const Json& row : rows) {
            const auto cardId = textOf(row, "card_id");
            const auto attachment = attachmentFromSupabase(row);
            if (cardId && attachment)
                byCard[*cardId].append(*attachment);
        }
        logLine(LogKind::Info, QStringLiteral("_loadAttachmentsForCards: deck=") + deckId +
                                   QStringLiteral(" cards=") + QString::number(cardIds.size()) +
                                   QStringLiteral(" attachments=") + QString::number(rows.size()));
    } catch (...) {
        logLine(LogKind::Warning, QStringLiteral(" _loadAttachmentsForCards failed for deck=%1: %2")
                                      .arg(deckId, rest_requests::caughtErrorText()));
        byCard.clear();
    }
    co_return byCard;
}

QCoro::Task<QList<FlashCard>> SupabaseSync::fetchCards(QString deckId, QStringList cardIds)
{
    QList<FlashCard> cards;
    if (cardIds.isEmpty())
        co_return cards;
    try {
        auto pending =
            _selectIn(QStringLiteral("cards"), QStringLiteral("*"), QStringLiteral("id"), cardIds,
                      {{QStringLiteral("deck_id"), eq(deckId)},
                       {QStringLiteral("deleted"), QStringLiteral("is.false")}});
        const QList<Json> rows = co_await pending;
        auto attachmentsTask = loadAttachmentsForCards(cardIds, deckId);
        const auto attachments = co_await attachmentsTask;
        for (const Json& row : rows)
            cards.append(
                cardFromSupabase(row, attachments.value(textOf(row, "id").value_or(QString()))));
    } catch (...) {
        logLine(LogKind::Warning, QStringLiteral("_fetchCards failed for deck=%1: %2")
                                      .arg(deckId, rest_requests::caughtErrorText()));
        cards.clear();
    }
    co_return cards;
}

// ---- push

QCoro::Task<QHash<QString, Timestamp>> SupabaseSync::_fetchTimestamps(QString table, QString column,
                                                                      QStringList values)
{
    QHash<QString, Timestamp> times;
    if (values.isEmpty())
        co_return times;
    auto pending = _selectIn(table, QStringLiteral("id,updated_at"), column, values, {});
    const QList<Json> rows = co_await pending;
    for (const Json& row : rows) {
        const auto id = textOf(row, "id");
        const auto text = textOf(row, "updated_at");
        const auto time = text ? Timestamp::parse(*text) : std::nullopt;
        if (id && time)
            times.insert(*id, *time);
    }
    co_return times;
}

QCoro::Task<QHash<QString, Timestamp>>
SupabaseSync::_fetchCloudFolderTimestamps(QStringList folderIds)
{
    try {
        auto pending = _fetchTimestamps(QStringLiteral("folders"), QStringLiteral("id"), folderIds);
        co_return co_await pending;
    } catch (...) {
        logLine(LogKind::Warning, QStringLiteral("_fetchCloudFolderTimestamps failed: ") +
                                      rest_requests::caughtErrorText());
    }
    co_return {};
}

QCoro::Task<QHash<QString, Timestamp>> SupabaseSync::_fetchCloudDeckTimestamps(QStringList deckIds)
{
    try {
        auto pending = _fetchTimestamps(QStringLiteral("decks"), QStringLiteral("id"), deckIds);
        co_return co_await pending;
    } catch (...) {
        logLine(LogKind::Warning, QStringLiteral("_fetchCloudDeckTimestamps failed: ") +
                                      rest_requests::caughtErrorText());
    }
    co_return {};
}

QCoro::Task<QHash<QString, Timestamp>>
SupabaseSync::_fetchAllCloudCardTimestamps(QStringList deckIds)
{
    try {
        auto pending =
            _fetchTimestamps(QStringLiteral("cards"), QStringLiteral("deck_id"), deckIds);
        co_return co_await pending;
    } catch (...) {
        logLine(LogKind::Warning, QStringLiteral("_fetchAllCloudCardTimestamps failed: ") +
                                      rest_requests::caughtErrorText());
    }
    co_return {};
}

QCoro::Task<PullResult> SupabaseSync::syncToCloud(QList<FlashFolder> folders, QList<FlashSet> sets)
{
    PullResult pulled;
    if (!isAuthenticated()) {
        logLine(LogKind::Failure, QStringLiteral("syncToCloud: Not authenticated"));
        co_return pulled;
    }
    logLine(LogKind::Push, QStringLiteral("syncToCloud START: syncing %1 folders, %2 decks")
                               .arg(folders.size())
                               .arg(sets.size()));
    try {
        auto folderTimesTask = _fetchCloudFolderTimestamps(idsOf(folders));
        const auto folderTimes = co_await folderTimesTask;
        for (const FlashFolder& folder : folders) {
            if (cloudWins(timeOf(folderTimes, folder.id), folder.updatedAt)) {
                logLine(LogKind::Pull,
                        QStringLiteral(" syncToCloud: cloud folder newer, skipping ") + folder.id);
                continue;
            }
            auto upsert = upsertFolder(folder);
            co_await upsert;
        }

        const QStringList deckIds = idsOf(sets);
        auto deckTimesTask = _fetchCloudDeckTimestamps(deckIds);
        const auto deckTimes = co_await deckTimesTask;
        auto cardTimesTask = _fetchAllCloudCardTimestamps(deckIds);
        const auto cardTimes = co_await cardTimesTask;

        qsizetype pulledCount = 0;
        for (const FlashSet& set : sets) {
            logLine(LogKind::Push, QStringLiteral("syncToCloud: Processing deck ") + set.id);
            if (cloudWins(timeOf(deckTimes, set.id), set.updatedAt)) {
                logLine(LogKind::Pull,
                        QStringLiteral(" syncToCloud: cloud deck newer, skipping upsert for ") +
                            set.id);
            } else {
                auto upsert = upsertDeck(set);
                co_await upsert;
            }
            if (set.cards.isEmpty())
                continue;

            QList<Json> pushRows;
            QStringList pullIds;
            for (const FlashCard& card : set.cards) {
                const auto cloud = timeOf(cardTimes, card.id);
                if (cloudWins(cloud, card.updatedAt)) {
                    logLine(
                        LogKind::Pull,
                        QStringLiteral(" syncToCloud: cloud newer for card=%1 cloud=%2 local=%3")
                            .arg(card.id, timeText(*cloud), timeText(*card.updatedAt)));
                    pullIds.append(card.id);
                } else {
                    pushRows.append(buildCardRow(set.id, card));
                }
            }
            if (!pushRows.isEmpty()) {
                auto upsert = batchUpsertCards(pushRows);
                co_await upsert;
            }
            if (!pullIds.isEmpty()) {
                auto fetch = fetchCards(set.id, pullIds);
                QList<FlashCard> cards = co_await fetch;
                if (!cards.isEmpty()) {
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
    } catch (...) {
        logLine(LogKind::Failure,
                QStringLiteral("Cloud sync failed: ") + rest_requests::caughtErrorText());
        throw;
    }
    co_return pulled;
}

// ---- load

QCoro::Task<CloudLibrary> SupabaseSync::loadFromCloud()
{
    const auto uid = userId();
    if (!uid)
        throw std::runtime_error("User not authenticated");
    CloudLibrary library;
    try {
        const QString mine = eq(*uid);
        const QString byOrder = QStringLiteral("sort_order.asc.nullslast");

        QUrlQuery folderQuery;
        addParam(folderQuery, QStringLiteral("select"), QStringLiteral("*"));
        addParam(folderQuery, QStringLiteral("user_id"), mine);
        addParam(folderQuery, QStringLiteral("order"), byOrder);
        auto foldersTask = _select(QStringLiteral("folders"), folderQuery);
        const QList<Json> folderRows = co_await foldersTask;

        QUrlQuery deckQuery;
        addParam(deckQuery, QStringLiteral("select"), QStringLiteral("*"));
        addParam(deckQuery, QStringLiteral("user_id"), mine);
        addParam(deckQuery, QStringLiteral("or"),
                 QStringLiteral("(origin.is.null,origin.neq.curriculum)"));
        addParam(deckQuery, QStringLiteral("order"), byOrder);
        auto decksTask = _select(QStringLiteral("decks"), deckQuery);
        const QList<Json> deckRows = co_await decksTask;

        QUrlQuery cardQuery;
        addParam(cardQuery, QStringLiteral("select"), QStringLiteral("*"));
        addParam(cardQuery, QStringLiteral("user_id"), mine);
        addParam(cardQuery, QStringLiteral("deleted"), QStringLiteral("is.false"));
        auto cardsTask = _select(QStringLiteral("cards"), cardQuery);
        const QList<Json> cardRows = co_await cardsTask;

        QUrlQuery attachmentQuery;
        addParam(attachmentQuery, QStringLiteral("select"), QStringLiteral("*"));
        addParam(attachmentQuery, QStringLiteral("user_id"), mine);
        auto attachmentsTask = _select(QStringLiteral("card_attachments"), attachmentQuery);
        const QList<Json> attachmentRows = co_await attachmentsTask;

        QHash<QString, QList<Json>> cardsByDeck;
        for (const Json& row : cardRows)
            if (const auto deckId = textOf(row, "deck_id"))
                cardsByDeck[*deckId].append(row);
        // By set and card: a card moved to another set leaves its rows under the old set
        // (the rewrite only covers the cards a set holds), and those would show twice.
        const auto attachmentKey = [](const QString& deckId, const QString& cardId) {
            return deckId + u'\n' + cardId;
        };
        QHash<QString, QList<CardAttachment>> attachmentsByCard;
        for (const Json& row : attachmentRows) {
            const auto cardId = textOf(row, "card_id");
            if (!cardId)
                continue;
            if (const auto attachment = attachmentFromSupabase(row))
                attachmentsByCard[attachmentKey(textOf(row, "deck_id").value_or(QString()),
                                                *cardId)]
                    .append(*attachment);
        }

        for (const Json& row : folderRows)
            library.folders.append(folderFromSupabase(row));
        for (const Json& row : deckRows) {
            if (textOf(row, "origin") == QStringLiteral("curriculum"))
                continue;
            QList<Json> rows = cardsByDeck.value(textOf(row, "id").value_or(QString()));
            const auto orderOf = [](const Json& card) {
                return optInt(card, "sort_order").value_or(0);
            };
            if (std::any_of(rows.cbegin(), rows.cend(),
                            [&](const Json& card) { return orderOf(card) > 0; })) {
                std::stable_sort(rows.begin(), rows.end(), [&](const Json& a, const Json& b) {
                    const auto orderA = orderOf(a);
                    const auto orderB = orderOf(b);
                    if (orderA != orderB)
                        return orderA < orderB;
                    return textOf(a, "id").value_or(QString()) <
                           textOf(b, "id").value_or(QString());
                });
            }
            QList<FlashCard> cards;
            cards.reserve(rows.size());
            for (const Json& card : rows)
                cards.append(cardFromSupabase(card, attachmentsByCard.value(attachmentKey(
                                                        textOf(row, "id").value_or(QString()),
                                                        textOf(card, "id").value_or(QString())))));
            library.sets.append(deckFromSupabase(row, std::move(cards)));
        }
        logLine(LogKind::Success, QStringLiteral("Loaded %1 folders, %2 decks from cloud")
                                      .arg(library.folders.size())
                                      .arg(library.sets.size()));
    } catch (...) {
        logLine(LogKind::Failure,
                QStringLiteral("Cloud load failed: ") + rest_requests::caughtErrorText());
        throw;
    }
    co_return library;
}

QCoro::Task<QSet<QString>> SupabaseSync::fetchExistingDeckIds(QStringList deckIds)
{
    const QSet<QString> given(deckIds.cbegin(), deckIds.cend());
    if (!isAuthenticated() || deckIds.isEmpty())
        co_return given;
    try {
        auto pending = _selectIn(QStringLiteral("decks"), QStringLiteral("id"),
                                 QStringLiteral("id"), deckIds, {});
        const QList<Json> rows = co_await pending;
        QSet<QString> existing;
        for (const Json& row : rows)
            if (const auto id = textOf(row, "id"))
                existing.insert(*id);
        co_return existing;
    } catch (...) {
        logLine(LogKind::Warning,
                QStringLiteral("fetchExistingDeckIds failed: ") + rest_requests::caughtErrorText());
    }
    co_return given;
}

// ---- deletes

QCoro::Task<> SupabaseSync::deleteDeck(QString deckId)
{
    if (!isAuthenticated())
        throw std::runtime_error("deleteDeck: not authenticated");
    Json arguments = Json::object();
    arguments["p_deck_id"] = toJson(deckId);
    auto pending = m_client.rpc(QStringLiteral("delete_deck_cascade"), std::move(arguments));
    co_await pending;
}

QCoro::Task<> SupabaseSync::deleteCard(QString cardId)
{
    if (!isAuthenticated())
        throw std::runtime_error("deleteCard: not authenticated");
    QUrlQuery query;
    addParam(query, QStringLiteral("id"), eq(cardId));
    auto pending = _delete(QStringLiteral("cards"), query);
    co_await pending;
}

QCoro::Task<> SupabaseSync::deleteFolder(QString folderId)
{
    const auto uid = userId();
    if (!uid)
        co_return;
    const ObjectGuard alive(this);
    {
        auto withdrawing = unpublishBeforeDelete(m_engine, folderId, QStringLiteral("folder"),
                                                 QStringLiteral("folder"));
        co_await withdrawing;
        if (!alive)
            co_return;
    }
    try {
        QUrlQuery query;
        addParam(query, QStringLiteral("id"), eq(folderId));
        addParam(query, QStringLiteral("user_id"), eq(*uid));
        auto pending = _delete(QStringLiteral("folders"), query);
        co_await pending;
    } catch (...) {
        logLine(LogKind::Failure, QStringLiteral("deleteFolder FAILED: id=%1 %2")
                                      .arg(folderId, rest_requests::caughtErrorText()));
    }
}

// ---- flags

QCoro::Task<> SupabaseSync::setCardFlag(QString cardId, bool flagged)
{
    const auto uid = userId();
    if (!uid)
        co_return;
    logWithOpener(
        kFlagOpener,
        QStringLiteral("setCardFlag: cardId=%1 flagged=%2 user=%3")
            .arg(cardId, flagged ? QStringLiteral("true") : QStringLiteral("false"), *uid));
    try {
        if (flagged) {
            Json row = Json::object();
            row["user_id"] = toJson(*uid);
            row["card_id"] = toJson(cardId);
            Json rows = Json::array();
            rows.push_back(std::move(row));
            auto pending = _upsert(QStringLiteral("card_flags"), std::move(rows),
                                   QStringLiteral("user_id,card_id"), true);
            co_await pending;
            logWithOpener(kFlagOpener, QStringLiteral("setCardFlag: upsert OK"));
        } else {
            QUrlQuery query;
            addParam(query, QStringLiteral("user_id"), eq(*uid));
            addParam(query, QStringLiteral("card_id"), eq(cardId));
            auto pending = _delete(QStringLiteral("card_flags"), query);
            co_await pending;
            logWithOpener(kFlagOpener, QStringLiteral("setCardFlag: delete OK"));
        }
    } catch (...) {
        logLine(LogKind::Warning,
                QStringLiteral("setCardFlag failed: ") + rest_requests::caughtErrorText());
        throw;
    }
}

QCoro::Task<std::optional<QSet<QString>>> SupabaseSync::loadFlaggedCardIds()
{
    const auto uid = userId();
    if (!uid)
        co_return std::nullopt;
    try {
        QUrlQuery query;
        addParam(query, QStringLiteral("select"), QStringLiteral("card_id"));
        addParam(query, QStringLiteral("user_id"), eq(*uid));
        auto pending = _select(QStringLiteral("card_flags"), query);
        const QList<Json> rows = co_await pending;
        QSet<QString> flagged;
        for (const Json& row : rows)
            if (const auto cardId = textOf(row, "card_id"))
                flagged.insert(*cardId);
        co_return flagged;
    } catch (...) {
        logLine(LogKind::Warning,
                QStringLiteral("loadFlaggedCardIds failed: ") + rest_requests::caughtErrorText());
    }
    co_return std::nullopt;
}

QCoro::Task<OrderedMap<QString, bool>>
SupabaseSync::sendFlagChanges(OrderedMap<QString, bool> changes)
{
    OrderedMap<QString, bool> sent;
    for (const auto& [cardId, flagged] : changes) {
        // Signed out setCardFlag does nothing, which must not count as sent.
        if (!isAuthenticated())
            break;
        try {
            auto pending = setCardFlag(cardId, flagged);
            co_await pending;
            sent.insert(cardId, flagged);
        } catch (...) {
            logLine(LogKind::Warning,
                    QStringLiteral("Pending flag change failed for %1 (will retry): %2")
                        .arg(cardId, rest_requests::caughtErrorText()));
        }
    }
    co_return sent;
}

void SupabaseSync::dropSentFlagChanges(OrderedMap<QString, bool>& queue,
                                       const OrderedMap<QString, bool>& sent)
{
    for (const auto& [cardId, value] : sent) {
        const bool* queued = queue.find(cardId);
        if (queued && *queued == value)
            queue.remove(cardId);
    }
}

// ---- attachment rows

QCoro::Task<> SupabaseSync::syncCardAttachments(QList<FlashSet> sets)
{
    const auto uid = userId();
    if (!uid) {
        logLine(LogKind::Failure, QStringLiteral("syncCardAttachments: Not authenticated"));
        co_return;
    }
    for (const FlashSet& set : sets) {
        if (set.originSharedId && *set.originSharedId != set.id)
            continue;
        if (set.cards.isEmpty())
            continue;
        logLine(LogKind::Upload, QStringLiteral("syncCardAttachments: deck=") + set.id +
                                     QStringLiteral(" cards=") + QString::number(set.cards.size()));
        const QList<QStringList> chunks = chunked(idsOf(set.cards), kInListChunk);
        try {
            for (const QStringList& chunk : chunks) {
                QUrlQuery query;
                addParam(query, QStringLiteral("deck_id"), eq(set.id));
                addParam(query, QStringLiteral("card_id"), inList(chunk));
                auto pending = _delete(QStringLiteral("card_attachments"), query);
                co_await pending;
            }
        } catch (...) {
            logLine(LogKind::Warning,
                    QStringLiteral(" syncCardAttachments: delete failed for deck=%1: %2")
                        .arg(set.id, rest_requests::caughtErrorText()));
        }

        Json rows = Json::array();
        QSet<QPair<QString, QString>> seen;
        for (const FlashCard& card : set.cards) {
            for (const CardAttachment& attachment : card.attachments) {
                if (!attachment.isUploaded || !attachment.storageKey)
                    continue;
                const QPair<QString, QString> key{card.id, *attachment.storageKey};
                if (seen.contains(key))
                    continue;
                seen.insert(key);
                rows.push_back(attachmentRow(set.id, card.id, attachment, *uid));
            }
        }
        if (rows.empty()) {
            logWithOpener(
                kNoteOpener,
                QStringLiteral(" syncCardAttachments: No attachments to upsert for deck=") +
                    set.id);
            continue;
        }
        try {
            auto pending = _upsert(QStringLiteral("card_attachments"), rows,
                                   QStringLiteral("deck_id,card_id,storage_key"), true);
            co_await pending;
            logLine(LogKind::Success, QStringLiteral("syncCardAttachments: Upserted ") +
                                          QString::number(rows.size()) +
                                          QStringLiteral(" rows for deck=") + set.id);
        } catch (...) {
            logLine(LogKind::Failure,
                    QStringLiteral("syncCardAttachments: insert failed for deck=%1: %2")
                        .arg(set.id, rest_requests::caughtErrorText()));
            Json sample = Json::array();
            for (std::size_t i = 0; i < std::min<std::size_t>(3, rows.size()); ++i)
                sample.push_back(rows[i]);
            logLine(LogKind::Failure, QStringLiteral("uniqueRows sample: ") +
                                          QString::fromStdString(dumpJson(sample)));
        }
    }
}

QCoro::Task<> unpublishBeforeDelete(EngineContext& engine, QString sourceId, QString sourceType,
                                    QString itemWord)
{
    auto* unpublisher = engine.findService<ArtifactUnpublisher>();
    if (!unpublisher)
        co_return;
    try {
        auto pending = unpublisher->unpublishArtifact(sourceId, sourceType);
        co_await pending;
    } catch (...) {
        logLine(LogKind::Warning, QStringLiteral("Could not unpublish deleted ") + itemWord +
                                      QStringLiteral(": ") + rest_requests::caughtErrorText());
    }
}

// ---- own-data channel

QCoro::Task<> SupabaseSync::subscribeToOwnData(OwnDataHandlers handlers)
{
    const auto uid = userId();
    if (!uid)
        co_return;
    const ObjectGuard alive(this);
    if (auto held = std::exchange(m_ownChannel, nullptr)) {
        auto leave = held->unsubscribe();
        co_await leave;
        if (!alive)
            co_return;
    }
    std::shared_ptr<RealtimeChannel> channel;
    try {
        auto* realtime = m_engine.findService<RealtimeClient>();
        if (!realtime)
            throw std::runtime_error("no realtime connection");
        channel = realtime->channel(QStringLiteral("own-data-") + *uid);
        if (!channel)
            throw std::runtime_error("no channel");
        const QString mine = QStringLiteral("user_id=eq.") + *uid;
        const auto listen = [&](const QString& table, RowChangeEvent event,
                                std::function<void(const RowChange&)> callback) {
            channel->onRowChange({kOwnDataSchema, table, event, mine}, std::move(callback));
        };
        const auto upsertOf = [](std::function<void(const Json&)> handler, const char* what) {
            return [handler = std::move(handler), what](const RowChange& change) {
                if (handler)
                    guarded(what, [&] { handler(change.newRow); });
            };
        };
        for (const RowChangeEvent event : {RowChangeEvent::insert, RowChangeEvent::update}) {
            listen(QStringLiteral("folders"), event, upsertOf(handlers.onFolderUpsert, "folder"));
            listen(QStringLiteral("decks"), event, upsertOf(handlers.onDeckUpsert, "deck"));
            listen(QStringLiteral("cards"), event, upsertOf(handlers.onCardUpsert, "card"));
        }
        listen(QStringLiteral("folders"), RowChangeEvent::remove,
               [handler = handlers.onFolderDelete](const RowChange& change) {
                   const auto id = textOf(change.oldRow, "id");
                   if (handler && id)
                       guarded("folder delete", [&] { handler(*id); });
               });
        listen(QStringLiteral("decks"), RowChangeEvent::remove,
               [handler = handlers.onDeckDelete](const RowChange& change) {
                   const auto id = textOf(change.oldRow, "id");
                   if (handler && id)
                       guarded("deck delete", [&] { handler(*id); });
               });
        listen(QStringLiteral("cards"), RowChangeEvent::remove,
               [handler = handlers.onCardDelete](const RowChange& change) {
                   const auto deckId = textOf(change.oldRow, "deck_id");
                   const auto id = textOf(change.oldRow, "id");
                   if (handler && deckId && id)
                       guarded("card delete", [&] { handler(*deckId, *id); });
               });
        // Held before the join completes, so that a newer subscription replaces this one.
        m_ownChannel = channel;
        auto join = channel->subscribe();
        co_await join;
        if (!alive || m_ownChannel != channel)
            co_return;
        logLine(LogKind::Success,
                QStringLiteral("Subscribed to own folders/decks/cards realtime for user=") + *uid);
    } catch (...) {
        logLine(LogKind::Failure, QStringLiteral("Failed to subscribe to own data realtime: ") +
                                      rest_requests::caughtErrorText());
        if (alive && channel && m_ownChannel == channel)
            m_ownChannel.reset();
    }
}

} // namespace tavora
