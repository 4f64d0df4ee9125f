/*
 * Drives a LessonRunner through scripted lessons on a fake clock, so countdowns, time limits and
 * time away pass without real waiting. Each table case lists steps; the test performs a step's
 * action, then compares the runner's visible state with the values that step gives. At the end it
 * compares the number of session callbacks and of saved attempts. A separate test covers closing
 * after the last exercise.
 */
#include "lesson_runner.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "progress_store.h"
#include "src/core/preferences.h"

namespace tavora::typing {
namespace {

using namespace std::chrono_literals;

// Lesson 0 is untimed with the texts "ab" and "c", so it exercises moving on; lesson 1 has one
// text, "abcd", and a 30 second limit, so it exercises the countdown and the timeout. The table's
// indexes, key counts and waits depend on these lengths and on this order.
Course runnerCourse()
{
    auto curriculum = std::make_shared<Curriculum>();
    Unit unit;
    unit.number = 1;
    unit.title = QStringLiteral("Home row");
    Lesson untimed;
    untimed.title = QStringLiteral("Two exercises");
    untimed.targetWpm = 10;
    untimed.exercises = {Exercise{QStringLiteral("t-a"), {}, QStringLiteral("ab"), {}},
                         Exercise{QStringLiteral("t-b"), {}, QStringLiteral("c"), {}}};
    Lesson timed;
    timed.title = QStringLiteral("Timed");
    timed.targetWpm = 10;
    timed.timeLimitSeconds = 30;
    timed.exercises = {Exercise{QStringLiteral("t-c"), {}, QStringLiteral("abcd"), {}}};
    unit.lessons = {untimed, timed};
    curriculum->units = {unit};
    Course course;
    course.id = QStringLiteral("en");
    course.curriculum = curriculum;
    return course;
}

// The dead flag keeps its default of false, so a one-character text goes straight to typing and
// never arms the hint.
KeyEvent keyDown(const char* text)
{
    return KeyEvent{KeyEvent::Kind::down, QString::fromUtf8(text)};
}

// One step of a lesson and what the runner shows after it.
struct Step {
    // The cases fill a step by position: action, text, span, countdown, index, presses, results,
    // elapsedMs. Inserting or reordering a field shifts the meaning of the rows below; fields left
    // out keep -1 and are not checked.
    enum Action { key, wait, blur, focus, retry, next, dialog, undialog } action;
    const char* text = "";
    std::chrono::milliseconds span{0};
    // Expected afterwards; -1: not checked.
    int countdown = -1;
    int index = -1;
    int presses = -1;
    int results = -1; // 1: the results card is up, 0: not
    qint64 elapsedMs = -1;
};

struct Case {
    const char* name;
    int lesson;
    std::vector<Step> steps;
    int sessions; // hook calls at the end
    int recordedAttempts;
};

class LessonRunnerTest : public ::testing::TestWithParam<Case> {
protected:
    // Declaration order matters: the preferences file lies in the temporary directory and the
    // store is built on the preferences, so each must exist before the next. Every case gets its
    // own fixture and starts with no saved attempts.
    QTemporaryDir m_dir;
    Preferences m_prefs{m_dir.filePath(QStringLiteral("prefs.ini"))};
    ProgressStore m_progress{m_prefs};
    FakeClock m_clock;
};

TEST_P(LessonRunnerTest, Flow)
{
    const Case& c = GetParam();
    int sessions = 0;
    bool closed = false;
    LessonRunner runner(runnerCourse(), 0, c.lesson, OsVariant::windows, m_progress, m_clock,
                        [&sessions](double) { ++sessions; });
    QObject::connect(&runner, &LessonRunner::closeRequested, [&closed] { closed = true; });
    runner.start();
    int n = 0;
    for (const Step& s : c.steps) {
        SCOPED_TRACE(::testing::Message() << c.name << " step " << n++);
        switch (s.action) {
        case Step::key: runner.onKey(keyDown(s.text)); break;
        case Step::wait: m_clock.advance(s.span); break;
        case Step::blur: runner.setFocused(false); break;
        case Step::focus: runner.setFocused(true); break;
        case Step::retry: runner.retry(); break;
        case Step::next: runner.next(); break;
        case Step::dialog: runner.setDialogOpen(true); break;
        case Step::undialog: runner.setDialogOpen(false); break;
        }
        if (s.countdown >= 0) {
            EXPECT_EQ(runner.countdown(), s.countdown);
        }
        if (s.index >= 0) {
            EXPECT_EQ(runner.index(), s.index);
        }
        if (s.presses >= 0) {
            EXPECT_EQ(runner.engine().presses(), s.presses);
        }
        if (s.results >= 0) {
            EXPECT_EQ(runner.showingResults(), s.results == 1);
        }
        if (s.elapsedMs >= 0) {
            EXPECT_EQ(runner.engine().elapsed().count(), s.elapsedMs);
        }
    }
    EXPECT_EQ(sessions, c.sessions);
    // Only "t-a" and "t-c" are summed. The retry case finishes "t-a" twice and "t-b" once, which
    // gives 3 sessions but 2 attempts here.
    EXPECT_EQ(m_progress.exercises().value(QStringLiteral("t-a")).attempts +
                  m_progress.exercises().value(QStringLiteral("t-c")).attempts,
              c.recordedAttempts);
    Q_UNUSED(closed);
}

// Some numbers need tracing. A wrong key still counts as a press: "a", "x", "b" give 3 presses,
// and later keys leave it at 3 because the results card blocks them. For time away, 2000 ms before
// the blur plus 1000 ms after the focus give 3000, and the 300000 ms between add nothing. In the
// timed case one 3000 ms wait runs all three countdown ticks; "a" then starts the clock, and 30000
// ms later the result appears with 1 press and is recorded like a completed text.
INSTANTIATE_TEST_SUITE_P(
    Cases, LessonRunnerTest,
    ::testing::Values(
        Case{"countdown ignores keys and does not start the clock",
             1,
             {{Step::key, "a", 0ms, 3, 0, 0, 0, 0},
              {Step::wait, "", 1000ms, 2},
              {Step::wait, "", 1000ms, 1},
              {Step::key, "a", 0ms, 1, 0, 0},
              {Step::wait, "", 1000ms, 0},
              {Step::wait, "", 5000ms, 0, 0, 0, 0, 0},
              {Step::key, "a", 0ms, 0, 0, 1}},
             0,
             0},
        Case{"keys during the results card and a dialog never count",
             0,
             {{Step::dialog},
              {Step::key, "a", 0ms, 0, 0, 0},
              {Step::undialog},
              {Step::key, "a", 0ms, 0, 0, 1},
              {Step::key, "x", 0ms, 0, 0, 2},
              {Step::key, "b", 0ms, 0, 0, 3, 1},
              {Step::key, "c", 0ms, 0, 0, 3, 1},
              {Step::key, "a", 0ms, 0, 0, 3, 1}},
             1,
             1},
        Case{"time away from the window does not count",
             0,
             {{Step::key, "a"},
              {Step::wait, "", 2000ms, -1, -1, -1, 0, 2000},
              {Step::blur},
              {Step::wait, "", 300000ms, -1, -1, -1, 0, 2000},
              {Step::focus},
              {Step::wait, "", 1000ms, -1, -1, -1, 0, 3000},
              {Step::key, "b", 0ms, -1, 0, 2, 1, 3000}},
             1,
             1},
        Case{"retry, then next, then finish closes",
             0,
             {{Step::key, "a"},
              {Step::key, "b", 0ms, -1, 0, 2, 1},
              {Step::retry, "", 0ms, -1, 0, 0, 0},
              {Step::key, "a"},
              {Step::key, "b", 0ms, -1, 0, 2, 1},
              {Step::next, "", 0ms, -1, 1, 0, 0},
              {Step::key, "c", 0ms, -1, 1, 1, 1},
              {Step::next, "", 0ms, -1, 1, -1, 1}},
             3,
             2},
        Case{"a timed lesson counts down again on retry and times out",
             1,
             {{Step::wait, "", 3000ms, 0},
              {Step::key, "a"},
              {Step::wait, "", 30000ms, -1, -1, 1, 1},
              {Step::key, "b", 0ms, -1, -1, 1, 1},
              {Step::retry, "", 0ms, 3, 0, 0, 0},
              {Step::key, "a", 0ms, 3, 0, 0, 0}},
             1,
             1}),
    [](const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

// Skips the first exercise, since next does not require a finished one, and then completes "c"
// with a single character. The empty session callback is also covered: the runner tests it before
// calling.
TEST(LessonRunnerEdges, FinishingTheLastExerciseAsksToClose)
{
    QTemporaryDir dir;
    Preferences prefs(dir.filePath(QStringLiteral("p.ini")));
    ProgressStore progress(prefs);
    FakeClock clock;
    LessonRunner runner(runnerCourse(), 0, 0, OsVariant::windows, progress, clock, {});
    bool closed = false;
    QObject::connect(&runner, &LessonRunner::closeRequested, [&closed] { closed = true; });
    runner.start();
    runner.next();
    EXPECT_FALSE(runner.hasNext());
    runner.type(QStringLiteral("c"));
    ASSERT_TRUE(runner.showingResults());
    runner.next();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(progress.isExerciseDone(QStringLiteral("t-b")));
}

} // namespace
} // namespace tavora::typing
