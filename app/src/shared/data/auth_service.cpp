/*
 * Turns the backend client's session events and requests into the sign-in state that the interface
 * follows. The client's events arrive in onAuthEvent, which adjusts the recovery mode and its
 * preference and then emits changed(); the account operations await the client and emit changed()
 * themselves when they end well. Links come in through the links channel and are either passed to
 * the invitation handler or exchanged for a session by handleLink. The session itself lives in the
 * client, while this class holds only the recovery mode and whether this window waits for a
 * callback. initialize() has to run before a stored session or a stored recovery flag counts.
 */
#include "auth_service.h"

#include <QDesktopServices>
#include <QUrlQuery>

#include "src/core/async.h"
#include "src/core/log.h"
#include "src/core/preferences.h"
#include "src/shared/data/flash_repository.h"

namespace tavora {

namespace {

// These texts end up in the log, so secrets are redacted first.
QString errorText(const std::exception& error)
{
    return redactSecrets(QString::fromUtf8(error.what()));
}

} // namespace

AuthService::AuthService(MethodChannels& channels, Preferences& preferences, BackendClient& client,
                         LazyPeer<FlashRepository> repository)
    : m_channels(channels), m_preferences(preferences), m_client(client),
      m_repository(std::move(repository)),
      m_openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
    // Connected here rather than in initialize(), so that the initialSession event of the start-up
    // already reaches onAuthEvent.
    connect(&m_client, &BackendClient::authStateChanged, this, &AuthService::onAuthEvent);
    m_channels.setHandler(
        QString::fromLatin1(kLinksChannel),
        [this](const MethodCall& call, MethodReply reply) { onLinkCall(call, std::move(reply)); });
}

AuthService::~AuthService()
{
    // The handler captures this, so a link arriving after destruction would call into a dead
    // object.
    m_channels.removeHandler(QString::fromLatin1(kLinksChannel));
}

void AuthService::onLinkCall(const MethodCall& call, MethodReply reply)
{
    // Unknown methods get a reply as well, so the sender is not left waiting.
    if (call.method != u"openLink") {
        reply(MethodResult::notImplemented());
        return;
    }
    const QVariantMap arguments = call.arguments.toMap();
    const QUrl url(arguments.value(QStringLiteral("url")).toString());
    const bool fallback = arguments.value(QStringLiteral("fallback")).toBool();
    // Checked before the sign-in test below, so a window that awaits no callback can still take
    // these links. Without a handler the answer is false.
    if (isInvitationLink(url) || isPublicItemLink(url) || isJoinLink(url)) {
        reply(MethodResult::success(m_invitationLinks && m_invitationLinks(url)));
        return;
    }
    // Only the window that started the sign-in takes its callback, unless none claims it.
    if (!m_awaitingCallback && !fallback) {
        // False leaves the link to another window; a sender that sets fallback skips this test.
        reply(MethodResult::success(false));
        return;
    }
    // The lambda captures nothing and takes parameters instead: they are kept in the coroutine
    // frame, while captures would die with the temporary lambda at the first suspension.
    [](AuthService* self, QUrl url, MethodReply reply) -> QCoro::Task<> {
        const ObjectGuard alive(self);
        try {
            auto handle = self->handleLink(url);
            const bool taken = co_await handle;
            // The service may be destroyed during the wait. A link that was not taken leaves the
            // flag set, so the real callback can still arrive.
            if (alive && taken)
                self->m_awaitingCallback = false;
            reply(MethodResult::success(taken));
        } catch (const std::exception& error) {
            // The link was ours but its code did not work (spent, expired): still taken.
            logTagged(u"Auth", QStringLiteral("sign-in link failed: ") + errorText(error));
            reply(MethodResult::success(true));
        }
    }(this, url, std::move(reply));
}

bool AuthService::isInvitationLink(const QUrl& url)
{
    return QUrlQuery(url).hasQueryItem(QStringLiteral("invite_token"));
}

bool AuthService::isPublicItemLink(const QUrl& url)
{
    if (url.scheme() != u"https" && url.scheme() != u"http")
        return false;
    // The fragment counts only at the site root: "/#/public/x" matches, "/docs/#/public/x" does
    // not.
    const QString path = url.path();
    const QString fragment = url.fragment();
    return ((path.isEmpty() || path == u"/") && fragment.startsWith(u"/public/")) ||
           path.startsWith(u"/public/");
}

bool AuthService::isJoinLink(const QUrl& url)
{
    if (url.scheme() != u"https" && url.scheme() != u"http")
        return false;
    const QString path = url.path();
    const QString fragment = url.fragment();
    // The slash in the prefix keeps "/joinery" out while "/join" and "/join/ABC" pass.
    const auto joins = [](const QString& p) { return p == u"/join" || p.startsWith(u"/join/"); };
    return ((path.isEmpty() || path == u"/") && joins(fragment)) || joins(path);
}

QCoro::Task<> AuthService::initialize()
{
    if (m_initialized)
        co_return;
    // Set before the first wait, so a second call returns at once, without waiting for the first
    // to finish.
    m_initialized = true;
    auto start = m_client.initialize();
    co_await start;
    // Read after the client has restored its session, because the flag counts only together with
    // one. With no session it stays stored and the mode stays off.
    const bool pending = m_preferences.getBool(QLatin1String(kRecoveryPendingKey)).value_or(false);
    if (isSignedIn() && pending)
        m_passwordRecoveryMode = true;
}

std::optional<QString> AuthService::userEmail() const
{
    const auto user = currentUser();
    if (!user)
        return std::nullopt;
    return user->email;
}

