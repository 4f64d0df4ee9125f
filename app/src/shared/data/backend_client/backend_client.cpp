/*
 * Talks to the backend over HTTP and keeps the user's session in memory, in the preferences and
 * fresh. Sign-in paths obtain a session, store it through setSession(), which also plans the next
 * refresh, and then emit authStateChanged. Ordinary requests pass through send() or getCapped(),
 * which ask bearerToken() for a usable token and hand over to rawSend(), the one place that
 * touches the network. Several windows may share the stored session, so a refresh looks there
 * before it spends its token. Coroutines can outlive the client or the session they started with,
 * hence the checks after their waits.
 */
#include "backend_client.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QNetworkReply>
#include <QPointer>
#include <QRandomGenerator>
#include <cmath>
#include <limits>
#include <qcoro/qcoronetworkreply.h>

#include "src/core/async.h"
#include "src/core/log.h"
#include "src/core/preferences.h"

namespace tavora {

namespace {

// A token this close to its end is refreshed before it is sent.
constexpr qint64 kRefreshMarginSeconds = 60;

// The member `key` of an object; nullptr when `json` is no object or lacks it.
const Json* memberOf(const Json& json, const char* key)
{
    // The result points into the given object, so that object has to outlive it.
    if (!json.is_object())
        return nullptr;
    const auto found = json.find(key);
    return found == json.end() ? nullptr : &*found;
}

// A missing member, a null and a number all give an empty text, which callers read as absent.
QString stringOf(const Json& json, const char* key)
{
    const Json* value = memberOf(json, key);
    return value && value->is_string() ? toQString(*value) : QString();
}

// Falls back to an empty object, so that a lookup inside the result simply finds nothing.
Json objectOf(const Json& json, const char* key)
{
    const Json* value = memberOf(json, key);
    return value && value->is_object() ? *value : Json::object();
}

// A whole number, also when written as a real ("1.7e9"); 0 for anything else.
qint64 wholeNumberOf(const Json& json, const char* key)
{
    const Json* value = memberOf(json, key);
    if (!value)
        return 0;
    // Tested before the signed case, because is_number_integer() is true for unsigned numbers too
    // and a value above the limit would wrap to a negative one.
    if (value->is_number_unsigned()) // parsed only when it does not fit qint64
        return value->get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<qint64>::max())
                   ? value->get<qint64>()
                   : 0;
    if (value->is_number_integer())
        return value->get<qint64>();
    if (!value->is_number_float())
        return 0;
    const double number = value->get<double>();
    constexpr double kBound = 9223372036854775808.0; // 2^63
    // The upper bound is exclusive because 2^63 is exact as a double but does not fit qint64. The
    // negated form also rejects NaN, and the trunc test rejects fractions: 1.7e9 gives 1700000000,
    // 1.5 gives 0.
    if (!(number >= -kBound && number < kBound) || std::trunc(number) != number)
        return 0;
    return qint64(number);
}

// An error code as text: the backends send texts or numbers.
QString codeOf(const Json& json, const char* key)
{
    const Json* value = memberOf(json, key);
    if (!value)
        return {};
    if (value->is_string())
        return toQString(*value);
    // The JSON notation serves as the text: 42 becomes "42" and true becomes "true".
    if (value->is_number_integer() || value->is_boolean())
        return QString::fromStdString(value->dump());
    if (value->is_number_float())
        return QString::number(value->get<double>(), 'g', QLocale::FloatingPointShortest);
    return {};
}

// The result goes into addresses, where "+", "/" and "=" would need escaping.
QByteArray base64Url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

Json credentials(const QString& email, const QString& password)
{
    Json body = Json::object();
    body["email"] = toJson(email);
    body["password"] = toJson(password);
    return body;
}

// Uses the system's generator, because the bytes become a secret that must not be predictable.
// Each byte keeps the low bits of one generated number.
QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes;
}

QByteArray jsonBytes(const Json& value)
{
    return QByteArray::fromStdString(dumpJson(value));
}

} // namespace

// The message is redacted on construction, so what() can be logged; the code is kept as the server
// sent it.
BackendError::BackendError(int status, QString code, const QString& message)
    : std::runtime_error(redactSecrets(message).toStdString()), m_status(status),
      m_code(std::move(code))
{
}

