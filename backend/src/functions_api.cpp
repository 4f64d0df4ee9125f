/*
 * Serves the routes under /functions/v1: account deletion is done here, AI requests are passed on
 * to AiService. Deletion works in two stages: one transaction removes the rows of the caller's
 * stored objects and then the user, and after the commit the files named by the deleted rows are
 * removed from disk. The removal checks resolved paths against the bucket's folder before it
 * touches anything.
 */
#include "functions_api.h"

#include "ai_service.h"
#include "auth_api.h"
#include "database.h"
#include "database_pool.h"
#include "router.h"
#include "storage_keys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tavora::backend {

namespace {

// The added slash makes whole folder names count: "/data/ab" is not inside "/data/a".
bool isInside(const QString& path, const QString& dir)
{
    return path == dir || path.startsWith(dir + QLatin1Char('/'));
}

} // namespace

// The storage folder is made absolute and clean, as removeObjectFile() compares paths as text.
FunctionsApi::FunctionsApi(DatabasePool& pool, AuthApi& auth, StorageApi& storage,
                           const BackendOptions& options)
    : m_pool(pool), m_auth(auth),
      m_storageDir(QDir::cleanPath(QDir(options.storageDir).absolutePath())),
      m_ai(std::make_unique<AiService>(pool, auth, storage, options))
{
}

// Defined here, where AiService is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
FunctionsApi::~FunctionsApi() = default;

void FunctionsApi::setPublicUrl(const QString& url)
{
    m_ai->setPublicUrl(url);
}

void FunctionsApi::addRoutes(Router& router)
{
    router.add("POST", QStringLiteral("/functions/v1/delete-account"),
               [this](const HttpRequest& request) { return deleteAccount(request); });
    router.addAsync(
        "POST", QStringLiteral("/functions/v1/ai-service"),
        [this](HttpRequest request) { return m_ai->handle(std::move(request)); },
        AiService::errorResponse);
}

HttpResponse FunctionsApi::deleteAccount(const HttpRequest& request)
{
    // The id comes from the verified caller and the request's body is not read, so a caller can
    // only delete his own account.
    const AuthApi::Caller caller = m_auth.requireUser(request);
    Transaction transaction(m_pool.connection());
    // His objects: those he uploaded, those under his own folder and those of his decks.
    // Their rows go first, as the user's deletion would only clear their owner.
    const SqlResult objects = m_pool.connection().exec(
        QStringLiteral("delete from storage.objects o where o.owner = $1::uuid "
                       "or (o.bucket_id in ('public-artifacts', 'lecture-transcriptions') "
                       "    and split_part(o.name, '/', 1) = $2::text) "
                       "or (o.bucket_id in ('flashcard-images', 'flashcard-audio') "
                       "    and split_part(o.name, '/', 1) in "
                       "        (select d.id from public.decks d where d.user_id = $1::uuid)) "
                       "returning o.bucket_id, o.name"),
        {caller.userId, caller.userId});
    // Sessions, refresh tokens and every row he owns go with him.
    m_pool.connection().exec(QStringLiteral("delete from auth.users where id = $1::uuid"),
                             {caller.userId});
    // Files go only after the commit. A failure before this point rolls both deletions back with
    // every file still in place.
    transaction.commit();
    for (int row = 0; row < objects.rowCount(); ++row) {
        removeObjectFile(objects.text(row, u"bucket_id"), objects.text(row, u"name"));
    }
    return HttpResponse::json(200, {{QStringLiteral("deleted"), true}});
}

void FunctionsApi::removeObjectFile(const QString& bucket, const QString& key) const
{
    const QString bucketDir = m_storageDir + QLatin1Char('/') + bucket;
    const QString path = objectPath(bucketDir, key);
    if (path.isEmpty()) {
        return;
    }
    // Keys were checked when they were written; a folder swapped for a link since must still
    // not lead the removal elsewhere.
    const QString canonicalBucket = QFileInfo(bucketDir).canonicalFilePath();
    const QString canonicalParent = QFileInfo(QFileInfo(path).path()).canonicalFilePath();
    // canonicalFilePath() resolves links and is empty for a path that does not exist, so a folder
    // already gone ends here too.
    if (canonicalBucket.isEmpty() || canonicalParent.isEmpty() ||
        !isInside(canonicalParent, canonicalBucket)) {
        return;
    }
    QFile::remove(path);
    // Climbs from the file's folder: for "ada-d/ada-c/front.png" it tries "ada-d/ada-c", then
    // "ada-d", and stops before the bucket's own folder. rmdir() refuses a folder that still holds
    // something, which protects other objects.
    for (QString dir = QFileInfo(path).path(); dir.startsWith(bucketDir + QLatin1Char('/'));
         dir = QFileInfo(dir).path()) {
        if (!QDir().rmdir(dir)) {
            break; // not empty
        }
    }
}

} // namespace tavora::backend
