#pragma once

#include "http.h"

#include <QString>

namespace tavora::backend {

class AuthApi;
class Database;
class Router;

// The server functions under /functions/v1: "delete-account", which removes the caller's
// account with everything he owns, and "ai-service", not served yet.
class FunctionsApi {
public:
    // `storageDir` is the folder that holds one folder per bucket, as the storage endpoints
    // keep it.
    FunctionsApi(Database& database, AuthApi& auth, QString storageDir);

    void addRoutes(Router& router);

private:
    HttpResponse deleteAccount(const HttpRequest& request);
    HttpResponse aiService(const HttpRequest& request);
    // Removes an object's file and the folders it leaves empty, never leaving its bucket.
    void removeObjectFile(const QString& bucket, const QString& key) const;

    Database& m_database;
    AuthApi& m_auth;
    QString m_storageDir;
};

} // namespace tavora::backend
