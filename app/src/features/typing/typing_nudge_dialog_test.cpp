/*
 * Tests the nudge from its wording to the trainer it opens, with a real window, navigator and
 * engine but a fake clock and an unreachable backend. The fixture registers the typing feature, so
 * the observer comes from the engine as it does in the app. Most cases type slow answers until the
 * nudge is due, start maybeShow without waiting for it, act on the open dialog, and then await the
 * task. Awaiting it earlier would stall, because it completes only once the dialog has closed.
 */
#include "typing_nudge_dialog.h"

#include "home_screen.h"
#include "typing_practice.h"

#include "src/shell/feature_registry.h"
#include "typing_feature.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "src/core/engine_context.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shared/widgets/theme.h"
#include "tests/support/test_support.h"

namespace tavora::typing {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::drainEvents;
using test::runUntil;

TEST(TypingNudgeDialogTextTest, QuotesTheSpeedAsAWholeNumber)
{
    struct Row {
        double wpm;
        const char* shown;
    };
    // The two halves 22.5 and 23.5 together pin the rounding: rounding halves to even would give
    // 22 and 24, not 23 and 24. NaN covers the fallback to 0.
    const Row rows[] = {{0, "0"},      {20, "20"},   {22.5, "23"},   {23.5, "24"},
                        {54.49, "54"}, {54.5, "55"}, {66.666, "67"}, {std::nan(""), "0"}};
    for (const Row& row : rows) {
        const QString text = TypingNudgeDialog::message(row.wpm);
        EXPECT_TRUE(text.startsWith(QStringLiteral("We noticed you're typing around ") + row.shown +
                                    QStringLiteral(" wpm during your sessions.")))
            << row.wpm;
    }
    EXPECT_TRUE(TypingNudgeDialog::message(20).endsWith(
        "rather than finding keys.\n\nTyping fluency is the single most transferable skill "
        "across studying, work, and daily life. Most people see real improvement in under a "
        "week."));
}

// A window with a navigator whose first page is a study page, on an engine that is signed
// out unless a session is planted.
class TypingNudgeTest : public ::testing::Test {
protected:
    // The order matters: the clock is replaced before the client takes a reference to it, and the
    // client is provided before the feature whose observer asks for it. The registry is local, so
    // only what it put on the engine stays for the tests.
    TypingNudgeTest() : engine(QStringLiteral("main"), AppPaths::under(dir.path()))
    {
        engine.setClock(std::make_unique<FakeClock>());
        BackendSettings settings;
        // Nothing listens there: every backend call fails.
        settings.projectUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
        settings.anonKey = "anon";
        client = &engine.provide(
            std::make_unique<BackendClient>(engine.preferences(), engine.clock(), settings));
        FeatureRegistry registry(engine);
        registerFeature(registry);
        Theme::light().applyTo(&window);
        engine.attachView(&window);
        window.resize(800, 600);
        auto* layout = new QVBoxLayout(&window);
        navigator = new PageStack(&window);
        // Without a transition there is no animation to wait for before a test checks the depth or
        // the top page.
        navigator->setTransitionDuration(0);
        layout->addWidget(navigator);
        page = new QWidget;
        navigator->push(page);
        window.show();
    }
    // Runs before the members are destroyed, so the engine lets go of the window while it still
    // exists.
    ~TypingNudgeTest() override { engine.attachView(nullptr); }

    TypingObserver& observer() { return engine.service<TypingObserver>(); }
    Preferences& prefs() { return engine.preferences(); }

    void typeSlowly(int answers)
    {
        // Five characters count as one word, and one word in 3 seconds makes 20 a minute. Each
        // answer is awaited, so the count is settled when this returns.
        for (int i = 0; i < answers; ++i)
            await(observer().recordAnswer(5, 3s)); // 20 wpm
    }

    // A closed dialog may still be among the window's children, so finished ones are passed over.
    TypingNudgeDialog* openNudge()
    {
        for (auto* dialog : window.findChildren<TypingNudgeDialog*>())
            if (!dialog->isDone())
                return dialog;
        return nullptr;
    }

    // Members are destroyed in reverse order: the window with its pages goes first, then the
    // engine, and last the directory that holds the engine's files.
    QTemporaryDir dir;
    EngineContext engine;
    BackendClient* client = nullptr;
    QWidget window;
    PageStack* navigator = nullptr;
    QWidget* page = nullptr;
};

TEST_F(TypingNudgeTest, NotDueShowsNothing)
{
    // Two answers are one short of the three that make the nudge due in the other tests. The check
    // must not mark it as shown, or it would use up its only chance.
    typeSlowly(2);
    await(TypingNudgeDialog::maybeShow(page, observer()));
    EXPECT_EQ(openNudge(), nullptr);
    EXPECT_FALSE(observer().markedInThisRun());
}

TEST_F(TypingNudgeTest, NotNowJustClosesAndTheNudgeNeverComesBack)
{
    typeSlowly(3);
    auto showing = TypingNudgeDialog::maybeShow(page, observer());
    // Relies on maybeShow having run as far as the open dialog before it returned its task.
    TypingNudgeDialog* dialog = openNudge();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>("dialogTitle")->text(),
              "You could be studying twice as fast");
    EXPECT_TRUE(dialog->findChild<QLabel*>("dialogMessage")->text().contains("around 20 wpm"));
    // Shown counts as done before any answer.
    EXPECT_EQ(prefs().getBool("typing_nudge_done_v1"), true);
    QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->text(), "Not now");
    EXPECT_EQ(buttons[1]->text(), "Start training");

    // A picture is saved only when the variable names a directory; normal runs skip this.
    const QString shots = qEnvironmentVariable("TAVORA_SCREENSHOTS");
    if (!shots.isEmpty())
        window.grab().save(shots + QStringLiteral("/typing_nudge.png"));

    QTest::mouseClick(dialog->notNowButton(), Qt::LeftButton);
    await(std::move(showing));
    EXPECT_EQ(navigator->depth(), 1);

    // Three more slow answers would make the nudge due again if it had not been marked as shown.
    typeSlowly(3);
    await(TypingNudgeDialog::maybeShow(page, observer()));
    EXPECT_EQ(openNudge(), nullptr);
}

