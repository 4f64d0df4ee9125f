/*
 * Drives the recovery page through its widgets, with an auth service that talks to the fixture's
 * backend. Setup walks the whole way a user takes: sign up, sign out, ask for a reset mail, follow
 * its link. The page is built only once the service reports recovery mode. The tests then save or
 * cancel and read the outcome from the page's error, the service's recovery flag and whether a
 * password still signs in.
 */
#include "password_recovery_page.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "auth_messages.h"
#include "src/shared/data/auth_service.h"
#include "src/shared/data/backend_client/client_test_fixture.h"

namespace tavora::test {
namespace {

using auth::PasswordRecoveryPage;
namespace messages = auth::messages;

const QString kEmail = QStringLiteral("gus@example.com");
const QString kOldPassword = QStringLiteral("old-password-1");

// A user who asked for a reset mail and came back through its link.
class PasswordRecoveryPageTest : public BackendClientTestBase {
protected:
    void SetUp() override
    {
        BackendClientTestBase::SetUp();
        engine = makeEngine();
        auth = &engine->context.service<AuthService>();
        // Accepts every URL without opening anything, so no browser starts during a test.
        auth->setUrlOpener([](const QUrl&) { return true; });
        await(auth->initialize());
        await(auth->signUp(kEmail, kOldPassword));
        await(auth->signOut());
        await(auth->resetPassword(kEmail));
        const auto mails = backend->waitForMails(1);
        // Ends setup here when no mail came, since first() on an empty list is invalid.
        ASSERT_EQ(mails.size(), 1);
        const QUrl callback =
            followMailLink(mails.first().value(QStringLiteral("link")).toString());
        ASSERT_TRUE(await(auth->handleLink(callback)));
        ASSERT_TRUE(auth->passwordRecoveryMode());
        page = std::make_unique<PasswordRecoveryPage>(*auth, engine->context.preferences());
        page->show();
    }

    void type(const QString& password, const QString& confirmation)
    {
        page->findChild<QLineEdit*>(QStringLiteral("newPasswordField"))->setText(password);
        page->findChild<QLineEdit*>(QStringLiteral("confirmPasswordField"))->setText(confirmation);
    }

    // The wait relies on the click making the page busy before it returns. Input refused on the
    // page itself leaves it idle, so the wait ends at once.
    void save()
    {
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("savePasswordButton")),
                          Qt::LeftButton);
        runUntil([this] { return !page->isBusy(); });
    }

    // Signs out first so that the answer comes from the password and not from a session still
    // open. A success leaves the user signed in, which the next call undoes.
    bool signsIn(const QString& password)
    {
        if (auth->isSignedIn())
            await(auth->signOut());
        return await(errorOf(auth->signIn(kEmail, password))).isEmpty();
    }

    std::unique_ptr<ClientEngine> engine;
    AuthService* auth = nullptr;
    // Declared after the engine, so it is destroyed first, while the service it refers to still
    // exists.
    std::unique_ptr<PasswordRecoveryPage> page;
};

TEST_F(PasswordRecoveryPageTest, RefusesShortAndMismatchedPasswordsWithoutSending)
{
    // The second pair is both too short and different, which fixes the order: length is checked
    // before equality. The third differs only by a trailing space, 13 characters against 12, so
    // neither field may be trimmed before they are compared.
    const struct {
        const char* password;
        const char* confirmation;
        const char* message;
    } cases[] = {
        {"1234567", "1234567", messages::kPasswordTooShort},
        {"1234567", "other", messages::kPasswordTooShort},
        {"new-password ", "new-password", messages::kPasswordsDiffer},
    };
    for (const auto& c : cases) {
        type(QString::fromLatin1(c.password), QString::fromLatin1(c.confirmation));
        save();
        EXPECT_EQ(page->error(), QString::fromLatin1(c.message)) << c.password;
        EXPECT_TRUE(auth->passwordRecoveryMode());
        EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("newPasswordField"))->text(),
                  QString::fromLatin1(c.password));
    }
}

TEST_F(PasswordRecoveryPageTest, APasswordOfSpacesIsSavedAndSignsInAfterwards)
{
    // Eight spaces are one character more than the refused "1234567". Trimming them anywhere would
    // leave an empty password.
    const QString spaces(8, u' ');
    type(spaces, spaces);
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("savePasswordButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(runUntil([this] { return !auth->passwordRecoveryMode(); }));
    EXPECT_EQ(page->error(), std::nullopt);
    EXPECT_FALSE(
        engine->context.preferences().contains(QLatin1String(AuthService::kRecoveryPendingKey)));
    EXPECT_TRUE(signsIn(spaces));
    EXPECT_FALSE(signsIn(kOldPassword));
}

TEST_F(PasswordRecoveryPageTest, AFailedUpdateKeepsTheFieldsAndTheButtonUsable)
{
    backend->stop();
    // Equal and 14 characters long, so the page's own checks pass and the error can only come from
    // the request.
    type(QStringLiteral("brand-new-pass"), QStringLiteral("brand-new-pass"));
    save();
    EXPECT_EQ(page->error(), QString::fromLatin1(messages::kUpdateFailed));
    EXPECT_TRUE(page->findChild<QPushButton*>(QStringLiteral("savePasswordButton"))->isEnabled());
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("confirmPasswordField"))->text(),
              QStringLiteral("brand-new-pass"));
    EXPECT_TRUE(auth->passwordRecoveryMode());
}

TEST_F(PasswordRecoveryPageTest, CancelSignsOutAndEndsTheRecovery)
{
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("cancelRecoveryButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(runUntil([this] { return !auth->isSignedIn(); }));
    EXPECT_FALSE(auth->passwordRecoveryMode());
    EXPECT_FALSE(
        engine->context.preferences().contains(QLatin1String(AuthService::kRecoveryPendingKey)));
    // The old password still works: nothing was changed.
    EXPECT_TRUE(signsIn(kOldPassword));
    // An ordinary sign-in after the cancel must not bring the recovery back.
    EXPECT_FALSE(auth->passwordRecoveryMode());
}

} // namespace
} // namespace tavora::test
