/*
 * Keeps the signed-in user's notes documents in one backend table: saving, loading, listing,
 * renaming, setting the icon and deleting. Each public method reads the user id once at its start
 * and, signed out, does nothing or answers empty. A failed table request is caught and logged, so
 * callers cannot tell a failure from an empty answer or a finished write. Updates, deletes and the
 * content read address a row by document id and user id together.
 */
#include "src/shared/data/supabase_sync.h"

#include <QUrl>
#include <exception>

#include "src/core/async.h"
#include "src/core/engine_context.h"
#include "src/core/log.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/rest_requests.h"

namespace tavora {

namespace {

const QString kNotesTable = QStringLiteral("notes_documents");
// Leaves out `content`, so listing does not transfer whole documents; loadNotesDocContent fetches
// that for one document.
const QString kListColumns =
    QStringLiteral("id,name,preview,name_manually_set,folder_id,icon,updated_at");
// Narrower than kListColumns: rows from listAllNotesDocs carry neither `preview` nor
// `name_manually_set`.
const QString kListAllColumns = QStringLiteral("id,name,folder_id,icon,updated_at");

// Takes no exception, because the text comes from the one being handled. Call it only inside a
// catch block.
void logFailed(const char* operation)
{
    logLine(LogKind::Failure, QLatin1String(operation) + QStringLiteral(" failed: ") +
                                  rest_requests::caughtErrorText());
}

// Values are percent-encoded so that separators inside an id stay part of the value.
void addParam(QUrlQuery& query, const QString& key, const QString& value)
{
    // For example, `eq.a&b` is added as `eq.a%26b`, so the `&` cannot start another parameter.
    // Only the value is encoded; keys must be plain names.
    query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
}

// The user's row with that id: both filters on every request, not only what row-level
// security would allow.
QUrlQuery ownRow(const QString& uid, const QString& docId)
{
    QUrlQuery query;
    // The two filters must both hold. Another user's document id therefore matches no row, and an
    // update or delete changes nothing instead of failing.
    addParam(query, QStringLiteral("id"), QStringLiteral("eq.") + docId);
    addParam(query, QStringLiteral("user_id"), QStringLiteral("eq.") + uid);
    return query;
}

Json optionalText(const std::optional<QString>& text)
{
    // None becomes a JSON null that is still sent, which clears the column. Leaving the key out of
    // an update would keep the old value.
    return text ? toJson(*text) : Json();
}

} // namespace

// Changes only the columns named in `changes`. It catches nothing itself, so callers await it
// inside their own try.
QCoro::Task<> SupabaseSync::_updateNotesDoc(QString uid, QString docId, Json changes)
{
    auto pending = m_client.sendChecked(
        "PATCH", QStringLiteral("/rest/v1/") + kNotesTable, ownRow(uid, docId),
        QByteArray::fromStdString(dumpJson(changes)), {{"Prefer", "return=minimal"}});
    co_await pending;
}

QCoro::Task<> SupabaseSync::saveNotesDoc(Json content, std::optional<QString> folderId,
                                         std::optional<QString> icon, QString docId, QString name,
                                         bool nameManuallySet, QString preview)
{
    const auto uid = userId();
    if (!uid)
        co_return;
    try {
        // Every save sends the complete row, so a folder or icon passed as none overwrites the
        // stored one with null.
        Json row = Json::object();
        row["id"] = toJson(docId);
        row["user_id"] = toJson(*uid);
        row["folder_id"] = optionalText(folderId);
        row["name"] = toJson(name);
        row["preview"] = toJson(preview);
        row["name_manually_set"] = nameManuallySet;
        row["content"] = std::move(content);
        row["icon"] = optionalText(icon);
        // The time comes from this client's clock, and both lists sort by it, newest first.
        row["updated_at"] = toJson(timeText(m_engine.clock().now()));
        // Conflicts are resolved on `id`, so saving the same document again replaces its row
        // instead of adding a second one.
        auto pending = _upsert(kNotesTable, std::move(row), QStringLiteral("id"), false);
        co_await pending;
    } catch (...) {
        logFailed("saveNotesDoc");
    }
}

QCoro::Task<std::optional<Json>> SupabaseSync::loadNotesDocContent(QString docId)
{
    const auto uid = userId();
    if (!uid)
        co_return std::nullopt;
    try {
        QUrlQuery query = ownRow(*uid, docId);
        addParam(query, QStringLiteral("select"), QStringLiteral("content"));
        addParam(query, QStringLiteral("limit"), QStringLiteral("1"));
        auto pending = _select(kNotesTable, query);
        const QList<Json> rows = co_await pending;
        if (rows.isEmpty())
            co_return std::nullopt;
        // Points into `rows`, which lives only as long as this coroutine, so the answer below is a
        // copy. Content that is missing reads as none, just like a missing row.
        const Json* content = optObject(rows.first(), "content");
        if (!content)
            co_return std::nullopt;
        co_return *content;
    } catch (...) {
        logFailed("loadNotesDocContent");
    }
    co_return std::nullopt;
}

QCoro::Task<QList<Json>> SupabaseSync::listNotesDocs(std::optional<QString> folderId)
{
    const auto uid = userId();
    if (!uid)
        co_return QList<Json>();
    try {
        QUrlQuery query;
        addParam(query, QStringLiteral("select"), kListColumns);
        addParam(query, QStringLiteral("user_id"), QStringLiteral("eq.") + *uid);
        // SQL equality never matches null, hence the separate operator. Folder `f1` gives `eq.f1`;
        // no folder gives `is.null`, which lists only the documents outside any folder, not all of
        // them.
        addParam(query, QStringLiteral("folder_id"),
                 folderId ? QStringLiteral("eq.") + *folderId : QStringLiteral("is.null"));
        addParam(query, QStringLiteral("order"), QStringLiteral("updated_at.desc"));
        auto pending = _select(kNotesTable, query);
        // Awaited inside the try on purpose: handing the task on unawaited would let its failure
        // bypass the catch.
        co_return co_await pending;
    } catch (...) {
        logFailed("listNotesDocs");
    }
    co_return QList<Json>();
}

QCoro::Task<QList<Json>> SupabaseSync::listAllNotesDocs()
{
    const auto uid = userId();
    if (!uid)
        co_return QList<Json>();
    try {
        QUrlQuery query;
        addParam(query, QStringLiteral("select"), kListAllColumns);
        addParam(query, QStringLiteral("user_id"), QStringLiteral("eq.") + *uid);
        addParam(query, QStringLiteral("order"), QStringLiteral("updated_at.desc"));
        auto pending = _select(kNotesTable, query);
        co_return co_await pending;
    } catch (...) {
        logFailed("listAllNotesDocs");
    }
    co_return QList<Json>();
}

QCoro::Task<> SupabaseSync::renameNotesDoc(QString docId, QString name, bool nameManuallySet)
{
    const auto uid = userId();
    if (!uid)
        co_return;
    try {
        Json changes = Json::object();
        // The name and its flag travel in one request, so they cannot end up stored apart.
        // `updated_at` is not sent.
        changes["name"] = toJson(name);
        changes["name_manually_set"] = nameManuallySet;
        auto pending = _updateNotesDoc(*uid, docId, std::move(changes));
        co_await pending;
    } catch (...) {
        logFailed("renameNotesDoc");
    }
}

QCoro::Task<> SupabaseSync::setNotesDocIcon(QString docId, std::optional<QString> icon)
{
    const auto uid = userId();
    if (!uid)
        co_return;
    try {
        Json changes = Json::object();
        // None is sent as null and removes the icon.
        changes["icon"] = optionalText(icon);
        auto pending = _updateNotesDoc(*uid, docId, std::move(changes));
        co_await pending;
    } catch (...) {
        logFailed("setNotesDocIcon");
    }
}

QCoro::Task<> SupabaseSync::deleteNotesDoc(QString docId)
{
    const auto uid = userId();
    if (!uid)
        co_return;
    // Needed because this method uses the object again after a suspension, during which it may be
    // destroyed. The other methods here touch no member after their await.
    const ObjectGuard alive(this);
    {
        // The publication is withdrawn before the row goes. This step is outside the try below, so
        // an exception from it would reach the caller and leave the row in place.
        auto withdrawing =
            unpublishBeforeDelete(m_engine, docId, QStringLiteral("note"), QStringLiteral("note"));
        co_await withdrawing;
        if (!alive)
            co_return;
    }
    try {
        // Uses the user id read at the start, so a change of session during the withdrawal does
        // not redirect the delete.
        auto pending = _delete(kNotesTable, ownRow(*uid, docId));
        co_await pending;
    } catch (...) {
        logFailed("deleteNotesDoc");
    }
}

} // namespace tavora
