#pragma once

#include "backend_options.h"
#include "http.h"

#include <QString>

namespace tavora::backend {

class AuthApi;
class Database;
class Router;

// An error as the storage API spells it: {"statusCode": "404", "error", "message"}.
HttpResponse storageErrorResponse(const HttpError& error);

// Object storage under /storage/v1: files in fixed buckets, one folder per bucket below the
// storage folder (options.storageDir, else "storage" in the data directory or the current one),
// with their metadata in storage.objects.
class StorageApi {
public:
    StorageApi(Database& database, AuthApi& auth, const BackendOptions& options);

    void addRoutes(Router& router);

private:
    struct Target {
        QString bucket;
        QString key;
    };
    enum class Access { Read, Write };

    HttpResponse upload(const HttpRequest& request, bool update);
    HttpResponse download(const HttpRequest& request);
    HttpResponse remove(const HttpRequest& request);

    // Bucket and key of a path below /storage/v1/object/; 404 or 400 when unusable.
    static Target parseTarget(const QString& rest);
    bool mayWrite(const QString& userId, const Target& target);
    QString bucketDir(const QString& bucket) const;
    // The file of an object, checked to stay inside its bucket even through symbolic links.
    QString filePath(const Target& target, bool createParents) const;
    HttpResponse serve(const Target& target);

    Database& m_database;
    AuthApi& m_auth;
    QString m_rootDir;
};

} // namespace tavora::backend
