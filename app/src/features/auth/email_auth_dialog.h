#pragma once

#include <QPointer>
#include <memory>
#include <qcoro/qcorotask.h>

#include "src/shared/widgets/modal_overlay.h"

class QScrollArea;

class QLabel;
class QPushButton;

namespace tavora {
class AppLocalizations;
class AuthService;
class GlassPanel;
} // namespace tavora

namespace tavora::auth {

class BusyButton;
class GlassField;
class NoticeBox;

// Sign in or create an account with e-mail and password, or ask for a reset mail. Ends with
// true once signed in or signed up; Escape and a click outside end it without a result.
class EmailAuthDialog : public ModalOverlay {
    Q_OBJECT
public:
    EmailAuthDialog(QWidget* anchor, AuthService& auth,
                    std::shared_ptr<const AppLocalizations> texts);

    bool signUpMode() const { return m_signUp; }
    bool isBusy() const { return m_busy; }
    std::optional<QString> error() const;
    std::optional<QString> information() const;

    void submit();
    void forgotPassword();
    void toggleMode();

protected:
    QRect contentRect() const override;
    void layoutContent() override;

private:
    QCoro::Task<> runSubmit();
    QCoro::Task<> runForgotPassword();
    void setBusy(bool busy);
    void setError(std::optional<QString> error);
    void setInformation(std::optional<QString> information);
    void applyMode();

    AuthService& m_auth;
    GlassPanel* m_card;
    QScrollArea* m_scroll; // holds the card, which scrolls in windows too low for it
    QLabel* m_title;
    QLabel* m_subtitle;
    NoticeBox* m_error;
    NoticeBox* m_info;
    GlassField* m_email;
    GlassField* m_password;
    QPushButton* m_forgot;
    BusyButton* m_submit;
    QPushButton* m_mode;
    bool m_signUp = false;
    bool m_busy = false;
};

} // namespace tavora::auth
