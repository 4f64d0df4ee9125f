#pragma once

#include "backend_options.h"
#include "http.h"

#include <QString>
#include <memory>

namespace tavora::backend {

class AiService;
class AuthApi;
class Database;
class DatabasePool;
class Router;
class StorageApi;

// The server functions under /functions/v1: "delete-account", which removes the caller's
// account with everything he owns, and "ai-service" (AiService).
class FunctionsApi {
public:
    // `options.storageDir` is the folder that holds one folder per bucket, as the storage
    // endpoints keep it.
    FunctionsApi(DatabasePool& pool, AuthApi& auth, StorageApi& storage,
                 const BackendOptions& options);
    ~FunctionsApi();

    void addRoutes(Router& router);
    void setPublicUrl(const QString& url);

private:
    HttpResponse deleteAccount(const HttpRequest& request);
    // Removes an object's file and the folders it leaves empty, never leaving its bucket.
    void removeObjectFile(const QString& bucket, const QString& key) const;

    DatabasePool& m_pool;
    AuthApi& m_auth;
    QString m_storageDir;
    std::unique_ptr<AiService> m_ai;
};

} // namespace tavora::backend