void AuthService::onAuthEvent(AuthEvent event)
{
    Preferences& preferences = m_preferences;
    switch (event) {
    case AuthEvent::passwordRecovery:
        // The mode serves this run, the preference a restart before the new password is set.
        m_passwordRecoveryMode = true;
        preferences.setBool(QLatin1String(kRecoveryPendingKey), true);
        break;
    case AuthEvent::signedIn:
        preferences.remove(QLatin1String(kRecoveryPendingKey));
        break;
    case AuthEvent::signedOut:
        // The preference is left alone here. The event also comes when the server refuses a token
        // refresh, not just from signOut().
        m_passwordRecoveryMode = false;
        break;
    case AuthEvent::initialSession:
    case AuthEvent::tokenRefreshed:
    case AuthEvent::userUpdated:
    case AuthEvent::userDeleted:
        break;
    }
    emit changed();
}

QCoro::Task<> AuthService::signUp(QString email, QString password)
{
    auto request = m_client.signUp(std::move(email), std::move(password));
    const SignUpResult result = co_await request;
    // A user without a session is no failure: the call succeeds, but isSignedIn() stays false.
    if (!result.user)
        throw AuthError("Sign up failed");
    emit changed();
}

QCoro::Task<> AuthService::signIn(QString email, QString password)
{
    std::optional<AuthSession> session;
    try {
        auto request = m_client.signInWithPassword(std::move(email), std::move(password));
        session = co_await request;
    } catch (const BackendError& error) {
        // Only a success answer that lacks a session is reworded; refusals such as a wrong
        // password reach the caller as BackendError with their code.
        if (error.code() == QLatin1String("bad_response"))
            throw AuthError("Sign in failed");
        throw;
    }
    emit changed();
}

QCoro::Task<> AuthService::startOAuth(QString provider, QList<QPair<QString, QString>> extra,
                                      QString errorOpener)
{
    try {
        // Building the address also stores a new code verifier over the previous one, so an
        // earlier unfinished sign-in can no longer be completed.
        const QUrl url = m_client.oauthSignInUrl(provider, extra);
        m_awaitingCallback = true;
        if (!m_openUrl(url))
            throw AuthError("Could not open the browser");
    } catch (const std::exception& error) {
        logPlain(errorOpener + errorText(error));
        throw;
    }
    co_return;
}

QCoro::Task<> AuthService::signInWithGoogle()
{
    auto start = startOAuth(QStringLiteral("google"),
                            {{QStringLiteral("prompt"), QStringLiteral("select_account")}},
                            QStringLiteral("Google sign-in error: "));
    co_await start;
}

QCoro::Task<> AuthService::signInWithApple()
{
    auto start = startOAuth(QStringLiteral("apple"), {}, QStringLiteral("Apple sign-in error: "));
    co_await start;
}

QCoro::Task<> AuthService::resetPassword(QString email)
{
    Preferences& preferences = m_preferences;
    // Stored before the request and taken back if it fails. The mode itself stays off until the
    // mailed link is opened or a restart finds a session.
    preferences.setBool(QLatin1String(kRecoveryPendingKey), true);
    try {
        auto request = m_client.resetPasswordForEmail(std::move(email));
        co_await request;
        m_awaitingCallback = true;
    } catch (...) {
        preferences.remove(QLatin1String(kRecoveryPendingKey));
        throw;
    }
}

QCoro::Task<> AuthService::updatePassword(QString newPassword)
{
    // A failure here leaves the mode and the preference as they were, so the new password is still
    // asked for.
    auto update = m_client.updateUser(std::move(newPassword));
    co_await update;
    m_passwordRecoveryMode = false;
    m_preferences.remove(QLatin1String(kRecoveryPendingKey));
    // The client's userUpdated event already emitted changed() while the mode was still on; this
    // one announces that it is off.
    emit changed();
}

QCoro::Task<> AuthService::clearLocalLibrary()
{
    FlashRepository* repository = m_repository ? m_repository() : nullptr;
    if (!repository)
        co_return;
    auto clear = repository->clearLocalData();
    co_await clear;
}

QCoro::Task<> AuthService::endSession(SignOutScope scope, QString logName)
{
    // Stands outside the try block: if clearing the library throws, the session is kept and the
    // caller gets the error.
    auto clear = clearLocalLibrary();
    co_await clear;
    try {
        auto request = m_client.signOut(scope);
        co_await request;
    } catch (const std::exception& error) {
        logLine(LogKind::Warning,
                logName +
                    QStringLiteral(": server error ignored (local session already cleared): ") +
                    errorText(error));
    }
    emit changed();
}

QCoro::Task<> AuthService::signOut()
{
    auto ending = endSession(SignOutScope::global, QStringLiteral("signOut"));
    co_await ending;
}

QCoro::Task<> AuthService::deleteAccount()
{
    // Without a session the client would send the call with its anonymous key, so this is refused
    // before anything goes out.
    if (!m_client.currentSession())
        throw AuthError("Not signed in");
    auto call = m_client.invokeFunction(QStringLiteral("delete-account"));
    const HttpReply reply = co_await call;
    logLine(LogKind::Deletion,
            QStringLiteral("deleteAccount: Edge Function response status=%1").arg(reply.status));
    if (reply.status < 200 || reply.status > 299)
        throw backendError(reply);
    // Only 200 means deleted; a 202, for example, passes the check above and ends here as "Failed
    // to delete account (202)".
    if (reply.status != 200)
        throw AuthError(
            QStringLiteral("Failed to delete account (%1)").arg(reply.status).toStdString());
    auto ending = endSession(SignOutScope::local, QStringLiteral("deleteAccount signOut"));
    co_await ending;
}

QCoro::Task<bool> AuthService::handleLink(QUrl url)
{
    auto handle = m_client.handleCallbackUrl(std::move(url));
    co_return co_await handle;
}

} // namespace tavora
