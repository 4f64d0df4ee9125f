#pragma once

#include "backend_options.h"
#include "http.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace tavora::backend {

class Database;
class Router;

// The account endpoints under /auth/v1: sign-up, the token grants (password, refresh_token,
// pkce), recovery by mail, the user record, sign-out and the local OAuth sign-in page.
class AuthApi {
public:
    AuthApi(Database& database, const BackendOptions& options, QString outboxDir);

    void addRoutes(Router& router);
    // Base of the links put in mails; known once the server listens.
    void setPublicUrl(const QString& url) { m_publicUrl = url; }
    // The project key for clients without a user: an "anon" token signed with our secret.
    QByteArray anonKey() const;
    bool isAllowedRedirect(const QString& url) const;
    // For the other endpoints: the signed-in user's id, or nothing when the request carries
    // only the project key. Throws a 401 HttpError for a missing key or a bad token.
    std::optional<QString> requestUser(const HttpRequest& request);

    struct Caller {
        QString userId;
        QString sessionId;
    };
    // The signed-in user of a request (apikey and a live session's bearer token), else 401.
    Caller requireUser(const HttpRequest& request);

private:
    struct Recovery {
        QString userId;
        QString redirectTo;
        QString codeChallenge;
        QString codeChallengeMethod;
    };

    HttpResponse signUp(const HttpRequest& request);
    HttpResponse token(const HttpRequest& request);
    HttpResponse passwordGrant(const QJsonObject& body);
    HttpResponse refreshGrant(const QJsonObject& body);
    HttpResponse pkceGrant(const QJsonObject& body);
    HttpResponse recover(const HttpRequest& request);
    HttpResponse verifyLink(const HttpRequest& request);
    HttpResponse verifyPost(const HttpRequest& request);
    HttpResponse getUser(const HttpRequest& request);
    HttpResponse updateUser(const HttpRequest& request);
    HttpResponse logout(const HttpRequest& request);
    HttpResponse authorizePage(const HttpRequest& request);
    HttpResponse authorizeSubmit(const HttpRequest& request);

    void requireApiKey(const HttpRequest& request) const;
    QDateTime now() const { return m_options.clock(); }

    QString createUser(const QString& email, const QString& password,
                       const QJsonObject& userMetadata, const QString& provider);
    QJsonObject userJson(const QString& userId);
    // Opens a session and answers with its first token pair.
    QJsonObject openSession(const QString& userId, const QString& signInMethod);
    QJsonObject sessionJson(const QString& userId, const QString& sessionId,
                            const QByteArray& refreshToken, const QDateTime& issuedAt);
    QByteArray childToken(const QByteArray& parent) const;
    // Records a PKCE flow and returns the one-time code the client exchanges.
    QByteArray createFlow(const QString& userId, const QString& challenge, const QString& method,
                          const QString& signInMethod);
    Recovery consumeRecoveryToken(const QString& token);
    void writeRecoveryMail(const QString& email, const QString& link, const QByteArray& token);
    QString validatedRedirect(const QString& redirectTo) const;
    QString authorizeForm(const QUrlQuery& fields, const QString& problem) const;

    Database& m_database;
    const BackendOptions& m_options;
    QString m_outboxDir;
    QString m_publicUrl;
    // Checked against when an e-mail is unknown, so that the answer takes as long as for a
    // wrong password.
    QString m_decoyHash;
};

} // namespace tavora::backend