AuthUser AuthUser::fromJson(const Json& json)
{
    return {stringOf(json, "id"), stringOf(json, "email"), objectOf(json, "user_metadata")};
}

Json AuthUser::toJson() const
{
    Json json = Json::object();
    json["id"] = tavora::toJson(id);
    json["email"] = tavora::toJson(email);
    json["user_metadata"] = metadata;
    return json;
}

// Reads both server answers and the stored text. Tokens and user id are required, but a missing
// "expires_at" becomes 0, which makes the session count as expired and be refreshed before its
// next use.
std::optional<AuthSession> AuthSession::fromJson(const Json& json)
{
    AuthSession session;
    session.accessToken = stringOf(json, "access_token");
    session.refreshToken = stringOf(json, "refresh_token");
    session.expiresAt = wholeNumberOf(json, "expires_at");
    session.user = AuthUser::fromJson(objectOf(json, "user"));
    if (session.accessToken.isEmpty() || session.refreshToken.isEmpty() ||
        session.user.id.isEmpty())
        return std::nullopt;
    return session;
}

// Has to write the names that fromJson() reads, or a stored session would be lost at the next
// start. "token_type" is not read back.
Json AuthSession::toJson() const
{
    Json json = Json::object();
    json["access_token"] = tavora::toJson(accessToken);
    json["refresh_token"] = tavora::toJson(refreshToken);
    json["expires_at"] = expiresAt;
    json["token_type"] = "bearer";
    json["user"] = user.toJson();
    return json;
}

// A body that is empty or not JSON gives a null value, in which the lookup helpers find nothing.
Json HttpReply::json() const
{
    return tryParseJson(body).value_or(Json());
}

// Header names ignore case; the first match wins, and an absent header gives an empty value.
QByteArray HttpReply::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QString backendErrorMessage(const HttpReply& reply)
{
    const Json json = reply.json();
    // The order sets the preference: with "error" and "error_description" both present, the
    // description is shown. An answer with none of them, such as a proxy's HTML page, gives "HTTP
    // 502".
    for (const char* key : {"msg", "message", "error_description", "error"}) {
        const QString text = stringOf(json, key);
        if (!text.isEmpty())
            return text;
    }
    return QStringLiteral("HTTP %1").arg(reply.status);
}

BackendError backendError(const HttpReply& reply)
{
    const Json json = reply.json();
    QString code = stringOf(json, "error_code");
    // Other parts of the backend send "code" instead, possibly as a number, so 400 becomes "400".
    if (code.isEmpty())
        code = codeOf(json, "code");
    return BackendError(reply.status, code, backendErrorMessage(reply));
}

BackendClient::BackendClient(Preferences& preferences, Clock& clock, BackendSettings settings)
    : m_preferences(preferences), m_clock(clock), m_settings(std::move(settings))
{
    // Lets the event type travel through queued connections, which look it up at run time.
    qRegisterMetaType<AuthEvent>();
}

BackendClient::~BackendClient()
{
    // The planned callback uses this, so it must not fire after destruction.
    if (m_refreshTimer)
        m_clock.cancel(m_refreshTimer);
}

// Text that cannot be parsed or that lacks a token or the user id counts as no session, not as an
// error.
std::optional<AuthSession> BackendClient::storedSession() const
{
    const auto text = m_preferences.getString(m_settings.sessionKey());
    if (!text)
        return std::nullopt;
    return AuthSession::fromJson(tryParseJson(text->toUtf8()).value_or(Json()));
}

QCoro::Task<> BackendClient::initialize()
{
    if (m_initialized)
        co_return;
    m_initialized = true;
    // Assigned directly and not through setSession(), which would only write the same session
    // back.
    m_session = storedSession();
    // Sent even without a session, and before any refresh, so listeners may see the user of an
    // expired session at first.
    emit authStateChanged(AuthEvent::initialSession);
    if (!m_session)
        co_return;
    const qint64 now = m_clock.nowUtc().microsecondsSinceEpoch() / 1'000'000;
    // With an end at 1000 the refresh starts at once from 940 on, while at 939 a timer is set. It
    // is detached so that the start does not wait for the network.
    if (m_session->expiresAt - kRefreshMarginSeconds <= now)
        detach(refreshSession(), QStringLiteral("session refresh"));
    else
        scheduleRefresh();
}

