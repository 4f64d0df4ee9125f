// A new user's way in, through the real sign-in widgets of whole windows against the local
// backend: create an account, come back after a restart, sign out and in again, and recover
// a forgotten password through the mail's link.

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "src/features/auth/auth_messages.h"
#include "src/features/auth/email_auth_dialog.h"
#include "src/features/auth/liquid_glass_login_page.h"
#include "src/features/home/design_choice_dialog.h"
#include "src/features/onboarding/onboarding_feature.h"
#include "src/features/onboarding/tour_once.h"
#include "src/features/onboarding/zendro_tutorial_service.h"
#include "whole_window_fixture.h"

namespace tavora::test {
namespace {

using auth::EmailAuthDialog;
using auth::LiquidGlassLoginPage;

const QString kEmail = QStringLiteral("hana@example.com");
const QString kFirstPassword = QStringLiteral("first-pass-1");
const QString kNewPassword = QStringLiteral("second-pass-2");

class SignInFlowTest : public WholeWindowTest {
protected:
    template <typename T>
    static T* find(Window& window, const char* name)
    {
        return window.view.findChild<T*>(QString::fromLatin1(name));
    }

    static bool atHome(Window& window)
    {
        const RouterLayout layout = window.app().routerDelegate().layout();
        return layout.screen == RouterScreen::Pages && !layout.pages.isEmpty() &&
               layout.pages.first().kind == RouterPage::Kind::Home;
    }

    static bool atLanding(Window& window)
    {
        const RouterLayout layout = window.app().routerDelegate().layout();
        return layout.screen == RouterScreen::Pages && !layout.pages.isEmpty() &&
               layout.pages.first().kind == RouterPage::Kind::Landing;
    }

    // What the landing page's sign-in buttons do.
    static LiquidGlassLoginPage* openSignIn(Window& window)
    {
        QWidget* page = window.app().openScreen(
            screenRequest(QString::fromLatin1(screens::kSignIn), QStringLiteral("Sign in")));
        return qobject_cast<LiquidGlassLoginPage*>(page);
    }