TEST_F(TypingNudgeTest, ClickOutsideClosesIt)
{
    typeSlowly(3);
    auto showing = TypingNudgeDialog::maybeShow(page, observer());
    TypingNudgeDialog* dialog = openNudge();
    ASSERT_NE(dialog, nullptr);
    // The point is near the corner of the dialog widget, outside the card drawn in it. Like "Not
    // now", it must leave only the study page on the navigator.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
    await(std::move(showing));
    EXPECT_EQ(navigator->depth(), 1);
}

TEST_F(TypingNudgeTest, StartTrainingOpensTheTrainerOnThePagesNavigator)
{
    typeSlowly(3);
    auto showing = TypingNudgeDialog::maybeShow(page, observer());
    ASSERT_NE(openNudge(), nullptr);
    // No factory was given, so this goes through makeTypingPracticePage, which finds the engine
    // from the navigator.
    QTest::mouseClick(openNudge()->startButton(), Qt::LeftButton);
    await(std::move(showing));
    ASSERT_EQ(navigator->depth(), 2);
    auto* trainer = qobject_cast<TypingPractice*>(navigator->top());
    ASSERT_NE(trainer, nullptr);
    EXPECT_EQ(trainer->accessibleName(), "Typing trainer");
    // The trainer boots after it is pushed, so its session and home screen are read only once it
    // reports that it has booted.
    ASSERT_TRUE(runUntil([&] { return trainer->booted(); }));
    // Lessons unlock in sequence from the nudge.
    EXPECT_FALSE(trainer->session()->hooks.unlockAll);
    // Its way back returns to the study page.
    auto* back = trainer->home()->findChild<QAbstractButton*>("typingBack");
    ASSERT_NE(back, nullptr);
    QTest::mouseClick(back, Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(navigator->top(), page);
}

TEST_F(TypingNudgeTest, TrainerSessionsReachTheObserver)
{
    typeSlowly(3);
    std::optional<TypingPracticeOptions> opened;
    auto showing = TypingNudgeDialog::maybeShow(
        page, observer(), [&opened](TypingPracticeOptions options, PageStack*) {
            opened = std::move(options);
            return new QWidget;
        });
    QTest::mouseClick(openNudge()->startButton(), Qt::LeftButton);
    await(std::move(showing));
    ASSERT_TRUE(opened);
    EXPECT_FALSE(opened->unlockAll);
    opened->onSession({48.5});
    // The callback records in a detached task, so the new best speed has to be waited for.
    ASSERT_TRUE(runUntil([&] { return observer().values().best == 48.5; }));
    EXPECT_EQ(prefs().getDouble("typing_best_wpm"), 48.5);
    EXPECT_EQ(observer().values().count, 3); // the average is left alone
}

TEST_F(TypingNudgeTest, PageGoneWhileDecidingOpensNothingButCountsAsShown)
{
    typeSlowly(3);
    // Planted session: the observer, not loaded yet, now waits on the (unreachable) backend.
    AuthSession session;
    session.accessToken = QStringLiteral("token");
    session.refreshToken = QStringLiteral("refresh");
    // The expiry is in seconds: the current milliseconds divided by 1000, plus one hour, so the
    // session is still valid when the client reads it.
    session.expiresAt = Timestamp::systemNow().millisecondsSinceEpoch() / 1000 + 3600;
    session.user.id = QStringLiteral("u-1");
    prefs().setString(client->settings().sessionKey(),
                      QString::fromStdString(dumpJson(session.toJson())));
    // The client restores the session from the preferences, so it must be stored before this call.
    await(client->initialize());
    ASSERT_TRUE(client->currentSession());

    auto* studyPage = new QWidget(&window);
    // A second observer over the same preferences, where the three answers are already recorded.
    // Unlike the engine's observer, it has loaded nothing yet.
    TypingObserver fresh(prefs(), engine.clock(), client);
    auto showing = TypingNudgeDialog::maybeShow(studyPage, fresh);
    EXPECT_TRUE(fresh.isLoaded());
    // Deletes the page while the task is still pending. The coroutine then marks the nudge as
    // shown, finds its page pointer empty and stops before making a dialog.
    delete studyPage;
    await(std::move(showing));
    EXPECT_EQ(openNudge(), nullptr);
    EXPECT_TRUE(fresh.markedInThisRun());
    EXPECT_EQ(prefs().getBool("typing_nudge_done_v1"), true);
}

TEST_F(TypingNudgeTest, TypedAnswerIsCountedAndTheNudgeOfferedAfterTheFrame)
{
    typeSlowly(2);
    // The free function finds the engine from the page and supplies the third answer, which makes
    // the nudge due.
    afterTypedAnswer(page, 5, 3s);
    EXPECT_EQ(openNudge(), nullptr); // not before the next turn of the event loop
    ASSERT_TRUE(runUntil([&] { return openNudge() != nullptr; }));
    EXPECT_EQ(observer().values().count, 3);
    // This test holds no task to await, so it closes the dialog that the detached one is waiting
    // on.
    openNudge()->dismiss();
}

} // namespace
} // namespace tavora::typing