std::optional<AuthUser> BackendClient::currentUser() const
{
    if (!m_session)
        return std::nullopt;
    return m_session->user;
}

std::optional<QString> BackendClient::currentUserId() const
{
    if (!m_session || m_session->user.id.isEmpty())
        return std::nullopt;
    return m_session->user.id;
}

// Memory, preference and timer change together here. No event is sent: callers emit after this
// call, so that listeners already find the new state.
void BackendClient::setSession(std::optional<AuthSession> session)
{
    m_session = std::move(session);
    if (m_session)
        m_preferences.setString(m_settings.sessionKey(),
                                QString::fromUtf8(jsonBytes(m_session->toJson())));
    else
        m_preferences.remove(m_settings.sessionKey());
    scheduleRefresh();
}

void BackendClient::scheduleRefresh()
{
    Clock& clock = m_clock;
    // At most one timer is pending; 0 means none.
    if (m_refreshTimer) {
        clock.cancel(m_refreshTimer);
        m_refreshTimer = 0;
    }
    if (!m_session)
        return;
    const qint64 now = clock.nowUtc().microsecondsSinceEpoch() / 1'000'000;
    // With an end at 1000 and the time at 500 the wait is 440 seconds; at 990 it would be -50 and
    // is raised to 1.
    const qint64 wait = std::max<qint64>(m_session->expiresAt - kRefreshMarginSeconds - now, 1);
    m_refreshTimer = clock.schedule(std::chrono::seconds(wait), this, [this] {
        // Reset first, because doRefresh() plans its retry only when no timer is pending.
        m_refreshTimer = 0;
        detach(refreshSession(), QStringLiteral("session refresh"));
    });
}

