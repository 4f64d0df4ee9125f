/*
 * Turns operations on notes into REST requests on one table and their answers into JSON rows. Each
 * operation first asks the client for the current user and stops there when nobody is signed in;
 * the id found then goes into the query or the saved row. The two lists share _list, the partial
 * changes share _update and the fetches share _fetchRow. Failures are caught and logged at this
 * level, except in the fetches, which let them through to the caller.
 */
#include "notes_document_rows.h"

#include "src/core/async.h"

#include "src/core/clock.h"
#include "src/core/log.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/library_rows.h"
#include "src/shared/data/rest_requests.h"
#include "src/shared/data/sync/artifact_unpublisher.h"

namespace tavora::notes {

using namespace rest_requests;

namespace {

const QString kNotesTable = QStringLiteral("notes_documents");
// The content is not among the columns, so a list does not transfer whole documents. The list of
// all notes also does without the preview and name_manually_set.
const QString kListColumns =
    QStringLiteral("id,name,preview,name_manually_set,folder_id,icon,updated_at");
const QString kListAllColumns = QStringLiteral("id,name,folder_id,icon,updated_at");

// To be called from within a catch block: the error is not passed in, so the text comes from the
// one being handled there.
void logNotesFailure(const char* operation)
{
    logLine(LogKind::Failure,
            QLatin1String(operation) + QStringLiteral(" failed: ") + caughtErrorText());
}

// The user's row with that id: both filters on every request, not only what row-level
// security would allow.
QUrlQuery ownNotesRow(const QString& uid, const QString& docId)
{
    QUrlQuery query;
    addParam(query, QStringLiteral("id"), eq(docId));
    addParam(query, QStringLiteral("user_id"), eq(uid));
    return query;
}

// A missing text becomes JSON null instead of a left-out key. The difference matters in a PATCH,
// where a left-out column keeps its value and null clears it: moving a note with no folder given
// sends "folder_id": null and so puts it at the root.
Json optionalNotesText(const std::optional<QString>& text)
{
    return text ? toJson(*text) : Json();
}

} // namespace

// Client and clock are kept as references and must outlive this object. The unpublisher is not
// looked up here but at each delete, so one provided later is still found.
NotesDocumentRows::NotesDocumentRows(BackendClient& client, Clock& clock,
                                     LazyPeer<ArtifactUnpublisher> unpublisher)
    : m_client(client), m_clock(clock), m_unpublisher(std::move(unpublisher))
{
}

NotesDocumentRows::~NotesDocumentRows() = default;

std::optional<QString> NotesDocumentRows::userId() const
{
    return m_client.currentUserId();
}

// Writes every column, so a caller has to pass the note's present folder and icon even when only
// the text changed: std::nullopt overwrites the stored value with null.
QCoro::Task<bool> NotesDocumentRows::saveNotesDoc(Json content, std::optional<QString> folderId,
                                                  std::optional<QString> icon, QString docId,
                                                  QString name, bool nameManuallySet,
                                                  QString preview,
                                                  std::optional<Timestamp> updatedAt)
{
    const auto uid = m_client.currentUserId();
    if (!uid)
        co_return false;
    try {
        Json row = Json::object();
        row["id"] = toJson(docId);
        row["user_id"] = toJson(*uid);
        row["folder_id"] = optionalNotesText(folderId);
        row["name"] = toJson(name);
        row["preview"] = toJson(preview);
        row["name_manually_set"] = nameManuallySet;
        row["content"] = std::move(content);
        row["icon"] = optionalNotesText(icon);
        // The lists sort by this time. A save stamped now moves the note to the front, while one
        // sent late with its original time takes the place that time gives it.
        row["updated_at"] = toJson(LibraryRows::timeText(updatedAt.value_or(m_clock.now())));
        // The conflict is decided by the id alone, not by id and user, so saving under an id that
        // another user holds does not create a second row beside his.
        auto pending =
            upsertRows(m_client, kNotesTable, std::move(row), QStringLiteral("id"), false);
        co_await pending;
    } catch (...) {
        logNotesFailure("saveNotesDoc");
        co_return false;
    }
    co_return true;
}

// None can mean signed out, no such row, content that is not an object, or a failed request. A
// caller that has to know whether the request failed uses fetchNotesDocContent instead.
QCoro::Task<std::optional<Json>> NotesDocumentRows::loadNotesDocContent(QString docId)
{
    const auto uid = m_client.currentUserId();
    if (!uid)
        co_return std::nullopt;
    try {
        QUrlQuery query = ownNotesRow(*uid, docId);
        addParam(query, QStringLiteral("select"), QStringLiteral("content"));
        addParam(query, QStringLiteral("limit"), QStringLiteral("1"));
        auto pending = selectRows(m_client, kNotesTable, query);
        const QList<Json> rows = co_await pending;
        if (rows.isEmpty())
            co_return std::nullopt;
        // Points into the row held by `rows`, so the content is copied out by co_return before the
        // list goes away.
        const Json* content = optObject(rows.first(), "content");
        if (!content)
            co_return std::nullopt;
        co_return *content;
    } catch (...) {
        logNotesFailure("loadNotesDocContent");
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<Json>> NotesDocumentRows::loadNotesDocRow(QString docId)
{
    const auto uid = m_client.currentUserId();
    if (!uid)
        co_return std::nullopt;
    try {
        QUrlQuery query = ownNotesRow(*uid, docId);
        addParam(query, QStringLiteral("select"), kListColumns);
        addParam(query, QStringLiteral("limit"), QStringLiteral("1"));
        auto pending = selectRows(m_client, kNotesTable, query);
        const QList<Json> rows = co_await pending;
        if (rows.isEmpty())
            co_return std::nullopt;
        co_return rows.first();
    } catch (...) {
        logNotesFailure("loadNotesDocRow");
    }
    co_return std::nullopt;
}

// Has no catch on purpose of its contract: whatever is thrown here, also for a missing user, is
// kept in the task and comes out where the caller awaits it, not at the call.
QCoro::Task<std::optional<Json>> NotesDocumentRows::_fetchRow(QString docId, QString columns)
{
    const auto uid = m_client.currentUserId();
    if (!uid)
        throw std::runtime_error("nobody is signed in");
    QUrlQuery query = ownNotesRow(*uid, docId);
    addParam(query, QStringLiteral("select"), columns);
    addParam(query, QStringLiteral("limit"), QStringLiteral("1"));
    auto pending = selectRows(m_client, kNotesTable, query);
    const QList<Json> rows = co_await pending;
    if (rows.isEmpty() || !rows.first().is_object())
        co_return std::nullopt;
    co_return rows.first();
}

QCoro::Task<std::optional<Json>> NotesDocumentRows::fetchNotesDocRow(QString docId)
{
    // Not a coroutine itself: it hands on the task of _fetchRow, whose frame owns the id and the
    // column list.
    return _fetchRow(std::move(docId), kListColumns);
}

QCoro::Task<std::optional<Json>> NotesDocumentRows::fetchNotesDocContent(QString docId)
{
    auto fetching = _fetchRow(std::move(docId), QStringLiteral("content"));
    // The row must stay in a local, as `content` points into it until the copy is returned. None
    // covers both a missing row and content that is not an object; a failed request has already
    // thrown at this await.
    const std::optional<Json> row = co_await fetching;
    const Json* content = row ? optObject(*row, "content") : nullptr;
    if (!content)
        co_return std::nullopt;
    co_return *content;
}

QCoro::Task<QList<Json>> NotesDocumentRows::listNotesDocs(std::optional<QString> folderId)
{
    // In SQL nothing equals null, so an equality filter would never find the notes at the root;
    // they need the "is.null" form.
    return _list(
        "listNotesDocs", kListColumns,
        {{QStringLiteral("folder_id"), folderId ? eq(*folderId) : QStringLiteral("is.null")}});
}

QCoro::Task<QList<Json>> NotesDocumentRows::listAllNotesDocs()
{
    return _list("listAllNotesDocs", kListAllColumns, {});
}

// The operation name is a bare pointer that is used after a suspension, so it has to outlive the
// request. The callers pass string literals, which last as long as the program.
QCoro::Task<QList<Json>> NotesDocumentRows::_list(const char* operation, QString columns,
                                                  QList<QPair<QString, QString>> filters)
{
    const auto uid = m_client.currentUserId();
    if (!uid)
        co_return QList<Json>();
    try {
        QUrlQuery query;
        addParam(query, QStringLiteral("select"), columns);
        addParam(query, QStringLiteral("user_id"), eq(*uid));
        // These come on top of the user filter and can only narrow the result. For the list of all
        // notes there are none.
        for (const auto& [key, value] : filters)
            addParam(query, key, value);
        addParam(query, QStringLiteral("order"), QStringLiteral("updated_at.desc"));
        auto pending = selectRows(m_client, kNotesTable, query);
        co_return co_await pending;
    } catch (...) {
        logNotesFailure(operation);
    }
    co_return QList<Json>();
}

QCoro::Task<bool> NotesDocumentRows::renameNotesDoc(QString docId, QString name,
                                                    bool nameManuallySet)
{
    Json changes = Json::object();
    changes["name"] = toJson(name);
    changes["name_manually_set"] = nameManuallySet;
    return _update("renameNotesDoc", std::move(docId), std::move(changes));
}

QCoro::Task<bool> NotesDocumentRows::moveNotesDoc(QString docId, std::optional<QString> folderId)
{
    Json changes = Json::object();
    changes["folder_id"] = optionalNotesText(folderId);
    return _update("moveNotesDoc", std::move(docId), std::move(changes));
}

QCoro::Task<bool> NotesDocumentRows::setNotesDocIcon(QString docId, std::optional<QString> icon)
{
    Json changes = Json::object();
    changes["icon"] = optionalNotesText(icon);
    return _update("setNotesDocIcon", std::move(docId), std::move(changes));
}

QCoro::Task<bool> NotesDocumentRows::setNotesDocEntry(QString docId, QString name,
                                                      bool nameManuallySet,
                                                      std::optional<QString> icon,
                                                      std::optional<QString> folderId)
{
    // The four columns travel in one request, so they change together or not at all. As in a save,
    // a missing icon or folder is written as null.
    Json changes = Json::object();
    changes["name"] = toJson(name);
    changes["name_manually_set"] = nameManuallySet;
    changes["icon"] = optionalNotesText(icon);
    changes["folder_id"] = optionalNotesText(folderId);
    return _update("setNotesDocEntry", std::move(docId), std::move(changes));
}

// Sends just the keys in `changes`; the other columns, updated_at among them, keep their values.
// As in _list, `operation` must be a string that outlives the request.
QCoro::Task<bool> NotesDocumentRows::_update(const char* operation, QString docId, Json changes)
{
    const auto uid = m_client.currentUserId();
    if (!uid)
        co_return false;
    try {
        // With return=minimal the answer carries no row, so true says that the request was
        // accepted, not that a row with this id was found.
        auto pending = m_client.sendChecked(
            "PATCH", QStringLiteral("/rest/v1/") + kNotesTable, ownNotesRow(*uid, docId),
            QByteArray::fromStdString(dumpJson(changes)), {{"Prefer", "return=minimal"}});
        co_await pending;
    } catch (...) {
        logNotesFailure(operation);
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> NotesDocumentRows::deleteNotesDoc(QString docId)
{
    // Read once, before the first suspension, so the delete stays bound to the user who asked for
    // it even if the session changes during the take-down.
    const auto uid = m_client.currentUserId();
    if (!uid)
        co_return false;
    // The take-down suspends, and this object may be destroyed in the meantime. The members used
    // below, m_client above all, may be touched only if the guard still holds after the await.
    const ObjectGuard alive(this);
    {
        // Comes before the delete so that the note's row still exists while its publication is
        // withdrawn. It stands outside the try below, whose catch reports failures of the delete
        // itself.
        auto withdrawing = unpublishBeforeDelete(m_unpublisher ? m_unpublisher() : nullptr, docId,
                                                 QStringLiteral("note"), QStringLiteral("note"));
        co_await withdrawing;
        if (!alive)
            co_return false;
    }
    try {
        auto pending = deleteRows(m_client, kNotesTable, ownNotesRow(*uid, docId));
        co_await pending;
    } catch (...) {
        logNotesFailure("deleteNotesDoc");
        co_return false;
    }
    co_return true;
}

} // namespace tavora::notes
