/*
 * Runs the sign-in page, its panel and its email dialog in a window, against the fixture's
 * backend. Input goes in through widgets looked up by object name; results come out through the
 * entered counter, the page's finished signal and the auth service. Requests end asynchronously,
 * so tests first wait for a condition and then check the state. The layout tests at the end
 * measure the same widgets at several window sizes.
 */
#include "liquid_glass_login_page.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include "auth_messages.h"
#include "email_auth_dialog.h"
#include "password_recovery_page.h"
#include "src/shared/data/auth_service.h"
#include "src/shared/data/backend_client/client_test_fixture.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/widgets/page_stack.h"

namespace tavora::test {
namespace {

using auth::EmailAuthDialog;
using auth::LiquidGlassLoginPage;
using auth::LoginPanel;
namespace messages = auth::messages;

const QString kPassword = QStringLiteral("pass-word-1");

// The sign-in page on a navigator in a window, its engine talking to the local backend.
class SignInPageTest : public BackendClientTestBase {
protected:
    void SetUp() override
    {
        BackendClientTestBase::SetUp();
        engine = makeEngine();
        auth = &engine->context.service<AuthService>();
        // The opener reads browserWorks at each call, so a test can change it after setup. The URL
        // is recorded even when the opener then reports failure.
        auth->setUrlOpener([this](const QUrl& url) {
            opened.push_back(url);
            return browserWorks;
        });
        await(auth->initialize());
        window.resize(900, 900);
        navigator = new PageStack(&window);
        // With no transition time a pushed or popped page does not have to be waited for through
        // an animation.
        navigator->setTransitionDuration(0);
        navigator->resize(900, 900);
        // A plain page at the bottom gives the navigator something to return to when the sign-in
        // page leaves.
        navigator->push(new QWidget);
        window.show();
    }

    // The spy is attached before the push, so a page that leaves as soon as it is shown is still
    // counted. Each call replaces the spy, which restarts its count, while entered keeps counting
    // until a test resets it.
    LiquidGlassLoginPage* openPage()
    {
        auto* page = new LiquidGlassLoginPage(
            *auth, l10n(nullptr), [this] { ++entered; },
            [this](const QUrl& url) { legalOpened.push_back(url); });
        results = std::make_unique<QSignalSpy>(page, &LiquidGlassLoginPage::finished);
        navigator->push(page);
        drainEvents();
        return page;
    }

    // Searches the whole window, so it reaches the widgets of the page and of the open dialog
    // alike. Gives null when nothing of that name and type exists.
    template <typename T = QWidget>
    T* find(const char* name) const
    {
        return window.findChild<T*>(QString::fromLatin1(name));
    }

    void type(const char* field, const QString& text)
    {
        auto* edit = find<QLineEdit>(field);
        // ASSERT ends only this helper: the failure is recorded, but the calling test goes on.
        ASSERT_TRUE(edit) << field;
        edit->setText(text);
    }

    void click(const char* button)
    {
        auto* widget = find<QPushButton>(button);
        ASSERT_TRUE(widget) << button;
        // A disabled button would swallow the click without a sign; this turns that into a failure
        // at the button's name.
        ASSERT_TRUE(widget->isEnabled()) << button;
        QTest::mouseClick(widget, Qt::LeftButton);
    }

    // The dialog may appear only after some events have run, hence the wait. The result is null if
    // it never came, so callers check it.
    EmailAuthDialog* openDialog(LiquidGlassLoginPage* page)
    {
        click("emailButton");
        runUntil([page] { return page->panel()->emailDialog() != nullptr; });
        return page->panel()->emailDialog();
    }

    // Waits for the dialog's request to end (it is busy while one runs).
    static void settle(EmailAuthDialog* dialog)
    {
        // A null dialog ends the wait at once, and one that is done counts as settled even if it
        // still says it is busy.
        runUntil([dialog] { return !dialog || !dialog->isBusy() || dialog->isDone(); });
    }

    bool pageShows(QWidget* page) const { return navigator->top() == page; }

