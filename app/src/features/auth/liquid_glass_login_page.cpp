/*
 * Builds the sign-in page as a header row above a scrolling panel and gathers the ways out of it
 * in one method. The skip button, the panel's exit callback, the sign-in listener and a check
 * after showing all end in skipTutorial. m_exited lets the first of them through and turns the
 * rest into no-ops, so their order does not matter.
 */
#include "liquid_glass_login_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "auth_look.h"
#include "auth_messages.h"
#include "l10n/app_localizations.h"
#include "src/core/log.h"
#include "src/shared/data/auth_service.h"
#include "src/shared/widgets/page_stack.h"

namespace tavora::auth {

namespace {

PageStack* navigatorOf(QWidget* page)
{
    for (QWidget* w = page->parentWidget(); w; w = w->parentWidget())
        if (auto* stack = qobject_cast<PageStack*>(w))
            return stack;
    return nullptr;
}

} // namespace

LiquidGlassLoginPage::LiquidGlassLoginPage(AuthService& auth,
                                           std::shared_ptr<const AppLocalizations> texts,
                                           std::function<void()> enterApp,
                                           LoginPanel::UrlOpener openUrl, QWidget* parent)
    : LiquidBackdrop(parent), m_auth(auth), m_enterApp(std::move(enterApp)),
      m_panel(new LoginPanel(
          auth, texts, [this] { skipTutorial(); }, std::move(openUrl)))
{
    setObjectName(QStringLiteral("signInPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 18, 24, 18);
    outer->setSpacing(20);

    auto* header = new QHBoxLayout;
    auto* name = new QLabel(QStringLiteral("Tavora"), this);
    authlook::style(name, authlook::Sheet::brandName);
    auto* skip = new QPushButton(texts->continueWithoutLogin(), this);
    skip->setObjectName(QStringLiteral("continueWithoutLogin"));
    skip->setFlat(true);
    skip->setCursor(Qt::PointingHandCursor);
    authlook::style(skip, authlook::Sheet::skipButton);
    connect(skip, &QPushButton::clicked, this, &LiquidGlassLoginPage::skipTutorial);
    header->addWidget(name);
    header->addStretch();
    header->addWidget(skip);
    outer->addLayout(header);

    // Both content and the panel start without a parent; the scroll area takes the first, and the
    // layout made in centrePanel moves the second into it.
    auto* content = new QWidget;
    QScrollArea* scroll = scrollOverBackdrop(content);
    centrePanel(content, m_panel, 520, Qt::AlignTop, 12);
    outer->addWidget(scroll, 1);

    connect(&m_auth, &AuthService::changed, this, &LiquidGlassLoginPage::onAuthChanged);
}

// Catches a sign-in the listener could not see because it came before the page existed. The zero
// timer waits for the event loop, so the page is not popped while it is still being shown, and it
// is dropped if the page is destroyed first.
void LiquidGlassLoginPage::showEvent(QShowEvent* event)
{
    LiquidBackdrop::showEvent(event);
    // Someone already signed in never stays on this page.
    QTimer::singleShot(0, this, [this] {
        if (!m_exited && m_auth.isSignedIn()) {
            logLoginPage(QStringLiteral("postFrame saw signed-in, skipping tutorial"));
            skipTutorial();
        }
    });
}

void LiquidGlassLoginPage::onAuthChanged()
{
    if (m_exited || !m_auth.isSignedIn())
        return;
    logLoginPage(QStringLiteral("auth listener detected sign-in"));
    skipTutorial();
}

void LiquidGlassLoginPage::skipTutorial()
{
    if (m_exited)
        return;
    logLoginPage(QStringLiteral("_skipTutorial called (mounted=true)"));
    // Set before the callback, because entering the app may lead straight back into this method.
    m_exited = true;
    // Read before the callback, which may delete the page and m_auth's holder with it.
    const bool signedIn = m_auth.isSignedIn();
    const QPointer<LiquidGlassLoginPage> self(this);
    logLoginPage(QStringLiteral("delegate.skipTutorial()"));
    if (m_enterApp)
        m_enterApp();
    if (!self)
        return;
    emit finished(signedIn);
    // The router may already have taken the page away with the landing story.
    PageStack* navigator = navigatorOf(this);
    if (navigator && navigator->top() == this)
        navigator->pop();
}

} // namespace tavora::auth
