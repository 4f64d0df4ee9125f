/*
 * Lays out the sign-in card and runs its sign-in paths as detached coroutines. A click goes
 * through a public method that checks whether work is already under way, then into a coroutine
 * that awaits the auth service or the e-mail dialog. Account creation and browser sign-in share
 * the busy flag and the error box: they set busy, clear the old error, and on failure show a
 * message and release the buttons. Success goes out through the exit callback. The panel may be
 * destroyed during a wait, so the coroutines go through a guarded pointer afterwards.
 */
#include "login_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "auth_look.h"
#include "auth_messages.h"
#include "busy_button.h"
#include "email_auth_dialog.h"
#include "glass_field.h"
#include "l10n/app_localizations.h"
#include "login_button.h"
#include "notice_box.h"
#include "site_links.h"
#include "src/core/async.h"
#include "src/core/log.h"
#include "src/shared/data/auth_service.h"

namespace tavora::auth {

namespace {

// Both lines have stretch 1 and the label has none, so the lines share the leftover width equally
// and the words stay centred.
QWidget* dividerLabel(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto line = [row] {
        auto* l = new QFrame(row);
        l->setFixedHeight(1);
        authlook::style(l, authlook::Sheet::dividerLine);
        return l;
    };
    auto* label = new QLabel(QStringLiteral("or create a workspace"), row);
    authlook::style(label, authlook::Sheet::dividerLabel);
    layout->addWidget(line(), 1);
    layout->addWidget(label);
    layout->addWidget(line(), 1);
    return row;
}

// The links carry a document name instead of an address: a click on "Terms of Use" delivers
// "terms-of-use", which legalDocumentUrl turns into the URL to open. The handler keeps its own
// copy of openUrl, and without an opener a click does nothing.
QLabel* legalNotice(const LoginPanel::UrlOpener& openUrl, QWidget* parent)
{
    const auto link = [](const char* document, const char* label) {
        return QStringLiteral("<a href=\"%1\" style=\"color:white;\">%2</a>")
            .arg(QString::fromLatin1(document), QString::fromLatin1(label));
    };
    auto* notice = new QLabel(QStringLiteral("By continuing you agree to our ") +
                                  link("terms-of-use", "Terms of Use") + QStringLiteral(" and ") +
                                  link("privacy-policy", "Privacy Policy") + QStringLiteral("."),
                              parent);
    notice->setObjectName(QStringLiteral("legalNotice"));
    notice->setTextFormat(Qt::RichText);
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);
    authlook::style(notice, authlook::Sheet::legalNotice);
    QObject::connect(notice, &QLabel::linkActivated, notice, [openUrl](const QString& document) {
        if (openUrl)
            openUrl(legalDocumentUrl(document));
    });
    return notice;
}

} // namespace

