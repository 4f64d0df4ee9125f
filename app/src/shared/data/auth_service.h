#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

#include "src/core/lazy_peer.h"
#include "src/core/method_channel.h"
#include "src/shared/data/backend_client/backend_client.h"

namespace tavora {

class FlashRepository;
class Preferences;

// A failure of an account operation whose message the screens show in their own words.
class AuthError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The engine's sign-in state and account operations over its BackendClient. Screens listen
// to changed(); the router reads isSignedIn() and passwordRecoveryMode().
class AuthService : public QObject {
    Q_OBJECT
public:
    // Preference that carries the recovery mode over a restart.
    static constexpr auto kRecoveryPendingKey = "password_recovery_pending";
    // Where the program hands links of the App's scheme ("openLink" with "url" and
    // "fallback"); the answer says whether this engine took the link.
    static constexpr const char* kLinksChannel = channel_names::kLinks;

    // The repository is the local library that signing out clears; null: nothing to clear.
    AuthService(MethodChannels& channels, Preferences& preferences, BackendClient& client,
                LazyPeer<FlashRepository> repository);
    ~AuthService() override;

    // Client set-up and session restore, the event listener, and the recovery mode of a
    // restart. Once per engine.
    QCoro::Task<> initialize();

    bool passwordRecoveryMode() const { return m_passwordRecoveryMode; }
    std::optional<AuthUser> currentUser() const { return m_client.currentUser(); }
    bool isSignedIn() const { return currentUser().has_value(); }
    std::optional<QString> userEmail() const;

    QCoro::Task<> signUp(QString email, QString password);
    QCoro::Task<> signIn(QString email, QString password);
    QCoro::Task<> signInWithGoogle();
    QCoro::Task<> signInWithApple();
    QCoro::Task<> resetPassword(QString email);
    QCoro::Task<> updatePassword(QString newPassword);
    QCoro::Task<> signOut();
    QCoro::Task<> deleteAccount();

    // A link handed to the App (the OAuth callback); false when it is not an auth callback.
    QCoro::Task<bool> handleLink(QUrl url);

    BackendClient& client() { return m_client; }
    // How sign-in pages are opened: the user's browser unless a test says otherwise.
    void setUrlOpener(std::function<bool(const QUrl&)> opener) { m_openUrl = std::move(opener); }
    // Takes the invitation links and the links of published items handed to the program (true
    // when taken); sign-in callbacks stay with this service.
    void setInvitationLinkHandler(std::function<bool(const QUrl&)> handler)
    {
        m_invitationLinks = std::move(handler);
    }
    static bool isInvitationLink(const QUrl& url);
    // A share link of a published item: "https://<site>/#/public/<id>".
    static bool isPublicItemLink(const QUrl& url);
    // A live quiz's join link: "https://<site>/join/<code>" (or "/#/join/<code>").
    static bool isJoinLink(const QUrl& url);

signals:
    void changed();

private:
    void onAuthEvent(AuthEvent event);
    QCoro::Task<> startOAuth(QString provider, QList<QPair<QString, QString>> extra,
                             QString errorOpener);
    QCoro::Task<> clearLocalLibrary();
    // Clears the library and the session here, then tells the server; a failure there is
    // only logged, opened by `logName`.
    QCoro::Task<> endSession(SignOutScope scope, QString logName);

    void onLinkCall(const MethodCall& call, MethodReply reply);

    MethodChannels& m_channels;
    Preferences& m_preferences;
    BackendClient& m_client;
    LazyPeer<FlashRepository> m_repository;
    bool m_passwordRecoveryMode = false;
    bool m_awaitingCallback = false; // this window started a sign-in or reset
    bool m_initialized = false;
    std::function<bool(const QUrl&)> m_openUrl;
    std::function<bool(const QUrl&)> m_invitationLinks;
};

} // namespace tavora
