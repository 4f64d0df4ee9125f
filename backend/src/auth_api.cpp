/*
 * Serves the account endpoints under /auth/v1, from sign-up and sign-in to token refresh, recovery
 * and sign-out. The ways to sign in meet in openSession, which stores a session with a refresh
 * token digest and answers with a signed access token; requireUser accepts that token while its
 * session row exists. Browser flows end in a redirect carrying either a one-time code from
 * createFlow, traded in by pkceGrant, or the session itself. Coroutines hash passwords on
 * m_hashing, outside their database tasks on m_pool. Sign-in attempts and mail requests are
 * counted in memory by EventWindow.
 */
#include "auth_api.h"

#include "database.h"
#include "database_pool.h"
#include "jwt.h"
#include "off_thread.h"
#include "password_hash.h"
#include "router.h"
#include "secrets.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <coroutine>

namespace tavora::backend {

namespace {

constexpr int kMinPasswordLength = 6;
constexpr qsizetype kMaxPasswordLength = 1024;
constexpr qsizetype kMaxEmailLength = 320;
// Metadata travels in every access token; much more would make tokens too large to send.
constexpr qsizetype kMaxUserMetadataBytes = 16 * 1024;
// Keys kept by a rate window before expired ones are swept out.
constexpr qsizetype kSweepKeys = 10000;
// Our anon key must be the same at every start for a given secret, so its times are fixed.
constexpr qint64 kAnonKeyIssuedAt = 1767225600;                             // 2026-01-01
// This is 7300 days of 86400 seconds. Leap days are not counted, so the key ends a few days short
// of twenty calendar years.
constexpr qint64 kAnonKeyExpiresAt = kAnonKeyIssuedAt + 20LL * 365 * 86400; // twenty years

// The select list of userJson. The aliases are the column names read there, so renaming one here
// needs the same change there.
const QString kUserColumns = QStringLiteral(
    "id::text as id, email, raw_user_meta_data::text as user_meta, "
    "raw_app_meta_data::text as app_meta, "
    "to_char(created_at, 'YYYY-MM-DD\"T\"HH24:MI:SS.US\"Z\"') as created_at, "
    "to_char(updated_at, 'YYYY-MM-DD\"T\"HH24:MI:SS.US\"Z\"') as updated_at, "
    "to_char(email_confirmed_at, 'YYYY-MM-DD\"T\"HH24:MI:SS.US\"Z\"') as email_confirmed_at, "
    "to_char(last_sign_in_at, 'YYYY-MM-DD\"T\"HH24:MI:SS.US\"Z\"') as last_sign_in_at");

// The text form used for timestamptz parameters. Converting to UTC adds the Z, so the database
// reads the same instant whatever its own time zone. The milliseconds are kept, which lets
// refreshGrant rebuild the issue time of a child token from its row.
QString isoTime(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// Builds an SQL expression that gives a timestamp as whole milliseconds since the epoch, to be
// compared with toMSecsSinceEpoch: 1.5 seconds after the epoch becomes 1500. The column goes into
// the SQL text as it stands, so pass a fixed name and not request data.
QString milliseconds(const QString& column)
{
    return QStringLiteral("(extract(epoch from %1) * 1000)::bigint").arg(column);
}

// Text that is not a JSON object gives an empty object rather than an error.
QJsonObject parseObject(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The database would cut a text at U+0000, making "a@b.c\0x" the account a@b.c.
const QString& withoutNul(const QString& text, const QString& name)
{
    if (text.contains(QChar(0))) {
        throw HttpError(400, QStringLiteral("validation_failed"),
                        QStringLiteral("%1 must not contain U+0000").arg(name));
    }
    // This is a reference to the caller's own argument. When that is a temporary, the result must
    // be copied before the full expression ends, as stringField does by returning a value.
    return text;
}

// An absent or null field comes back as empty text, just like a field sent as "". Code that must
// tell these apart asks the body itself, as updateUser does for the password. Other JSON types are
// refused instead of being converted.
QString stringField(const QJsonObject& body, const QString& name)
{
    const QJsonValue value = body.value(name);
    if (value.isUndefined() || value.isNull()) {
        return {};
    }
    if (!value.isString()) {
        throw HttpError(400, QStringLiteral("validation_failed"),
                        QStringLiteral("%1 must be a string").arg(name));
    }
    return withoutNul(value.toString(), name);
}

// `data` of sign-up and user updates: an object, at most kMaxUserMetadataBytes as JSON.
std::optional<QJsonObject> metadataField(const QJsonObject& body)
{
    const QJsonValue data = body.value(QStringLiteral("data"));
    if (data.isUndefined() || data.isNull()) {
        // No value is kept apart from an empty object: storeUserUpdate leaves the metadata alone
        // on nullopt, but reads, merges and writes the row for {}.
        return std::nullopt;
    }
    if (!data.isObject()) {
        throw HttpError(400, QStringLiteral("validation_failed"),
                        QStringLiteral("data must be a JSON object"));
    }
    return data.toObject();
}

// Expects the JSON text that is about to be stored and counts its UTF-8 bytes, not its characters:
// 16384 pass, 16385 do not. signUp hands in the metadata as sent, storeUserUpdate the result of
// its merge.
void checkMetadataSize(const QString& json)
{
    if (json.toUtf8().size() > kMaxUserMetadataBytes) {
        throw HttpError(400, QStringLiteral("validation_failed"),
                        QStringLiteral("User metadata must not exceed %1 bytes of JSON")
                            .arg(kMaxUserMetadataBytes));
    }
}

// Both limits in startSignIn answer with this, so the reply does not say whether the account or
// the address reached its limit.
HttpError tooManySignIns()
{
    return HttpError(429, QStringLiteral("over_request_rate_limit"),
                     QStringLiteral("Request rate limit reached"));
}

QString validatedEmail(const QString& raw)
{
    const QRegularExpression kShape(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"));
    const QString email = raw.trimmed();
    if (email.isEmpty() || email.size() > kMaxEmailLength || !kShape.match(email).hasMatch()) {
        throw HttpError(400, QStringLiteral("validation_failed"),
                        QStringLiteral("Unable to validate email address: invalid format"));
    }
    return email;
}

// Both bounds are inclusive, so 6 to 1024 pass, counted in the UTF-16 units of QString. The upper
// bound limits how much text a request can give the hash function to work through.
void checkPasswordStrength(const QString& password)
{
    if (password.size() < kMinPasswordLength) {
        throw HttpError(
            422, QStringLiteral("weak_password"),
            QStringLiteral("Password should be at least %1 characters.").arg(kMinPasswordLength));
    }
    if (password.size() > kMaxPasswordLength) {
        throw HttpError(422, QStringLiteral("weak_password"),
                        QStringLiteral("Password is too long."));
    }
}

// RFC 7636: a code challenge or verifier is 43 to 128 unreserved characters.
bool isPkceText(const QString& text)
{
    const QRegularExpression kShape(QStringLiteral(R"(^[A-Za-z0-9\-._~]{43,128}$)"));
    return kShape.match(text).hasMatch();
}

// An absent method means s256. The result is lower case however it was sent, and that form is
// stored with the flow; pkceGrant compares it with a lower-case "plain" and handles the other
// value as s256.
QString challengeMethod(const QString& raw)
{
    const QString method = raw.isEmpty() ? QStringLiteral("s256") : raw.toLower();
    if (method != QLatin1String("s256") && method != QLatin1String("plain")) {
        throw HttpError(400, QStringLiteral("validation_failed"),
                        QStringLiteral("code_challenge_method must be S256 or plain"));
    }
    return method;
}

// An empty challenge is accepted because it selects the implicit flow, in which the session itself
// comes back in the redirect instead of a code.
void checkChallenge(const QString& challenge)
{
    if (!challenge.isEmpty() && !isPkceText(challenge)) {
        throw HttpError(400, QStringLiteral("validation_failed"),
                        QStringLiteral("code_challenge is not a valid PKCE challenge"));
    }
}

// The replacement has to come before the parsing. Afterwards a plus that was sent as %2B would
// look the same as one that stands for a space. So a%2Bb+c becomes a%2Bb%20c and is read as "a+b
// c".
QUrlQuery formFields(const QByteArray& body)
{
    QByteArray text = body;
    text.replace('+', "%20"); // form encoding writes spaces as '+' and a real '+' as %2B
    return QUrlQuery(QString::fromUtf8(text));
}

// Adds to the query the target already has, so calls can be nested, as verifyLink does for code
// and type. The value is percent-encoded first so that it stays one value: a&b goes in as a%26b.
QString withQueryItem(const QString& target, const QString& name, const QString& value)
{
    QUrl url(target);
    QUrlQuery query(url);
    query.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

// Replaces a fragment the target may already have. Values are encoded but names are not, so names
// must be plain words. An & inside a value becomes %26 and cannot begin another item.
QString withFragment(const QString& target, const QList<QPair<QString, QString>>& items)
{
    QUrl url(target);
    QStringList parts;
    for (const auto& [name, value] : items) {
        parts.append(name + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value)));
    }
    url.setFragment(parts.join(QLatin1Char('&')), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

// The implicit flow: the session travels in the fragment, which browsers never send on.
QString withSession(const QString& target, const QJsonObject& session, const QString& type)
{
    // The session must be an object made by sessionJson. A missing member would not fail here but
    // travel as empty text or as 0.
    QList<QPair<QString, QString>> items{
        {QStringLiteral("access_token"), session.value(QStringLiteral("access_token")).toString()},
        {QStringLiteral("expires_at"),
         QString::number(session.value(QStringLiteral("expires_at")).toInteger())},
        {QStringLiteral("expires_in"),
         QString::number(session.value(QStringLiteral("expires_in")).toInteger())},
        {QStringLiteral("refresh_token"),
         session.value(QStringLiteral("refresh_token")).toString()},
        {QStringLiteral("token_type"), QStringLiteral("bearer")}};
    // verifyLink passes "recovery" so that the App can tell this sign-in from an ordinary one;
    // authorizeSubmit passes nothing and the item is left out.
    if (!type.isEmpty()) {
        items.append({QStringLiteral("type"), type});
    }
    return withFragment(target, items);
}

// Shared by the unknown address and the wrong password in checkPassword, so the answer does not
// tell the two apart.
HttpError invalidCredentials()
{
    return HttpError(400, QStringLiteral("invalid_credentials"),
                     QStringLiteral("Invalid login credentials"));
}

} // namespace

// The decoy is a real hash of a random password, made with the configured number of iterations.
// checkPassword verifies against it when an address has no account, so that this case costs
// hashing work as well. It is made once here, since making one per request would add another hash
// to the work.
AuthApi::AuthApi(DatabasePool& pool, const BackendOptions& options, QString outboxDir)
    : m_pool(pool), m_options(options), m_outboxDir(std::move(outboxDir)),
      m_decoyHash(hashPassword(QString::fromLatin1(randomToken(16)), options.passwordIterations))
{
    // A few sign-ins at once even on a small machine.
    m_hashing.setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
}

// The registered lambdas keep this, so the AuthApi must outlive the router's use of them.
// Coroutine handlers take the request by value because they are still running after the call that
// started them has returned; plain handlers use a reference and are done with it on return.
void AuthApi::addRoutes(Router& router)
{
    const auto bind = [this](HttpResponse (AuthApi::*handler)(const HttpRequest&)) {
        return [this, handler](const HttpRequest& request) { return (this->*handler)(request); };
    };
    const auto bindAsync = [this](QCoro::Task<HttpResponse> (AuthApi::*handler)(HttpRequest)) {
        return
            [this, handler](HttpRequest request) { return (this->*handler)(std::move(request)); };
    };
    // The routes added with addAsync are those that may have to hash or verify a password, and so
    // wait for m_hashing. A new handler that hashes belongs with them.
    router.addAsync("POST", QStringLiteral("/auth/v1/signup"), bindAsync(&AuthApi::signUp));
    router.addAsync("POST", QStringLiteral("/auth/v1/token"), bindAsync(&AuthApi::token));
    router.add("POST", QStringLiteral("/auth/v1/recover"), bind(&AuthApi::recover));
    router.add("GET", QStringLiteral("/auth/v1/verify"), bind(&AuthApi::verifyLink));
    router.add("POST", QStringLiteral("/auth/v1/verify"), bind(&AuthApi::verifyPost));
    router.add("GET", QStringLiteral("/auth/v1/user"), bind(&AuthApi::getUser));
    router.add("POST", QStringLiteral("/auth/v1/sharing-email"),
               bind(&AuthApi::requestSharingEmail));
    router.add("GET", QStringLiteral("/auth/v1/sharing-email/confirm"),
               bind(&AuthApi::confirmSharingEmail));
    router.addAsync("PUT", QStringLiteral("/auth/v1/user"), bindAsync(&AuthApi::updateUser));
    router.add("POST", QStringLiteral("/auth/v1/logout"), bind(&AuthApi::logout));
    router.add("GET", QStringLiteral("/auth/v1/authorize"), bind(&AuthApi::authorizePage));
    router.addAsync("POST", QStringLiteral("/auth/v1/authorize"),
                    bindAsync(&AuthApi::authorizeSubmit));
    router.add("GET", QStringLiteral("/auth/v1/health"), bind(&AuthApi::health));
}

HttpResponse AuthApi::health(const HttpRequest&)
{
    // For start-up scripts and monitors; tells nothing about accounts. Without the database
    // every other request would fail, so its absence is the server's.
    bool answers = false;
    try {
        answers = m_pool.connection().ping();
    } catch (const DatabaseError&) {
        // Not even a connection to be had.
    }
    if (!answers) {
        return HttpResponse::json(
            503, {{QStringLiteral("name"), QStringLiteral("tavora-backend")},
                  {QStringLiteral("status"), QStringLiteral("unavailable")},
                  {QStringLiteral("msg"), QStringLiteral("The database does not answer")}});
    }
    return HttpResponse::json(200, {{QStringLiteral("name"), QStringLiteral("tavora-backend")},
                                    {QStringLiteral("status"), QStringLiteral("ok")}});
}

// Checks and records under one lock. Of two threads that ask at the same moment with a limit of 1,
// one gets true and the other false. A refusal records nothing, so asking again too early does not
// lengthen the wait.
bool AuthApi::EventWindow::admit(const QString& key, qint64 nowMs, qint64 windowMs, qsizetype limit)
{
    const std::lock_guard lock(m_mutex);
    if (countLocked(key, nowMs, windowMs) >= limit) {
        return false;
    }
    addLocked(key, nowMs, windowMs);
    return true;
}

// More than a read: countLocked drops the expired times of the key on the way, which is why this
// takes the lock and is not const.
qsizetype AuthApi::EventWindow::count(const QString& key, qint64 nowMs, qint64 windowMs)
{
    const std::lock_guard lock(m_mutex);
    return countLocked(key, nowMs, windowMs);
}

void AuthApi::EventWindow::add(const QString& key, qint64 nowMs, qint64 windowMs)
{
    const std::lock_guard lock(m_mutex);
    addLocked(key, nowMs, windowMs);
}

// Forgets the whole history of the key, where remove takes back a single event.
void AuthApi::EventWindow::clear(const QString& key)
{
    const std::lock_guard lock(m_mutex);
    m_times.remove(key);
}

// The caller must hold m_mutex, as for addLocked. The public methods take it, and it must not be
// taken again here.
qsizetype AuthApi::EventWindow::countLocked(const QString& key, qint64 nowMs, qint64 windowMs)
{
    const auto found = m_times.find(key);
    if (found == m_times.end()) {
        return 0;
    }
    // An event that is exactly windowMs old no longer counts. Recorded at 1000 with a window of
    // 60000, it counts up to 60999 and is dropped at 61000.
    found->removeIf([&](qint64 at) { return at <= nowMs - windowMs; });
    // A key without times is erased, here as in remove. addLocked relies on this: it calls last()
    // on the stored lists, which must not be empty.
    if (found->isEmpty()) {
        m_times.erase(found);
        return 0;
    }
    return found->size();
}

void AuthApi::EventWindow::addLocked(const QString& key, qint64 nowMs, qint64 windowMs)
{
    // countLocked prunes just the key it is asked about, so keys that do not come back would pile
    // up. From 10000 keys on, an add first drops the keys whose newest time has expired; last() is
    // the newest because times are appended as they happen. Keys still inside their window stay,
    // so the map can grow beyond 10000.
    if (m_times.size() >= kSweepKeys) {
        m_times.removeIf(
            [&](const auto& entry) { return entry.value().last() <= nowMs - windowMs; });
    }
    m_times[key].append(nowMs);
}

// Takes back one event recorded at atMs. If the event has expired or its key was cleared
// meanwhile, nothing happens. Two events of the same millisecond are equal, so it does not matter
// which of them goes.
void AuthApi::EventWindow::remove(const QString& key, qint64 atMs)
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_times.find(key);
    if (found != m_times.end()) {
        found->removeOne(atMs);
        if (found->isEmpty()) {
            m_times.erase(found);
        }
    }
}

// Not a coroutine itself: the password is copied into the lambda before this returns, so the
// caller's reference need not live until the hash is done. The iteration count and the hook are
// copied too, which keeps the hashing thread away from m_options. The hook, when set, runs on that
// thread right before the work.
QCoro::Task<QString> AuthApi::hashOffThread(const QString& password)
{
    return runOffThread<QString>(
        m_hashing, m_context,
        [password, iterations = m_options.passwordIterations, before = m_options.beforeHashing] {
            if (before) {
                before();
            }
            return hashPassword(password, iterations);
        });
}

// Arranged like hashOffThread: both texts are copied into the lambda, and the hook runs before the
// comparison.
QCoro::Task<bool> AuthApi::verifyOffThread(const QString& password, const QString& stored)
{
    return runOffThread<bool>(m_hashing, m_context,
                              [password, stored, before = m_options.beforeHashing] {
                                  if (before) {
                                      before();
                                  }
                                  return verifyPassword(password, stored);
                              });
}

// Records the attempt as a failure in both windows, or throws 429 if one of them is full. With a
// limit of 5, five attempts reach the password check and a sixth inside the window is refused. The
// returned time identifies the attempt, so signInSucceeded can take exactly this one back.
qint64 AuthApi::startSignIn(const QString& email, const QString& address)
{
    const qint64 nowMs = now().toMSecsSinceEpoch();
    const qint64 windowMs = qint64(m_options.signInWindowSeconds) * 1000;
    const QString account = email.toLower();
    // An attempt refused here is not recorded, so trying on during a block does not prolong it.
    // Enough of the older attempts must leave the window before the next one is let through.
    if (m_failedByAccount.count(account, nowMs, windowMs) >= m_options.signInFailuresPerAccount ||
        m_failedByAddress.count(address, nowMs, windowMs) >= m_options.signInFailuresPerAddress) {
        throw tooManySignIns();
    }
    // Counted before the password is checked, so that many attempts at once cannot all pass.
    m_failedByAccount.add(account, nowMs, windowMs);
    m_failedByAddress.add(address, nowMs, windowMs);
    return nowMs;
}

void AuthApi::signInSucceeded(const QString& email, const QString& address, qint64 startedMs)
{
    // The right password wipes the failures of the account, but the address loses just this one
    // attempt. Clearing the address as well would let a sign-in to one account erase the failures
    // made from there against others.
    m_failedByAccount.clear(email.toLower());
    m_failedByAddress.remove(address, startedMs);
}

// Returns the user's id or throws. The attempt is counted, the row is read in a database task, the
// hash is verified outside that task, and success takes the count back. An exception on the way, a
// database error included, leaves the attempt counted. The parameters are values because the
// coroutine suspends twice.
QCoro::Task<QString> AuthApi::checkPassword(QString email, QString password, QString address)
{
    const qint64 startedMs = startSignIn(email, address);
    QCoro::Task<SqlResult> looking =
        m_pool.run<SqlResult>(WorkLane::accounts(), [email](Database& database) {
            return database.exec(
                QStringLiteral("select id::text as id, password_hash from auth.users "
                               "where lower(email) = lower($1)"),
                {email});
        });
    const SqlResult row = co_await looking;
    // Do not return early when there is no row. The hash is verified in either case, and the two
    // kinds of failure are joined after that.
    const QString stored = row.isEmpty() ? m_decoyHash : row.text(0, u"password_hash");
    QCoro::Task<bool> verifying = verifyOffThread(password, stored);
    const bool matches = co_await verifying;
    if (row.isEmpty() || !matches) {
        throw invalidCredentials();
    }
    signInSucceeded(email, address, startedMs);
    co_return row.text(0, u"id");
}

// requireApiKey recognises this token by its role. requireUser would refuse it, since it asks for
// the role "authenticated".
QByteArray AuthApi::anonKey() const
{
    return signJwt({{QStringLiteral("iss"), QStringLiteral("tavora-local")},
                    {QStringLiteral("role"), QStringLiteral("anon")},
                    {QStringLiteral("iat"), kAnonKeyIssuedAt},
                    {QStringLiteral("exp"), kAnonKeyExpiresAt}},
                   m_options.jwtSecret);
}

// Accepts the App's own schemes, and http or https when they lead back to the user's own machine.
// Sessions and one-time codes are sent to the addresses this lets through, so widening it widens
// who can receive them.
bool AuthApi::isAllowedRedirect(const QString& target) const
{
    const QUrl url(target, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    // The scheme is compared in lower case, so redirectSchemes must list its entries that way. A
    // listed scheme is accepted whatever follows it; the tests below concern http and https that
    // are not listed.
    if (m_options.redirectSchemes.contains(scheme)) {
        return true;
    }
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        return false;
    }
    if (!url.userInfo().isEmpty()) {
        return false;
    }
    // The port and path are free. Text that is not an IP address gives a null QHostAddress, which
    // is not a loopback, so a host name other than localhost fails.
    const QString host = url.host().toLower();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

// An empty address stands for the App's callback: the first configured scheme, or tavora if none
// is configured, followed by ://login-callback. A given address is returned unchanged or refused,
// not corrected.
QString AuthApi::validatedRedirect(const QString& redirectTo) const
{
    if (redirectTo.isEmpty()) {
        return m_options.redirectSchemes.value(0, QStringLiteral("tavora")) +
               QStringLiteral("://login-callback");
    }
    if (!isAllowedRedirect(withoutNul(redirectTo, QStringLiteral("redirect_to")))) {
        throw HttpError(400, QStringLiteral("validation_failed"),
                        QStringLiteral("redirect_to is not an allowed address"));
    }
    return redirectTo;
}

// The project key and the access tokens of users are signed with the same secret, so the role
// claim has to separate them. A user's own token is refused as an API key.
void AuthApi::requireApiKey(const HttpRequest& request) const
{
    const QByteArray key = request.header("apikey");
    if (key.isEmpty()) {
        throw HttpError(401, QStringLiteral("no_api_key"),
                        QStringLiteral("No API key found in request"));
    }
    const JwtCheck check = verifyJwt(key, m_options.jwtSecret, now());
    // A key that fails verification leaves the role empty, so the one test below covers it
    // together with a wrong role.
    const QString role =
        check.claims ? check.claims->value(QStringLiteral("role")).toString() : QString();
    if (role != QLatin1String("anon") && role != QLatin1String("service_role")) {
        throw HttpError(401, QStringLiteral("bad_api_key"), QStringLiteral("Invalid API key"));
    }
}

// The checks that need no database come first: API key, bearer token, signature and role, then the
// session row. The last step uses m_pool.connection(), which is why updateUser, a coroutine, calls
// this inside a pool task.
AuthApi::Caller AuthApi::requireUser(const HttpRequest& request)
{
    requireApiKey(request);
    const QByteArray token = request.bearerToken();
    if (token.isEmpty()) {
        throw HttpError(401, QStringLiteral("no_authorization"),
                        QStringLiteral("This endpoint requires a Bearer token"));
    }
    const JwtCheck check = verifyJwt(token, m_options.jwtSecret, now());
    if (!check.claims) {
        throw HttpError(401, QStringLiteral("bad_jwt"),
                        QStringLiteral("invalid JWT: ") + check.failure);
    }
    const QJsonObject& claims = *check.claims;
    if (claims.value(QStringLiteral("role")).toString() != QLatin1String("authenticated")) {
        throw HttpError(401, QStringLiteral("bad_jwt"),
                        QStringLiteral("invalid JWT: not a user's token"));
    }
    // Both ids must parse as UUIDs before the query runs. The ::uuid casts would otherwise turn
    // malformed text into a database error instead of a 401. The query asks for both columns, so a
    // session id paired with another user's id finds nothing.
    Caller caller{claims.value(QStringLiteral("sub")).toString(),
                  claims.value(QStringLiteral("session_id")).toString()};
    // A signed-out session ends its access tokens too, not only its refresh tokens.
    if (QUuid::fromString(caller.userId).isNull() || QUuid::fromString(caller.sessionId).isNull() ||
        m_pool.connection()
            .exec(QStringLiteral("select 1 from auth.sessions where id = $1::uuid and "
                                 "user_id = $2::uuid"),
                  {caller.sessionId, caller.userId})
            .isEmpty()) {
        throw HttpError(401, QStringLiteral("session_not_found"),
                        QStringLiteral("Session from session_id claim in JWT does not exist"));
    }
    return caller;
}

// A missing or invalid token is no error here and gives the anonymous lane. The result chooses a
// lane and proves no sign-in: the session row is not looked up, which keeps the database out of
// this step.
WorkLane AuthApi::laneOfToken(const QByteArray& token) const
{
    if (!token.isEmpty()) {
        const JwtCheck check = verifyJwt(token, m_options.jwtSecret, now());
        if (check.claims && check.claims->value(QStringLiteral("role")).toString() ==
                                QLatin1String("authenticated")) {
            const QString user = check.claims->value(QStringLiteral("sub")).toString();
            if (!user.isEmpty()) {
                return WorkLane::ofUser(user);
            }
        }
    }
    return WorkLane::anonymous();
}

WorkLane AuthApi::laneOf(const HttpRequest& request) const
{
    const QByteArray token = request.bearerToken();
    // A client without a user sends the project key as its bearer token too. That key names no
    // user, so it need not be verified here.
    if (token != request.header("apikey")) {
        const WorkLane lane = laneOfToken(token);
        if (lane.kind == WorkLane::Kind::User) {
            return lane;
        }
    }
    // Without a user the path decides. Account requests go to the accounts lane, the one that
    // signUp, token and authorizeSubmit use for their own database tasks.
    return request.path.startsWith(QLatin1String("/auth/v1/")) ? WorkLane::accounts()
                                                               : WorkLane::anonymous();
}

std::optional<QString> AuthApi::requestUser(const HttpRequest& request)
{
    requireApiKey(request);
    const QByteArray token = request.bearerToken();
    // Clients without a user send the project key as their bearer token too.
    if (token.isEmpty() || token == request.header("apikey")) {
        return std::nullopt;
    }
    // From here on the token has to be good. A bad one throws instead of turning the request into
    // an anonymous one, which could hide from a client that its session has ended.
    return requireUser(request).userId;
}

// Takes a finished hash, not a password, because hashing belongs on m_hashing and this runs in a
// database task. One stamp fills email_confirmed_at, created_at and updated_at, so an account
// counts as confirmed from the start. No session is opened; the caller does that.
QString AuthApi::createUser(const QString& email, const QString& passwordHash,
                            const QJsonObject& userMetadata, const QString& provider)
{
    const QJsonObject appMetadata{{QStringLiteral("provider"), provider},
                                  {QStringLiteral("providers"), QJsonArray{provider}}};
    const QString stamp = isoTime(now());
    try {
        return m_pool.connection()
            .exec(QStringLiteral(
                      "insert into auth.users (email, password_hash, raw_user_meta_data, "
                      "raw_app_meta_data, email_confirmed_at, created_at, updated_at) "
                      "values ($1, $2, $3::json, $4::json, $5::timestamptz, $5::timestamptz, "
                      "$5::timestamptz) returning id::text as id"),
                  {email, passwordHash, compact(userMetadata), compact(appMetadata), stamp})
            .text(0, u"id");
    } catch (const DatabaseError& error) {
        // The uniqueness rule of the database decides, so no lookup is needed beforehand. Of two
        // sign-ups for the same address at the same moment, the later one ends up here and gets a
        // 422.
        if (error.isUniqueViolation()) {
            throw HttpError(422, QStringLiteral("user_already_exists"),
                            QStringLiteral("User already registered"));
        }
        throw;
    }
}

// Reads the row afresh at each call. storeUserUpdate and openSession commit before they come here,
// so their answers show what was stored.
QJsonObject AuthApi::userJson(const QString& userId)
{
    const SqlResult row = m_pool.connection().exec(
        QStringLiteral("select %1 from auth.users where id = $1::uuid").arg(kUserColumns),
        {userId});
    if (row.isEmpty()) {
        throw HttpError(404, QStringLiteral("user_not_found"), QStringLiteral("User not found"));
    }
    // A column without a value has to appear as JSON null, as last_sign_in_at does before the
    // first sign-in.
    const auto timeOrNull = [&row](QStringView column) -> QJsonValue {
        const auto value = row.value(0, column);
        return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
    };
    return {{QStringLiteral("id"), row.text(0, u"id")},
            {QStringLiteral("aud"), QStringLiteral("authenticated")},
            {QStringLiteral("role"), QStringLiteral("authenticated")},
            {QStringLiteral("email"), row.text(0, u"email")},
            {QStringLiteral("phone"), QString()},
            {QStringLiteral("email_confirmed_at"), timeOrNull(u"email_confirmed_at")},
            {QStringLiteral("confirmed_at"), timeOrNull(u"email_confirmed_at")},
            {QStringLiteral("last_sign_in_at"), timeOrNull(u"last_sign_in_at")},
            {QStringLiteral("app_metadata"), parseObject(row.text(0, u"app_meta"))},
            {QStringLiteral("user_metadata"), parseObject(row.text(0, u"user_meta"))},
            {QStringLiteral("identities"), QJsonArray()},
            {QStringLiteral("created_at"), row.text(0, u"created_at")},
            {QStringLiteral("updated_at"), row.text(0, u"updated_at")},
            {QStringLiteral("is_anonymous"), false}};
}

// One time serves the session, its refresh token, the last sign-in and the iat of the access
// token, so they agree. The session goes in before the token row, which needs its id. The table
// gets the digest of the refresh token; the plain text leaves with this answer and cannot be read
// back later.
QJsonObject AuthApi::openSession(const QString& userId, const QString& signInMethod)
{
    const QDateTime issuedAt = now();
    const QByteArray refreshToken = randomToken();
    Transaction transaction(m_pool.connection());
    const QString sessionId =
        m_pool.connection()
            .exec(QStringLiteral("insert into auth.sessions (user_id, sign_in_method, created_at) "
                                 "values ($1::uuid, $2, $3::timestamptz) returning id::text as id"),
                  {userId, signInMethod, isoTime(issuedAt)})
            .text(0, u"id");
    m_pool.connection().exec(QStringLiteral("insert into auth.refresh_tokens "
                                            "(token_hash, user_id, session_id, created_at) "
                                            "values ($1, $2::uuid, $3::uuid, $4::timestamptz)"),
                             {tokenDigest(refreshToken), userId, sessionId, isoTime(issuedAt)});
    m_pool.connection().exec(
        QStringLiteral(
            "update auth.users set last_sign_in_at = $2::timestamptz where id = $1::uuid"),
        {userId, isoTime(issuedAt)});
    // The three writes become visible together, so there is no session without its refresh token.
    // sessionJson then reads the committed rows.
    transaction.commit();
    return sessionJson(userId, sessionId, refreshToken, issuedAt);
}

// issuedAt can lie in the past. When refreshGrant repeats an answer it passes the creation time of
// the child token, and iat and exp then come out as they did the first time.
QJsonObject AuthApi::sessionJson(const QString& userId, const QString& sessionId,
                                 const QByteArray& refreshToken, const QDateTime& issuedAt)
{
    const QJsonObject user = userJson(userId);
    const SqlResult session = m_pool.connection().exec(
        QStringLiteral("select sign_in_method, %1 as created_ms from auth.sessions "
                       "where id = $1::uuid")
            .arg(milliseconds(QStringLiteral("created_at"))),
        {sessionId});
    const qint64 iat = issuedAt.toSecsSinceEpoch();
    const qint64 exp = iat + m_options.accessTokenSeconds;
    // requireUser reads role, sub and session_id back from these claims, so the names must match
    // there. The metadata is copied from the account as it is now, and a later change shows in the
    // tokens issued after it. amr carries the start of the session in seconds, which a refresh
    // does not move.
    const QJsonObject claims{
        {QStringLiteral("aud"), QStringLiteral("authenticated")},
        {QStringLiteral("exp"), exp},
        {QStringLiteral("iat"), iat},
        {QStringLiteral("iss"), m_publicUrl + QStringLiteral("/auth/v1")},
        {QStringLiteral("sub"), userId},
        {QStringLiteral("email"), user.value(QStringLiteral("email"))},
        {QStringLiteral("phone"), QString()},
        {QStringLiteral("app_metadata"), user.value(QStringLiteral("app_metadata"))},
        {QStringLiteral("user_metadata"), user.value(QStringLiteral("user_metadata"))},
        {QStringLiteral("role"), QStringLiteral("authenticated")},
        {QStringLiteral("aal"), QStringLiteral("aal1")},
        {QStringLiteral("amr"),
         QJsonArray{
             QJsonObject{{QStringLiteral("method"), session.text(0, u"sign_in_method")},
                         {QStringLiteral("timestamp"), session.integer(0, u"created_ms") / 1000}}}},
        {QStringLiteral("session_id"), sessionId},
        {QStringLiteral("is_anonymous"), false}};
    // expires_in counts from now, while expires_at is fixed by issuedAt. With 3600 for
    // accessTokenSeconds and an answer repeated 4 seconds later, expires_in is 3596 and expires_at
    // is unchanged.
    return {
        {QStringLiteral("access_token"), QString::fromLatin1(signJwt(claims, m_options.jwtSecret))},
        {QStringLiteral("token_type"), QStringLiteral("bearer")},
        {QStringLiteral("expires_in"), exp - now().toSecsSinceEpoch()},
        {QStringLiteral("expires_at"), exp},
        {QStringLiteral("refresh_token"), QString::fromLatin1(refreshToken)},
        {QStringLiteral("user"), user}};
}

// The result depends on jwtSecret and on the fixed prefix. Changing either gives a known parent a
// different child, and a repeated refresh would then return a token whose digest is not in the
// table.
QByteArray AuthApi::childToken(const QByteArray& parent) const
{
    // Derived rather than random: a parent presented again inside the reuse window must get
    // the very token it got the first time, and only digests are stored.
    return base64Url(QMessageAuthenticationCode::hash(
        "refresh-child:" + parent, m_options.jwtSecret, QCryptographicHash::Sha256));
}

// What can be refused by looking at the request is refused before the costly hash. Whether the
// address is taken shows at the insert, so a second sign-up pays for a hash and then gets the 422
// of createUser. A new account is signed in at once and answers with its session.
QCoro::Task<HttpResponse> AuthApi::signUp(HttpRequest request)
{
    requireApiKey(request);
    const QJsonObject body = request.jsonBody();
    const QString email = validatedEmail(stringField(body, QStringLiteral("email")));
    const QString password = stringField(body, QStringLiteral("password"));
    checkPasswordStrength(password);
    const QJsonObject metadata = metadataField(body).value_or(QJsonObject());
    checkMetadataSize(compact(metadata));
    // A new account may name only its own address for shares.
    const QJsonValue publicEmail = metadata.value(QStringLiteral("public_email"));
    // Absent and null pass. A value that is not a string becomes empty text through toString,
    // differs from the address and is refused too.
    if (!publicEmail.isUndefined() && !publicEmail.isNull() &&
        publicEmail.toString().trimmed().compare(email, Qt::CaseInsensitive) != 0) {
        throw HttpError(422, QStringLiteral("email_not_confirmed"),
                        QStringLiteral("Confirm this address through the mail link first"));
    }
    // Hashed before the pool task starts, so that no database task stays open during the slow
    // part.
    QCoro::Task<QString> hashing = hashOffThread(password);
    const QString hash = co_await hashing;
    QCoro::Task<QJsonObject> creating =
        m_pool.run<QJsonObject>(WorkLane::accounts(), [this, email, hash, metadata](Database&) {
            const QString userId = createUser(email, hash, metadata, QStringLiteral("email"));
            return openSession(userId, QStringLiteral("password"));
        });
    const QJsonObject session = co_await creating;
    co_return HttpResponse::json(200, session);
}

// The grant type comes from the query, its fields from the JSON body. A password grant is a
// coroutine of its own because it must leave the database task to verify a hash.
QCoro::Task<HttpResponse> AuthApi::token(HttpRequest request)
{
    requireApiKey(request);
    const QString grant = request.queryValue(QStringLiteral("grant_type"));
    const QJsonObject body = request.jsonBody();
    if (grant == QLatin1String("password")) {
        QCoro::Task<HttpResponse> grant = passwordGrant(body, request.remoteAddress.toString());
        HttpResponse response = co_await grant;
        co_return response;
    }
    // These two compute nothing slow, so the whole grant, transaction included, runs inside one
    // database task.
    if (grant == QLatin1String("refresh_token") || grant == QLatin1String("pkce")) {
        QCoro::Task<HttpResponse> granting =
            m_pool.run<HttpResponse>(WorkLane::accounts(), [this, body, grant](Database&) {
                return grant == QLatin1String("pkce") ? pkceGrant(body) : refreshGrant(body);
            });
        HttpResponse response = co_await granting;
        co_return response;
    }
    throw HttpError(400, QStringLiteral("unsupported_grant_type"),
                    QStringLiteral("unsupported_grant_type"));
}

// Asks for non-empty fields and judges neither the shape of the address nor the length of the
// password. A value that could not belong to an account fails as invalid credentials in
// checkPassword. The caller's address is needed there as the key of the second rate window.
QCoro::Task<HttpResponse> AuthApi::passwordGrant(QJsonObject body, QString address)
{
    const QString email = stringField(body, QStringLiteral("email")).trimmed();
    const QString password = stringField(body, QStringLiteral("password"));
    if (email.isEmpty() || password.isEmpty()) {
        throw HttpError(400, QStringLiteral("validation_failed"),
                        QStringLiteral("An email address and a password are required"));
    }
    QCoro::Task<QString> checking = checkPassword(email, password, address);
    const QString userId = co_await checking;
    QCoro::Task<QJsonObject> opening =
        m_pool.run<QJsonObject>(WorkLane::accounts(), [this, userId](Database&) {
            return openSession(userId, QStringLiteral("password"));
        });
    const QJsonObject session = co_await opening;
    co_return HttpResponse::json(200, session);
}

// Trades a refresh token for its successor. An unused token is revoked and gets a child. A used
// one that returns inside the reuse window gets the same child again, which helps a client that
// lost the first answer. Otherwise the session is ended. The row lock is held until the commit of
// the chosen outcome.
HttpResponse AuthApi::refreshGrant(const QJsonObject& body)
{
    const QByteArray presented = stringField(body, QStringLiteral("refresh_token")).toUtf8();
    if (presented.isEmpty()) {
        throw HttpError(400, QStringLiteral("validation_failed"),
                        QStringLiteral("refresh_token is required"));
    }
    const QDateTime current = now();
    Transaction transaction(m_pool.connection());
    // The row lock makes two refreshes with one token take turns instead of both rotating.
    const SqlResult row = m_pool.connection().exec(
        QStringLiteral("select id, user_id::text as user_id, session_id::text as session_id, "
                       "revoked, %1 as revoked_ms from auth.refresh_tokens "
                       "where token_hash = $1 for update")
            .arg(milliseconds(QStringLiteral("revoked_at"))),
        {tokenDigest(presented)});
    if (row.isEmpty()) {
        throw HttpError(400, QStringLiteral("refresh_token_not_found"),
                        QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
    }
    const QString tokenId = row.text(0, u"id");
    const QString userId = row.text(0, u"user_id");
    const QString sessionId = row.text(0, u"session_id");
    // Both successful outcomes answer with this token. On a repeat it has to be derived again from
    // the parent, because the table holds just its digest.
    const QByteArray child = childToken(presented);
    if (!row.boolean(0, u"revoked")) {
        // parent_id is how a later repeat of this token finds its child, in the query further
        // down.
        m_pool.connection().exec(
            QStringLiteral("insert into auth.refresh_tokens (token_hash, user_id, "
                           "session_id, parent_id, created_at) values "
                           "($1, $2::uuid, $3::uuid, $4::bigint, $5::timestamptz)"),
            {tokenDigest(child), userId, sessionId, tokenId, isoTime(current)});
        m_pool.connection().exec(
            QStringLiteral("update auth.refresh_tokens set revoked = true, "
                           "revoked_at = $2::timestamptz where id = $1::bigint"),
            {tokenId, isoTime(current)});
        // The insert and the revocation are committed together, so a token is not spent without a
        // stored successor. The answer is built after that, from committed rows.
        transaction.commit();
        return HttpResponse::json(200, sessionJson(userId, sessionId, child, current));
    }
    const SqlResult next = m_pool.connection().exec(
        QStringLiteral("select revoked, %1 as created_ms from auth.refresh_tokens "
                       "where parent_id = $1::bigint")
            .arg(milliseconds(QStringLiteral("created_at"))),
        {tokenId});
    const qint64 revokedMs = row.integer(0, u"revoked_ms");
    // Compared in milliseconds and inclusive. With 10 for refreshReuseSeconds, a repeat 10000 ms
    // after the revocation is still in the window and one after 10001 ms is not.
    const bool inWindow =
        current.toMSecsSinceEpoch() - revokedMs <= qint64(m_options.refreshReuseSeconds) * 1000;
    // The child must exist and be unused as well. Once the child has been traded in, its holder
    // evidently received it, so the return of the parent ends the session even inside the window.
    if (!next.isEmpty() && !next.boolean(0, u"revoked") && inWindow) {
        transaction.commit();
        // The child's own creation time instead of the current one, so that a repeated answer does
        // not extend the life of the access token.
        const QDateTime issuedAt =
            QDateTime::fromMSecsSinceEpoch(next.integer(0, u"created_ms"), Qt::UTC);
        return HttpResponse::json(200, sessionJson(userId, sessionId, child, issuedAt));
    }
    // A used token coming back late means it may have leaked: end the whole session.
    m_pool.connection().exec(QStringLiteral("delete from auth.sessions where id = $1::uuid"),
                             {sessionId});
    // Must come before the throw, so that the deletion stands although the request fails.
    transaction.commit();
    throw HttpError(400, QStringLiteral("refresh_token_already_used"),
                    QStringLiteral("Invalid Refresh Token: Already Used"));
}

// The second half of the code flow begun by createFlow: with the verifier the client shows that it
// is the one that sent the challenge. The outcomes are an unknown or spent code, an expired one, a
// wrong verifier, or a new session.
HttpResponse AuthApi::pkceGrant(const QJsonObject& body)
{
    const QString code = stringField(body, QStringLiteral("auth_code"));
    const QString verifier = stringField(body, QStringLiteral("code_verifier"));
    if (code.isEmpty() || verifier.isEmpty()) {
        throw HttpError(400, QStringLiteral("validation_failed"),
                        QStringLiteral("invalid request: both auth code and code verifier should "
                                       "be non-empty"));
    }
    const QDateTime current = now();
    Transaction transaction(m_pool.connection());
    // The condition on used_at makes a spent code look like an unknown one. The row lock makes two
    // requests with the same code take turns, and the second then finds no row.
    const SqlResult flow = m_pool.connection().exec(
        QStringLiteral("select id::text as id, user_id::text as user_id, code_challenge, "
                       "code_challenge_method, sign_in_method, %1 as created_ms "
                       "from auth.flow_states where auth_code_hash = $1 and used_at is null "
                       "for update")
            .arg(milliseconds(QStringLiteral("created_at"))),
        {tokenDigest(code.toUtf8())});
    if (flow.isEmpty()) {
        throw HttpError(404, QStringLiteral("flow_state_not_found"),
                        QStringLiteral("invalid flow state, no valid flow state found"));
    }
    // One attempt per code, right or wrong, so a stolen code cannot be tried against verifiers.
    m_pool.connection().exec(QStringLiteral("update auth.flow_states set used_at = $2::timestamptz "
                                            "where id = $1::uuid"),
                             {flow.text(0, u"id"), isoTime(current)});
    // Committed ahead of the remaining checks, so that an expired code or a wrong verifier uses up
    // the code too. openSession further down opens a transaction of its own.
    transaction.commit();
    if (current.toMSecsSinceEpoch() - flow.integer(0, u"created_ms") >
        qint64(m_options.authCodeSeconds) * 1000) {
        throw HttpError(400, QStringLiteral("flow_state_expired"),
                        QStringLiteral("auth code has expired"));
    }
    // By the PKCE rules the s256 challenge is the base64url form of the verifier's SHA-256, 43
    // characters for 32 bytes, and the plain challenge is the verifier itself.
    const QByteArray expected =
        flow.text(0, u"code_challenge_method") == QLatin1String("plain")
            ? verifier.toUtf8()
            : base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
    // The form of the verifier is checked as well as the match, so a short one is refused even if
    // it fits a stored challenge.
    if (!isPkceText(verifier) ||
        !constantTimeEquals(expected, flow.text(0, u"code_challenge").toUtf8())) {
        throw HttpError(400, QStringLiteral("bad_code_verifier"),
                        QStringLiteral("code challenge does not match previously saved code "
                                       "verifier"));
    }
    return HttpResponse::json(
        200, openSession(flow.text(0, u"user_id"), flow.text(0, u"sign_in_method")));
}

// Returns the plain code for the redirect, while the table gets its digest. The challenge must
// have passed checkChallenge and must not be empty, because pkceGrant compares the verifier with
// it. created_at starts the authCodeSeconds measured there, and signInMethod becomes the method of
// the session opened later.
QByteArray AuthApi::createFlow(const QString& userId, const QString& challenge,
                               const QString& method, const QString& signInMethod)
{
    const QByteArray code = randomToken();
    m_pool.connection().exec(
        QStringLiteral("insert into auth.flow_states (auth_code_hash, user_id, "
                       "code_challenge, code_challenge_method, sign_in_method, "
                       "created_at) values ($1, $2::uuid, $3, $4, $5, $6::timestamptz)"),
        {tokenDigest(code), userId, challenge, method, signInMethod, isoTime(now())});
    return code;
}

// Answers a well-formed request with 200 and an empty object, with or without an account. Faulty
// input is refused before the rate window is asked, so a malformed address or challenge does not
// use up the one mail of the interval.
HttpResponse AuthApi::recover(const HttpRequest& request)
{
    requireApiKey(request);
    const QJsonObject body = request.jsonBody();
    const QString email = validatedEmail(stringField(body, QStringLiteral("email")));
    QString redirectTo = request.queryValue(QStringLiteral("redirect_to"));
    // The query wins, and the body is asked when the query names no address. validatedRedirect
    // then supplies the App's callback if both are empty.
    if (redirectTo.isEmpty()) {
        redirectTo = stringField(body, QStringLiteral("redirect_to"));
    }
    redirectTo = validatedRedirect(redirectTo);
    const QString challenge = stringField(body, QStringLiteral("code_challenge"));
    checkChallenge(challenge);
    const QString method =
        challengeMethod(stringField(body, QStringLiteral("code_challenge_method")));
    // Counted whether or not the address has an account, so that the limit tells nothing.
    const qint64 nowMs = now().toMSecsSinceEpoch();
    const qint64 intervalMs = qint64(m_options.recoveryIntervalSeconds) * 1000;
    // A limit of 1 means one request per address and interval. The key is in lower case, so that
    // another spelling of the same address does not open a second window.
    if (!m_recoveryMails.admit(email.toLower(), nowMs, intervalMs, 1)) {
        throw HttpError(429, QStringLiteral("over_email_send_rate_limit"),
                        QStringLiteral("For security purposes, you can only request this after "
                                       "%1 seconds.")
                            .arg(m_options.recoveryIntervalSeconds));
    }
    // The answer leaves first; the lookup and the mail follow after a random short wait, so
    // that neither the answer nor its timing tells whether the address has an account.
    HttpResponse response = HttpResponse::json(200, {});
    response.afterSent = [this, email, redirectTo, challenge, method] {
        // The delay is spread evenly from the minimum to the maximum, both included. With 200 and
        // 500 the spread is 300, and bounded(301) adds 0 to 300. A maximum below the minimum
        // counts as a spread of 0 and leaves the minimum.
        const int spread = std::max(0, m_options.recoveryDelayMaxMs - m_options.recoveryDelayMinMs);
        const int delayMs = m_options.recoveryDelayMinMs +
                            int(QRandomGenerator::global()->bounded(quint32(spread) + 1));
        QTimer::singleShot(delayMs, &m_context, [this, email, redirectTo, challenge, method] {
            m_pool.post(
                WorkLane::accounts(), [this, email, redirectTo, challenge, method](Database&) {
                    // The answer has already left, so there is nobody to pass an exception to. It
                    // ends here as a log line.
                    try {
                        sendRecoveryMail(email, redirectTo, challenge, method);
                    } catch (const std::exception& error) {
                        qWarning().noquote() << "cannot send a recovery mail:" << error.what();
                    }
                });
        });
    };
    return response;
}

// Runs in a pool task after the answer to recover has gone out. Its parameters have been checked
// there already: the redirect address is an allowed one, and the challenge is either empty or well
// formed.
void AuthApi::sendRecoveryMail(const QString& email, const QString& redirectTo,
                               const QString& challenge, const QString& method)
{
    const SqlResult user = m_pool.connection().exec(
        QStringLiteral(
            "select id::text as id, email from auth.users where lower(email) = lower($1)"),
        {email});
    // No account is not an error here: the client has its answer, and nothing is to be written.
    if (user.isEmpty()) {
        return;
    }
    const QByteArray token = randomToken();
    // The row is stored before the mail is written, so the link works as soon as it can be read.
    // Without a challenge the method is left out too. verifyLink later takes the presence of a
    // challenge as the choice between a code and a session in the fragment.
    m_pool.connection().exec(
        QStringLiteral("insert into auth.recovery_tokens (token_hash, user_id, code_challenge, "
                       "code_challenge_method, redirect_to, created_at) values "
                       "($1, $2::uuid, $3, $4, $5, $6::timestamptz)"),
        {tokenDigest(token), user.text(0, u"id"), challenge.isEmpty() ? SqlParam() : challenge,
         challenge.isEmpty() ? SqlParam() : method, redirectTo, isoTime(now())});
    // The parameter names are those verifyLink reads. After success it goes to the address stored
    // with the token; the copy in the link serves to report a failure. That copy is encoded
    // because it can have a query of its own.
    QUrl link(m_publicUrl + QStringLiteral("/auth/v1/verify"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("token"), QString::fromLatin1(token));
    query.addQueryItem(QStringLiteral("type"), QStringLiteral("recovery"));
    query.addQueryItem(QStringLiteral("redirect_to"),
                       QString::fromLatin1(QUrl::toPercentEncoding(redirectTo)));
    link.setQuery(query);
    // Goes to the address as the account has it, which can differ in case from the one typed into
    // the request.
    writeRecoveryMail(user.text(0, u"email"), link.toString(QUrl::FullyEncoded), token);
}

void AuthApi::writeRecoveryMail(const QString& email, const QString& link, const QByteArray& token)
{
    writeMail(
        QStringLiteral("recovery"), email, QStringLiteral("Reset your password"),
        QStringLiteral("Follow this link to reset the password of your account:\n%1\n").arg(link),
        link, token);
}

// A mail is one JSON file in the outbox. The link and the token are fields of their own besides
// the text, so a reader need not pick them out of it. The random end of the file name keeps two
// mails of the same millisecond apart.
void AuthApi::writeMail(const QString& kind, const QString& email, const QString& subject,
                        const QString& text, const QString& link, const QByteArray& token)
{
    const QDateTime sentAt = now();
    const QJsonObject mail{{QStringLiteral("kind"), kind},
                           {QStringLiteral("to"), email},
                           {QStringLiteral("subject"), subject},
                           {QStringLiteral("text"), text},
                           {QStringLiteral("link"), link},
                           {QStringLiteral("token"), QString::fromLatin1(token)},
                           {QStringLiteral("sent_at"), isoTime(sentAt)}};
    // Named by time first so that a listing sorted by name is in the order the mails were sent.
    const QString name = QStringLiteral("%1-%2.json")
                             .arg(sentAt.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")),
                                  QString::fromLatin1(randomToken(6)));
    // Mails are written on worker threads while readers list the outbox: a mail appears whole.
    QSaveFile file(QDir(m_outboxDir).filePath(name));
    // The data goes to a temporary file until commit gives it the final name, so a failed write
    // leaves no half mail behind. The exception reaches the HTTP caller from requestSharingEmail,
    // but is logged in recover.
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(mail).toJson()) < 0 ||
        !file.commit()) {
        throw std::runtime_error("cannot write to the outbox");
    }
}

// Spends a recovery token and returns the user, the redirect address and the challenge stored with
// it. The row lock and the condition on used_at let a token through once, also when two requests
// bring it at the same moment. verifyLink and verifyPost both rely on this for their single use.
AuthApi::Recovery AuthApi::consumeRecoveryToken(const QString& token)
{
    const QDateTime current = now();
    Transaction transaction(m_pool.connection());
    const SqlResult row = m_pool.connection().exec(
        QStringLiteral("select id::text as id, user_id::text as user_id, redirect_to, "
                       "code_challenge, code_challenge_method, %1 as created_ms "
                       "from auth.recovery_tokens where token_hash = $1 and used_at is null "
                       "for update")
            .arg(milliseconds(QStringLiteral("created_at"))),
        {tokenDigest(token.toUtf8())});
    // Unknown, spent and expired tokens share one error, so the answer does not say which it was.
    const auto expired = [] {
        return HttpError(403, QStringLiteral("otp_expired"),
                         QStringLiteral("Email link is invalid or has expired"));
    };
    if (token.isEmpty() || row.isEmpty()) {
        throw expired();
    }
    m_pool.connection().exec(
        QStringLiteral("update auth.recovery_tokens set used_at = $2::timestamptz "
                       "where id = $1::uuid"),
        {row.text(0, u"id"), isoTime(current)});
    // Committed before the age is tested, so presenting an expired token marks it as used too. A
    // token exactly recoverySeconds old still passes.
    transaction.commit();
    if (current.toMSecsSinceEpoch() - row.integer(0, u"created_ms") >
        qint64(m_options.recoverySeconds) * 1000) {
        throw expired();
    }
    return {row.text(0, u"user_id"), row.text(0, u"redirect_to"), row.text(0, u"code_challenge"),
            row.text(0, u"code_challenge_method")};
}

// Finishes a recovery from the mail: spends the token and sends the browser on to the App, already
// signed in or with a code to trade in.
HttpResponse AuthApi::verifyLink(const HttpRequest& request)
{
    // Opened from a mail in a browser: no API key, and failures go back to the App when the
    // address to go back to is one we may use.
    const QString fallback = request.queryValue(QStringLiteral("redirect_to"));
    try {
        if (request.queryValue(QStringLiteral("type")) != QLatin1String("recovery")) {
            throw HttpError(400, QStringLiteral("validation_failed"),
                            QStringLiteral("Verify requires a valid type"));
        }
        // From here on the token is spent, so opening the same link a second time ends in the
        // error branch below.
        const Recovery recovery = consumeRecoveryToken(request.queryValue(QStringLiteral("token")));
        // A stored challenge means the client began with PKCE and gets a code, which is of use
        // just to the holder of the verifier. Without one the session itself travels. Both go to
        // the address stored with the token, not to the one in the link.
        if (!recovery.codeChallenge.isEmpty()) {
            const QByteArray code =
                createFlow(recovery.userId, recovery.codeChallenge, recovery.codeChallengeMethod,
                           QStringLiteral("recovery"));
            // The type tells the App to ask for a new password once it has exchanged the code.
            return HttpResponse::redirect(
                withQueryItem(withQueryItem(recovery.redirectTo, QStringLiteral("code"),
                                            QString::fromLatin1(code)),
                              QStringLiteral("type"), QStringLiteral("recovery")));
        }
        const QJsonObject session = openSession(recovery.userId, QStringLiteral("recovery"));
        return HttpResponse::redirect(
            withSession(recovery.redirectTo, session, QStringLiteral("recovery")));
    } catch (const HttpError& error) {
        // The address in the link can be altered by whoever passes the link on, so it is checked
        // again before the browser is sent there. Without a usable address the error goes on as an
        // ordinary answer.
        if (!fallback.isEmpty() && isAllowedRedirect(fallback)) {
            return HttpResponse::redirect(withFragment(
                fallback,
                {{QStringLiteral("error"), QStringLiteral("access_denied")},
                 {QStringLiteral("error_code"), error.errorCode()},
                 {QStringLiteral("error_description"), QString::fromStdString(error.what())}}));
        }
        throw;
    }
}

// The counterpart of verifyLink for a client that has the token in hand. It needs the API key and
// answers with the session as JSON instead of redirecting.
HttpResponse AuthApi::verifyPost(const HttpRequest& request)
{
    requireApiKey(request);
    const QJsonObject body = request.jsonBody();
    if (stringField(body, QStringLiteral("type")) != QLatin1String("recovery")) {
        throw HttpError(400, QStringLiteral("validation_failed"),
                        QStringLiteral("Verify requires a valid type"));
    }
    // Both names carry the token as it stood in the mail; consumeRecoveryToken makes the digest
    // itself. token is read when token_hash is absent or empty.
    QString token = stringField(body, QStringLiteral("token_hash"));
    if (token.isEmpty()) {
        token = stringField(body, QStringLiteral("token"));
    }
    const Recovery recovery = consumeRecoveryToken(token);
    return HttpResponse::json(200, openSession(recovery.userId, QStringLiteral("recovery")));
}

HttpResponse AuthApi::getUser(const HttpRequest& request)
{
    return HttpResponse::json(200, userJson(requireUser(request).userId));
}

// The first half of proving an address for shares: a token bound to the caller and the address is
// stored and mailed to that address. The account's metadata stays as it is until
// confirmSharingEmail receives the token, since opening the link shows that the mail was received.
HttpResponse AuthApi::requestSharingEmail(const HttpRequest& request)
{
    const Caller caller = requireUser(request);
    // The lower-case form serves as the key of the rate window and is also what gets stored and
    // later becomes public_email.
    const QString email =
        validatedEmail(stringField(request.jsonBody(), QStringLiteral("email"))).toLower();
    const qint64 nowMs = now().toMSecsSinceEpoch();
    const qint64 intervalMs = qint64(m_options.recoveryIntervalSeconds) * 1000;
    // Counted per address and not per caller, so several accounts together cannot have more than
    // one such mail per interval sent to the same address. The interval is shared with recovery,
    // but the window is separate.
    if (!m_sharingMails.admit(email, nowMs, intervalMs, 1)) {
        throw HttpError(429, QStringLiteral("over_email_send_rate_limit"),
                        QStringLiteral("For security purposes, you can only request this after "
                                       "%1 seconds.")
                            .arg(m_options.recoveryIntervalSeconds));
    }
    const QByteArray token = randomToken();
    m_pool.connection().exec(
        QStringLiteral("insert into auth.sharing_email_tokens (token_hash, user_id, "
                       "email, created_at) values ($1, $2::uuid, $3, $4::timestamptz)"),
        {tokenDigest(token), caller.userId, email, isoTime(now())});
    QUrl link(m_publicUrl + QStringLiteral("/auth/v1/sharing-email/confirm"));
    link.setQuery(QStringLiteral("token=") + QString::fromLatin1(token));
    const QString linkText = link.toString(QUrl::FullyEncoded);
    writeMail(QStringLiteral("sharing_email"), email,
              QStringLiteral("Confirm your address for shared decks"),
              QStringLiteral("Follow this link to receive shared decks at this address:\n%1\n")
                  .arg(linkText),
              linkText, token);
    return HttpResponse::json(200, {});
}

// The second half of requestSharingEmail. Marking the token as used and writing public_email share
// one transaction, so neither happens without the other. The user comes from the token's row,
// which is why the browser need not be signed in.
HttpResponse AuthApi::confirmSharingEmail(const HttpRequest& request)
{
    // Opened from the mail in a browser: no API key; the token is the proof.
    const QString token = request.queryValue(QStringLiteral("token"));
    const QDateTime current = now();
    Transaction transaction(m_pool.connection());
    const SqlResult row = m_pool.connection().exec(
        QStringLiteral("select id::text as id, user_id::text as user_id, email, %1 as created_ms "
                       "from auth.sharing_email_tokens where token_hash = $1 and used_at is null "
                       "for update")
            .arg(milliseconds(QStringLiteral("created_at"))),
        {tokenDigest(token.toUtf8())});
    // The row must be known to exist before created_ms is read, so the order of these tests
    // matters. Unlike consumeRecoveryToken, this refuses an expired token without marking it as
    // used. The answer is a page because a person reads it in a browser.
    if (token.isEmpty() || row.isEmpty() ||
        current.toMSecsSinceEpoch() - row.integer(0, u"created_ms") >
            qint64(m_options.recoverySeconds) * 1000) {
        return HttpResponse::html(
            403, QStringLiteral("<!doctype html><title>Tavora</title><p>This link is invalid or "
                                "has expired.</p>"));
    }
    // The row stays in the table as evidence. checkPublicEmail looks for a used token when the
    // user wants to return to this address later.
    m_pool.connection().exec(QStringLiteral("update auth.sharing_email_tokens set used_at = "
                                            "$2::timestamptz where id = $1::uuid"),
                             {row.text(0, u"id"), isoTime(current)});
    // Locked because the metadata is read, changed here and written back whole. Without the lock,
    // an update made by storeUserUpdate in between would be overwritten.
    const SqlResult user = m_pool.connection().exec(
        QStringLiteral("select raw_user_meta_data::text as meta from auth.users "
                       "where id = $1::uuid for update"),
        {row.text(0, u"user_id")});
    QJsonObject metadata = parseObject(user.text(0, u"meta"));
    metadata.insert(QStringLiteral("public_email"), row.text(0, u"email"));
    m_pool.connection().exec(QStringLiteral("update auth.users set raw_user_meta_data = $2::json, "
                                            "updated_at = $3::timestamptz where id = $1::uuid"),
                             {row.text(0, u"user_id"), compact(metadata), isoTime(current)});
    transaction.commit();
    return HttpResponse::html(
        200, QStringLiteral("<!doctype html><title>Tavora</title><p>Your address is confirmed: "
                            "shared decks can now be sent to it.</p>"));
}

// Lets an address through if it is the account's own, if it is the public_email already stored, or
// if a used sharing token proves that it was confirmed before. Absent and null pass too. The
// stored value is read from the table, so this has to run before the new metadata is written.
void AuthApi::checkPublicEmail(const QJsonObject& data, const QString& userId)
{
    const auto value = data.find(QStringLiteral("public_email"));
    if (value == data.end() || value->isNull())
        return;
    const QString wanted = value->toString().trimmed();
    const SqlResult row = m_pool.connection().exec(
        QStringLiteral("select email, raw_user_meta_data->>'public_email' as current, "
                       "exists (select 1 from auth.sharing_email_tokens t where t.user_id = "
                       "u.id and t.used_at is not null and lower(t.email) = lower($2)) as proved "
                       "from auth.users u where u.id = $1::uuid"),
        {userId, wanted});
    const bool own =
        !row.isEmpty() && (wanted.compare(row.text(0, u"email"), Qt::CaseInsensitive) == 0 ||
                           wanted.compare(row.text(0, u"current"), Qt::CaseInsensitive) == 0 ||
                           row.boolean(0, u"proved"));
    // The type is asked separately, because toString turns a number or an object into empty text,
    // which must not pass as an address.
    if (!value->isString() || !own) {
        throw HttpError(422, QStringLiteral("email_not_confirmed"),
                        QStringLiteral("Confirm this address through the mail link first"));
    }
}

// Works in three stages: a pool task identifies the caller, m_hashing hashes a new password, and a
// second pool task stores the changes. The lane is taken from the token once, so both tasks run in
// the same one.
QCoro::Task<HttpResponse> AuthApi::updateUser(HttpRequest request)
{
    const WorkLane lane = laneOf(request);
    QCoro::Task<Caller> identifying = m_pool.run<Caller>(lane, [this, request](Database&) {
        const Caller caller = requireUser(request);
        const QString email = stringField(request.jsonBody(), QStringLiteral("email"));
        // A client may send its current address along, in whatever case. A different address is
        // refused before something is hashed or stored.
        if (!email.isEmpty() &&
            email.compare(userJson(caller.userId).value(QStringLiteral("email")).toString(),
                          Qt::CaseInsensitive) != 0) {
            throw HttpError(422, QStringLiteral("email_change_not_supported"),
                            QStringLiteral("Changing the email address is not supported"));
        }
        return caller;
    });
    const Caller caller = co_await identifying;
    const QJsonObject body = request.jsonBody();
    const std::optional<QJsonObject> data = metadataField(body);
    // Presence is asked apart from the value. A password sent as null or as "" has to fail
    // checkPasswordStrength instead of being passed over as if it had not been sent.
    const bool passwordGiven = body.contains(QStringLiteral("password"));
    const QString password = stringField(body, QStringLiteral("password"));
    QString hash;
    if (passwordGiven) {
        checkPasswordStrength(password);
        // Before the transaction, which would hold its rows locked meanwhile.
        QCoro::Task<QString> hashing = hashOffThread(password);
        hash = co_await hashing;
    }
    // The optional tells storeUserUpdate whether there is a new password at all. An empty hash
    // must not reach it as a value, since it would be stored.
    QCoro::Task<QJsonObject> updating =
        m_pool.run<QJsonObject>(lane, [this, caller, data, passwordGiven, hash](Database&) {
            return storeUserUpdate(caller, data,
                                   passwordGiven ? std::optional(hash) : std::nullopt);
        });
    const QJsonObject user = co_await updating;
    co_return HttpResponse::json(200, user);
}

// The new password, the end of the other sessions and the metadata are one transaction.
// checkPublicEmail and checkMetadataSize can still throw after the password has been written, but
// they do so before the commit, so a refused update changes nothing.
QJsonObject AuthApi::storeUserUpdate(const Caller& caller, const std::optional<QJsonObject>& data,
                                     const std::optional<QString>& hash)
{
    const bool passwordGiven = hash.has_value();
    const QString stamp = isoTime(now());
    Transaction transaction(m_pool.connection());
    if (passwordGiven) {
        m_pool.connection().exec(QStringLiteral("update auth.users set password_hash = $2, "
                                                "updated_at = $3::timestamptz where id = $1::uuid"),
                                 {caller.userId, *hash, stamp});
        // Whoever else held a session may have learnt the old password; only this one stays.
        m_pool.connection().exec(
            QStringLiteral("delete from auth.sessions where user_id = $1::uuid and "
                           "id <> $2::uuid"),
            {caller.userId, caller.sessionId});
    }
    if (data) {
        checkPublicEmail(*data, caller.userId);
        // Keys sent replace those stored; keys not sent stay.
        const SqlResult row = m_pool.connection().exec(
            QStringLiteral("select raw_user_meta_data::text as meta from auth.users "
                           "where id = $1::uuid for update"),
            {caller.userId});
        // The merge works on the top level: stored {a: 1, b: 2} and sent {b: 3, c: 4} give {a: 1,
        // b: 3, c: 4}. A nested object is replaced whole, and a null is stored as null rather than
        // removing the key. The row lock above keeps another update from slipping in between
        // reading and writing.
        QJsonObject metadata = parseObject(row.text(0, u"meta"));
        for (auto it = data->begin(); it != data->end(); ++it) {
            metadata.insert(it.key(), it.value());
        }
        // Measured after the merge, because several small updates could otherwise add up to more
        // than the limit.
        const QString merged = compact(metadata);
        checkMetadataSize(merged);
        m_pool.connection().exec(
            QStringLiteral("update auth.users set raw_user_meta_data = $2::json, "
                           "updated_at = $3::timestamptz where id = $1::uuid"),
            {caller.userId, merged, stamp});
    }
    transaction.commit();
    return userJson(caller.userId);
}

// Ends sessions by deleting their rows, which requireUser looks for, so their access tokens stop
// working as well. An absent scope means global and includes the caller's own session; others
// keeps that one. An unknown scope is refused and deletes nothing.
HttpResponse AuthApi::logout(const HttpRequest& request)
{
    const Caller caller = requireUser(request);
    const QString scope = request.queryValue(QStringLiteral("scope"));
    // Deleting a session takes its refresh tokens with it.
    if (scope.isEmpty() || scope == QLatin1String("global")) {
        m_pool.connection().exec(
            QStringLiteral("delete from auth.sessions where user_id = $1::uuid"), {caller.userId});
    } else if (scope == QLatin1String("local")) {
        m_pool.connection().exec(QStringLiteral("delete from auth.sessions where id = $1::uuid"),
                                 {caller.sessionId});
    } else if (scope == QLatin1String("others")) {
        m_pool.connection().exec(
            QStringLiteral("delete from auth.sessions where user_id = $1::uuid and id <> $2::uuid"),
            {caller.userId, caller.sessionId});
    } else {
        throw HttpError(400, QStringLiteral("validation_failed"),
                        QStringLiteral("scope must be global, local or others"));
    }
    return HttpResponse::noContent();
}

// Builds the page for the first visit and for a failed submit, filled from the query or the form
// as the case may be. The parameters of the flow travel in hidden inputs, so the server keeps no
// state between the two requests. The password is not put back into the page.
QString AuthApi::authorizeForm(const QUrlQuery& fields, const QString& problem) const
{
    // Values are escaped as they are read, because they end up in attributes and in text. Quotes
    // are escaped too, so a value cannot end the attribute it stands in.
    const auto field = [&fields](const char* name) {
        return fields.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded).toHtmlEscaped();
    };
    QString hidden;
    for (const char* name :
         {"provider", "redirect_to", "code_challenge", "code_challenge_method"}) {
        hidden += QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">\n")
                      .arg(QString::fromLatin1(name), field(name));
    }
    // The problem text can contain words from the request, so it is escaped as well. Without a
    // problem the place in the page stays empty.
    const QString message =
        problem.isEmpty()
            ? QString()
            : QStringLiteral("<p class=\"problem\">%1</p>").arg(problem.toHtmlEscaped());
    // The four values go into one call of arg, which fills the places in a single pass. With
    // chained calls a %2 or %3 inside a value would be taken for a place and replaced too.
    return QStringLiteral(
               "<!doctype html>\n<html><head><meta charset=\"utf-8\">"
               "<title>Sign in with %1</title>"
               "<style>body{font-family:sans-serif;max-width:24em;margin:4em auto}"
               "label,input,button{display:block;width:100%;margin:.4em 0}"
               ".problem{color:#b00020}</style></head>\n<body>"
               "<h1>Sign in with %1</h1>"
               "<p>Local development sign-in. An address not seen before gets a new account.</p>"
               "%2<form method=\"post\" action=\"/auth/v1/authorize\">\n%3"
               "<label>Email <input type=\"email\" name=\"email\" value=\"%4\" required></label>"
               "<label>Password <input type=\"password\" name=\"password\" required></label>"
               "<button type=\"submit\">Continue</button></form></body></html>\n")
        .arg(field("provider"), message, hidden, field("email"));
}

// Checks the parameters before showing the form, so that a faulty request fails here and not after
// a password has been typed. The three calls in the middle are made for their exceptions, and
// their results are dropped.
HttpResponse AuthApi::authorizePage(const HttpRequest& request)
{
    // One to forty lower-case letters, digits, _ or -. authorizeSubmit repeats this pattern, so
    // change both together. The name is shown on the page and stored in the metadata of a new
    // account; no outside provider is contacted.
    const QRegularExpression kProvider(QStringLiteral("^[a-z0-9_-]{1,40}$"));
    if (!kProvider.match(request.queryValue(QStringLiteral("provider"))).hasMatch()) {
        throw HttpError(400, QStringLiteral("validation_failed"),
                        QStringLiteral("Unsupported provider: provider is missing or malformed"));
    }
    validatedRedirect(request.queryValue(QStringLiteral("redirect_to")));
    checkChallenge(request.queryValue(QStringLiteral("code_challenge")));
    challengeMethod(request.queryValue(QStringLiteral("code_challenge_method")));
    return HttpResponse::html(200, authorizeForm(request.query, {}));
}

// Signs in a known address or registers a new one, then redirects to the App. The parameters are
// checked in the same way as in authorizePage, because the hidden inputs come back from the
// browser and need not be what was sent to it.
QCoro::Task<HttpResponse> AuthApi::authorizeSubmit(HttpRequest request)
{
    const QUrlQuery fields = formFields(request.body);
    // Returns a copy of the decoded field, so the result does not depend on the temporary that
    // withoutNul refers to. A field that is missing gives empty text.
    const auto value = [&fields](const char* name) {
        const QString field = QString::fromLatin1(name);
        return withoutNul(fields.queryItemValue(field, QUrl::FullyDecoded), field);
    };
    const QRegularExpression kProvider(QStringLiteral("^[a-z0-9_-]{1,40}$"));
    const QString provider = value("provider");
    if (!kProvider.match(provider).hasMatch()) {
        throw HttpError(400, QStringLiteral("validation_failed"),
                        QStringLiteral("Unsupported provider: provider is missing or malformed"));
    }
    const QString redirectTo = validatedRedirect(value("redirect_to"));
    const QString challenge = value("code_challenge");
    checkChallenge(challenge);
    const QString method = challengeMethod(value("code_challenge_method"));
    QString userId;
    std::optional<HttpError> problem;
    // Errors that the user can mend by typing again are caught here and shown in the form. The
    // checks on provider, redirect address and challenge stand outside, since no input in the
    // visible fields would cure them.
    try {
        const QString email = validatedEmail(value("email"));
        const QString password = value("password");
        QCoro::Task<bool> looking =
            m_pool.run<bool>(WorkLane::accounts(), [email](Database& database) {
                return !database
                            .exec(QStringLiteral("select 1 from auth.users where lower(email) = "
                                                 "lower($1)"),
                                  {email})
                            .isEmpty();
            });
        const bool known = co_await looking;
        // The length rule applies to a new account; for a known one the stored hash decides. If
        // the address is registered by another request between the lookup and the insert,
        // createUser throws its 422 and the form shows it. On the next submit the address is
        // known.
        if (!known) {
            checkPasswordStrength(password);
            QCoro::Task<QString> hashing = hashOffThread(password);
            const QString hash = co_await hashing;
            QCoro::Task<QString> creating =
                m_pool.run<QString>(WorkLane::accounts(), [this, email, hash, provider](Database&) {
                    return createUser(email, hash, {}, provider);
                });
            userId = co_await creating;
        } else {
            // Goes through the same rate windows as the password grant, so failures on this page
            // and in the App add up.
            QCoro::Task<QString> checking =
                checkPassword(email, password, request.remoteAddress.toString());
            userId = co_await checking;
        }
    } catch (const HttpError& error) {
        problem = error;
    }
    if (problem) {
        // Keeps the status of the error, such as 429 from startSignIn, and fills the form with
        // what was sent.
        co_return HttpResponse::html(
            problem->status(), authorizeForm(fields, QString::fromStdString(problem->what())));
    }
    // Outside the try, because the account is settled by now and an error here is not one the form
    // could mend. The code or the session is made in a single database task.
    QCoro::Task<HttpResponse> finishing = m_pool.run<HttpResponse>(
        WorkLane::accounts(), [this, userId, challenge, method, redirectTo](Database&) {
            // The same choice as in verifyLink: a challenge leads to a one-time code in the query,
            // no challenge to the session in the fragment. No type is added, since the App need
            // not ask for a new password here.
            if (!challenge.isEmpty()) {
                const QByteArray code =
                    createFlow(userId, challenge, method, QStringLiteral("oauth"));
                return HttpResponse::redirect(
                    withQueryItem(redirectTo, QStringLiteral("code"), QString::fromLatin1(code)));
            }
            const QJsonObject session = openSession(userId, QStringLiteral("oauth"));
            return HttpResponse::redirect(withSession(redirectTo, session, {}));
        });
    HttpResponse response = co_await finishing;
    co_return response;
}

} // namespace tavora::backend
