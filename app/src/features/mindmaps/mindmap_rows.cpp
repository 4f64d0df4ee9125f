/*
 * Turns mind-map operations into REST requests on the `mindmaps` table through the backend client.
 * A request method first reads the current user id, and without one it returns empty or false and
 * sends nothing. Listings run through listMindmaps and single-column edits through updateMindmap,
 * with the operation's name passed along for the log. The two fetch methods let errors reach their
 * caller, while the others catch and log theirs. Deleting withdraws the map's publication first
 * and removes the row after that.
 */
#include "mindmap_rows.h"

#include <QUrlQuery>
#include <stdexcept>

#include "src/core/async.h"
#include "src/core/clock.h"
#include "src/core/log.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/library_rows.h"
#include "src/shared/data/rest_requests.h"
#include "src/shared/data/sync/artifact_unpublisher.h"

namespace tavora::mindmaps {

using rest_requests::addParam;
using rest_requests::eq;

namespace {

// The user's row with that id.
QUrlQuery ownMindmapQuery(const QString& uid, const QString& id)
{
    QUrlQuery query;
    addParam(query, QStringLiteral("id"), eq(id));
    addParam(query, QStringLiteral("user_id"), eq(uid));
    return query;
}

// The content column is left out, so a listed map has no content; fetchMindmapContent reads the
// full row.
const QString kMindmapIndexColumns = QStringLiteral("id,folder_id,title,icon,updated_at");

// Call this only while an exception is being handled: the error is not passed in, its text is
// taken from the current exception.
void logMindmapFailure(const QString& operation)
{
    logLine(LogKind::Failure,
            operation + QStringLiteral(" failed: ") + rest_requests::caughtErrorText());
}

} // namespace

MindmapRows::MindmapRows(BackendClient& client, Clock& clock,
                         LazyPeer<ArtifactUnpublisher> unpublisher)
    : m_client(client), m_clock(clock), m_unpublisher(std::move(unpublisher))
{
}

MindmapRows::~MindmapRows() = default;

std::optional<QString> MindmapRows::userId() const
{
    return m_client.currentUserId();
}

// An answer that is not an array throws, so a malformed reply counts as a failure and not as "no
// maps". An empty array gives an empty list.
QList<FlashMindmap> MindmapRows::mindmapsFromRows(const Json& rows)
{
    if (!rows.is_array())
        throw std::runtime_error("the backend answered no list of rows");
    // Read once, so that the rows of one answer are decoded against the same moment.
    const Timestamp now = m_clock.now();
    QList<FlashMindmap> maps;
    for (const Json& row : rows)
        maps.append(FlashMindmap::fromJson(row, now));
    return maps;
}

// True only once the backend has accepted the row; signed out and failed both give false. The
// record is taken by value because the coroutine may outlive the caller's argument.
QCoro::Task<bool> MindmapRows::saveMindmap(FlashMindmap record)
{
    const auto uid = m_client.currentUserId();
    if (!uid)
        co_return false;
    try {
        Json row = Json::object();
        row["id"] = toJson(record.id);
        row["user_id"] = toJson(*uid);
        // No folder is stored as null, not as empty text, which is why an equality filter on
        // folder_id cannot find such a map.
        row["folder_id"] = record.folderId.isEmpty() ? Json() : toJson(record.folderId);
        row["title"] = toJson(record.title);
        // This column is written on every save, so a record without content, such as one from a
        // listing, replaces the stored content with an empty object.
        row["content"] = record.content ? *record.content : Json::object();
        row["icon"] = record.icon ? toJson(*record.icon) : Json();
        // In UTC: the column takes a time without a zone as UTC, and the repository stamps
        // local times.
        row["updated_at"] = toJson(LibraryRows::timeText(record.updatedAt));
        QUrlQuery query;
        // Together with merge-duplicates below this makes the POST an upsert: a second save of the
        // same id updates the row instead of failing on the duplicate key.
        query.addQueryItem(QStringLiteral("on_conflict"), QStringLiteral("id"));
        auto saving =
            m_client.sendChecked("POST", QStringLiteral("/rest/v1/mindmaps"), query,
                                 QByteArray::fromStdString(dumpJson(row)),
                                 {{"Prefer", "resolution=merge-duplicates,return=minimal"}});
        co_await saving;
    } catch (...) {
        logMindmapFailure(QStringLiteral("saveMindmap"));
        co_return false;
    }
    co_return true;
}

QCoro::Task<std::optional<FlashMindmap>> MindmapRows::loadMindmapContent(QString mindmapId)
{
    try {
        auto fetching = fetchMindmapContent(std::move(mindmapId));
        // Awaited inside the try on purpose: the fetch's exception surfaces at the await, and only
        // here can the catch turn it into none.
        co_return co_await std::move(fetching);
    } catch (...) {
        logMindmapFailure(QStringLiteral("loadMindmapContent"));
    }
    co_return std::nullopt;
}

// None means signed out or no such row of this user. A failed request or unreadable answer throws,
// so a caller can tell a missing map from an unreachable backend.
QCoro::Task<std::optional<FlashMindmap>> MindmapRows::fetchMindmapContent(QString mindmapId)
{
    const auto uid = m_client.currentUserId();
    if (!uid)
        co_return std::nullopt;
    QUrlQuery query = ownMindmapQuery(*uid, mindmapId);
    query.addQueryItem(QStringLiteral("select"), QStringLiteral("*"));
    query.addQueryItem(QStringLiteral("limit"), QStringLiteral("1"));
    auto loading = m_client.sendChecked("GET", QStringLiteral("/rest/v1/mindmaps"), query);
    const HttpReply reply = co_await loading;
    const QList<FlashMindmap> maps = mindmapsFromRows(parseJson(reply.body));
    if (maps.isEmpty())
        co_return std::nullopt;
    co_return maps.first();
}

// Reads only the change time, without the cost of the content. None again means signed out or no
// row, and failures throw.
QCoro::Task<std::optional<Timestamp>> MindmapRows::fetchMindmapUpdatedAt(QString mindmapId)
{
    const auto uid = m_client.currentUserId();
    if (!uid)
        co_return std::nullopt;
    QUrlQuery query = ownMindmapQuery(*uid, mindmapId);
    query.addQueryItem(QStringLiteral("select"), QStringLiteral("id,updated_at"));
    query.addQueryItem(QStringLiteral("limit"), QStringLiteral("1"));
    auto loading = m_client.sendChecked("GET", QStringLiteral("/rest/v1/mindmaps"), query);
    const HttpReply reply = co_await loading;
    const Json rows = parseJson(reply.body);
    if (!rows.is_array())
        throw std::runtime_error("the backend answered no list of rows");
    if (rows.empty())
        co_return std::nullopt;
    const Json& row = rows.front();
    const std::optional<Timestamp> stamp =
        row.is_object() ? optTimeLenient(row, "updated_at") : std::nullopt;
    // A row without a readable time cannot be shown to be older: treat it as newer.
    if (!stamp)
        throw std::runtime_error("the backend answered no change time");
    // Rows are stored in UTC while the repository stamps local times, so the value is turned back
    // into local time.
    co_return stamp->toLocal();
}

QCoro::Task<QList<FlashMindmap>> MindmapRows::loadMindmapsForFolder(QString folderId)
{
    auto listing = listMindmaps(QStringLiteral("loadMindmapsForFolder"), std::move(folderId));
    co_return co_await listing;
}

QCoro::Task<QList<FlashMindmap>> MindmapRows::loadAllMindmaps()
{
    auto listing = listMindmaps(QStringLiteral("loadAllMindmaps"), std::nullopt);
    co_return co_await listing;
}

QCoro::Task<QList<FlashMindmap>> MindmapRows::listMindmaps(QString operation,
                                                           std::optional<QString> folderId)
{
    QList<FlashMindmap> maps;
    const auto uid = m_client.currentUserId();
    if (!uid)
        co_return maps;
    try {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("select"), kMindmapIndexColumns);
        query.addQueryItem(QStringLiteral("user_id"), QStringLiteral("eq.") + *uid);
        // Always compared with the text: maps without a folder are listed only by
        // loadAllMindmaps.
        if (folderId)
            addParam(query, QStringLiteral("folder_id"), eq(*folderId));
        // The order is made by the backend; nothing here sorts the maps again.
        query.addQueryItem(QStringLiteral("order"), QStringLiteral("updated_at.desc"));
        auto loading = m_client.sendChecked("GET", QStringLiteral("/rest/v1/mindmaps"), query);
        const HttpReply reply = co_await loading;
        maps = mindmapsFromRows(parseJson(reply.body));
    } catch (...) {
        logMindmapFailure(operation);
        maps.clear();
    }
    co_return maps;
}

