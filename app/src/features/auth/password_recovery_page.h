#pragma once

#include <optional>
#include <qcoro/qcorotask.h>

#include "liquid_backdrop.h"

class QLabel;
class QPushButton;

namespace tavora {
class AuthService;
class Preferences;
} // namespace tavora

namespace tavora::auth {

class BusyButton;
class GlassField;
class NoticeBox;

// The whole screen while the account is in password-recovery mode: choose a new password,
// or cancel, which signs out and ends the recovery (a stale recovery would otherwise keep
// the user here).
class PasswordRecoveryPage : public LiquidBackdrop {
    Q_OBJECT
public:
    PasswordRecoveryPage(AuthService& auth, Preferences& preferences, QWidget* parent = nullptr);

    bool isBusy() const { return m_busy; }
    std::optional<QString> error() const { return m_errorText; }

    void savePassword();
    void cancel();

private:
    QCoro::Task<> runSave();
    QCoro::Task<> runCancel();
    void setBusy(bool busy);
    void setError(std::optional<QString> error);

    AuthService& m_auth;
    Preferences& m_preferences;
    GlassField* m_password;
    GlassField* m_confirmation;
    QLabel* m_error;
    BusyButton* m_save;
    QPushButton* m_cancel;
    std::optional<QString> m_errorText;
    bool m_busy = false;
};

} // namespace tavora::auth