    // Declared before the window: members are destroyed in reverse order, so the page, which holds
    // a reference to the auth service, goes before the engine that owns the service.
    std::unique_ptr<ClientEngine> engine;
    AuthService* auth = nullptr;
    QWidget window;
    PageStack* navigator = nullptr;
    std::vector<QUrl> opened;
    std::vector<QUrl> legalOpened;
    bool browserWorks = true;
    // How often the page ran its callback for leaving; more than one for a single page would mean
    // it left twice.
    int entered = 0;
    std::unique_ptr<QSignalSpy> results;
};

TEST_F(SignInPageTest, EmailDialogCreatesAnAccountAndThePageLeavesSignedIn)
{
    LiquidGlassLoginPage* page = openPage();
    EmailAuthDialog* dialog = openDialog(page);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->signUpMode());
    auto* card = find<QWidget>("emailAuthCard");
    ASSERT_TRUE(card);
    // Measured in sign-in mode, as the reference for the lower card after the switch.
    const int signInHeight = card->height();
    click("modeButton");
    ASSERT_TRUE(dialog->signUpMode());
    // Without "Forgot password?" the card is lower at once, its rows at their own spacing.
    EXPECT_LT(card->height(), signInHeight);
    // Equal, not just at least: rows stretched over the freed space would make the card higher
    // than its content needs.
    EXPECT_EQ(card->height(), card->heightForWidth(card->width()));

    // Only the address is trimmed: the spaces are part of the password.
    type("dialogEmailField", QStringLiteral("  ana@example.com "));
    type("dialogPasswordField", QStringLiteral(" two words "));
    click("submitButton");
    // Checked with no wait between, so the busy state must begin within the click itself.
    EXPECT_TRUE(dialog->isBusy());
    ASSERT_TRUE(runUntil([this] { return entered > 0; }));
    drainEvents();
    EXPECT_TRUE(auth->isSignedIn());
    EXPECT_EQ(auth->userEmail(), QStringLiteral("ana@example.com"));
    EXPECT_EQ(entered, 1);
    ASSERT_EQ(results->count(), 1);
    // The first argument of finished is true when the page leaves with a signed-in user and false
    // for a guest.
    EXPECT_TRUE(results->at(0).at(0).toBool());
    EXPECT_FALSE(pageShows(page));