// Only the columns named in the changes are patched. The callers here leave updated_at out, so a
// rename, move or icon change keeps the map's place in the newest-first list. An id that matches
// no row changes nothing, and the caller gets no sign of a failure beyond the log.
QCoro::Task<> MindmapRows::updateMindmap(QString operation, QString mindmapId, Json changes)
{
    const auto uid = m_client.currentUserId();
    if (!uid)
        co_return;
    try {
        auto updating = m_client.sendChecked(
            "PATCH", QStringLiteral("/rest/v1/mindmaps"), ownMindmapQuery(*uid, mindmapId),
            QByteArray::fromStdString(dumpJson(changes)), {{"Prefer", "return=minimal"}});
        co_await updating;
    } catch (...) {
        logMindmapFailure(operation);
    }
}

QCoro::Task<> MindmapRows::renameMindmap(QString mindmapId, QString title)
{
    Json changes = Json::object();
    changes["title"] = toJson(title);
    auto updating =
        updateMindmap(QStringLiteral("renameMindmap"), std::move(mindmapId), std::move(changes));
    co_await updating;
}

QCoro::Task<> MindmapRows::moveMindmap(QString mindmapId, QString folderId)
{
    Json changes = Json::object();
    // An empty folder id takes the map out of its folder by writing null, the same form
    // saveMindmap uses.
    changes["folder_id"] = folderId.isEmpty() ? Json() : toJson(folderId);
    auto updating =
        updateMindmap(QStringLiteral("moveMindmap"), std::move(mindmapId), std::move(changes));
    co_await updating;
}