// The constructor's texts, exit and openUrl are moved from in the initialiser list, so everything
// after that must use the members. m_texts is declared before m_create, whose label is read from
// it.
LoginPanel::LoginPanel(AuthService& auth, std::shared_ptr<const AppLocalizations> texts,
                       std::function<void()> exit, UrlOpener openUrl, QWidget* parent)
    : GlassPanel(parent), m_auth(auth), m_texts(std::move(texts)), m_exit(std::move(exit)),
      m_openUrl(std::move(openUrl)),
      m_error(new NoticeBox(NoticeBox::Kind::Error, 20, 13, 14, this)),
      m_apple(new LoginButton(QStringLiteral("person"), QStringLiteral("Continue with Apple ID"),
                              LoginButton::Look::Plain, this)),
      m_google(new LoginButton(QStringLiteral("public"), QStringLiteral("Sign in with Google"),
                               LoginButton::Look::Primary, this)),
      m_email(new LoginButton(QStringLiteral("mail"), QStringLiteral("Sign in with email"),
                              LoginButton::Look::Outlined, this)),
      m_fullName(new GlassField(QStringLiteral("Full name"), false, this)),
      m_signUpEmail(new GlassField(QStringLiteral("Email address"), false, this)),
      m_signUpPassword(new GlassField(QStringLiteral("Create password"), true, this)),
      m_create(new BusyButton(m_texts->createAccount(), 20, this))
{
    setObjectName(QStringLiteral("loginPanel"));
    m_error->setObjectName(QStringLiteral("panelError"));
    m_apple->setObjectName(QStringLiteral("appleButton"));
    m_google->setObjectName(QStringLiteral("googleButton"));
    m_email->setObjectName(QStringLiteral("emailButton"));
    m_fullName->edit()->setObjectName(QStringLiteral("fullNameField"));
    m_signUpEmail->edit()->setObjectName(QStringLiteral("signUpEmailField"));
    m_signUpPassword->edit()->setObjectName(QStringLiteral("signUpPasswordField"));
    m_create->setObjectName(QStringLiteral("createAccountButton"));

    auto* title = new QLabel(m_texts->signInTitle(), this);
    authlook::style(title, authlook::Sheet::panelTitle);
    title->setWordWrap(true);
    auto* subtitle = new QLabel(m_texts->signInSubtitle(), this);
    authlook::style(subtitle, authlook::Sheet::subtitle);
    subtitle->setWordWrap(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    // No automatic spacing, because the gaps are added by hand and the error box brings its own 14
    // pixels below. While the box is hidden, the Apple button sits exactly 26 pixels under the
    // subtitle; with an error, the box and its space are inserted after those 26.
    column->setSpacing(0);
    column->addWidget(title);
    column->addSpacing(8);
    column->addWidget(subtitle);
    column->addSpacing(26);
    column->addWidget(m_error);
    column->addWidget(m_apple);
    column->addSpacing(14);
    column->addWidget(m_google);
    column->addSpacing(14);
    column->addWidget(m_email);
    column->addSpacing(24);
    column->addWidget(dividerLabel(this));
    column->addSpacing(18);
    column->addWidget(m_fullName);
    column->addSpacing(12);
    column->addWidget(m_signUpEmail);
    column->addSpacing(12);
    column->addWidget(m_signUpPassword);
    column->addSpacing(18);
    column->addWidget(m_create);
    column->addSpacing(20);
    column->addWidget(legalNotice(m_openUrl, this));

    connect(m_apple, &QPushButton::clicked, this, &LoginPanel::signInWithApple);
    connect(m_google, &QPushButton::clicked, this, &LoginPanel::signInWithGoogle);
    connect(m_email, &QPushButton::clicked, this, &LoginPanel::showEmailAuthDialog);
    connect(m_create, &QPushButton::clicked, this, &LoginPanel::createAccount);
}

// The dialog is not removed along with the panel's children, so an open one is dismissed here. The
// guarded pointer is null if the dialog has already been deleted, and one that is done needs no
// second ending.
LoginPanel::~LoginPanel()
{
    if (m_dialog && !m_dialog->isDone())
        m_dialog->dismiss();
}

std::optional<QString> LoginPanel::error() const
{
    return m_error->message();
}

// Blocks the browser and e-mail buttons and passes the state to the create button. The text fields
// stay editable, so a running sign-up must work from values read beforehand.
void LoginPanel::setBusy(bool busy)
{
    m_busy = busy;
    m_apple->setEnabled(!busy);
    m_google->setEnabled(!busy);
    m_email->setEnabled(!busy);
    m_create->setBusy(busy);
}

void LoginPanel::setError(std::optional<QString> error)
{
    m_error->setMessage(error);
}

// The coroutine starts running at once and reaches setBusy(true) before its first wait, so m_busy
// is already set when this method returns and a second click is ignored.
void LoginPanel::createAccount()
{
    if (!m_busy)
        detach(runCreateAccount(), QStringLiteral("account creation"));
}

void LoginPanel::signInWithGoogle()
{
    if (!m_busy)
        detach(runBrowserSignIn(true), QStringLiteral("Google sign-in"));
}

void LoginPanel::signInWithApple()
{
    if (!m_busy)
        detach(runBrowserSignIn(false), QStringLiteral("Apple sign-in"));
}

// An open dialog does not make the panel busy; m_dialog is what prevents a second one. It is a
// guarded pointer, so it allows a new dialog once the old one has been deleted.
void LoginPanel::showEmailAuthDialog()
{
    if (!m_busy && !m_dialog)
        detach(runEmailDialog(), QStringLiteral("email dialog"));
}

QCoro::Task<> LoginPanel::runCreateAccount()
{
    // The full name is neither required nor sent.
    const Credentials credentials =
        Credentials::fromFields(m_signUpEmail->text(), m_signUpPassword->text());
    // Returns before the panel turns busy, so the user can correct the fields and try again at
    // once.
    if (!credentials.complete()) {
        setError(QString::fromLatin1(messages::kFillAllFields));
        co_return;
    }
    setBusy(true);
    setError(std::nullopt);
    logLoginPage(QStringLiteral("Email sign-up start"));
    // Taken before the wait, because the sign-in may make the page leave and delete this panel.
    // After the wait the coroutine's own locals still exist, but members may be reached only
    // through self once it has been checked.
    const QPointer<LoginPanel> self(this);
    auto signUp = failureOf(m_auth.signUp(credentials.email, credentials.password));
    // An empty result means success; a value is the failure text, which friendlyAuthError turns
    // into the message shown.
    const std::optional<QString> failure = co_await signUp;
    if (!self)
        co_return;
    if (!failure) {
        // The page is leaving: the panel stays busy.
        self->m_exit();
        co_return;
    }
    self->setError(friendlyAuthError(*failure, QStringLiteral("Sign up")));
    self->setBusy(false);
}

// Serves both providers, and google picks the service call as well as the name used in the log and
// the error message. A start without failure means only that the browser flow is under way, so the
// panel then stays busy instead of being released.
QCoro::Task<> LoginPanel::runBrowserSignIn(bool google)
{
    const QString action =
        google ? QStringLiteral("Google sign-in") : QStringLiteral("Apple sign-in");
    setBusy(true);
    setError(std::nullopt);
    logLoginPage(action + QStringLiteral(" start"));
    const QPointer<LoginPanel> self(this);
    auto start = failureOf(google ? m_auth.signInWithGoogle() : m_auth.signInWithApple());
    const std::optional<QString> failure = co_await start;
    if (!self)
        co_return;
    if (failure) {
        self->setError(friendlyAuthError(*failure, action));
        self->setBusy(false);
        co_return;
    }
    // Both providers leave only once someone is signed in; the browser usually finishes later
    // and the page's sign-in listener takes it from there, while "Continue without log in"
    // stays usable.
    if (self->m_auth.isSignedIn())
        self->m_exit();
}

// Waits for the dialog to end and leaves the page only on a valid, true result. The page's
// listener may have seen the same sign-in first; calling exit again is harmless there, because
// skipTutorial runs only once.
QCoro::Task<> LoginPanel::runEmailDialog()
{
    const QPointer<LoginPanel> self(this);
    logLoginPage(QStringLiteral("email dialog open"));
    auto* dialog = new EmailAuthDialog(this, m_auth, m_texts);
    // Stored before the wait, so that showEmailAuthDialog and the destructor can see the dialog
    // while it is open.
    m_dialog = dialog;
    dialog->open();
    auto finished = dialog->result();
    const QVariant result = co_await finished;
    const bool success = result.isValid() && result.toBool();
    logLoginPage(QStringLiteral("email dialog closed result=") +
                 (result.isValid() ? (success ? QStringLiteral("true") : QStringLiteral("false"))
                                   : QStringLiteral("null")));
    if (success && self) {
        logLoginPage(QStringLiteral("email dialog success"));
        self->m_exit();
    }
}

} // namespace tavora::auth