    static void click(QPushButton* button)
    {
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Opens the e-mail dialog on the sign-in page and sends the form.
    static EmailAuthDialog* submitEmail(Window& window, LiquidGlassLoginPage* page, bool signUp,
                                        const QString& email, const QString& password)
    {
        click(find<QPushButton>(window, "emailButton"));
        runUntil([page] { return page->panel()->emailDialog() != nullptr; });
        EmailAuthDialog* dialog = page->panel()->emailDialog();
        if (!dialog)
            return nullptr;
        if (dialog->signUpMode() != signUp)
            click(find<QPushButton>(window, "modeButton"));
        find<QLineEdit>(window, "dialogEmailField")->setText(email);
        find<QLineEdit>(window, "dialogPasswordField")->setText(password);
        click(find<QPushButton>(window, "submitButton"));
        const QPointer<EmailAuthDialog> guard(dialog);
        runUntil([guard] { return !guard || guard->isDone() || !guard->isBusy(); });
        return guard;
    }

    // The design check-in a new user meets on home: answered with the first design.
    static void answerDesignCheckIn(Window& window)
    {
        ASSERT_TRUE(
            runUntil([&window] { return window.view.findChild<home::DesignChoiceDialog*>(); }));
        for (auto* dialog : window.view.findChildren<home::DesignChoiceDialog*>())
            if (!dialog->isDone() && !dialog->tiles().isEmpty())
                QTest::mouseClick(dialog->tiles().first(), Qt::LeftButton);
        drainEvents();
    }

    static void signOut(Window& window)
    {
        // The palette's command, as the user finds it.
        const CommandEnvironment env = window.app().commandEnvironment();
        for (const PaletteCommand& command : env.featureCommands(env))
            if (command.title == u"Sign out")
                command.action();
        runUntil([&window] { return !window.auth().isSignedIn(); });
        drainEvents();
    }
};

TEST_F(SignInFlowTest, ANewUserSignsUpComesBackSignsOutAndRecoversThePassword)
{
    auto window = openWindow(QStringLiteral("main"));
    ASSERT_TRUE(atLanding(*window));

    // Sign-in page, "Sign in with email", create an account: home, signed in.
    LiquidGlassLoginPage* page = openSignIn(*window);
    ASSERT_TRUE(page);
    submitEmail(*window, page, true, kEmail, kFirstPassword);
    ASSERT_TRUE(runUntil([&] { return atHome(*window); }));
    EXPECT_EQ(window->auth().userEmail(), kEmail);
    drainEvents();
    EXPECT_FALSE(find<LiquidGlassLoginPage>(*window, "signInPage"));
    answerAiConsent(*window);
    answerDesignCheckIn(*window);
    // The tour greets the new user over home.
    onboarding::ZendroTutorialService* tour = onboarding::tutorialOf(window->tree());
    ASSERT_TRUE(tour);
    ASSERT_TRUE(runUntil([tour] { return tour->active(); }));
    click(find<QPushButton>(*window, "tutorialSkip"));
    EXPECT_FALSE(tour->active());

    // A restart: still signed in, and the tour is not offered again.
    window.reset();
    window = openWindow(QStringLiteral("restarted"));
    EXPECT_TRUE(window->auth().isSignedIn());
    EXPECT_TRUE(atHome(*window));
    onboarding::TourOnce* once = onboarding::tourOnceOf(window->tree());
    ASSERT_TRUE(once);
    EXPECT_TRUE(once->done());

    // Sign out: the landing story again; sign in with the same password.
    signOut(*window);
    ASSERT_TRUE(atLanding(*window));
    page = openSignIn(*window);
    ASSERT_TRUE(page);
    submitEmail(*window, page, false, kEmail, kFirstPassword);
    ASSERT_TRUE(runUntil([&] { return atHome(*window); }));

    // Forgotten: the reset mail's link opens the recovery page.
    signOut(*window);
    page = openSignIn(*window);
    ASSERT_TRUE(page);
    click(find<QPushButton>(*window, "emailButton"));
    ASSERT_TRUE(runUntil([page] { return page->panel()->emailDialog() != nullptr; }));
    EmailAuthDialog* dialog = page->panel()->emailDialog();
    find<QLineEdit>(*window, "dialogEmailField")->setText(kEmail);
    click(find<QPushButton>(*window, "forgotPasswordButton"));
    ASSERT_TRUE(runUntil([dialog] { return dialog->information().has_value(); }));
    const auto mails = backend->waitForMails(1);
    ASSERT_EQ(mails.size(), 1);
    const QUrl link = followMailLink(mails.first().value(QStringLiteral("link")).toString());
    dialog->dismiss();
    EXPECT_TRUE(await(window->auth().handleLink(link)));
    ASSERT_TRUE(runUntil([&] { return find<QWidget>(*window, "passwordRecoveryPage"); }));
    EXPECT_EQ(window->app().routerView()->navigator(), nullptr);

    find<QLineEdit>(*window, "newPasswordField")->setText(kNewPassword);
    find<QLineEdit>(*window, "confirmPasswordField")->setText(kNewPassword);
    click(find<QPushButton>(*window, "savePasswordButton"));
    ASSERT_TRUE(runUntil([&] { return atHome(*window); }));
    EXPECT_FALSE(window->auth().passwordRecoveryMode());

    // The old password no longer works, the new one does.
    signOut(*window);
    page = openSignIn(*window);
    ASSERT_TRUE(page);
    dialog = submitEmail(*window, page, false, kEmail, kFirstPassword);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->error(), QString::fromLatin1(auth::messages::kWrongCredentials));
    EXPECT_FALSE(window->auth().isSignedIn());
    find<QLineEdit>(*window, "dialogPasswordField")->setText(kNewPassword);
    click(find<QPushButton>(*window, "submitButton"));
    ASSERT_TRUE(runUntil([&] { return atHome(*window); }));
    EXPECT_TRUE(window->auth().isSignedIn());
}

TEST_F(SignInFlowTest, ContinuingWithoutAnAccountOpensHomeAsAGuest)
{
    auto window = openWindow(QStringLiteral("main"));
    LiquidGlassLoginPage* page = openSignIn(*window);
    ASSERT_TRUE(page);
    click(find<QPushButton>(*window, "continueWithoutLogin"));
    ASSERT_TRUE(runUntil([&] { return atHome(*window); }));
    EXPECT_FALSE(window->auth().isSignedIn());
    drainEvents();
    EXPECT_FALSE(find<LiquidGlassLoginPage>(*window, "signInPage"));
}

} // namespace
} // namespace tavora::test
