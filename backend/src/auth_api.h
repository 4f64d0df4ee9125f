#pragma once

#include "backend_options.h"
#include "fair_queue.h"
#include "http.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <mutex>
#include <optional>
#include <qcoro/qcorotask.h>

namespace tavora::backend {

class Database;
class DatabasePool;
class Router;

// The account endpoints under /auth/v1: sign-up, the token grants (password, refresh_token,
// pkce), recovery by mail, the user record, sign-out and the local OAuth sign-in page.
class AuthApi {
public:
    AuthApi(DatabasePool& pool, const BackendOptions& options, QString outboxDir);

    void addRoutes(Router& router);
    // Base of the links put in mails; known once the server listens.
    void setPublicUrl(const QString& url) { m_publicUrl = url; }
    // The project key for clients without a user: an "anon" token signed with our secret.
    QByteArray anonKey() const;
    bool isAllowedRedirect(const QString& url) const;
    // For the other endpoints: the signed-in user's id, or nothing when the request carries
    // only the project key. Throws a 401 HttpError for a missing key or a bad token.
    std::optional<QString> requestUser(const HttpRequest& request);

    // Whose turn a request waits for on the database workers: the user of a bearer token whose
    // signature and expiry hold (whether its session lives is checked on the worker), else the
    // shared lane of account requests (/auth/v1) or of anonymous ones. Cheap enough for the
    // event loop.
    WorkLane laneOf(const HttpRequest& request) const;
    // The user of a good token, else the anonymous lane.
    WorkLane laneOfToken(const QByteArray& token) const;

    struct Caller {
        QString userId;
        QString sessionId;
    };
    // The signed-in user of a request (apikey and a live session's bearer token), else 401.
    Caller requireUser(const HttpRequest& request);

private:
    // Times of recent events per key, forgotten once they leave the window.
    // Used from the workers and the event loop alike.
    class EventWindow {
    public:
        // Adds an event for `key` unless it had `limit` in the window already.
        bool admit(const QString& key, qint64 nowMs, qint64 windowMs, qsizetype limit);
        // How many events `key` had in the window before `nowMs`.
        qsizetype count(const QString& key, qint64 nowMs, qint64 windowMs);
        void add(const QString& key, qint64 nowMs, qint64 windowMs);
        void remove(const QString& key, qint64 atMs);
        void clear(const QString& key);

    private:
        qsizetype countLocked(const QString& key, qint64 nowMs, qint64 windowMs);
        void addLocked(const QString& key, qint64 nowMs, qint64 windowMs);

        std::mutex m_mutex;
        QHash<QString, QList<qint64>> m_times;
    };

    struct Recovery {
        QString userId;
        QString redirectTo;
        QString codeChallenge;
        QString codeChallengeMethod;
    };

    QCoro::Task<HttpResponse> signUp(HttpRequest request);
    QCoro::Task<HttpResponse> token(HttpRequest request);
    QCoro::Task<HttpResponse> passwordGrant(QJsonObject body, QString address);
    HttpResponse refreshGrant(const QJsonObject& body);
    HttpResponse pkceGrant(const QJsonObject& body);
    HttpResponse recover(const HttpRequest& request);
    HttpResponse verifyLink(const HttpRequest& request);
    HttpResponse verifyPost(const HttpRequest& request);
    HttpResponse getUser(const HttpRequest& request);
    HttpResponse requestSharingEmail(const HttpRequest& request);
    HttpResponse confirmSharingEmail(const HttpRequest& request);
    QCoro::Task<HttpResponse> updateUser(HttpRequest request);
    // The password (its hash, when given) and metadata of an update, in one transaction; the
    // user as answered.
    QJsonObject storeUserUpdate(const Caller& caller, const std::optional<QJsonObject>& data,
                                const std::optional<QString>& hash);
    HttpResponse logout(const HttpRequest& request);
    HttpResponse authorizePage(const HttpRequest& request);
    QCoro::Task<HttpResponse> authorizeSubmit(HttpRequest request);
    HttpResponse health(const HttpRequest& request);

    void requireApiKey(const HttpRequest& request) const;
    QDateTime now() const { return m_options.clock(); }

    // PBKDF2 takes long by design; it runs on worker threads while the server goes on.
    QCoro::Task<QString> hashOffThread(const QString& password);
    QCoro::Task<bool> verifyOffThread(const QString& password, const QString& stored);
    // Checks a password sign-in against the failure limits and counts it as failed until
    // `signInSucceeded`; returns the time it was counted at.
    qint64 startSignIn(const QString& email, const QString& address);
    void signInSucceeded(const QString& email, const QString& address, qint64 startedMs);
    // Signs in with a password (the user's id) or throws invalid credentials.
    QCoro::Task<QString> checkPassword(QString email, QString password, QString address);

    QString createUser(const QString& email, const QString& passwordHash,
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
    // Runs after the answer to /recover, so that the answer is the same whether the address
    // has an account, and however long the mail takes.
    void sendRecoveryMail(const QString& email, const QString& redirectTo, const QString& challenge,
                          const QString& method);
    void writeRecoveryMail(const QString& email, const QString& link, const QByteArray& token);
    // Whoever holds an address gets the shares sent to it: metadata may name as "public_email"
    // only the login address, the one stored already, or one proved through the mail link.
    void checkPublicEmail(const QJsonObject& data, const QString& userId);
    void writeMail(const QString& kind, const QString& email, const QString& subject,
                   const QString& text, const QString& link, const QByteArray& token);
    QString validatedRedirect(const QString& redirectTo) const;
    QString authorizeForm(const QUrlQuery& fields, const QString& problem) const;

    DatabasePool& m_pool;
    const BackendOptions& m_options;
    QString m_outboxDir;
    QString m_publicUrl;
    // Checked against when an e-mail is unknown, so that the answer takes as long as for a
    // wrong password.
    QString m_decoyHash;
    EventWindow m_failedByAccount;
    EventWindow m_failedByAddress;
    EventWindow m_recoveryMails;
    EventWindow m_sharingMails;
    // Receives the work finished elsewhere; gone with us, so late results are dropped.
    QObject m_context;
    // Declared last: destroyed first, waiting for running hashes while m_context still exists.
    QThreadPool m_hashing;
};

} // namespace tavora::backend
