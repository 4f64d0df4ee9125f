/*
 * Drives the join page and the host lobby page with a fake service and a fake clock, then reads
 * the widgets back by object name or button text. The fake notes each service call as a line of
 * text, so the tests can compare both what was called and in which order. Work started by a page
 * finishes in the event loop, which is why drainEvents stands between an action and the checks on
 * its outcome.
 */
#include "quiz_pages.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <gtest/gtest.h>

#include "fake_multiplayer_service.h"
#include "tests/support/test_support.h"

namespace tavora::quiz {
namespace {

using quiz::test::FakeService;

// Returns the whole label of the first button containing the fragment, or an empty string when
// there is none, so a missing button fails the comparison instead of crashing.
QString textOf(QWidget& page, const char* buttonText)
{
    for (QPushButton* b : page.findChildren<QPushButton*>())
        if (b->text().contains(QLatin1String(buttonText)))
            return b->text();
    return {};
}

QStringList errors(QWidget& page)
{
    QStringList out;
    // The pages are never shown here, so isVisible would be false for every label; isHidden tells
    // only whether the label itself was hidden.
    for (QLabel* l : page.findChildren<QLabel*>(QStringLiteral("quizError")))
        if (!l->isHidden() && !l->text().isEmpty())
            out << l->text();
    return out;
}

TEST(PlayerJoinPageTest, FieldsAreCheckedBeforeAnyCallAndFailuresShowTheirText)
{
    FakeClock clock;
    FakeService service;
    PlayerJoinPage page(QuizServices{service, clock}, QStringLiteral("ab12"), QString(), {});
    auto* code = page.findChild<QLineEdit*>(QStringLiteral("quizCodeField"));
    auto* name = page.findChild<QLineEdit*>(QStringLiteral("quizNameField"));
    ASSERT_TRUE(code && name);
    EXPECT_EQ(code->text(), QStringLiteral("ab12")) << "a link's code shows as it came";

    page.join();
    EXPECT_EQ(errors(page), (QStringList{"Enter the full 6-character code", "Enter your name"}));
    EXPECT_TRUE(service.calls.isEmpty());

    code->setText(QStringLiteral("ab12cd"));
    // The recorded call below holds "Bob", so the spaces around the name must be trimmed before
    // the join.
    name->setText(QStringLiteral("  Bob "));
    service.failNext = true;
    page.join();
    tavora::test::drainEvents();
    EXPECT_EQ(service.calls, QStringList{"join ab12cd Bob"});
    EXPECT_EQ(errors(page), QStringList{"Exception: refused"});
    EXPECT_FALSE(textOf(page, "Join game").isEmpty()) << "the button is back";

    page.join(); // joined, but the session is gone by now
    tavora::test::drainEvents();
    // The list holds this one text only, so the earlier refusal must have been cleared.
    EXPECT_EQ(errors(page), QStringList{"Exception: Session not found after joining."});
}

TEST(HostLobbyPageTest, TheLobbyMakesItsSessionListsPlayersAndDeletesItWhenClosed)
{
    FakeClock clock;
    FakeService service;
    GameSession made;
    made.id = QStringLiteral("QZ7K2M");
    service.session = made;
    GamePlayer host;
    host.id = QStringLiteral("h");
    host.isHost = true;
    service.players = {host};
    // Held by pointer so that the test can destroy the page at a chosen moment and watch the calls
    // that follow.
    auto page = std::make_unique<HostLobbyPage>(
        QuizServices{service, clock},
        LobbySet{QStringLiteral("s1"), QStringLiteral("Capitals"), {}}, 20, QStringLiteral("Ada"),
        QUrl(QStringLiteral("https://tavora.test")), [] {});
    tavora::test::drainEvents();
    EXPECT_EQ(service.calls.first(), QStringLiteral("create 20 Ada"));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("quizCode"))->text(), made.id);
    EXPECT_EQ(textOf(*page, "Waiting for players"), QStringLiteral("Waiting for players"));
    auto* seconds = page->findChild<QLabel*>(QStringLiteral("quizSecondsLabel"));
    ASSERT_TRUE(seconds);
    EXPECT_EQ(seconds->text(), QStringLiteral("20s per question"));
    auto* slider = page->findChild<QSlider*>(QStringLiteral("quizSecondsSlider"));
    ASSERT_TRUE(slider);
    slider->setValue(slider->maximum());
    EXPECT_EQ(seconds->text(), QStringLiteral("180s per question"));

    GamePlayer bob;
    bob.id = QStringLiteral("b");
    bob.displayName = QStringLiteral("Bob");
    ASSERT_TRUE(service.listeners.onPlayerJoined);
    service.listeners.onPlayerJoined(bob);
    // The same player is reported twice on purpose: the count must stay at 1, with the host left
    // out.
    service.listeners.onPlayerJoined(bob);
    EXPECT_EQ(page->nonHostPlayerCount(), 1);
    EXPECT_EQ(textOf(*page, "Start game"), QStringLiteral("▶  Start game"));

    page.reset();
    tavora::test::drainEvents();
    EXPECT_EQ(service.calls.mid(service.calls.size() - 2), (QStringList{"end", "delete QZ7K2M"}));
}

} // namespace
} // namespace tavora::quiz
