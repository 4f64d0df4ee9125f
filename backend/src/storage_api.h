#pragma once

#include "auth_api.h"
#include "backend_options.h"
#include "database.h"
#include "http.h"

#include <QString>
#include <optional>

namespace tavora::backend {

class AuthApi;
class Database;
class DatabasePool;
class Router;

// An error as the storage API spells it: {"statusCode": "404", "error", "message"}.
HttpResponse storageErrorResponse(const HttpError& error);

// Object storage under /storage/v1: files in fixed buckets, one folder per bucket below the
// storage folder (options.storageDir, else "storage" in the data directory or the current one),
// with their metadata in storage.objects.
class StorageApi {
public:
    StorageApi(DatabasePool& pool, AuthApi& auth, const BackendOptions& options);

    void addRoutes(Router& router);

    // The server's own writes and reads (the AI function's speech and images, the recordings
    // it transcribes), past the upload rules; keys are checked as for uploads (HttpError).
    void storeObject(const QString& bucket, const QString& key, const QString& ownerId,
                     const QString& contentType, const QByteArray& bytes);
    struct StoredObject {
        QByteArray bytes;
        QString contentType;
    };
    std::optional<StoredObject> readObject(const QString& bucket, const QString& key);

private:
    struct Target {
        QString bucket;
        QString key;
    };
    enum class Access { Read, Write };

    HttpResponse upload(const HttpRequest& request, bool update);
    HttpResponse download(const HttpRequest& request);
    HttpResponse remove(const HttpRequest& request);
    // POST object/copy ({bucketId, sourceKey, destinationKey, sourceDeckId}): a server-side
    // copy. In the card buckets the source must be a file of an attachment of a card of that
    // deck, which the caller may read.
    HttpResponse copy(const HttpRequest& request);
    // POST object/list/<bucket>: one folder level below a prefix, folders and objects.
    HttpResponse list(const HttpRequest& request, const QString& bucket);
    // POST object/sign/<bucket>/<key> ({expiresIn}) or object/sign/<bucket> ({expiresIn,
    // paths}): addresses that read the object without a token until they expire.
    HttpResponse sign(const HttpRequest& request, const QString& rest);
    // GET object/sign/<bucket>/<key>?token=...
    HttpResponse serveSigned(const HttpRequest& request, const QString& rest);
    // The caller's right to read an object that is there; throws 404 like a missing one.
    void requireRead(const AuthApi::Caller& caller, const Target& target);
    // A read as the user, under row-level security: in storage.objects, in the deck media
    // buckets, only the objects of decks whose row he may read.
    SqlResult selectAs(const QString& userId, const QString& sql, const QList<SqlParam>& params);

    // Bucket and key of a path below /storage/v1/object/; 404 or 400 when unusable.
    static Target parseTarget(const QString& rest);
    bool mayWrite(const QString& userId, const Target& target);
    QString bucketDir(const QString& bucket) const;
    // The file of an object, checked to stay inside its bucket even through symbolic links.
    QString filePath(const Target& target, bool createParents) const;
    HttpResponse serve(const Target& target);
    // Create: a new object only. Replace: an existing one only. Upsert: either.
    enum class WriteMode { Create, Replace, Upsert };
    // The object's row and file, or nothing when `mode` finds the key taken (Create) or free
    // (Replace); its id.
    std::optional<QString> write(const Target& target, const QString& ownerId,
                                 const QString& contentType, int maxAge, const QByteArray& bytes,
                                 WriteMode mode);
    // Temporary files of uploads that a crash cut short.
    void removeStrayUploads();

    DatabasePool& m_pool;
    AuthApi& m_auth;
    QString m_rootDir;
    QByteArray m_secret; // signs the tokens of signed addresses
    Clock m_clock;
};

} // namespace tavora::backend
