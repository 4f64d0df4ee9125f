#pragma once

#include <functional>
#include <memory>

#include "liquid_backdrop.h"
#include "login_panel.h"

namespace tavora {
class AppLocalizations;
class AuthService;
} // namespace tavora

namespace tavora::auth {

// The sign-in page, pushed above the landing story or the home page. It leaves once, through
// `enterApp` (the router lets the user in) and then by popping itself: when someone signs in
// here or elsewhere (browser sign-in), or on "Continue without log in".
class LiquidGlassLoginPage : public LiquidBackdrop {
    Q_OBJECT
public:
    LiquidGlassLoginPage(AuthService& auth, std::shared_ptr<const AppLocalizations> texts,
                         std::function<void()> enterApp, LoginPanel::UrlOpener openUrl,
                         QWidget* parent = nullptr);

    LoginPanel* panel() const { return m_panel; }
    bool hasExited() const { return m_exited; }
    void skipTutorial();

signals:
    // The page's result: whether someone was signed in when it left.
    void finished(bool signedIn);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onAuthChanged();

    AuthService& m_auth;
    std::function<void()> m_enterApp;
    LoginPanel* m_panel;
    bool m_exited = false;
};

} // namespace tavora::auth