// Returns whatever HTTP status came back, errors included. It throws only when there is no usable
// answer: cancelled, too large or not reachable.
QCoro::Task<HttpReply> BackendClient::rawSend(QByteArray method, QUrl url, QByteArray body,
                                              QList<QPair<QByteArray, QByteArray>> headers,
                                              QByteArray bearer, qint64 maxBodyBytes)
{
    QNetworkRequest request(url);
    // A redirect is handed back as its 3xx status, so the key and the token are not sent on to
    // another address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("apikey", m_settings.anonKey);
    request.setRawHeader("Authorization", "Bearer " + bearer);
    bool hasType = false;
    // Set after the two headers above, so a caller's header of the same name replaces them.
    for (const auto& [name, value] : headers) {
        request.setRawHeader(name, value);
        hasType = hasType || name.compare("content-type", Qt::CaseInsensitive) == 0;
    }
    if (!hasType && !body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/json"));
    // The manager owns its replies and deletes them when the client goes away.
    const QPointer<QNetworkReply> reply = m_network.sendCustomRequest(request, method, body);
    // Shared with the slot, which may still be connected when this frame ends.
    const auto tooLarge = std::make_shared<bool>(false);
    // A negative value means that the caller sets no limit of its own; otherwise the smaller of
    // the two limits applies.
    maxBodyBytes = maxBodyBytes >= 0 ? std::min(maxBodyBytes, m_settings.maxAnswerBytes)
                                     : m_settings.maxAnswerBytes;
    if (maxBodyBytes >= 0) {
        QNetworkReply* watched = reply.data();
        QObject::connect(watched, &QNetworkReply::downloadProgress, watched,
                         [watched, tooLarge, maxBodyBytes](qint64 received, qint64 total) {
                             // The total is -1 while the size is unknown, which passes, and then
                             // the received bytes decide. A size announced above the limit stops
                             // the download early.
                             if (*tooLarge || (received <= maxBodyBytes && total <= maxBodyBytes))
                                 return;
                             *tooLarge = true;
                             // The flag is set before this call because abort() finishes the
                             // reply, and the waiting code then reads the flag.
                             watched->abort();
                         });
    }
    auto pending = qCoro(reply.data()).waitForFinished();
    co_await pending;
    // The pointer is null when the client went away during the wait. For the same reason nothing
    // below uses a member of the client.
    if (!reply)
        throw BackendError(0, QStringLiteral("cancelled"),
                           QStringLiteral("The request was cancelled"));
    // Deleted later and not at once, since this code may be running inside the reply's own
    // finished signal.
    reply->deleteLater();
    // Checked before the status, because an aborted download may already have received a 200.
    if (*tooLarge)
        throw BackendError(413, QStringLiteral("too_large"),
                           QStringLiteral("The download is larger than allowed"));
    HttpReply result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // No status means that no HTTP answer arrived; a 404 or 500 goes on as an ordinary result.
    if (result.status == 0) {
        // The address carries no secret, but error texts may quote it with its query.
        throw BackendError(0, QStringLiteral("network"),
                           QStringLiteral("The backend could not be reached: ") +
                               reply->errorString());
    }
    result.body = reply->readAll();
    result.headers = reply->rawHeaderPairs();
    co_return result;
}

// Gives the session's token, refreshed first when it is about to end, or the anonymous key when
// nobody is signed in.
QCoro::Task<QByteArray> BackendClient::bearerToken()
{
    // A copy: QCoro's promise moves from a non-const lvalue given to co_return, which would
    // empty the stored key.
    if (!m_session)
        co_return QByteArray(m_settings.anonKey);
    const qint64 now = m_clock.nowUtc().microsecondsSinceEpoch() / 1'000'000;
    if (m_session->expiresAt - kRefreshMarginSeconds <= now) {
        try {
            auto refresh = refreshSession();
            co_await refresh;
        } catch (const BackendError& error) {
            // Unreachable: the old token is still tried; the server decides.
            if (!error.isNetworkError())
                throw;
        }
    }
    // Asked again because the refresh may have ended the session: a refused token clears it
    // without an exception, and the request then goes out with the anonymous key.
    if (!m_session)
        co_return QByteArray(m_settings.anonKey);
    co_return m_session->accessToken.toUtf8();
}

QCoro::Task<> BackendClient::refreshSession()
{
    // Callers arriving while a refresh runs wait for that one: a refresh token is spent once.
    if (m_refreshing) {
        // A copy, because m_refreshing is reset before the waiting callers are released. A failure
        // of the running refresh reaches them as well.
        const Completer<bool> running = *m_refreshing;
        co_await running.wait();
        co_return;
    }
    Completer<bool> done;
    m_refreshing = std::make_shared<Completer<bool>>(done);
    // The work runs in a coroutine of its own with its state passed as parameters, so it completes
    // the waiters even when the client is gone by then.
    [](BackendClient* self, Completer<bool> done) -> QCoro::Task<> {
        const ObjectGuard alive(self);
        std::exception_ptr failure;
        try {
            auto refresh = self->doRefresh();
            co_await refresh;
        } catch (...) {
            failure = std::current_exception();
        }
        // Reset before completing, so that a caller resumed by the completion can start a new
        // refresh instead of joining the finished one.
        if (alive)
            self->m_refreshing.reset();
        if (failure)
            done.completeError(failure);
        else
            done.complete(true);
    }(this, done);
    co_await done.wait();
}

// Replaces the session's tokens. Passing failures are thrown and keep the session, while a refusal
// ends it and returns normally.
QCoro::Task<> BackendClient::doRefresh()
{
    if (!m_session)
        co_return;
    // Another window may have rotated the token already; its stored pair is the live one.
    if (const auto stored = storedSession(); stored && stored->user.id == m_session->user.id &&
                                             stored->refreshToken != m_session->refreshToken) {
        // Already stored by the other window, so only the memory is updated.
        m_session = stored;
        const qint64 now = m_clock.nowUtc().microsecondsSinceEpoch() / 1'000'000;
        // A token with enough time left needs no request. If it is about to end too, the code goes
        // on and spends its newer refresh token.
        if (m_session->expiresAt - kRefreshMarginSeconds > now) {
            scheduleRefresh();
            emit authStateChanged(AuthEvent::tokenRefreshed);
            co_return;
        }
    }
    // Remembered before the wait, to recognise afterwards whether the session still belongs to the
    // same user.
    const QString userId = m_session->user.id;
    const ObjectGuard alive(this);
    try {
        Json body = Json::object();
        body["refresh_token"] = toJson(m_session->refreshToken);
        auto request = tokenRequest(QStringLiteral("refresh_token"), std::move(body));
        AuthSession fresh = co_await request;
        // Storing the answer in this case would sign the former user back in.
        if (!alive || !m_session || m_session->user.id != userId)
            co_return; // signed out or switched meanwhile
        setSession(std::move(fresh));
        emit authStateChanged(AuthEvent::tokenRefreshed);
    } catch (const BackendError& error) {
        if (!alive)
            throw;
        // Server errors are treated like a lost network, since neither says anything about the
        // token.
        if (error.isNetworkError() || error.status() >= 500) {
            // Try again later; the session stays.
            if (m_session && !m_refreshTimer) {
                // The normal timer has already fired or was never set at this point, so without
                // this one nothing would try again until the next request.
                m_refreshTimer = m_clock.schedule(std::chrono::seconds(30), this, [this] {
                    m_refreshTimer = 0;
                    detach(refreshSession(), QStringLiteral("session refresh"));
                });
            }
            throw;
        }
        // The server refused the token: the session is over.
        logTagged(u"Auth", QStringLiteral("session ended: ") + QString::fromUtf8(error.what()));
        // A session that another user opened during the wait is left untouched.
        if (m_session && m_session->user.id == userId) {
            setSession(std::nullopt);
            emit authStateChanged(AuthEvent::signedOut);
        }
    }
}

// Exchanges a password, a refresh token or a callback code for a session, depending on the grant.
// It stores nothing; the callers decide whether the session is still wanted.
QCoro::Task<AuthSession> BackendClient::tokenRequest(QString grantType, Json body)
{
    QUrl url = m_settings.endpoint(QStringLiteral("/auth/v1/token"));
    url.setQuery(QUrlQuery{{QStringLiteral("grant_type"), grantType}});
    // Sent with the anonymous key: going through send() would ask for a token first and could
    // start a refresh from within a refresh.
    auto pending = rawSend("POST", url, jsonBytes(body), {}, m_settings.anonKey);
    const HttpReply reply = co_await pending;
    if (reply.status < 200 || reply.status > 299)
        throw backendError(reply);
    auto session = AuthSession::fromJson(reply.json());
    // A 2xx answer without tokens or a user id is an error too; AuthService::signIn() recognises
    // it by this code.
    if (!session)
        throw BackendError(reply.status, QStringLiteral("bad_response"),
                           QStringLiteral("The backend answered without a session"));
    co_return *session;
}

// Signs the user in only when the answer holds a session. Otherwise the result may carry just the
// user, and no event is sent.
QCoro::Task<SignUpResult> BackendClient::signUp(QString email, QString password, Json data)
{
    Json body = credentials(email, password);
    if (!data.empty())
        body["data"] = std::move(data);
    auto pending = rawSend("POST", m_settings.endpoint(QStringLiteral("/auth/v1/signup")),
                           jsonBytes(body), {}, m_settings.anonKey);
    const HttpReply reply = co_await pending;
    if (reply.status < 200 || reply.status > 299)
        throw backendError(reply);
    const Json json = reply.json();
    SignUpResult result;
    result.session = AuthSession::fromJson(json);
    if (result.session) {
        result.user = result.session->user;
    } else {
        // Without a session the answer is the user itself (or holds it under "user").
        const Json user = memberOf(json, "user") ? objectOf(json, "user") : json;
        // An answer without an id leaves the user empty, which AuthService::signUp() reports as a
        // failure.
        if (!stringOf(user, "id").isEmpty())
            result.user = AuthUser::fromJson(user);
    }
    if (result.session) {
        setSession(result.session);
        emit authStateChanged(AuthEvent::signedIn);
    }
    co_return result;
}

QCoro::Task<AuthSession> BackendClient::signInWithPassword(QString email, QString password)
{
    auto request = tokenRequest(QStringLiteral("password"), credentials(email, password));
    AuthSession session = co_await request;
    setSession(session);
    emit authStateChanged(AuthEvent::signedIn);
    co_return session;
}

// Makes the pair for a PKCE sign-in: the verifier stays on this device and only its SHA-256 hash
// is sent. The 48 random bytes give 64 characters, the 32-byte hash gives 43.
QString BackendClient::newCodeChallenge()
{
    const QByteArray verifier = base64Url(randomBytes(48));
    // Kept in the preferences, so the callback can be finished after a restart. There is one place
    // for it, so a new sign-in or reset replaces the one before.
    m_preferences.setString(m_settings.codeVerifierKey(), QString::fromLatin1(verifier));
    return QString::fromLatin1(
        base64Url(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)));
}