    // Signing in again with both outer spaces shows that the backend stored the password exactly
    // as typed.
    await(auth->signOut());
    await(auth->signIn(QStringLiteral("ana@example.com"), QStringLiteral(" two words ")));
    EXPECT_TRUE(auth->isSignedIn());
}

// The Return key has to do the same as the submit button, without a click.
TEST_F(SignInPageTest, EnterInThePasswordFieldSignsIn)
{
    await(auth->signUp(QStringLiteral("eve@example.com"), kPassword));
    await(auth->signOut());
    LiquidGlassLoginPage* page = openPage();
    EmailAuthDialog* dialog = openDialog(page);
    ASSERT_TRUE(dialog);
    type("dialogEmailField", QStringLiteral("eve@example.com"));
    type("dialogPasswordField", kPassword);
    QTest::keyClick(find<QLineEdit>("dialogPasswordField"), Qt::Key_Return);
    ASSERT_TRUE(runUntil([this] { return entered > 0; }));
    EXPECT_TRUE(auth->isSignedIn());
    EXPECT_FALSE(pageShows(page));
}

// One dialog goes through all the failures in turn, so each step also shows that the one before
// left it usable. The order matters: the backend is stopped last, because nothing can answer after
// that.
TEST_F(SignInPageTest, DialogFailuresShowTheirMessageAndEndTheBusyState)
{
    await(auth->signUp(QStringLiteral("ben@example.com"), kPassword));
    await(auth->signOut());
    LiquidGlassLoginPage* page = openPage();
    EmailAuthDialog* dialog = openDialog(page);
    ASSERT_TRUE(dialog);

    // Empty fields (a blank address counts as empty): nothing is sent.
    type("dialogEmailField", QStringLiteral("   "));
    // The password is filled in, so the blank address alone causes the refusal.
    type("dialogPasswordField", kPassword);
    click("submitButton");
    EXPECT_EQ(dialog->error(), QString::fromLatin1(messages::kFillAllFields));
    EXPECT_FALSE(dialog->isBusy());

    type("dialogEmailField", QStringLiteral("ben@example.com"));
    type("dialogPasswordField", QStringLiteral("wrong-password"));
    click("submitButton");
    settle(dialog);
    EXPECT_EQ(dialog->error(), QString::fromLatin1(messages::kWrongCredentials));
    EXPECT_FALSE(dialog->isBusy());
    // A refused sign-in keeps the typed password, so that the user can correct it.
    EXPECT_EQ(find<QLineEdit>("dialogPasswordField")->text(), QStringLiteral("wrong-password"));

    // Switching modes keeps what was typed and clears the message.
    click("modeButton");
    EXPECT_EQ(dialog->error(), std::nullopt);
    EXPECT_EQ(find<QLineEdit>("dialogEmailField")->text(), QStringLiteral("ben@example.com"));
    // The dialog is in sign-up mode now and the address already has an account, so even the right
    // password cannot succeed.
    type("dialogPasswordField", kPassword);
    click("submitButton");
    settle(dialog);
    EXPECT_EQ(dialog->error(), QString::fromLatin1(messages::kAlreadyRegistered));

    // A backend that does not answer.
    backend->stop();
    // Back to sign-in mode with the fields still filled, so the form passes its own check and the
    // request meets the stopped backend.
    click("modeButton");
    click("submitButton");
    settle(dialog);
    EXPECT_EQ(dialog->error(), QString::fromLatin1(messages::kUnreachable));
    EXPECT_FALSE(dialog->isBusy());
    EXPECT_TRUE(find<QPushButton>("submitButton")->isEnabled());
    EXPECT_FALSE(auth->isSignedIn());
    EXPECT_EQ(entered, 0);
    EXPECT_TRUE(pageShows(page));
}

TEST_F(SignInPageTest, ForgotPasswordSendsTheMailOrSaysWhyNot)
{
    await(auth->signUp(QStringLiteral("cy@example.com"), kPassword));
    await(auth->signOut());
    LiquidGlassLoginPage* page = openPage();
    EmailAuthDialog* dialog = openDialog(page);
    ASSERT_TRUE(dialog);

    // Text without an @ is refused in the dialog, and the empty outbox shows that no request led
    // to a mail.
    type("dialogEmailField", QStringLiteral("cy.example.com"));
    click("forgotPasswordButton");
    EXPECT_EQ(dialog->error(), QString::fromLatin1(messages::kEnterEmailFirst));
    EXPECT_TRUE(backend->outbox().isEmpty());

    // The spaces around the address must be trimmed, or the mail would not go to the account made
    // above.
    type("dialogEmailField", QStringLiteral(" cy@example.com "));
    click("forgotPasswordButton");
    EXPECT_TRUE(dialog->isBusy());
    // While the request runs, a second reset or a change of mode must not be possible.
    EXPECT_FALSE(find<QPushButton>("forgotPasswordButton")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("modeButton")->isEnabled());
    settle(dialog);
    EXPECT_EQ(dialog->information(), QString::fromLatin1(messages::kResetSent));
    EXPECT_EQ(dialog->error(), std::nullopt);
    // A sent mail does not close the dialog: the user can go on to sign in from it.
    EXPECT_FALSE(dialog->isDone());
    EXPECT_EQ(backend->waitForMails(1).size(), 1);

    backend->stop();
    click("forgotPasswordButton");
    settle(dialog);
    EXPECT_EQ(dialog->error(), QString::fromLatin1(messages::kResetFailed));
    // The failure replaces the earlier success text, so the two never contradict each other on
    // screen.
    EXPECT_EQ(dialog->information(), std::nullopt);
    EXPECT_FALSE(dialog->isBusy());
}

// The name field stays empty throughout. The first click fails for the missing password, the
// second passes, so the name cannot be required.
TEST_F(SignInPageTest, CreateAccountOnThePanelNeedsAddressAndPasswordButNoName)
{
    LiquidGlassLoginPage* page = openPage();
    LoginPanel* panel = page->panel();
    type("signUpEmailField", QStringLiteral("dee@example.com"));
    click("createAccountButton");
    EXPECT_EQ(panel->error(), QString::fromLatin1(messages::kFillAllFields));
    EXPECT_FALSE(panel->isBusy());

    type("signUpPasswordField", kPassword);
    click("createAccountButton");
    EXPECT_TRUE(panel->isBusy());
    // The other ways to sign in are locked while the request runs, so two cannot compete.
    EXPECT_FALSE(find<QPushButton>("googleButton")->isEnabled());
    ASSERT_TRUE(runUntil([this] { return entered > 0; }));
    EXPECT_TRUE(auth->isSignedIn());
    ASSERT_EQ(results->count(), 1);
    EXPECT_TRUE(results->at(0).at(0).toBool());
}

// Leaving as a guest happens within the click, hence no wait before the checks.
TEST_F(SignInPageTest, ContinueWithoutLogInLeavesOnceAsAGuest)
{
    LiquidGlassLoginPage* page = openPage();
    click("continueWithoutLogin");
    EXPECT_EQ(entered, 1);
    ASSERT_EQ(results->count(), 1);
    EXPECT_FALSE(results->at(0).at(0).toBool());
    EXPECT_FALSE(pageShows(page));
    // Asks the page to leave a second time; the counter must stay at 1.
    page->skipTutorial();
    EXPECT_EQ(entered, 1);
}

// No button is pressed: the open session alone makes the page finish, with true as its result.
TEST_F(SignInPageTest, APageOpenedWhileSignedInLeavesAtOnce)
{
    await(auth->signUp(QStringLiteral("eve@example.com"), kPassword));
    LiquidGlassLoginPage* page = openPage();
    ASSERT_TRUE(runUntil([this] { return entered > 0; }));
    ASSERT_EQ(results->count(), 1);
    EXPECT_TRUE(results->at(0).at(0).toBool());
    EXPECT_FALSE(pageShows(page));
}

// What the user does in the browser on the local backend's stand-in provider page: the form
// is sent with the page's hidden fields, and the redirect leads back into the App.
QUrl completeProviderPage(const QUrl& authorize, const QString& email, const QString& password)
{
    // The authorize URL carries in its query what the provider page would hold in hidden fields.
    // The values are taken decoded and encoded again when the form body is written.
    const QUrlQuery query(authorize);
    QUrlQuery form;
    for (const char* name : {"provider", "redirect_to", "code_challenge", "code_challenge_method"})
        form.addQueryItem(QString::fromLatin1(name),
                          query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded));
    form.addQueryItem(QStringLiteral("email"), email);
    form.addQueryItem(QStringLiteral("password"), password);
    QUrl submit = authorize;
    // The form goes to the same address without its query, since the fields travel in the body.
    submit.setQuery(QString());
    QNetworkAccessManager network;
    QNetworkRequest request(submit);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    // The redirect leads to the App's own scheme, which the network manager cannot fetch. Handling
    // it manually leaves the Location header in the reply, where it can be read.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = network.post(request, form.toString(QUrl::FullyEncoded).toUtf8());
    runUntil([reply] { return reply->isFinished(); });
    // Without a redirect the header is empty and so is the URL, which the caller notices by its
    // scheme.
    const QUrl location(QString::fromUtf8(reply->rawHeader("Location")));
    reply->deleteLater();
    return location;
}

