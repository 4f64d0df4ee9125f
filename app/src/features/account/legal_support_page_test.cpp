/*
 * Runs the help and legal page against a consent service that stores its choice in a temporary
 * directory. open() builds the page and waits for its first read; the tests then click entries or
 * call manageAiChoice() and compare the stored choice, the subtitle and the recorded calls. The
 * withdrawal dialog is the real one and is answered through its DialogCard.
 */
#include "legal_support_page.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "src/core/clock.h"
#include "src/core/preferences.h"
#include "src/shared/services/ai_data_consent_service.h"
#include "src/shared/widgets/dialogs.h"
#include "tests/support/test_support.h"

namespace tavora::account {
namespace {

using test::await;

// The page over a real consent store; the consent question and the browser are stand-ins
// that answer what the test says.
class LegalSupportPageTest : public ::testing::Test {
protected:
    LegalSupportPageTest()
        : preferences(dir.filePath(QStringLiteral("prefs.ini"))),
          consent(preferences, clock, [] { return std::optional<QString>(); })
    {
        host.resize(800, 700);
        host.show();
    }

    // The host owns the page. Waiting for choice() matters, because until the first read ends the
    // subtitle says "Off" whatever is stored.
    LegalSupportPage& open()
    {
        page = new LegalSupportPage(
            consent,
            {QUrl(QStringLiteral("https://site/support/")),
             QUrl(QStringLiteral("https://legal/pp")), QUrl(QStringLiteral("https://legal/tou")),
             QUrl(QStringLiteral("https://site/impressum/"))},
            [this](const QUrl& url) {
                // Recorded before the result is known, so failed attempts count as well.
                opened << url.toString();
                return browserWorks;
            },
            [this](QWidget*) -> QCoro::Task<std::optional<AiDataConsentChoice>> {
                ++questions;
                // Read when the question is asked, so a test can change the answer between two
                // calls.
                co_return std::as_const(answer);
            },
            [this] { ++backs; }, &host);
        page->resize(host.size());
        page->show();
        EXPECT_TRUE(test::runUntil([&] { return page->choice().has_value(); }));
        return *page;
    }

    QString subtitle() const { return page->aiSubtitle()->text(); }

    // The order of these members matters: the directory must exist before the preferences, and the
    // host, with the page as its child, is destroyed before the service the page refers to.
    QTemporaryDir dir;
    Preferences preferences;
    FakeClock clock;
    AiDataConsentService consent;
    QWidget host;
    QPointer<LegalSupportPage> page;
    std::optional<AiDataConsentChoice> answer;
    bool browserWorks = true;
    QStringList opened;
    int questions = 0;
    int backs = 0;
};

TEST_F(LegalSupportPageTest, UndecidedOpensTheConsentQuestionAndAllowingIsStored)
{
    open();
    EXPECT_EQ(subtitle(), "Off — tap to review and enable AI features");
    answer = AiDataConsentChoice::allowed;
    await(page->manageAiChoice());
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(await(consent.getChoice()), AiDataConsentChoice::allowed);
    EXPECT_EQ(subtitle(), "Allowed — tap to withdraw consent");

    // A dismissed question changes nothing.
    await(consent.decline());
    // The page does not follow the service by itself. Without this read it would still hold
    // "allowed" and ask about withdrawal instead.
    await(page->refreshChoice());
    answer.reset();
    await(page->manageAiChoice());
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(await(consent.getChoice()), AiDataConsentChoice::declined);
}

TEST_F(LegalSupportPageTest, WithdrawingAsksFirstAndKeepEnabledKeepsIt)
{
    await(consent.allow());
    open();
    EXPECT_EQ(subtitle(), "Allowed — tap to withdraw consent");

    // Detached, because await() would wait for an answer that the test has yet to give.
    detach(page->manageAiChoice(), QStringLiteral("test"));
    auto* question = host.findChild<DialogCard*>();
    ASSERT_NE(question, nullptr);
    question->done(false); // "Keep enabled"
    test::drainEvents();
    EXPECT_EQ(await(consent.getChoice()), AiDataConsentChoice::allowed);

    detach(page->manageAiChoice(), QStringLiteral("test"));
    DialogCard* again = nullptr;
    // The answered card may still be a child of the host, so the open one is picked by isDone().
    for (DialogCard* card : host.findChildren<DialogCard*>())
        if (!card->isDone())
            again = card;
    ASSERT_NE(again, nullptr);
    again->done(true); // "Turn off"
    ASSERT_TRUE(test::runUntil([&] { return subtitle().startsWith(u"Off"); }));
    EXPECT_EQ(await(consent.getChoice()), AiDataConsentChoice::declined);
    // Withdrawal goes through the confirmation dialog, not through the injected consent question.
    EXPECT_EQ(questions, 0);
}

TEST_F(LegalSupportPageTest, EntriesOpenTheirLinksAndAFailedOpenIsNoCrash)
{
    open();
    page->entry(QStringLiteral("Contact Support"))->click();
    page->entry(QStringLiteral("Privacy Policy"))->click();
    page->entry(QStringLiteral("Terms of Use"))->click();
    page->entry(QStringLiteral("Impressum"))->click();
    EXPECT_EQ(opened, (QStringList{"https://site/support/", "https://legal/pp", "https://legal/tou",
                                   "https://site/impressum/"}));
    browserWorks = false;
    page->entry(QStringLiteral("Impressum"))->click();
    // Four links that opened plus the failed attempt.
    EXPECT_EQ(opened.size(), 5);
    page->findChild<QPushButton*>(QStringLiteral("legalBackButton"))->click();
    EXPECT_EQ(backs, 1);
}

} // namespace
} // namespace tavora::account
