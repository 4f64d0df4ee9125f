#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

#include "backend_settings.h"
#include "src/core/async.h"
#include "src/core/clock.h"
#include "src/core/json.h"
#include "src/shared/data/auth_event.h"

namespace tavora {

class Preferences;

// A failed backend call: the HTTP status (0 when the server was not reached), the server's
// error code and its message. what() is the message and never holds a token.
class BackendError : public std::runtime_error {
public:
    BackendError(int status, QString code, const QString& message);
    int status() const { return m_status; }
    const QString& code() const { return m_code; }
    bool isNetworkError() const { return m_status == 0; }

private:
    int m_status;
    QString m_code;
};

// fromJson reads leniently, as the sessions stored by earlier versions need: a member that is
// missing or of another type reads as empty.
struct AuthUser {
    QString id;
    QString email;
    Json metadata = Json::object(); // always an object

    static AuthUser fromJson(const Json& json);
    Json toJson() const;
};

struct AuthSession {
    QString accessToken;
    QString refreshToken;
    qint64 expiresAt = 0; // seconds since the epoch
    AuthUser user;

    // None when the object lacks a token or a user.
    static std::optional<AuthSession> fromJson(const Json& json);
    Json toJson() const;
};

struct HttpReply {
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    // The body as JSON; null when it is empty or no valid JSON.
    Json json() const;
    QByteArray header(const QByteArray& name) const;
};

struct SignUpResult {
    std::optional<AuthUser> user;
    std::optional<AuthSession> session;
};

enum class SignOutScope { global, local, others };

// The engine's client of the hosted backend: the session (kept in the preferences, refreshed
// before it expires and restored at start), the auth flows and authorised requests to the
// table, procedure, storage and function endpoints. One per engine; the engines of one
// program share the stored session through the preferences file.
class BackendClient : public QObject {
    Q_OBJECT
public:
    BackendClient(Preferences& preferences, Clock& clock,
                  BackendSettings settings = BackendSettings::fromBuild());
    ~BackendClient() override;

    const BackendSettings& settings() const { return m_settings; }

    // Restores the stored session; from then on currentSession() is valid. A restored
    // session that is about to expire is refreshed in the background. Runs once.
    QCoro::Task<> initialize();
    bool isInitialized() const { return m_initialized; }

    const std::optional<AuthSession>& currentSession() const { return m_session; }
    std::optional<AuthUser> currentUser() const;
    // The signed-in user's id; none signed out.
    std::optional<QString> currentUserId() const;

    QCoro::Task<SignUpResult> signUp(QString email, QString password, Json data = Json::object());
    QCoro::Task<AuthSession> signInWithPassword(QString email, QString password);
    // The provider's sign-in address; its code verifier is stored for the callback.
    QUrl oauthSignInUrl(const QString& provider, const QList<QPair<QString, QString>>& extraQuery);
    // Sends the password-reset mail; its link returns to the callback with a code.
    QCoro::Task<> resetPasswordForEmail(QString email);
    // Exchanges the code of a callback link for a session. False when the link carries no
    // code (not ours to handle); throws when the exchange fails.
    QCoro::Task<bool> handleCallbackUrl(QUrl url);
    QCoro::Task<AuthUser> updateUser(std::optional<QString> password, Json data = Json::object());
    // The local session is gone, and signedOut told, before the server is called; a failure
    // of that call is thrown afterwards.
    QCoro::Task<> signOut(SignOutScope scope);

    // An access token that is valid for a while yet (refreshing first when needed), or the
    // anonymous key while nobody is signed in.
    QCoro::Task<QByteArray> bearerToken();

    // One authorised request to `path` below the project URL. Replies of any status are
    // returned; only an unreachable server throws (status 0).
    QCoro::Task<HttpReply> send(QByteArray method, QString path, QUrlQuery query = {},
                                QByteArray body = {},
                                QList<QPair<QByteArray, QByteArray>> headers = {});
    // The same, throwing BackendError for a status outside 200..299.
    QCoro::Task<HttpReply> sendChecked(QByteArray method, QString path, QUrlQuery query = {},
                                       QByteArray body = {},
                                       QList<QPair<QByteArray, QByteArray>> headers = {});
    // GET of a body from outside that may be large: refused while it arrives once it
    // (or its announced length) passes `maxBodyBytes`, with BackendError code "too_large",
    // so it never sits in memory whole. Other statuses outside 200..299 throw as sendChecked.
    QCoro::Task<HttpReply> getCapped(QString path, qint64 maxBodyBytes);
    // POST /rest/v1/rpc/<name> with named arguments (an object); the answer as
    // HttpReply::json() reads it.
    QCoro::Task<Json> rpc(QString name, Json arguments);
    // POST /functions/v1/<name> without a body by default.
    QCoro::Task<HttpReply> invokeFunction(QString name, QByteArray body = {});

    QNetworkAccessManager& network() { return m_network; }

signals:
    void authStateChanged(tavora::AuthEvent event);

private:
    // `maxBodyBytes`: a cap below the settings' one (-1: the settings' cap alone).
    QCoro::Task<HttpReply> rawSend(QByteArray method, QUrl url, QByteArray body,
                                   QList<QPair<QByteArray, QByteArray>> headers, QByteArray bearer,
                                   qint64 maxBodyBytes = -1);
    QCoro::Task<AuthSession> tokenRequest(QString grantType, Json body);
    QCoro::Task<> refreshSession();
    QCoro::Task<> doRefresh();
    void setSession(std::optional<AuthSession> session);
    void scheduleRefresh();
    std::optional<AuthSession> storedSession() const;
    QString newCodeChallenge();

    Preferences& m_preferences;
    Clock& m_clock;
    BackendSettings m_settings;
    QNetworkAccessManager m_network;
    std::optional<AuthSession> m_session;
    bool m_initialized = false;
    std::shared_ptr<Completer<bool>> m_refreshing; // the refresh in flight, shared by callers
    Clock::TimerId m_refreshTimer = 0;
};

// The message of an error answer of the backend's two shapes.
QString backendErrorMessage(const HttpReply& reply);
BackendError backendError(const HttpReply& reply);

} // namespace tavora
