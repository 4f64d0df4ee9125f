/*
 * Lets the user set a new password or abandon the recovery by signing out. Both buttons start a
 * detached coroutine, and m_busy keeps the two from overlapping. Saving checks the fields first,
 * then awaits the service; a failure returns the page to use with a message, while success leaves
 * it busy. Cancelling clears the stored recovery flag before it signs out. Either wait may outlive
 * the page, so a guarded pointer is checked before the page is touched again.
 */
#include "password_recovery_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "auth_look.h"
#include "auth_messages.h"
#include "busy_button.h"
#include "glass_field.h"
#include "src/core/async.h"
#include "src/core/preferences.h"
#include "src/shared/data/auth_service.h"
#include "src/shared/widgets/glass_panel.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::auth {

PasswordRecoveryPage::PasswordRecoveryPage(AuthService& auth, Preferences& preferences,
                                           QWidget* parent)
    : LiquidBackdrop(parent), m_auth(auth), m_preferences(preferences)
{
    setObjectName(QStringLiteral("passwordRecoveryPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    auto* content = new QWidget;
    QScrollArea* scroll = scrollOverBackdrop(content);
    auto* panel = new GlassPanel(content);
    centrePanel(content, panel, 440, Qt::AlignVCenter);
    outer->addWidget(scroll);

    auto* icon = new QLabel(panel);
    icon->setPixmap(makeIcon(u"lock", authlook::onGlass(), 42).pixmap(42, 42));
    icon->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(QStringLiteral("Choose a new password"), panel);
    title->setAlignment(Qt::AlignCenter);
    authlook::style(title, authlook::Sheet::pageTitle);
    auto* subtitle =
        new QLabel(QStringLiteral("Enter a new password for your Tavora account."), panel);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    authlook::style(subtitle, authlook::Sheet::subtitle);
    m_error = new QLabel(panel);
    m_error->setObjectName(QStringLiteral("recoveryError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    authlook::style(m_error, authlook::Sheet::recoveryError);
    // Hidden explicitly, since a child widget would otherwise appear together with the page and
    // take up room in the column.
    m_error->hide();
    m_password = new GlassField(QStringLiteral("New password"), true, panel);
    m_password->edit()->setObjectName(QStringLiteral("newPasswordField"));
    m_confirmation = new GlassField(QStringLiteral("Confirm new password"), true, panel);
    m_confirmation->edit()->setObjectName(QStringLiteral("confirmPasswordField"));
    m_save = new BusyButton(QStringLiteral("Save new password"), 18, panel);
    m_save->setObjectName(QStringLiteral("savePasswordButton"));
    m_cancel = new QPushButton(QStringLiteral("Cancel and sign out"), panel);
    m_cancel->setObjectName(QStringLiteral("cancelRecoveryButton"));
    m_cancel->setFlat(true);
    m_cancel->setCursor(Qt::PointingHandCursor);
    authlook::style(m_cancel, authlook::Sheet::cancelButton);

    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(0);
    column->addWidget(icon);
    column->addSpacing(18);
    column->addWidget(title);
    column->addSpacing(8);
    column->addWidget(subtitle);
    column->addSpacing(28);
    column->addWidget(m_error);
    column->addWidget(m_password);
    column->addSpacing(14);
    column->addWidget(m_confirmation);
    column->addSpacing(22);
    column->addWidget(m_save);
    column->addSpacing(10);
    column->addWidget(m_cancel);

    connect(m_save, &QPushButton::clicked, this, &PasswordRecoveryPage::savePassword);
    connect(m_cancel, &QPushButton::clicked, this, &PasswordRecoveryPage::cancel);
}

// Saving also disables the cancel button, so a sign-out cannot start in the middle of a password
// update.
void PasswordRecoveryPage::setBusy(bool busy)
{
    m_busy = busy;
    m_save->setBusy(busy);
    m_cancel->setEnabled(!busy);
}

// Keeps the plain message in m_errorText, because the label's copy has a line break added for
// spacing. No value empties and hides the label.
void PasswordRecoveryPage::setError(std::optional<QString> error)
{
    m_errorText = error;
    // The space below comes with the message.
    m_error->setText(error ? *error + QStringLiteral("\n") : QString());
    m_error->setVisible(error.has_value());
}

// The coroutine sets the busy flag before its first wait, so a second click finds m_busy true and
// starts nothing.
void PasswordRecoveryPage::savePassword()
{
    if (!m_busy)
        detach(runSave(), QStringLiteral("new password"));
}

void PasswordRecoveryPage::cancel()
{
    if (!m_busy)
        detach(runCancel(), QStringLiteral("recovery cancel"));
}

QCoro::Task<> PasswordRecoveryPage::runSave()
{
    // Exactly as typed: spaces count here.
    const QString password = m_password->text();
    // A problem ends the attempt before the page turns busy and before the service is called. The
    // password was copied above, so the text compared with the confirmation is the same text that
    // is sent, even if the field is edited during the wait.
    if (const auto problem = newPasswordProblem(password, m_confirmation->text())) {
        setError(*problem);
        co_return;
    }
    setBusy(true);
    setError(std::nullopt);
    const QPointer<PasswordRecoveryPage> self(this);
    auto update = failureOf(m_auth.updatePassword(password));
    // The awaited value is empty on success and holds the failure text otherwise, hence the
    // negation. That text is dropped, and the user sees a fixed message instead.
    const bool saved = !(co_await update);
    // On success the router replaces the page; it stays busy until then.
    if (saved || !self)
        co_return;
    self->setError(QString::fromLatin1(messages::kUpdateFailed));
    self->setBusy(false);
}

// The flag is removed before the sign-out starts, while the page certainly still exists; after the
// wait m_preferences could no longer be reached if the page had gone.
QCoro::Task<> PasswordRecoveryPage::runCancel()
{
    setBusy(true);
    setError(std::nullopt);
    // The pending flag goes too, so that nothing brings the recovery back.
    m_preferences.remove(QLatin1String(AuthService::kRecoveryPendingKey));
    const QPointer<PasswordRecoveryPage> self(this);
    auto signOut = m_auth.signOut();
    co_await signOut;
    // If the page is still there after the sign-out, its buttons are released; otherwise nothing
    // is left to update.
    if (self)
        self->setBusy(false);
}

} // namespace tavora::auth
