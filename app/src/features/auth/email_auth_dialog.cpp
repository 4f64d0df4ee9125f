/*
 * Runs the e-mail sign-in dialog, one card that serves both signing in and creating an account.
 * m_signUp selects the mode, and applyMode derives the texts and the visible controls from it. A
 * click or Enter passes through a guard (submit or forgotPassword) that starts a coroutine; the
 * coroutine checks the fields, marks the dialog busy, awaits the account service and then closes
 * the dialog or shows a notice. m_busy keeps a second action from starting meanwhile. Whatever
 * changes the card's height must end in layoutContent, because the card is sized by hand.
 */
#include "email_auth_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "auth_look.h"
#include "auth_messages.h"
#include "busy_button.h"
#include "glass_field.h"
#include "l10n/app_localizations.h"
#include "liquid_backdrop.h"
#include "notice_box.h"
#include "src/core/async.h"
#include "src/shared/data/auth_service.h"
#include "src/shared/widgets/glass_panel.h"

namespace tavora::auth {

namespace {

constexpr int kMaxWidth = 420;

QPushButton* textButton(const QString& label, QWidget* parent)
{
    auto* button = new QPushButton(label, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    authlook::style(button, authlook::Sheet::textButton);
    return button;
}

} // namespace

// The widgets inside the card take m_card as parent, so it must be initialised before them. C++
// follows the order of declaration in the class, not the order of this list.
EmailAuthDialog::EmailAuthDialog(QWidget* anchor, AuthService& auth,
                                 std::shared_ptr<const AppLocalizations> texts)
    : ModalOverlay(anchor), m_auth(auth), m_card(new GlassPanel(this)),
      m_scroll(LiquidBackdrop::glassScrollArea(this, m_card)), m_title(new QLabel(m_card)),
      m_subtitle(new QLabel(m_card)),
      m_error(new NoticeBox(NoticeBox::Kind::Error, 18, 12, 18, m_card)),
      m_info(new NoticeBox(NoticeBox::Kind::Info, 18, 12, 18, m_card)),
      m_email(new GlassField(texts->emailLabel(), false, m_card)),
      m_password(new GlassField(texts->passwordLabel(), true, m_card)),
      m_forgot(textButton(QStringLiteral("Forgot password?"), m_card)),
      m_submit(new BusyButton(QString(), 18, m_card)), m_mode(textButton(QString(), m_card))
{
    setObjectName(QStringLiteral("emailAuthDialog"));
    m_card->setObjectName(QStringLiteral("emailAuthCard"));
    // layoutContent sets the card's size itself, and a resizable scroll area would override it.
    m_scroll->setWidgetResizable(false);
    // Without a blur behind it, the card needs its own ground to stay readable.
    m_card->setBase(authlook::emailDialogGround());
    m_email->edit()->setObjectName(QStringLiteral("dialogEmailField"));
    m_password->edit()->setObjectName(QStringLiteral("dialogPasswordField"));
    m_error->setObjectName(QStringLiteral("dialogError"));
    m_info->setObjectName(QStringLiteral("dialogInfo"));
    m_forgot->setObjectName(QStringLiteral("forgotPasswordButton"));
    m_submit->setObjectName(QStringLiteral("submitButton"));
    m_mode->setObjectName(QStringLiteral("modeButton"));

    authlook::style(m_title, authlook::Sheet::pageTitle);
    authlook::style(m_subtitle, authlook::Sheet::subtitle);
    m_subtitle->setWordWrap(true);

    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(0);
    column->addWidget(m_title);
    column->addSpacing(8);
    column->addWidget(m_subtitle);
    column->addSpacing(28);
    column->addWidget(m_error);
    column->addWidget(m_info);
    column->addWidget(m_email);
    column->addSpacing(14);
    column->addWidget(m_password);
    auto* forgotRow = new QHBoxLayout;
    forgotRow->addStretch();
    forgotRow->addWidget(m_forgot);
    column->addLayout(forgotRow);
    column->addSpacing(24);
    column->addWidget(m_submit);
    column->addSpacing(16);
    column->addWidget(m_mode);

    connect(m_submit, &QPushButton::clicked, this, &EmailAuthDialog::submit);
    // Enter in the password field, where a user ends typing, does what the button does.
    connect(m_password->edit(), &QLineEdit::returnPressed, this, &EmailAuthDialog::submit);
    connect(m_forgot, &QPushButton::clicked, this, &EmailAuthDialog::forgotPassword);
    connect(m_mode, &QPushButton::clicked, this, &EmailAuthDialog::toggleMode);
    // Fills in the title, subtitle and button labels, which are still empty here, and does the
    // first layout.
    applyMode();
}

std::optional<QString> EmailAuthDialog::error() const
{
    return m_error->message();
}

std::optional<QString> EmailAuthDialog::information() const
{
    return m_info->message();
}

// The visible part of the card, which is shorter than the card itself when it scrolls.
QRect EmailAuthDialog::contentRect() const
{
    return m_scroll->geometry();
}

// Centres the card, at most kMaxWidth wide, with 16 left free on each side. In a window of 400 by
// 600 the width is 368 and the room 568: a card 500 high sits at (16, 50), while one 700 high is
// cut to 568 and scrolls.
void EmailAuthDialog::layoutContent()
{
    // Rows shown or hidden a moment ago count at once, not after the next layout pass (which
    // also forgets what the nested rows measured).
    m_card->layout()->invalidate();
    m_card->layout()->activate();
    const auto cardHeight = [this](int width) {
        // heightForWidth gives -1 when a layout has no height that depends on width; the size hint
        // then stands in.
        const int h = m_card->heightForWidth(width);
        return h > 0 ? h : m_card->sizeHint().height();
    };
    const int w = std::max(0, std::min(kMaxWidth, width() - 32));
    const int room = std::max(0, height() - 32);
    int cardWidth = w;
    int h = cardHeight(w);
    if (h > room) {
        // Too low a window: the card keeps its height and scrolls beside its scroll bar.
        cardWidth = std::max(0, w - m_scroll->verticalScrollBar()->sizeHint().width());
        // Measured again, since the narrower card can wrap its text onto more lines.
        h = cardHeight(cardWidth);
    }
    const int shown = std::min(h, room);
    m_scroll->setGeometry((width() - w) / 2, (height() - shown) / 2, w, shown);
    m_card->resize(cardWidth, h);
}

void EmailAuthDialog::applyMode()
{
    m_title->setText(m_signUp ? QStringLiteral("Create Account") : QStringLiteral("Sign In"));
    m_subtitle->setText(m_signUp ? QStringLiteral("Enter your email to create a new account")
                                 : QStringLiteral("Sign in to access your data across devices"));
    // Resetting a password makes sense only for an existing account, so the button goes away in
    // sign-up mode.
    m_forgot->setVisible(!m_signUp);
    m_submit->setLabel(m_signUp ? QStringLiteral("Create Account") : QStringLiteral("Sign In"));
    m_mode->setText(m_signUp ? QStringLiteral("Already have an account? Sign in")
                             : QStringLiteral("New to Tavora? Create account"));
    layoutContent();
}

// The two fields stay enabled, so Enter can still arrive while a request runs; submit() turns it
// away by m_busy.
void EmailAuthDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_submit->setBusy(busy);
    m_forgot->setEnabled(!busy);
    m_mode->setEnabled(!busy);
}

void EmailAuthDialog::setError(std::optional<QString> error)
{
    m_error->setMessage(error);
    layoutContent();
}

void EmailAuthDialog::setInformation(std::optional<QString> information)
{
    m_info->setMessage(information);
    layoutContent();
}

// Notices from the old mode are cleared, while the typed address and password are kept.
void EmailAuthDialog::toggleMode()
{
    if (m_busy)
        return;
    m_signUp = !m_signUp;
    setError(std::nullopt);
    setInformation(std::nullopt);
    applyMode();
}

// isDone() covers a click or Enter that arrives after the dialog has already finished.
void EmailAuthDialog::submit()
{
    if (m_busy || isDone())
        return;
    detach(runSubmit(), QStringLiteral("email sign-in"));
}

void EmailAuthDialog::forgotPassword()
{
    if (m_busy || isDone() || m_signUp)
        return;
    detach(runForgotPassword(), QStringLiteral("password reset request"));
}

QCoro::Task<> EmailAuthDialog::runSubmit()
{
    // The fields are read before the first suspension, so later typing does not change what is
    // sent.
    const Credentials credentials = Credentials::fromFields(m_email->text(), m_password->text());
    if (!credentials.complete()) {
        setError(QString::fromLatin1(messages::kFillAllFields));
        co_return;
    }
    const bool signUp = m_signUp;
    setBusy(true);
    setError(std::nullopt);
    setInformation(std::nullopt);
    // The dialog can be destroyed while the request is under way. The QPointer then turns null, so
    // after the co_await members are reached only through self, once it has been checked.
    const QPointer<EmailAuthDialog> self(this);
    auto attempt = failureOf(signUp ? m_auth.signUp(credentials.email, credentials.password)
                                    : m_auth.signIn(credentials.email, credentials.password));
    const std::optional<QString> failure = co_await attempt;
    if (!self || self->isDone())
        co_return;
    if (!failure) {
        // Success leaves the controls disabled, as the dialog is finished; only a failure makes
        // them usable again.
        self->done(true);
        co_return;
    }
    // The local signUp names the action that was actually tried, for example "Sign in was
    // cancelled."
    self->setError(friendlyAuthError(*failure, signUp ? QStringLiteral("Sign up")
                                                      : QStringLiteral("Sign in")));
    self->setBusy(false);
}

QCoro::Task<> EmailAuthDialog::runForgotPassword()
{
    const QString email = m_email->text().trimmed();
    // Needs only the address, so an empty password field does not matter here.
    if (!canRequestReset(email)) {
        setError(QString::fromLatin1(messages::kEnterEmailFirst));
        setInformation(std::nullopt);
        co_return;
    }
    setBusy(true);
    setError(std::nullopt);
    setInformation(std::nullopt);
    const QPointer<EmailAuthDialog> self(this);
    auto request = failureOf(m_auth.resetPassword(email));
    // Only success or failure is kept. The failure's own text is dropped, and one fixed sentence
    // is shown for each failure.
    const bool sent = !(co_await request);
    // The same check as in runSubmit: a dialog that is gone or finished gets no notice.
    if (!self || self->isDone())
        co_return;
    if (sent)
        self->setInformation(QString::fromLatin1(messages::kResetSent));
    else
        self->setError(QString::fromLatin1(messages::kResetFailed));
    self->setBusy(false);
}

} // namespace tavora::auth