// Not a plain getter: each call stores a new verifier, so only the address built last can be
// completed.
QUrl BackendClient::oauthSignInUrl(const QString& provider,
                                   const QList<QPair<QString, QString>>& extraQuery)
{
    QUrl url = m_settings.endpoint(QStringLiteral("/auth/v1/authorize"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("provider"), provider);
    query.addQueryItem(QStringLiteral("redirect_to"), m_settings.callbackUrl);
    query.addQueryItem(QStringLiteral("code_challenge"), newCodeChallenge());
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("s256"));
    for (const auto& [name, value] : extraQuery)
        query.addQueryItem(name, value);
    url.setQuery(query);
    return url;
}

QCoro::Task<> BackendClient::resetPasswordForEmail(QString email)
{
    QUrl url = m_settings.endpoint(QStringLiteral("/auth/v1/recover"));
    url.setQuery(QUrlQuery{{QStringLiteral("redirect_to"), m_settings.callbackUrl}});
    Json body = Json::object();
    body["email"] = toJson(email);
    // The mailed link comes back through handleCallbackUrl() like a sign-in, so it needs a
    // verifier as well.
    body["code_challenge"] = toJson(newCodeChallenge());
    body["code_challenge_method"] = "s256";
    auto pending = rawSend("POST", url, jsonBytes(body), {}, m_settings.anonKey);
    const HttpReply reply = co_await pending;
    if (reply.status < 200 || reply.status > 299)
        throw backendError(reply);
}

