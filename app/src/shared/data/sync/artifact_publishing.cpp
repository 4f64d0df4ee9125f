// Publishing the user's items: the public bucket's files and the publication rows.

#include "src/shared/data/sync/artifact_publishing.h"

#include <exception>
#include <stdexcept>

#include "src/core/clock.h"
#include "src/core/log.h"
#include "src/core/text.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/public_content_moderation_service.h"
#include "src/shared/data/rest_requests.h"
#include "src/shared/data/sync/sync_context.h"

namespace tavora {

using namespace rest_requests;

namespace {

const QString kArtifactsTable = QStringLiteral("public_artifacts");
const QString kRevisionsTable = QStringLiteral("public_artifact_revisions");

// Each segment percent-encoded, so that "?", "#" or "%" in a file name stay part of the key.
QString encodeObjectPath(const QString& objectPath)
{
    QStringList segments = objectPath.split(u'/');
    for (QString& segment : segments)
        segment = QString::fromLatin1(QUrl::toPercentEncoding(segment));
    return segments.join(u'/');
}

QString objectEndpoint(const QString& objectPath)
{
    return QStringLiteral("/storage/v1/object/") + kPublicArtifactsBucket.toString() + u'/' +
           encodeObjectPath(objectPath);
}

} // namespace

// ---- pure helpers

QString safeArtifactSourceId(QStringView sourceId)
{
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
    static constexpr QStringView kRefused = u"\\/:*?\"<>|";
    QString safe = fileName.toString();
    for (QChar& c : safe)
        if (kRefused.contains(c))
            c = u'_';
    return safe;
}

QString publishedArtifactTitle(QStringView title)
{
    const QString trimmed = title.trimmed().toString();
    if (trimmed.isEmpty())
        return QStringLiteral("Untitled");
    if (graphemeCount(trimmed) <= kPublishedTitleMaxLength)
        return trimmed;
    return graphemeLeft(trimmed, kPublishedTitleMaxLength);
}

QString publishedArtifactKey(QStringView sourceType, QStringView sourceId)
{
    return sourceType.toString() + u':' + sourceId.toString();
}

QString publicArtifactObjectPath(const QString& userId, const QString& sourceType,
                                 const QString& sourceId, std::int64_t utcMicros,
                                 const QString& fileName)
{
    return userId + u'/' + sourceType + u'/' + safeArtifactSourceId(sourceId) + u'/' +
           QString::number(utcMicros) + u'-' + safeArtifactFileName(fileName);
}

ArtifactPublishing::ArtifactPublishing(SyncContext& context) : m_context(context)
{
}

// ---- URLs

QString ArtifactPublishing::publicArtifactShareUrl(const QString& artifactId) const
{
    QString site = m_context.client().settings().siteUrl.toString();
    while (site.endsWith(u'/'))
        site.chop(1);
    return site + QStringLiteral("/#/public/") + artifactId;
}

QUrl ArtifactPublishing::publicArtifactUrl(const QString& objectPath) const
{
    return m_context.client().settings().endpoint(QStringLiteral("/storage/v1/object/public/") +
                                                  kPublicArtifactsBucket.toString() + u'/' +
                                                  encodeObjectPath(objectPath));
}

// ---- private helpers

QCoro::Task<std::optional<ArtifactPublishing::OwnArtifact>>
ArtifactPublishing::_findOwnArtifact(QString userId, QString sourceType, QString sourceId)
{
    QUrlQuery query;
    addParam(query, QStringLiteral("select"), QStringLiteral("id,storage_path"));
    addParam(query, QStringLiteral("user_id"), eq(userId));
    addParam(query, QStringLiteral("source_type"), eq(sourceType));
    addParam(query, QStringLiteral("source_id"), eq(sourceId));
    addParam(query, QStringLiteral("limit"), QStringLiteral("1"));
    auto pending = selectRows(m_context.client(), kArtifactsTable, query);
    const QList<Json> rows = co_await pending;
    if (rows.isEmpty())
        co_return std::nullopt;
    const auto id = looseString(rows.first(), "id");
    if (!id)
        co_return std::nullopt;
    co_return OwnArtifact{*id, looseString(rows.first(), "storage_path").value_or(QString())};
}

QCoro::Task<> ArtifactPublishing::_removeArtifactObjects(QStringList objectPaths)
{
    Json prefixes = Json::array();
    for (const QString& path : objectPaths)
        prefixes.push_back(toJson(path));
    Json body = Json::object();
    body["prefixes"] = std::move(prefixes);
    auto pending = m_context.client().sendChecked(
        "DELETE", QStringLiteral("/storage/v1/object/") + kPublicArtifactsBucket.toString(), {},
        QByteArray::fromStdString(dumpJson(body)));
    co_await pending;
}

QCoro::Task<> ArtifactPublishing::_removeArtifactRevisionFiles(std::optional<QString> artifactId,
                                                               std::optional<QString> storagePath)
{
    const ObjectGuard alive = m_context.guard();
    QStringList paths;
    if (storagePath && !storagePath->isEmpty())
        paths.append(*storagePath);
    if (artifactId) {
        try {
            QUrlQuery query;
            addParam(query, QStringLiteral("select"), QStringLiteral("storage_path"));
            addParam(query, QStringLiteral("artifact_id"), eq(*artifactId));
            auto pending = selectRows(m_context.client(), kRevisionsTable, query);
            const QStringList revisionPaths = columnTexts(co_await pending, "storage_path");
            for (const QString& path : revisionPaths)
                if (!path.isEmpty() && !paths.contains(path))
                    paths.append(path);
        } catch (...) {
            logLine(LogKind::Warning,
                    QStringLiteral("Could not load revision files for removal: ") +
                        caughtErrorText());
        }
        SyncContext::ensureAlive(alive);
    }
    if (paths.isEmpty())
        co_return;
    auto removing = _removeArtifactObjects(paths);
    co_await removing;
}

// ---- publishing

QCoro::Task<QString> ArtifactPublishing::publishArtifact(ArtifactPublication publication)
{
    // Every caller gets the check on the texts the search shows; the caller checks the
    // content of the file itself, which only it can read.
    if (const auto issue = PublicContentModerationService::issueInExport(
            {publication.title, publication.description, publication.fileName,
             publication.searchText}))
        throw std::runtime_error(issue->toStdString());
    const auto uid = m_context.userId();
    if (!uid)
        throw std::runtime_error("Sign in to publish this export.");
    const ObjectGuard alive = m_context.guard();
    const QString title = publishedArtifactTitle(publication.title);
    const QString fileName = safeArtifactFileName(publication.fileName);

    auto finding = _findOwnArtifact(*uid, publication.sourceType, publication.sourceId);
    const std::optional<OwnArtifact> existing = co_await finding;
    SyncContext::ensureAlive(alive);

    std::int64_t revision = 1;
    if (existing) {
        try {
            QUrlQuery query;
            addParam(query, QStringLiteral("select"), QStringLiteral("revision"));
            addParam(query, QStringLiteral("artifact_id"), eq(existing->id));
            addParam(query, QStringLiteral("order"), QStringLiteral("revision.desc"));
            addParam(query, QStringLiteral("limit"), QStringLiteral("1"));
            auto reading = selectRows(m_context.client(), kRevisionsTable, query);
            const QList<Json> rows = co_await reading;
            if (!rows.isEmpty())
                if (const auto highest = optInt(rows.first(), "revision"))
                    revision = *highest + 1;
        } catch (...) {
            logLine(LogKind::Warning, QStringLiteral("Could not read public artifact revisions: ") +
                                          caughtErrorText());
            revision = 1;
        }
        SyncContext::ensureAlive(alive);
    }

    const Timestamp now = m_context.clock().nowUtc();
    const QString objectPath =
        publicArtifactObjectPath(*uid, publication.sourceType, publication.sourceId,
                                 now.microsecondsSinceEpoch(), publication.fileName);
    QList<QPair<QByteArray, QByteArray>> uploadHeaders{
        {QByteArrayLiteral("Content-Type"), publication.mimeType.toUtf8()},
        {QByteArrayLiteral("cache-control"), QByteArrayLiteral("3600")},
        {QByteArrayLiteral("x-upsert"), QByteArrayLiteral("false")},
    };
    auto uploading = m_context.client().sendChecked("POST", objectEndpoint(objectPath), {},
                                                    publication.bytes, std::move(uploadHeaders));
    co_await uploading;
    SyncContext::ensureAlive(alive);

    Json counts = Json::object();
    for (const auto& [kind, count] : publication.itemCounts)
        counts[kind.toStdString()] = count;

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
    std::exception_ptr failure;
    try {
        QUrlQuery query;
        addParam(query, QStringLiteral("on_conflict"),
                 QStringLiteral("user_id,source_type,source_id"));
        addParam(query, QStringLiteral("select"), QStringLiteral("id"));
        auto writing = m_context.client().sendChecked(
            "POST", QStringLiteral("/rest/v1/") + kArtifactsTable, query,
            QByteArray::fromStdString(dumpJson(row)),
            {{"Prefer", "resolution=merge-duplicates,return=representation"}});
        const HttpReply reply = co_await writing;
        const Json written = parseJson(reply.body);
        const Json& first = written.is_array() && !written.empty() ? written.front() : written;
        const auto id = first.is_object() ? looseString(first, "id") : std::nullopt;
        if (!id || id->isEmpty())
            throw std::runtime_error("the backend answered no publication id");
        artifactId = *id;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The row never pointed at the new file: take it out again.
        if (alive) {
            try {
                auto removing = _removeArtifactObjects({objectPath});
                co_await removing;
            } catch (...) {
                logLine(LogKind::Warning, QStringLiteral("Could not remove unpublished upload: ") +
                                              caughtErrorText());
            }
        }
        std::rethrow_exception(failure);
    }
    SyncContext::ensureAlive(alive);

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
    try {
        auto inserting = m_context.client().sendChecked(
            "POST", QStringLiteral("/rest/v1/") + kRevisionsTable, {},
            QByteArray::fromStdString(dumpJson(revisionRow)), {{"Prefer", "return=minimal"}});
        co_await inserting;
    } catch (...) {
        logLine(LogKind::Warning,
                QStringLiteral("Could not save public artifact revision: ") + caughtErrorText());
    }
    SyncContext::ensureAlive(alive);
    co_return publicArtifactShareUrl(artifactId);
}

// ---- taking down

QCoro::Task<> ArtifactPublishing::unpublishArtifact(QString sourceId, QString sourceType)
{
    const auto uid = m_context.userId();
    if (!uid)
        throw std::runtime_error("Sign in to unpublish this export.");
    const ObjectGuard alive = m_context.guard();
    auto finding = _findOwnArtifact(*uid, sourceType, sourceId);
    const std::optional<OwnArtifact> existing = co_await finding;
    SyncContext::ensureAlive(alive);

    auto removing = existing ? _removeArtifactRevisionFiles(existing->id, existing->storagePath)
                             : _removeArtifactRevisionFiles(std::nullopt, std::nullopt);
    co_await removing;
    SyncContext::ensureAlive(alive);

    QUrlQuery query;
    addParam(query, QStringLiteral("user_id"), eq(*uid));
    addParam(query, QStringLiteral("source_type"), eq(sourceType));
    addParam(query, QStringLiteral("source_id"), eq(sourceId));
    auto deleting = deleteRows(m_context.client(), kArtifactsTable, query);
    co_await deleting;
}

QCoro::Task<> ArtifactPublishing::unpublishArtifactById(QString artifactId)
{
    const auto uid = m_context.userId();
    if (!uid)
        throw std::runtime_error("Sign in to make this private.");
    const ObjectGuard alive = m_context.guard();

    QUrlQuery lookup;
    addParam(lookup, QStringLiteral("select"), QStringLiteral("id,storage_path"));
    addParam(lookup, QStringLiteral("id"), eq(artifactId));
    addParam(lookup, QStringLiteral("user_id"), eq(*uid));
    auto finding = selectRows(m_context.client(), kArtifactsTable, lookup);
    const QList<Json> rows = co_await finding;
    SyncContext::ensureAlive(alive);
    if (rows.isEmpty())
        throw std::runtime_error("This publication is not owned by the signed-in user.");

    auto removing =
        _removeArtifactRevisionFiles(artifactId, looseString(rows.first(), "storage_path"));
    co_await removing;
    SyncContext::ensureAlive(alive);

    QUrlQuery query;
    addParam(query, QStringLiteral("id"), eq(artifactId));
    addParam(query, QStringLiteral("user_id"), eq(*uid));
    auto deleting = deleteRows(m_context.client(), kArtifactsTable, query);
    co_await deleting;
}

// ---- reading one's own publications

QCoro::Task<QList<Json>> ArtifactPublishing::loadPublishedArtifactRevisions(QString documentId)
{
    const auto uid = m_context.userId();
    if (!uid)
        co_return {};
    try {
        const ObjectGuard alive = m_context.guard();
        auto finding = _findOwnArtifact(*uid, QStringLiteral("note"), documentId);
        const std::optional<OwnArtifact> existing = co_await finding;
        SyncContext::ensureAlive(alive);
        if (!existing)
            co_return {};
        QUrlQuery query;
        addParam(query, QStringLiteral("select"),
                 QStringLiteral("id,revision,title,description,file_name,mime_type,item_counts,"
                                "created_at"));
        addParam(query, QStringLiteral("artifact_id"), eq(existing->id));
        addParam(query, QStringLiteral("order"), QStringLiteral("revision.desc"));
        auto reading = selectRows(m_context.client(), kRevisionsTable, query);
        QList<Json> rows = co_await reading;
        for (const Json& row : rows)
            if (!row.is_object())
                throw std::runtime_error("a revision row is not an object");
        co_return rows;
    } catch (...) {
        logLine(LogKind::Warning,
                QStringLiteral("loadPublishedArtifactRevisions failed: ") + caughtErrorText());
    }
    co_return {};
}

QCoro::Task<std::optional<QString>>
ArtifactPublishing::loadPublishedArtifactShareUrl(QString folderId)
{
    const auto uid = m_context.userId();
    if (!uid)
        co_return std::nullopt;
    const ObjectGuard alive = m_context.guard();
    auto finding = _findOwnArtifact(*uid, QStringLiteral("folder"), folderId);
    const std::optional<OwnArtifact> existing = co_await finding;
    SyncContext::ensureAlive(alive);
    if (!existing)
        co_return std::nullopt;
    co_return publicArtifactShareUrl(existing->id);
}

QCoro::Task<QSet<QString>> ArtifactPublishing::loadMyPublishedArtifactKeys()
{
    QSet<QString> keys;
    const auto uid = m_context.userId();
    if (!uid)
        co_return keys;
    try {
        QUrlQuery query;
        addParam(query, QStringLiteral("select"), QStringLiteral("source_type,source_id"));
        addParam(query, QStringLiteral("user_id"), eq(*uid));
        auto reading = selectRows(m_context.client(), kArtifactsTable, query);
        const QList<Json> rows = co_await reading;
        for (const Json& row : rows) {
            const auto type = looseString(row, "source_type");
            const auto id = looseString(row, "source_id");
            if (type && id)
                keys.insert(publishedArtifactKey(*type, *id));
        }
    } catch (...) {
        logLine(LogKind::Failure,
                QStringLiteral("loadMyPublishedArtifactKeys failed: ") + caughtErrorText());
        keys.clear();
    }
    co_return keys;
}

QCoro::Task<QByteArray> ArtifactPublishing::downloadPublicArtifact(QString objectPath,
                                                                   qint64 maxBytes)
{
    // The path comes from somebody else's row: dot segments would lead the request, with the
    // user's token, out of the bucket.
    for (const QString& segment : objectPath.split(u'/'))
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            throw std::runtime_error("Invalid file path");
    auto pending = m_context.client().getCapped(
        QStringLiteral("/storage/v1/object/public/") + kPublicArtifactsBucket.toString() + u'/' +
            encodeObjectPath(objectPath),
        maxBytes);
    const HttpReply reply = co_await pending;
    co_return reply.body;
}

} // namespace tavora