TEST_F(SignInPageTest, BrowserSignInWaitsForTheCallbackThenLeaves)
{
    for (const char* button : {"googleButton", "appleButton"}) {
        // Both rounds share one fixture, so what the first one recorded is cleared. The session it
        // opened is ended too, because a page opened while signed in would leave at once.
        opened.clear();
        entered = 0;
        if (auth->isSignedIn())
            await(auth->signOut());
        LiquidGlassLoginPage* page = openPage();
        click(button);
        ASSERT_TRUE(runUntil([this] { return !opened.empty(); })) << button;
        drainEvents();
        // The browser is open, nobody is signed in yet: the page waits, busy, with the guest
        // way still open.
        EXPECT_EQ(entered, 0) << button;
        EXPECT_TRUE(page->panel()->isBusy()) << button;
        EXPECT_TRUE(find<QPushButton>("continueWithoutLogin")->isEnabled());

        // Plays the browser's part by hand: the form is posted with the recorded URL, and the
        // address it redirects to is given to the service as the incoming link.
        const QUrl callback =
            completeProviderPage(opened.front(), QStringLiteral("fay@example.com"), kPassword);
        ASSERT_EQ(callback.scheme(), QStringLiteral("tavora")) << callback.toString().toStdString();
        // This call signs the user in; the page is not told directly and has to notice the change
        // by itself.
        EXPECT_TRUE(await(auth->handleLink(callback)));
        ASSERT_TRUE(runUntil([this] { return entered > 0; })) << button;
        EXPECT_TRUE(auth->isSignedIn());
        ASSERT_EQ(results->count(), 1);
        EXPECT_TRUE(results->at(0).at(0).toBool()) << button;
        EXPECT_FALSE(pageShows(page));
        // Lets pending events run before the next round looks up widgets by name in the same
        // window.
        drainEvents();
    }
}