// Gives false for a link that has neither a code nor an error description, throws when the link
// reports a problem or the exchange fails, and gives true once the session is stored.
QCoro::Task<bool> BackendClient::handleCallbackUrl(QUrl url)
{
    const QUrlQuery query(url);
    const QString code = query.queryItemValue(QStringLiteral("code"));
    if (code.isEmpty()) {
        // Fully decoded because the text is meant for people; "%20" would otherwise stay in it.
        const QString problem =
            query.queryItemValue(QStringLiteral("error_description"), QUrl::FullyDecoded);
        if (!problem.isEmpty()) {
            throw BackendError(400, query.queryItemValue(QStringLiteral("error")), problem);
        }
        co_return false;
    }
    const auto verifier = m_preferences.getString(m_settings.codeVerifierKey());
    // Happens when the link was already used or when no sign-in was started on this device.
    if (!verifier)
        throw BackendError(400, QStringLiteral("no_pending_sign_in"),
                           QStringLiteral("No sign-in is waiting for this link"));
    Json body = Json::object();
    body["auth_code"] = toJson(code);
    body["code_verifier"] = toJson(*verifier);
    auto request = tokenRequest(QStringLiteral("pkce"), std::move(body));
    AuthSession session = co_await request;
    // Removed only after the exchange succeeded, so a lost connection does not spoil another try
    // with the same link.
    m_preferences.remove(m_settings.codeVerifierKey());
    setSession(session);
    // The link's "type" item tells a password reset from a sign-in, and the event chosen here is
    // what switches on the recovery mode in AuthService.
    const bool recovery = query.queryItemValue(QStringLiteral("type")) == QLatin1String("recovery");
    emit authStateChanged(recovery ? AuthEvent::passwordRecovery : AuthEvent::signedIn);
    co_return true;
}

