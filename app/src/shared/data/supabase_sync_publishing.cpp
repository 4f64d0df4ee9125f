/*
 * Publishes a user's exports to a public storage bucket, takes them down again, and reads public
 * decks and publications back, over Supabase's storage and REST endpoints. Publishing uploads the
 * file first, then writes the publication row that points at it, then a numbered revision row;
 * taking down goes the other way, files before row. Both start by finding the user's own row for a
 * source type and source id, which together with the user id identify a publication. The
 * coroutines suspend at network calls, so those that go on to use the object hold a guard and
 * check it after waking.
 */
#include "src/shared/data/supabase_sync.h"

#include <QUrl>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "src/core/async.h"
#include "src/core/engine_context.h"
#include "src/core/log.h"
#include "src/core/text.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/rest_requests.h"
#include "src/shared/data/supabase_artifact_unpublisher.h"

namespace tavora {

namespace {

const QString kArtifactsTable = QStringLiteral("public_artifacts");
const QString kRevisionsTable = QStringLiteral("public_artifact_revisions");

// Reads a string field without throwing. A missing key, a JSON null and a number all come back as
// nullopt, while an empty string counts as present, so callers that need a non-empty value test
// for that themselves.
std::optional<QString> textOf(const Json& row, std::string_view key)
{
    const auto it = row.find(key);
    if (it == row.end() || !it->is_string())
        return std::nullopt;
    return toQString(*it);
}

// A default-constructed Json is null, so an absent filter is sent as an explicit null instead of
// being dropped from the arguments. A present but empty text stays an empty string.
Json nullOr(const std::optional<QString>& text)
{
    return text ? toJson(*text) : Json();
}

// Each segment percent-encoded, so that "?", "#" or "%" in a file name stay part of the key.
QString encodeObjectPath(const QString& objectPath)
{
    // Splitting comes first because encoding the whole path would also turn its slashes into %2F.
    // With it, "u1/a#b.pdf" becomes "u1/a%23b.pdf" and keeps its two segments.
    QStringList segments = objectPath.split(u'/');
    for (QString& segment : segments)
        segment = QString::fromLatin1(QUrl::toPercentEncoding(segment));
    return segments.join(u'/');
}

// Route for writing an object. Reading goes through the separate "/object/public/" route, which
// publicArtifactUrl and downloadPublicArtifact build.
QString objectEndpoint(const QString& objectPath)
{
    return QStringLiteral("/storage/v1/object/") + kPublicArtifactsBucket.toString() + u'/' +
           encodeObjectPath(objectPath);
}

// The engine may shut down while a request is out; its services are gone then.
void ensureAlive(const ObjectGuard& alive)
{
    // Call this after a co_await and before touching members again. The throw unwinds the
    // coroutine without using the destroyed object, so code that must not swallow it keeps the
    // call outside its try block.
    if (!alive)
        throw std::runtime_error("the engine has shut down");
}

// Takes the overall hit count from the first row, so the list must not be empty;
// fetchPublicContent returns early in that case.
std::int64_t totalCountOf(const QList<Json>& rows)
{
    const Json& first = rows.first();
    const auto it = first.find("total_count");
    // Without a count the rows at hand are the best known total, which makes publicContentHasMore
    // answer false for a first page that is not overfull.
    if (it == first.end() || it->is_null())
        return rows.size();
    if (it->is_number_integer())
        return it->get<std::int64_t>();
    // A count may arrive as a JSON float; 41.0 becomes 41 and a fraction is cut towards zero.
    if (it->is_number_float())
        return static_cast<std::int64_t>(std::trunc(it->get<double>()));
    throw std::runtime_error("total_count is not a number");
}

} // namespace

// ---- pure helpers

QString safeArtifactSourceId(QStringView sourceId)
{
    // Works on single UTF-16 units and keeps only ASCII letters, digits, "_" and "-". "deck:12/ä"
    // becomes "deck_12__", and a character outside the basic plane becomes two underscores.
    // Different ids can therefore give the same result, so it serves for paths and not as an
    // identity; the database rows store the raw id.
    QString safe;
    safe.reserve(sourceId.size());
    for (const QChar c : sourceId) {
        const char16_t u = c.unicode();
        const bool kept = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') ||
                          (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
        safe.append(kept ? c : QChar(u'_'));
    }
    return safe;
}

QString safeArtifactFileName(QStringView fileName)
{
    // Replaces the characters that Windows refuses in file names. The slash matters for storage
    // too, as it would add a segment to the object path: "a/b?.pdf" becomes "a_b_.pdf". Spaces,
    // "#" and "%" survive here and are dealt with by encodeObjectPath when a URL is built.
    static constexpr QStringView kRefused = u"\\/:*?\"<>|";
    QString safe = fileName.toString();
    for (QChar& c : safe)
        if (kRefused.contains(c))
            c = u'_';
    return safe;
}

QString publishedArtifactTitle(QStringView title)
{
    // Trimming comes before the emptiness test, so a title of blanks also becomes "Untitled", and
    // surrounding blanks do not count towards the limit.
    const QString trimmed = title.trimmed().toString();
    if (trimmed.isEmpty())
        return QStringLiteral("Untitled");
    // The length is measured and cut in graphemes, not in QString units, so that a character made
    // of several units is not split. A title of exactly the maximum length is kept whole.
    if (graphemeCount(trimmed) <= kPublishedTitleMaxLength)
        return trimmed;
    return graphemeLeft(trimmed, kPublishedTitleMaxLength);
}

// Joins the two parts that tell one user's publications apart, for example "note:42". Code that
// looks up a key in the set from loadMyPublishedArtifactKeys has to build it in the same form,
// with the raw source id.
QString publishedArtifactKey(QStringView sourceType, QStringView sourceId)
{
    return sourceType.toString() + u':' + sourceId.toString();
}

// Builds the unencoded key that is stored in the rows, such as
// "u1/note/n_7/1700000000000000-plan.pdf" for source id "n:7". The time in microseconds gives a
// repeated publish its own file, so earlier revisions keep theirs. Encoding is left to the URL
// builders; doing it here as well would encode "%" twice.
QString publicArtifactObjectPath(const QString& userId, const QString& sourceType,
                                 const QString& sourceId, std::int64_t utcMicros,
                                 const QString& fileName)
{
    return userId + u'/' + sourceType + u'/' + safeArtifactSourceId(sourceId) + u'/' +
           QString::number(utcMicros) + u'-' + safeArtifactFileName(fileName);
}

// Pages count from zero, so the rows up to the end of this page are (page + 1) times the page
// size. With a size of 20, page 1 ends at row 40: a total of 40 gives false and 41 gives true. The
// product is widened to 64 bits before multiplying, so a large page number does not overflow int.
bool publicContentHasMore(int page, std::int64_t totalCount)
{
    return std::int64_t(page) * kPublicContentPageSize + kPublicContentPageSize < totalCount;
}

// ---- the engine's unpublisher

SupabaseArtifactUnpublisher::SupabaseArtifactUnpublisher(EngineContext& engine) : m_engine(engine)
{
}

// Looks the sync service up at the time of the call instead of keeping a pointer to it. Mind the
// argument order, source id before type: _findOwnArtifact takes them the other way round, and both
// are QString, so a swap compiles.
QCoro::Task<> SupabaseArtifactUnpublisher::unpublishArtifact(QString sourceId, QString sourceType)
{
    auto pending = m_engine.service<SupabaseSync>().unpublishArtifact(sourceId, sourceType);
    co_await pending;
}

void ensureArtifactUnpublisher(EngineContext& engine)
{
    // An unpublisher that is already registered stays in place, so calling this repeatedly does
    // not replace it.
    if (!engine.findService<ArtifactUnpublisher>())
        engine.provide<ArtifactUnpublisher>(std::make_unique<SupabaseArtifactUnpublisher>(engine));
}

// ---- URLs

QString SupabaseSync::publicArtifactShareUrl(const QString& artifactId) const
{
    // Strips all trailing slashes, since the appended part begins with its own. The artifact id
    // ends up behind "#", in the URL fragment, which a browser does not send to the server.
    QString site = m_client.settings().siteUrl.toString();
    while (site.endsWith(u'/'))
        site.chop(1);
    return site + QStringLiteral("/#/public/") + artifactId;
}

// Expects the plain storage path as stored in a row; encoding happens here.
QUrl SupabaseSync::publicArtifactUrl(const QString& objectPath) const
{
    return m_client.settings().endpoint(QStringLiteral("/storage/v1/object/public/") +
                                        kPublicArtifactsBucket.toString() + u'/' +
                                        encodeObjectPath(objectPath));
}

// ---- private helpers

QCoro::Task<std::optional<SupabaseSync::OwnArtifact>>
SupabaseSync::_findOwnArtifact(QString userId, QString sourceType, QString sourceId)
{
    // Filters on user, source type and source id, the same three columns publishArtifact names as
    // its conflict target, so at most one row is expected.
    QUrlQuery query;
    rest_requests::addParam(query, QStringLiteral("select"), QStringLiteral("id,storage_path"));
    rest_requests::addParam(query, QStringLiteral("user_id"), rest_requests::eq(userId));
    rest_requests::addParam(query, QStringLiteral("source_type"), rest_requests::eq(sourceType));
    rest_requests::addParam(query, QStringLiteral("source_id"), rest_requests::eq(sourceId));
    rest_requests::addParam(query, QStringLiteral("limit"), QStringLiteral("1"));
    auto pending = _select(kArtifactsTable, query);
    const QList<Json> rows = co_await pending;
    if (rows.isEmpty())
        co_return std::nullopt;
    const auto id = textOf(rows.first(), "id");
    // A row without a usable id is treated like no publication, because revisions and share links
    // hang on the id. A missing storage path is tolerated and becomes an empty string, which
    // _removeArtifactRevisionFiles skips.
    if (!id)
        co_return std::nullopt;
    co_return OwnArtifact{*id, textOf(rows.first(), "storage_path").value_or(QString())};
}

// Removes several objects in one request: the storage API takes their full keys in the body under
// "prefixes". They go in as JSON and not in the URL, so they are not percent-encoded. Callers pass
// a non-empty list.
QCoro::Task<> SupabaseSync::_removeArtifactObjects(QStringList objectPaths)
{
    Json prefixes = Json::array();
    for (const QString& path : objectPaths)
        prefixes.push_back(toJson(path));
    Json body = Json::object();
    body["prefixes"] = std::move(prefixes);
    auto pending = m_client.sendChecked(
        "DELETE", QStringLiteral("/storage/v1/object/") + kPublicArtifactsBucket.toString(), {},
        QByteArray::fromStdString(dumpJson(body)));
    co_await pending;
}

// Collects the current file and those of the recorded revisions, then deletes them together. With
// neither argument set it finishes without any request, which unpublishArtifact relies on when it
// found no row.
QCoro::Task<> SupabaseSync::_removeArtifactRevisionFiles(std::optional<QString> artifactId,
                                                         std::optional<QString> storagePath)
{
    const ObjectGuard alive(this);
    QStringList paths;
    // The current path is added before the revisions are read, so it is still removed when that
    // read fails.
    if (storagePath && !storagePath->isEmpty())
        paths.append(*storagePath);
    if (artifactId) {
        try {
            QUrlQuery query;
            rest_requests::addParam(query, QStringLiteral("select"),
                                    QStringLiteral("storage_path"));
            rest_requests::addParam(query, QStringLiteral("artifact_id"),
                                    rest_requests::eq(*artifactId));
            auto pending = _select(kRevisionsTable, query);
            const QList<Json> rows = co_await pending;
            for (const Json& row : rows) {
                const QString path = textOf(row, "storage_path").value_or(QString());
                // The newest revision normally names the same file as the publication row, so
                // duplicates are dropped.
                if (!path.isEmpty() && !paths.contains(path))
                    paths.append(path);
            }
        } catch (...) {
            logLine(LogKind::Warning,
                    QStringLiteral("Could not load revision files for removal: ") +
                        rest_requests::caughtErrorText());
        }
        // Stands outside the try block: inside it, the shutdown error would be caught and logged,
        // and the coroutine would go on to use a destroyed object.
        ensureAlive(alive);
    }
    if (paths.isEmpty())
        co_return;
    // A failure here is passed on to the caller, which then does not reach the deletion of its
    // row, so the publication can still be found for another attempt.
    auto removing = _removeArtifactObjects(paths);
    co_await removing;
}

// Calls a database function by name. An empty body and a JSON null both mean no answer and give
// nullopt; the shape of any other answer is for the caller to check.
QCoro::Task<std::optional<Json>> SupabaseSync::_rpcRows(QString name, Json arguments)
{
    auto pending = m_client.sendChecked("POST", QStringLiteral("/rest/v1/rpc/") + name, {},
                                        QByteArray::fromStdString(dumpJson(arguments)));
    const HttpReply reply = co_await pending;
    if (reply.body.trimmed().isEmpty())
        co_return std::nullopt;
    Json answer = parseJson(reply.body);
    if (answer.is_null())
        co_return std::nullopt;
    co_return answer;
}

// ---- publishing

QCoro::Task<QString> SupabaseSync::publishArtifact(ArtifactPublication publication)
{
    // Read once and used for the lookup, the path and both rows, so that one publish stays with
    // one user across its suspensions.
    const auto uid = userId();
    if (!uid)
        throw std::runtime_error("Sign in to publish this export.");
    const ObjectGuard alive(this);
    const QString title = publishedArtifactTitle(publication.title);
    const QString fileName = safeArtifactFileName(publication.fileName);

    auto finding = _findOwnArtifact(*uid, publication.sourceType, publication.sourceId);
    const std::optional<OwnArtifact> existing = co_await finding;
    ensureAlive(alive);

    // A first publication is revision 1. For an existing one the highest stored number is read by
    // descending order with limit 1, so 3 leads to 4. A failed read is logged and falls back to 1
    // instead of stopping the publish.
    std::int64_t revision = 1;
    if (existing) {
        try {
            QUrlQuery query;
            rest_requests::addParam(query, QStringLiteral("select"), QStringLiteral("revision"));
            rest_requests::addParam(query, QStringLiteral("artifact_id"),
                                    rest_requests::eq(existing->id));
            rest_requests::addParam(query, QStringLiteral("order"),
                                    QStringLiteral("revision.desc"));
            rest_requests::addParam(query, QStringLiteral("limit"), QStringLiteral("1"));
            auto reading = _select(kRevisionsTable, query);
            const QList<Json> rows = co_await reading;
            if (!rows.isEmpty())
                if (const auto highest = optInt(rows.first(), "revision"))
                    revision = *highest + 1;
        } catch (...) {
            logLine(LogKind::Warning, QStringLiteral("Could not read public artifact revisions: ") +
                                          rest_requests::caughtErrorText());
            revision = 1;
        }
        ensureAlive(alive);
    }

    // One reading of the clock serves both the object path and updated_at, so the two agree.
    const Timestamp now = m_engine.clock().nowUtc();
    const QString objectPath =
        publicArtifactObjectPath(*uid, publication.sourceType, publication.sourceId,
                                 now.microsecondsSinceEpoch(), publication.fileName);
    // With "x-upsert" set to false the storage refuses to overwrite an existing object; the time
    // in the path is what gives a repeated publish a new key. The cache lifetime of 3600 seconds
    // suits this, as new content comes under a new path.
    QList<QPair<QByteArray, QByteArray>> uploadHeaders{
        {QByteArrayLiteral("Content-Type"), publication.mimeType.toUtf8()},
        {QByteArrayLiteral("cache-control"), QByteArrayLiteral("3600")},
        {QByteArrayLiteral("x-upsert"), QByteArrayLiteral("false")},
    };
    auto uploading = m_client.sendChecked("POST", objectEndpoint(objectPath), {}, publication.bytes,
                                          std::move(uploadHeaders));
    co_await uploading;
    ensureAlive(alive);

    Json counts = Json::object();
    for (const auto& [kind, count] : publication.itemCounts)
        counts[kind.toStdString()] = count;

    // The row is written only after the upload has succeeded, so a publication never points at a
    // file that was not stored. It carries no id: on a conflict the existing row keeps its own.
    Json row = Json::object();
    row["user_id"] = toJson(*uid);
    row["source_type"] = toJson(publication.sourceType);
    row["source_id"] = toJson(publication.sourceId);
    row["title"] = toJson(title);
    row["description"] = toJson(publication.description);
    row["storage_path"] = toJson(objectPath);
    row["file_name"] = toJson(fileName);
    row["mime_type"] = toJson(publication.mimeType);
    row["search_text"] = toJson(publication.searchText);
    row["item_counts"] = counts;
    row["updated_at"] = toJson(now.toIsoText());

    QString artifactId;
    // The error is kept in a variable because C++ does not allow co_await inside a catch handler,
    // and the cleanup below has to await.
    std::exception_ptr failure;
    try {
        QUrlQuery query;
        // Publishing the same source again hits this conflict target and merges into the existing
        // row. Its id stays the same, and with it the share link already handed out.
        rest_requests::addParam(query, QStringLiteral("on_conflict"),
                                QStringLiteral("user_id,source_type,source_id"));
        rest_requests::addParam(query, QStringLiteral("select"), QStringLiteral("id"));
        auto writing =
            m_client.sendChecked("POST", QStringLiteral("/rest/v1/") + kArtifactsTable, query,
                                 QByteArray::fromStdString(dumpJson(row)),
                                 {{"Prefer", "resolution=merge-duplicates,return=representation"}});
        const HttpReply reply = co_await writing;
        const Json written = parseJson(reply.body);
        // Accepts a list of rows or a single object. Any other shape yields no id and throws
        // inside the try block, so it also leads to the removal of the upload.
        const Json& first = written.is_array() && !written.empty() ? written.front() : written;
        const auto id = first.is_object() ? textOf(first, "id") : std::nullopt;
        if (!id || id->isEmpty())
            throw std::runtime_error("the backend answered no publication id");
        artifactId = *id;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The row never pointed at the new file: take it out again.
        if (alive) {
            // A failing cleanup is only logged, so the caller gets the error that stopped the
            // publish and not one from the cleanup.
            try {
                auto removing = _removeArtifactObjects({objectPath});
                co_await removing;
            } catch (...) {
                logLine(LogKind::Warning, QStringLiteral("Could not remove unpublished upload: ") +
                                              rest_requests::caughtErrorText());
            }
        }
        std::rethrow_exception(failure);
    }
    ensureAlive(alive);

    // Records this version's own path and texts, since the publication row holds just the latest.
    // Removal later finds older files through these rows.
    Json revisionRow = Json::object();
    revisionRow["artifact_id"] = toJson(artifactId);
    revisionRow["user_id"] = toJson(*uid);
    revisionRow["revision"] = revision;
    revisionRow["storage_path"] = toJson(objectPath);
    revisionRow["title"] = toJson(title);
    revisionRow["description"] = toJson(publication.description);
    revisionRow["file_name"] = toJson(fileName);
    revisionRow["mime_type"] = toJson(publication.mimeType);
    revisionRow["item_counts"] = counts;
    // By now the publication is live, so a failed insert is logged and the share link is still
    // returned.
    try {
        auto inserting = m_client.sendChecked("POST", QStringLiteral("/rest/v1/") + kRevisionsTable,
                                              {}, QByteArray::fromStdString(dumpJson(revisionRow)),
                                              {{"Prefer", "return=minimal"}});
        co_await inserting;
    } catch (...) {
        logLine(LogKind::Warning, QStringLiteral("Could not save public artifact revision: ") +
                                      rest_requests::caughtErrorText());
    }
    ensureAlive(alive);
    co_return publicArtifactShareUrl(artifactId);
}

// ---- taking down

QCoro::Task<> SupabaseSync::unpublishArtifact(QString sourceId, QString sourceType)
{
    const auto uid = userId();
    if (!uid)
        throw std::runtime_error("Sign in to unpublish this export.");
    const ObjectGuard alive(this);
    // The id has to be looked up before anything is deleted, because the revision files are found
    // through it.
    auto finding = _findOwnArtifact(*uid, sourceType, sourceId);
    const std::optional<OwnArtifact> existing = co_await finding;
    ensureAlive(alive);

    // Without a publication this is an empty step, and the delete below is still sent with the
    // same three filters.
    auto removing = existing ? _removeArtifactRevisionFiles(existing->id, existing->storagePath)
                             : _removeArtifactRevisionFiles(std::nullopt, std::nullopt);
    co_await removing;
    ensureAlive(alive);

    QUrlQuery query;
    rest_requests::addParam(query, QStringLiteral("user_id"), rest_requests::eq(*uid));
    rest_requests::addParam(query, QStringLiteral("source_type"), rest_requests::eq(sourceType));
    rest_requests::addParam(query, QStringLiteral("source_id"), rest_requests::eq(sourceId));
    // The row goes last: once it is deleted, a further attempt could no longer learn the artifact
    // id and the file paths from it.
    auto deleting = _delete(kArtifactsTable, query);
    co_await deleting;
}

QCoro::Task<> SupabaseSync::unpublishArtifactById(QString artifactId)
{
    const auto uid = userId();
    if (!uid)
        throw std::runtime_error("Sign in to make this private.");
    const ObjectGuard alive(this);

    QUrlQuery lookup;
    rest_requests::addParam(lookup, QStringLiteral("select"), QStringLiteral("id,storage_path"));
    rest_requests::addParam(lookup, QStringLiteral("id"), rest_requests::eq(artifactId));
    // The user filter makes somebody else's id look like a missing one, so both end in the same
    // error before any file is touched.
    rest_requests::addParam(lookup, QStringLiteral("user_id"), rest_requests::eq(*uid));
    auto finding = _select(kArtifactsTable, lookup);
    const QList<Json> rows = co_await finding;
    ensureAlive(alive);
    if (rows.isEmpty())
        throw std::runtime_error("This publication is not owned by the signed-in user.");

    auto removing = _removeArtifactRevisionFiles(artifactId, textOf(rows.first(), "storage_path"));
    co_await removing;
    ensureAlive(alive);

    QUrlQuery query;
    rest_requests::addParam(query, QStringLiteral("id"), rest_requests::eq(artifactId));
    // The owner condition is repeated so that the delete itself is limited to the user's own row.
    rest_requests::addParam(query, QStringLiteral("user_id"), rest_requests::eq(*uid));
    auto deleting = _delete(kArtifactsTable, query);
    co_await deleting;
}

// ---- reading one's own publications

QCoro::Task<QList<Json>> SupabaseSync::loadPublishedArtifactRevisions(QString documentId)
{
    // Being signed out, having no publication and a failed request all give an empty list, so
    // callers cannot tell these apart; the last is logged.
    const auto uid = userId();
    if (!uid)
        co_return {};
    try {
        const ObjectGuard alive(this);
        auto finding = _findOwnArtifact(*uid, QStringLiteral("note"), documentId);
        const std::optional<OwnArtifact> existing = co_await finding;
        // Inside the try block on purpose or not, the effect is that a shutdown is logged and
        // answered with an empty list, with no further use of the object.
        ensureAlive(alive);
        if (!existing)
            co_return {};
        QUrlQuery query;
        rest_requests::addParam(
            query, QStringLiteral("select"),
            QStringLiteral("id,revision,title,description,file_name,mime_type,item_counts,"
                           "created_at"));
        rest_requests::addParam(query, QStringLiteral("artifact_id"),
                                rest_requests::eq(existing->id));
        rest_requests::addParam(query, QStringLiteral("order"), QStringLiteral("revision.desc"));
        auto reading = _select(kRevisionsTable, query);
        QList<Json> rows = co_await reading;
        // One malformed row rejects the whole list, so callers can rely on getting objects only.
        for (const Json& row : rows)
            if (!row.is_object())
                throw std::runtime_error("a revision row is not an object");
        co_return rows;
    } catch (...) {
        logLine(LogKind::Warning, QStringLiteral("loadPublishedArtifactRevisions failed: ") +
                                      rest_requests::caughtErrorText());
    }
    co_return {};
}

// Looks up folders only. Nullopt means signed out or not published; unlike the revision list
// above, request errors and a shutdown reach the caller as exceptions.
QCoro::Task<std::optional<QString>> SupabaseSync::loadPublishedArtifactShareUrl(QString folderId)
{
    const auto uid = userId();
    if (!uid)
        co_return std::nullopt;
    const ObjectGuard alive(this);
    auto finding = _findOwnArtifact(*uid, QStringLiteral("folder"), folderId);
    const std::optional<OwnArtifact> existing = co_await finding;
    ensureAlive(alive);
    if (!existing)
        co_return std::nullopt;
    co_return publicArtifactShareUrl(existing->id);
}

QCoro::Task<QSet<QString>> SupabaseSync::loadMyPublishedArtifactKeys()
{
    QSet<QString> keys;
    const auto uid = userId();
    if (!uid)
        co_return keys;
    try {
        QUrlQuery query;
        rest_requests::addParam(query, QStringLiteral("select"),
                                QStringLiteral("source_type,source_id"));
        rest_requests::addParam(query, QStringLiteral("user_id"), rest_requests::eq(*uid));
        auto reading = _select(kArtifactsTable, query);
        const QList<Json> rows = co_await reading;
        for (const Json& row : rows) {
            const auto type = textOf(row, "source_type");
            const auto id = textOf(row, "source_id");
            // Rows lacking either part are skipped, as half a key would match nothing.
            if (type && id)
                keys.insert(publishedArtifactKey(*type, *id));
        }
    } catch (...) {
        logLine(LogKind::Failure, QStringLiteral("loadMyPublishedArtifactKeys failed: ") +
                                      rest_requests::caughtErrorText());
        // Drops what was gathered before the error, so the result is either the complete set or an
        // empty one.
        keys.clear();
    }
    co_return keys;
}

// ---- public content

QCoro::Task<PublicContentPage> SupabaseSync::fetchPublicContent(std::optional<QString> contentType,
                                                                int page,
                                                                std::optional<QString> query,
                                                                std::optional<QString> schoolId,
                                                                std::optional<QString> subject)
{
    PublicContentPage result;
    try {
        Json arguments = Json::object();
        // A missing search text is sent as an empty string, while the other missing filters are
        // sent as null.
        arguments["p_query"] = toJson(query.value_or(QString()));
        arguments["p_subject"] = nullOr(subject);
        arguments["p_content_type"] = nullOr(contentType);
        arguments["p_school_id"] = nullOr(schoolId);
        arguments["p_page"] = page;
        arguments["p_page_size"] = kPublicContentPageSize;
        auto calling = _rpcRows(QStringLiteral("search_public_content"), std::move(arguments));
        const std::optional<Json> answer = co_await calling;
        if (!answer)
            co_return result;
        if (!answer->is_array())
            throw std::runtime_error("the search answered no list of rows");
        QList<Json> rows;
        for (const Json& row : *answer) {
            if (!row.is_object())
                throw std::runtime_error("a search row is not an object");
            rows.append(row);
        }
        if (rows.isEmpty())
            co_return result;
        // The total has to be read before the rows are moved into the result on the next line.
        const std::int64_t total = totalCountOf(rows);
        result.decks = std::move(rows);
        result.totalCount = total;
        result.hasMore = publicContentHasMore(page, total);
    } catch (...) {
        logLine(LogKind::Failure,
                QStringLiteral("fetchPublicContent failed: ") + rest_requests::caughtErrorText());
        // Resets fields that may already be filled, so that a failure gives the same empty page as
        // a search without hits.
        result = PublicContentPage{};
    }
    co_return result;
}

// Checks the deck, then the reader's block list, and only then loads the cards. A missing deck, a
// private one and a blocked owner all give an empty list; request errors are thrown.
QCoro::Task<QList<Json>> SupabaseSync::fetchPublicDeckCards(QString deckId)
{
    const auto uid = userId();
    const ObjectGuard alive(this);
    QUrlQuery deckQuery;
    rest_requests::addParam(deckQuery, QStringLiteral("select"),
                            QStringLiteral("is_public,user_id"));
    rest_requests::addParam(deckQuery, QStringLiteral("id"), rest_requests::eq(deckId));
    auto readingDeck = _select(QStringLiteral("decks"), deckQuery);
    const QList<Json> decks = co_await readingDeck;
    ensureAlive(alive);
    if (decks.isEmpty() || !decks.first().is_object())
        co_return {};
    const Json& deck = decks.first();
    const auto isPublic = deck.find("is_public");
    // Only a real boolean true counts as public. A missing field, null or the text "true" closes
    // the deck.
    if (isPublic == deck.end() || !isPublic->is_boolean() || !isPublic->get<bool>())
        co_return {};

    const auto owner = textOf(deck, "user_id");
    // The check needs both a signed-in reader and a known owner, so signed-out readers skip it. It
    // asks whether the reader blocked the owner, not the reverse.
    if (uid && owner && !owner->isEmpty()) {
        QUrlQuery blockQuery;
        rest_requests::addParam(blockQuery, QStringLiteral("select"),
                                QStringLiteral("blocked_user_id"));
        rest_requests::addParam(blockQuery, QStringLiteral("blocker_id"), rest_requests::eq(*uid));
        rest_requests::addParam(blockQuery, QStringLiteral("blocked_user_id"),
                                rest_requests::eq(*owner));
        rest_requests::addParam(blockQuery, QStringLiteral("limit"), QStringLiteral("1"));
        auto readingBlock = _select(QStringLiteral("blocked_users"), blockQuery);
        const QList<Json> blocks = co_await readingBlock;
        ensureAlive(alive);
        if (!blocks.isEmpty())
            co_return {};
    }

    QUrlQuery cardQuery;
    // The nested "card_attachments(...)" makes the REST layer embed the related attachment rows in
    // each card, which saves a request per card.
    rest_requests::addParam(cardQuery, QStringLiteral("select"),
                            QStringLiteral("id,prompt,answer,options,table_data,diagram_data,"
                                           "card_attachments(storage_key,mime_type,side,label)"));
    rest_requests::addParam(cardQuery, QStringLiteral("deck_id"), rest_requests::eq(deckId));
    rest_requests::addParam(cardQuery, QStringLiteral("deleted"), QStringLiteral("eq.false"));
    rest_requests::addParam(cardQuery, QStringLiteral("order"), QStringLiteral("updated_at.desc"));
    auto readingCards = _select(QStringLiteral("cards"), cardQuery);
    co_return co_await readingCards;
}

// An unknown id and a failure both give nullopt, the latter with a log entry. The function answers
// with a list, of which the first row is returned.
QCoro::Task<std::optional<Json>> SupabaseSync::fetchPublicArtifact(QString artifactId)
{
    try {
        Json arguments = Json::object();
        arguments["p_id"] = toJson(artifactId);
        auto calling = _rpcRows(QStringLiteral("get_public_artifact"), std::move(arguments));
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
                QStringLiteral("fetchPublicArtifact failed: ") + rest_requests::caughtErrorText());
    }
    co_return std::nullopt;
}

// An empty path, a leading slash and "a//b" all produce an empty segment and are refused as well.
// The test is needed besides the encoding, because percent-encoding leaves dots unchanged.
QCoro::Task<QByteArray> SupabaseSync::downloadPublicArtifact(QString objectPath)
{
    // The path comes from somebody else's row: dot segments would lead the request, with the
    // user's token, out of the bucket.
    for (const QString& segment : objectPath.split(u'/'))
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            throw std::runtime_error("Invalid file path");
    auto pending = m_client.sendChecked("GET", QStringLiteral("/storage/v1/object/public/") +
                                                   kPublicArtifactsBucket.toString() + u'/' +
                                                   encodeObjectPath(objectPath));
    const HttpReply reply = co_await pending;
    co_return reply.body;
}

// ---- moderation

QCoro::Task<> SupabaseSync::reportPublicDeck(QString deckId, QString details, QString reason)
{
    const auto uid = userId();
    if (!uid)
        throw std::runtime_error("Sign in to report public content.");
    Json row = Json::object();
    row["reporter_id"] = toJson(*uid);
    row["deck_id"] = toJson(deckId);
    row["reason"] = toJson(reason);
    const QString trimmed = details.trimmed();
    // Blank details are left out of the row instead of being stored as an empty text.
    if (!trimmed.isEmpty())
        row["details"] = toJson(trimmed);
    row["status"] = "open";
    // The conflict target is the pair of reporter and deck, so reports are keyed to one per user
    // and deck.
    auto pending = _upsert(QStringLiteral("public_deck_reports"), std::move(row),
                           QStringLiteral("reporter_id,deck_id"), false);
    co_await pending;
}

QCoro::Task<> SupabaseSync::blockPublicDeckOwner(QString ownerId)
{
    const auto uid = userId();
    if (!uid)
        throw std::runtime_error("Sign in to block a user.");
    // Checked before the request, since a self-block would make fetchPublicDeckCards hide the
    // user's own public decks.
    if (ownerId == *uid)
        throw std::runtime_error("You cannot block yourself.");
    Json row = Json::object();
    row["blocker_id"] = toJson(*uid);
    row["blocked_user_id"] = toJson(ownerId);
    // Writes the pair that fetchPublicDeckCards looks up, so the owner's decks come back empty for
    // this user afterwards.
    auto pending = _upsert(QStringLiteral("blocked_users"), std::move(row),
                           QStringLiteral("blocker_id,blocked_user_id"), false);
    co_await pending;
}

} // namespace tavora