TEST_F(SignInPageTest, ABrowserThatCannotOpenShowsTheFailure)
{
    // Makes the opener report failure, so no callback can ever come and the page must not stay
    // busy waiting for one.
    browserWorks = false;
    LiquidGlassLoginPage* page = openPage();
    click("appleButton");
    ASSERT_TRUE(runUntil([page] { return page->panel()->error().has_value(); }));
    // The message names the provider whose button was pressed.
    EXPECT_EQ(page->panel()->error(), QStringLiteral("Apple sign-in failed. Please try again."));
    EXPECT_FALSE(page->panel()->isBusy());
    EXPECT_EQ(entered, 0);
    EXPECT_TRUE(pageShows(page));
}

// The window is 450 high, too low for the card. The card must keep its full height inside a scroll
// area instead of being pressed into the space.
TEST_F(SignInPageTest, TheEmailDialogScrollsInALowWindowInsteadOfSqueezingItsFields)
{
    window.resize(800, 450);
    navigator->resize(800, 450);
    LiquidGlassLoginPage* page = openPage();
    EmailAuthDialog* dialog = openDialog(page);
    ASSERT_TRUE(dialog);
    click("submitButton"); // the error box makes the card higher still
    drainEvents();
    auto* card = find<QWidget>("emailAuthCard");
    auto* shown = dialog->findChild<QScrollArea*>();
    ASSERT_TRUE(card && shown);
    EXPECT_EQ(card->height(), card->heightForWidth(card->width()));
    // The scroll area stays at least 32 pixels lower than the window: at most 418 of 450.
    EXPECT_LE(shown->height(), 450 - 32);
    EXPECT_GT(card->height(), shown->height());
    // A maximum above 0 means the part of the card that does not fit can be scrolled to.
    EXPECT_GT(shown->verticalScrollBar()->maximum(), 0);
    for (const char* name : {"dialogEmailField", "dialogPasswordField"})
        EXPECT_GE(find<QLineEdit>(name)->height(), 44) << name;
}