QCoro::Task<AuthUser> BackendClient::updateUser(std::optional<QString> password, Json data)
{
    Json body = Json::object();
    if (password)
        body["password"] = toJson(*password);
    if (!data.empty())
        body["data"] = std::move(data);
    // Without this check the request would go out with the anonymous key.
    if (!m_session)
        throw BackendError(401, QStringLiteral("no_session"), QStringLiteral("Not signed in"));
    auto pending = sendChecked("PUT", QStringLiteral("/auth/v1/user"), {}, jsonBytes(body));
    const HttpReply reply = co_await pending;
    const AuthUser user = AuthUser::fromJson(reply.json());
    if (m_session && m_session->user.id == user.id) {
        // Starts from the current session and not from one taken before the wait, because sending
        // may have refreshed the tokens.
        AuthSession updated = *m_session;
        updated.user = user;
        setSession(updated);
    }
    emit authStateChanged(AuthEvent::userUpdated);
    co_return user;
}

// Ends the session here first and then tells the server, so the user is signed out locally even if
// the request fails and throws.
QCoro::Task<> BackendClient::signOut(SignOutScope scope)
{
    if (!m_session)
        co_return;
    // Taken before the session is dropped, since the request below has to name the session it
    // ends.
    const QByteArray token = m_session->accessToken.toUtf8();
    setSession(std::nullopt);
    emit authStateChanged(AuthEvent::signedOut);
    QUrl url = m_settings.endpoint(QStringLiteral("/auth/v1/logout"));
    const char* scopeName = scope == SignOutScope::global  ? "global"
                            : scope == SignOutScope::local ? "local"
                                                           : "others";
    url.setQuery(QUrlQuery{{QStringLiteral("scope"), QString::fromLatin1(scopeName)}});
    // Uses rawSend() with the saved token, because send() would find no session any more and use
    // the anonymous key.
    auto pending = rawSend("POST", url, {}, {}, token);
    const HttpReply reply = co_await pending;
    // An already ended session is what we wanted.
    if ((reply.status < 200 || reply.status > 299) && reply.status != 401 && reply.status != 404)
        throw backendError(reply);
}

// Returns error statuses as ordinary replies; callers that want an exception use sendChecked().
QCoro::Task<HttpReply> BackendClient::send(QByteArray method, QString path, QUrlQuery query,
                                           QByteArray body,
                                           QList<QPair<QByteArray, QByteArray>> headers)
{
    auto tokenTask = bearerToken();
    const QByteArray bearer = co_await tokenTask;
    QUrl url = m_settings.endpoint(path);
    if (!query.isEmpty())
        url.setQuery(query);
    auto pending = rawSend(std::move(method), url, std::move(body), std::move(headers), bearer);
    co_return co_await pending;
}

QCoro::Task<HttpReply> BackendClient::sendChecked(QByteArray method, QString path, QUrlQuery query,
                                                  QByteArray body,
                                                  QList<QPair<QByteArray, QByteArray>> headers)
{
    auto pending = send(std::move(method), std::move(path), std::move(query), std::move(body),
                        std::move(headers));
    HttpReply reply = co_await pending;
    if (reply.status < 200 || reply.status > 299)
        throw backendError(reply);
    co_return reply;
}

// Goes to rawSend() directly because send() takes no size limit. A larger answer ends as the error
// "too_large".
QCoro::Task<HttpReply> BackendClient::getCapped(QString path, qint64 maxBodyBytes)
{
    auto tokenTask = bearerToken();
    const QByteArray bearer = co_await tokenTask;
    auto pending = rawSend("GET", m_settings.endpoint(path), {}, {}, bearer, maxBodyBytes);
    HttpReply reply = co_await pending;
    if (reply.status < 200 || reply.status > 299)
        throw backendError(reply);
    co_return reply;
}

// An answer with an empty body, as from a function that returns nothing, gives a null value and no
// error.
QCoro::Task<Json> BackendClient::rpc(QString name, Json arguments)
{
    auto pending =
        sendChecked("POST", QStringLiteral("/rest/v1/rpc/") + name, {}, jsonBytes(arguments));
    const HttpReply reply = co_await pending;
    co_return reply.json();
}

// Leaves the status to the caller; AuthService::deleteAccount() logs it before deciding.
QCoro::Task<HttpReply> BackendClient::invokeFunction(QString name, QByteArray body)
{
    auto pending = send("POST", QStringLiteral("/functions/v1/") + name, {}, std::move(body));
    co_return co_await pending;
}

} // namespace tavora