QCoro::Task<> MindmapRows::setMindmapIcon(QString mindmapId, std::optional<QString> icon)
{
    Json changes = Json::object();
    // No icon is sent as an explicit null, which clears the column; leaving the key out would keep
    // the old icon.
    changes["icon"] = icon ? toJson(*icon) : Json();
    auto updating =
        updateMindmap(QStringLiteral("setMindmapIcon"), std::move(mindmapId), std::move(changes));
    co_await updating;
}

QCoro::Task<> MindmapRows::deleteMindmap(QString mindmapId)
{
    const auto uid = m_client.currentUserId();
    if (!uid)
        co_return;
    // This object can be destroyed while the withdrawal is awaited, so the guard is checked before
    // m_client is touched again.
    const ObjectGuard alive(this);
    {
        // Done before the row is removed. A withdrawal that fails is logged as a warning and does
        // not stop the delete.
        auto withdrawing =
            unpublishBeforeDelete(m_unpublisher ? m_unpublisher() : nullptr, mindmapId,
                                  QStringLiteral("mindmap"), QStringLiteral("mindmap"));
        co_await withdrawing;
        if (!alive)
            co_return;
    }
    try {
        auto deleting = m_client.sendChecked("DELETE", QStringLiteral("/rest/v1/mindmaps"),
                                             ownMindmapQuery(*uid, mindmapId));
        co_await deleting;
    } catch (...) {
        logMindmapFailure(QStringLiteral("deleteMindmap"));
    }
}

} // namespace tavora::mindmaps