TEST_F(SignInPageTest, TheEmailDialogCardHidesThePanelBehindIt)
{
    // Nothing blurs what lies under the card, so the panel's buttons must not show through it:
    // the card looks the same over a white button as over the dark backdrop.
    LiquidGlassLoginPage* page = openPage();
    ASSERT_TRUE(openDialog(page));
    drainEvents();
    auto* card = find<QWidget>("emailAuthCard");
    ASSERT_TRUE(card);
    // Paints the card onto an image filled with one color. Only DrawChildren is passed, so Qt does
    // not lay the window background under the card first, and any translucent spot lets the fill
    // color through.
    const auto over = [card](QColor behind) {
        QImage image(card->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(behind);
        card->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    // Black and white are the extremes, so even a slightly translucent card gives different
    // pixels.
    const QImage onWhite = over(Qt::white);
    const QImage onBlack = over(Qt::black);
    // Inside the card's margin, where no field or label lies.
    for (const QPoint at : {QPoint(16, card->height() / 2), QPoint(card->width() / 2, 16),
                            QPoint(card->width() - 16, card->height() - 40)})
        EXPECT_EQ(onWhite.pixelColor(at).name(QColor::HexArgb).toStdString(),
                  onBlack.pixelColor(at).name(QColor::HexArgb).toStdString())
            << at.x() << "," << at.y();
}

TEST_F(SignInPageTest, TheEmailDialogGoesWithThePage)
{
    // The router takes the page away (a recovery link, a sign-in elsewhere) while the dialog
    // is open over the window.
    LiquidGlassLoginPage* page = openPage();
    // The guarded pointer turns null when the dialog is destroyed, so it can be checked after the
    // page is gone.
    const QPointer<EmailAuthDialog> dialog(openDialog(page));
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(navigator->pop());
    drainEvents();
    // After the first round of events the dialog may still exist, but then it must be done; after
    // the second it must be destroyed.
    EXPECT_TRUE(!dialog || dialog->isDone());
    drainEvents();
    EXPECT_FALSE(dialog);
}

TEST_F(SignInPageTest, TheFormKeepsItsFullHeightAndScrollsInSmallWindows)
{
    LiquidGlassLoginPage* page = openPage();
    auto* panel = find<LoginPanel>("loginPanel");
    auto* scroll = find<QScrollArea>("glassScroll");
    ASSERT_TRUE(panel && scroll);
    // The sizes go from a wide desktop window to one both narrower and lower than the form, and
    // each is applied to the same page in turn.
    for (const QSize size : {QSize(1280, 800), QSize(800, 600), QSize(420, 700), QSize(360, 480)}) {
        SCOPED_TRACE(::testing::Message() << size.width() << "x" << size.height());
        window.resize(size);
        navigator->resize(size);
        drainEvents();
        // The width is capped at 520 and otherwise follows the viewport: a viewport 800 wide gives
        // 520, one 360 wide gives 360.
        EXPECT_EQ(panel->width(), std::min(520, scroll->viewport()->width()));
        // The panel is as high as its content needs at its width, and all of it can be
        // scrolled to.
        EXPECT_GE(panel->height(), panel->heightForWidth(panel->width()));
        EXPECT_LE(panel->geometry().bottom(), scroll->widget()->height());
        for (const char* name : {"fullNameField", "signUpEmailField", "signUpPasswordField"}) {
            auto* edit = find<QLineEdit>(name);
            ASSERT_TRUE(edit) << name;
            EXPECT_GE(edit->height(), 44) << name;
            // The field may be nested deeper, so its corner is mapped to panel coordinates before
            // it is compared with the panel's own rectangle.
            const QRect inPanel(edit->mapTo(panel, QPoint(0, 0)), edit->size());
            EXPECT_TRUE(panel->rect().contains(inPanel)) << name;
        }
        auto* notice = find<QLabel>("legalNotice");
        const QRect noticeInPanel(notice->mapTo(panel, QPoint(0, 0)), notice->size());
        EXPECT_TRUE(panel->rect().contains(noticeInPanel));
        // Content wider than the viewport could not be reached sideways, which is why the panel
        // has to follow the width.
        EXPECT_EQ(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
    // The smallest window scrolls to the rest of the form.
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(pageShows(page));
}

TEST_F(SignInPageTest, LegalLinksOpenTheirDocuments)
{
    openPage();
    auto* notice = find<QLabel>("legalNotice");
    ASSERT_TRUE(notice);
    // Sends the label's signal directly, so the test does not depend on where the link is drawn in
    // the text. The link's target is the document name.
    emit notice->linkActivated(QStringLiteral("privacy-policy"));
    emit notice->linkActivated(QStringLiteral("terms-of-use"));
    ASSERT_EQ(legalOpened.size(), 2u);
    // Only the end of the path is compared, since the site before it is a build setting.
    EXPECT_TRUE(legalOpened[0].path().endsWith(QStringLiteral("/privacy-policy")));
    EXPECT_TRUE(legalOpened[1].path().endsWith(QStringLiteral("/terms-of-use")));
}

} // namespace
} // namespace tavora::test
