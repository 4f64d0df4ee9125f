#pragma once

#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

#include "email_auth_dialog.h"
#include "src/shared/widgets/glass_panel.h"

class QLabel;
class QPushButton;

namespace tavora {
class AppLocalizations;
class AuthService;
} // namespace tavora

namespace tavora::auth {

class BusyButton;
class GlassField;
class LoginButton;
class NoticeBox;

// The sign-in page's card: browser sign-in, the e-mail dialog, and account creation. Calls
// `exit` once someone is signed in through it.
class LoginPanel : public GlassPanel {
    Q_OBJECT
public:
    using UrlOpener = std::function<void(const QUrl&)>;

    LoginPanel(AuthService& auth, std::shared_ptr<const AppLocalizations> texts,
               std::function<void()> exit, UrlOpener openUrl, QWidget* parent = nullptr);
    // The e-mail dialog lies over the window, not the panel: it goes with the panel.
    ~LoginPanel() override;

    bool isBusy() const { return m_busy; }
    std::optional<QString> error() const;
    // The e-mail dialog while it is open.
    EmailAuthDialog* emailDialog() const { return m_dialog; }

    void createAccount();
    void signInWithGoogle();
    void signInWithApple();
    void showEmailAuthDialog();

private:
    QCoro::Task<> runCreateAccount();
    QCoro::Task<> runBrowserSignIn(bool google);
    QCoro::Task<> runEmailDialog();
    void setBusy(bool busy);
    void setError(std::optional<QString> error);

    AuthService& m_auth;
    std::shared_ptr<const AppLocalizations> m_texts;
    std::function<void()> m_exit;
    UrlOpener m_openUrl;
    NoticeBox* m_error;
    LoginButton* m_apple;
    LoginButton* m_google;
    LoginButton* m_email;
    GlassField* m_fullName;
    GlassField* m_signUpEmail;
    GlassField* m_signUpPassword;
    BusyButton* m_create;
    QPointer<EmailAuthDialog> m_dialog;
    bool m_busy = false;
};

} // namespace tavora::auth
