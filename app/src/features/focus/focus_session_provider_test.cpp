/*
 * Tests the pomodoro cycle, its countdown, its stored preferences and its shield calls against a
 * clock that moves when a test moves it. The fixture owns the clock, a preferences store and a
 * fake shield, and counts changed() signals, so a test can check both the resulting state and how
 * many notifications an action caused. clock.advance() lets time pass and fires due timers, while
 * setNow() shifts the time alone and leaves a timer to fire late. Many tests run a table of cases
 * and build a new provider for each row on the shared clock. Coroutine operations go through
 * test::await before their results are read. The last test checks the style names and needs no
 * fixture.
 */
#include "focus_session_provider.h"

#include "focus_time.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "src/core/async.h"
#include "tests/support/test_support.h"

using namespace std::chrono_literals;

namespace tavora::focus {
namespace {

using Duration = FocusSessionProvider::Duration;

// A shield whose answers the test sets; isSupported can be held back to finish later.
class FakeShield final : public FocusShieldClient {
public:
    bool supported = true;
    // When set, isSupported() suspends on supportedGate, so the provider's loading stays
    // unfinished until the test completes the gate.
    bool holdSupported = false;
    FocusShieldAuthorization status = FocusShieldAuthorization::authorized;
    // Separate from status, so a case can begin undetermined and then be granted or refused when
    // the provider asks.
    FocusShieldAuthorization requested = FocusShieldAuthorization::authorized;
    // The totals differ, 6 picked against 3 current, so a selection count shows which of the two
    // calls it came from.
    FocusShieldSelection picked{2, 1, 3};
    FocusShieldSelection current{1, 1, 1};
    int startCalls = 0;
    int stopCalls = 0;
    int requestCalls = 0;
    Completer<bool> supportedGate;

    QCoro::Task<bool> isSupported() override
    {
        if (!holdSupported)
            co_return std::as_const(supported);
        // While held, the answer is whatever the test passes to complete(); the supported field
        // plays no part.
        const bool answer = co_await supportedGate.wait();
        co_return answer;
    }
    QCoro::Task<FocusShieldAuthorization> authorizationStatus() override
    {
        co_return std::as_const(status);
    }
    QCoro::Task<FocusShieldAuthorization> requestIndividualAuthorization() override
    {
        ++requestCalls;
        co_return std::as_const(requested);
    }
    QCoro::Task<FocusShieldSelection> presentPicker() override { co_return std::as_const(picked); }
    QCoro::Task<FocusShieldSelection> currentSelection() override
    {
        co_return std::as_const(current);
    }
    QCoro::Task<> start() override
    {
        ++startCalls;
        co_return;
    }
    QCoro::Task<> stop() override
    {
        ++stopCalls;
        co_return;
    }
};

// GoogleTest builds a new fixture for each test, so the store, the clock and the note count start
// fresh. Providers made in a loop inside one test share all three.
class FocusSessionProviderTest : public ::testing::Test {
protected:
    FocusSessionProviderTest() : prefs(dir.filePath("prefs.ini")) {}

    // The listener is attached after the constructor returns, so a notification sent during
    // construction is not counted, while one from loading that finishes later is. The provider
    // refers to the fixture's clock and preferences and to the given shield, so it must be
    // destroyed before them; a local in the test body is.
    std::unique_ptr<FocusSessionProvider> make(FocusShieldClient* withShield = nullptr)
    {
        auto provider = std::make_unique<FocusSessionProvider>(clock, prefs, withShield);
        QObject::connect(provider.get(), &FocusSessionProvider::changed, [this]() { ++notes; });
        return provider;
    }

    // Notifications caused by `action` alone.
    int notesOf(const std::function<void()>& action)
    {
        // Taking the difference lets a test set up its state first, however many notifications
        // that causes.
        const int before = notes;
        action();
        return notes - before;
    }

    // Must stay above prefs: members are built in declaration order, and the prefs path comes from
    // this directory. Destruction runs in reverse, so the directory outlasts the store inside it.
    QTemporaryDir dir;
    Preferences prefs;
    FakeClock clock;
    FakeShield shield;
    int notes = 0;
};

// No shield is passed, so the provider uses its own unsupported one, which is why both shield
// flags are false and the count is 0. The pending count of 0 shows that construction alone
// schedules no timer.
TEST_F(FocusSessionProviderTest, StartsWithTheDefaultsAndNoTicker)
{
    auto p = make();
    EXPECT_EQ(p->focusLength(), 1500s);
    EXPECT_EQ(p->shortBreakLength(), 300s);
    EXPECT_EQ(p->longBreakLength(), 900s);
    EXPECT_EQ(p->animStyle(), FocusAnim::ring);
    EXPECT_EQ(p->breakStyle(), BreakStyle::rings);
    EXPECT_FALSE(p->shieldSupported());
    EXPECT_FALSE(p->shieldEnabled());
    EXPECT_EQ(p->shieldSelectionCount(), 0);
    EXPECT_TRUE(p->entries().isEmpty());
    EXPECT_FALSE(p->active());
    EXPECT_FALSE(p->pageOpen());
    EXPECT_FALSE(p->running());
    EXPECT_EQ(p->phase(), "work");
    EXPECT_EQ(p->completedFocusCount(), 0);
    EXPECT_EQ(p->remaining(), 1500s);
    EXPECT_FALSE(p->hasTicker());
    EXPECT_EQ(p->progress(), 0.0);
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST_F(FocusSessionProviderTest, PhasesFollowTheCycleWithALongBreakAfterEveryFourthFocus)
{
    auto p = make();
    // Three different lengths, so the remaining time alone tells which phase was entered.
    p->configure(3s, 1s, 2s);
    p->startSession({});
    struct Step {
        const char* phase;
        int count;
        Duration length;
    };
    // Three full cycles, each phase ending by expiry.
    std::vector<Step> expected;
    // Each focus phase adds two steps: the break it leads to, then the return to work with the
    // same count. Focus 3 gives shortBreak and work, both with count 3; focus 4 gives longBreak
    // with count 4 and 2s, then work with count 4 and 3s. Twelve rounds make 24 steps.
    for (int focus = 1; focus <= 12; ++focus) {
        if (focus % 4 == 0)
            expected.push_back({"longBreak", focus, 2s});
        else
            expected.push_back({"shortBreak", focus, 1s});
        expected.push_back({"work", focus, 3s});
    }
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        // Advancing by exactly what is left ends the phase on its last tick, so the next phase is
        // seen at its full length with nothing yet spent.
        clock.advance(p->remaining());
        EXPECT_EQ(p->phase(), expected[i].phase);
        EXPECT_EQ(p->completedFocusCount(), expected[i].count);
        EXPECT_EQ(p->remaining(), expected[i].length);
        EXPECT_TRUE(p->running());
        EXPECT_TRUE(p->active());
    }
}

// Three seconds give three notifications and leave 1500 - 3 = 1497 s. A further 999 ms stays below
// the next beat, so neither the remaining time nor the progress of 3/1500 moves.
TEST_F(FocusSessionProviderTest, CountdownNotifiesOncePerSecond)
{
    auto p = make();
    p->startSession({});
    EXPECT_EQ(notesOf([&] { clock.advance(3s); }), 3);
    EXPECT_EQ(p->remaining(), 1497s);
    EXPECT_EQ(notesOf([&] { clock.advance(999ms); }), 0);
    EXPECT_EQ(p->progress(), 3.0 / 1500.0);
}

// With a 2s focus the first tick shows work with 1s left and the second shows the break at 300s. A
// listener therefore never sees work with 0s left, which would be a second notification for the
// same moment.
TEST_F(FocusSessionProviderTest, TheLastSecondMovesToTheNextPhaseInOneNotification)
{
    auto p = make();
    p->configure(2s, 300s, 900s);
    p->startSession({});
    QList<std::pair<QString, Duration>> seen;
    QObject::connect(p.get(), &FocusSessionProvider::changed, [&]() {
        seen.append({p->phase(), p->remaining()});
    });
    clock.advance(2s);
    const QList<std::pair<QString, Duration>> expected = {{"work", 1s}, {"shortBreak", 300s}};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(p->hasTicker());
}

// A focus length of zero or less is accepted and does not end the phase at the start; the first
// tick, one second later, ends it. The overshoot is not taken from the break: after a 500 ms focus
// the break still has its full 300s.
TEST_F(FocusSessionProviderTest, ATickWithNothingLeftAdvancesAtOnce)
{
    struct Case {
        const char* name;
        Duration focus;
        Duration remainingAfterFirstTick; // of the next phase
        const char* phaseAfterFirstTick;
    };
    // The last row is the counterexample: 1500 ms less one second leaves 500 ms, so the provider
    // stays in work and the remaining time belongs to that phase.
    const std::vector<Case> cases = {
        {"half a second", 500ms, 300s, "shortBreak"},
        {"zero", 0s, 300s, "shortBreak"},
        {"negative", -2s, 300s, "shortBreak"},
        {"a second and a half", 1500ms, 500ms, "work"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = make();
        p->configure(c.focus, 300s, 900s);
        p->startSession({});
        EXPECT_EQ(notesOf([&] { clock.advance(1s); }), 1);
        EXPECT_EQ(p->phase(), c.phaseAfterFirstTick);
        EXPECT_EQ(p->remaining(), c.remainingAfterFirstTick);
        p->dispose();
    }
}

// Pausing removes the timer from the clock instead of ignoring its ticks, hence the pending count
// of 0. The hour spent paused costs nothing: 1490 s are left before it and after it, and five
// seconds of running then bring 1485 s.
TEST_F(FocusSessionProviderTest, PauseStopsTheCountdownAndResumeContinuesIt)
{
    auto p = make();
    p->startSession({});
    clock.advance(10s);
    EXPECT_EQ(notesOf([&] { p->togglePause(); }), 1);
    EXPECT_FALSE(p->running());
    EXPECT_TRUE(p->active());
    EXPECT_FALSE(p->hasTicker());
    EXPECT_EQ(clock.pendingCount(), 0);
    EXPECT_EQ(notesOf([&] { clock.advance(1h); }), 0);
    EXPECT_EQ(p->remaining(), 1490s);

    EXPECT_EQ(notesOf([&] { p->togglePause(); }), 1);
    EXPECT_TRUE(p->running());
    EXPECT_TRUE(p->hasTicker());
    clock.advance(5s);
    EXPECT_EQ(p->remaining(), 1485s);
}

// The half second run before the pause is dropped, since no whole second had been counted. After
// resuming, a full second must pass before the next notification, so 1.5 s of running time takes
// only one second off.
TEST_F(FocusSessionProviderTest, ResumingRestartsTheOneSecondRhythm)
{
    auto p = make();
    p->startSession({});
    clock.advance(500ms);
    p->togglePause();
    p->togglePause();
    EXPECT_EQ(notesOf([&] { clock.advance(999ms); }), 0);
    EXPECT_EQ(notesOf([&] { clock.advance(1ms); }), 1);
    EXPECT_EQ(p->remaining(), 1499s);
}

// Skipping a focus phase counts it as completed, just as expiry does, and the new count picks the
// break: 4 and 8 lead to the long one, 1 and 5 to the short one. Skipping keeps the paused or
// running state.
TEST_F(FocusSessionProviderTest, SkipMovesToTheNextPhaseAtFullLength)
{
    struct Case {
        const char* name;
        int focusSkipsBefore; // focus phases already left, each followed by its break
        bool paused;
        const char* phase;
        int count;
        Duration remaining;
    };
    const std::vector<Case> cases = {
        {"first focus, running", 0, false, "shortBreak", 1, 300s},
        {"first focus, paused", 0, true, "shortBreak", 1, 300s},
        {"fourth focus, running", 3, false, "longBreak", 4, 900s},
        {"fourth focus, paused", 3, true, "longBreak", 4, 900s},
        {"eighth focus", 7, false, "longBreak", 8, 900s},
        {"fifth focus", 4, false, "shortBreak", 5, 300s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = make();
        p->startSession({});
        // Two skips per round, one to leave the focus phase and one to leave its break. Three
        // rounds end in work with count 3, so the skip under test makes it 4 and brings the long
        // break.
        for (int i = 0; i < c.focusSkipsBefore; ++i) {
            p->skipPhase();
            p->skipPhase();
        }
        ASSERT_EQ(p->phase(), "work");
        // Spends part of the focus phase, so that a full length after the skip proves a reset
        // rather than a carried remainder.
        clock.advance(7s);
        if (c.paused)
            p->togglePause();
        EXPECT_EQ(notesOf([&] { p->skipPhase(); }), 1);
        EXPECT_EQ(p->phase(), c.phase);
        EXPECT_EQ(p->completedFocusCount(), c.count);
        EXPECT_EQ(p->remaining(), c.remaining);
        EXPECT_EQ(p->running(), !c.paused);
        EXPECT_EQ(p->hasTicker(), !c.paused);
        clock.advance(2s);
        EXPECT_EQ(p->remaining(), c.paused ? c.remaining : c.remaining - 2s);
        p->dispose();
    }
}

// Only leaving a focus phase raises the count. The two rows cover both kinds of break: after 1
// focus phase the short one, after 4 the long one.
TEST_F(FocusSessionProviderTest, SkippingABreakReturnsToFocusAndKeepsTheCount)
{
    const std::vector<int> breaksAfter = {1, 4};
    for (const int focusPhases : breaksAfter) {
        SCOPED_TRACE(focusPhases);
        auto p = make();
        p->startSession({});
        // Runs one round fewer than focusPhases, because the single skip after the loop leaves the
        // last focus phase and lands in its break.
        for (int i = 1; i < focusPhases; ++i) {
            p->skipPhase();
            p->skipPhase();
        }
        p->skipPhase();
        ASSERT_NE(p->phase(), "work");
        p->skipPhase();
        EXPECT_EQ(p->phase(), "work");
        EXPECT_EQ(p->completedFocusCount(), focusPhases);
        EXPECT_EQ(p->remaining(), 1500s);
        p->dispose();
    }
}

// Three skips go from work to a short break, to work and to a second short break, so the count is
// 2, and four seconds leave 296 s. Ending the session keeps these values and the entries but
// closes the page and stops the ticker; the next start is what resets them.
TEST_F(FocusSessionProviderTest, StartSessionResetsAndEndSessionKeepsThePhase)
{
    auto p = make();
    const QList<SrsPlanEntry> plan = {{"s1", "Biology", 0xFF27D085, "🧬", 12},
                                      {"s2", "Latin", 0xFF356CFF, "📜", 3}};
    p->startSession(plan);
    p->skipPhase();
    p->skipPhase();
    p->skipPhase();
    clock.advance(4s);
    p->setPageOpen(true);

    EXPECT_EQ(notesOf([&] { p->endSession(); }), 1);
    EXPECT_FALSE(p->active());
    EXPECT_FALSE(p->running());
    EXPECT_FALSE(p->pageOpen());
    EXPECT_FALSE(p->hasTicker());
    EXPECT_EQ(p->phase(), "shortBreak");
    EXPECT_EQ(p->completedFocusCount(), 2);
    EXPECT_EQ(p->remaining(), 296s);
    EXPECT_EQ(p->entries(), plan);
    EXPECT_EQ(notesOf([&] { clock.advance(1min); }), 0);

    EXPECT_EQ(notesOf([&] { p->startSession({plan[1]}); }), 1);
    EXPECT_TRUE(p->active());
    EXPECT_TRUE(p->running());
    EXPECT_EQ(p->phase(), "work");
    EXPECT_EQ(p->completedFocusCount(), 0);
    EXPECT_EQ(p->remaining(), 1500s);
    EXPECT_EQ(p->entries(), QList<SrsPlanEntry>({plan[1]}));
}

// Changes the caller's list after the start and then the list that entries() returned. Neither may
// reach the provider, which still holds one entry with a due count of 12.
TEST_F(FocusSessionProviderTest, EntriesAreACopyOfTheGivenList)
{
    auto p = make();
    QList<SrsPlanEntry> plan = {{"s1", "Biology", 0xFF27D085, "🧬", 12}};
    p->startSession(plan);
    plan[0].dueCount = 99;
    QList<SrsPlanEntry> read = p->entries();
    read.clear();
    EXPECT_EQ(p->entries().size(), 1);
    EXPECT_EQ(p->entries()[0].dueCount, 12);
}

// The second start must cancel the first ticker. Two live tickers would notify six times in three
// seconds instead of three, and the pending count would be 2. The half second run before the
// restart is not counted either.
TEST_F(FocusSessionProviderTest, StartingAgainRestartsTheTickerWithoutDoublingIt)
{
    auto p = make();
    p->startSession({});
    clock.advance(500ms);
    p->startSession({});
    EXPECT_EQ(clock.pendingCount(), 1);
    EXPECT_EQ(notesOf([&] { clock.advance(3s); }), 3);
    EXPECT_EQ(p->remaining(), 1497s);
}

// configure() writes the focus length into the remaining time even during a break and leaves the
// phase alone, unlike updateDurations(), which goes by the current phase.
TEST_F(FocusSessionProviderTest, ConfigureSetsTheFocusLengthAsRemainingWhateverThePhase)
{
    struct Case {
        const char* name;
        int skips;
        const char* phase;
    };
    // Seven skips reach the long break: four leave focus phases and three leave the short breaks
    // between them.
    const std::vector<Case> cases = {
        {"during focus", 0, "work"},
        {"during a short break", 1, "shortBreak"},
        {"during a long break", 7, "longBreak"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = make();
        p->startSession({});
        for (int i = 0; i < c.skips; ++i)
            p->skipPhase();
        // One tick has passed and the ticker is half a second into the next second, a position
        // that would show if configure() restarted it.
        clock.advance(1500ms);
        EXPECT_EQ(notesOf([&] { p->configure(20min, 4min, 10min); }), 1);
        EXPECT_EQ(p->phase(), c.phase);
        EXPECT_EQ(p->remaining(), 20min);
        EXPECT_EQ(p->focusLength(), 20min);
        EXPECT_EQ(p->shortBreakLength(), 4min);
        EXPECT_EQ(p->longBreakLength(), 10min);
        // The ticker keeps its rhythm: the next beat is half a second away.
        EXPECT_EQ(notesOf([&] { clock.advance(500ms); }), 1);
        EXPECT_EQ(p->remaining(), 20min - 1s);
        p->dispose();
    }
}

// Changing only the lengths of other phases leaves the countdown alone but still notifies once,
// since the stored lengths are visible to listeners.
TEST_F(FocusSessionProviderTest, UpdateDurationsRestartsTheCurrentPhaseOnlyWhenItsLengthChanged)
{
    struct Case {
        const char* name;
        int skips;
        bool paused;
        Duration focus, shortBreak, longBreak;
        Duration remaining;
        bool restarted;
    };
    // The remaining values follow from five whole seconds counted in 5500 ms: 1500 - 5 = 1495 s in
    // focus and 300 - 5 = 295 s in a short break. Changed rows show the new full length of the
    // phase they are in, also while paused.
    const std::vector<Case> cases = {
        {"focus, unchanged", 0, false, 1500s, 300s, 900s, 1495s, false},
        {"focus, only the breaks changed", 0, false, 1500s, 2min, 20min, 1495s, false},
        {"focus, paused", 0, true, 10min, 2min, 20min, 10min, true},
        {"short break, unchanged", 1, false, 1500s, 300s, 900s, 295s, false},
        {"short break, changed", 1, false, 10min, 2min, 20min, 2min, true},
        {"long break, changed", 7, true, 10min, 2min, 20min, 20min, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = make();
        p->startSession({});
        for (int i = 0; i < c.skips; ++i)
            p->skipPhase();
        if (c.paused)
            p->togglePause();
        // Stops halfway through a second, so that an untouched ticker beats after 500 ms and a
        // restarted one after a full 1000 ms.
        clock.advance(5500ms);
        const QString phase = p->phase();
        EXPECT_EQ(notesOf([&] { p->updateDurations(c.focus, c.shortBreak, c.longBreak); }), 1);
        EXPECT_EQ(p->phase(), phase);
        EXPECT_EQ(p->focusLength(), c.focus);
        EXPECT_EQ(p->shortBreakLength(), c.shortBreak);
        EXPECT_EQ(p->longBreakLength(), c.longBreak);
        EXPECT_EQ(p->remaining(), c.remaining);
        EXPECT_EQ(p->running(), !c.paused);
        EXPECT_EQ(p->hasTicker(), !c.paused);
        // A restarted ticker begins a new whole second; an untouched one keeps its rhythm.
        const bool beatSoon = !c.paused && !c.restarted;
        // An untouched ticker beats inside these 999 ms, and its following beat is a second later,
        // so the extra millisecond below adds nothing. A restarted one is silent here and beats on
        // exactly that millisecond. A paused one stays silent in both steps.
        EXPECT_EQ(notesOf([&] { clock.advance(999ms); }), beatSoon ? 1 : 0);
        EXPECT_EQ(notesOf([&] { clock.advance(1ms); }), c.paused || beatSoon ? 0 : 1);
        p->dispose();
    }
}

// The remaining time is worked out from the clock and not from the number of ticks, so one late
// tick must account for all the time that passed.
TEST_F(FocusSessionProviderTest, TheCountdownFollowsTheClockAcrossJumpsAndLateTimers)
{
    auto p = make();
    p->startSession({});
    clock.advance(10s);
    EXPECT_EQ(p->remaining(), 1490s);

    // The machine sleeps for ten minutes: the timer fires late, the time is spent all the same.
    clock.setNow(clock.now().addMicroseconds(std::chrono::microseconds(10min).count()));
    // Advancing by zero fires the timer that became due during the jump. The ten minutes arrive as
    // a single notification and take 1490 s down to 890 s.
    EXPECT_EQ(notesOf([&] { clock.advance(0s); }), 1);
    EXPECT_EQ(p->remaining(), 1490s - 10min);
    clock.advance(1s);
    EXPECT_EQ(p->remaining(), 1490s - 10min - 1s);

    // A busy window: one beat comes 1.7 s late and counts to the nearest second.
    clock.setNow(clock.now().addMicroseconds(std::chrono::microseconds(2700ms).count()));
    clock.advance(0s);
    // The 4s are the one second advanced before the jump plus 2.7 s rounded to 3, which leaves 886
    // s.
    EXPECT_EQ(p->remaining(), 1490s - 10min - 4s);

    // The clock set back an hour gives nothing back: pausing keeps what was left.
    const Duration held = p->remaining();
    // Pausing reads the clock again, and a time before the last reading must not raise the
    // remaining time above what was already counted down.
    clock.setNow(clock.now().addMicroseconds(-std::chrono::microseconds(1h).count()));
    p->togglePause();
    EXPECT_EQ(p->remaining(), held);
    p->togglePause();

    // Asleep past the end of the phase: the break comes at its full length, once.
    clock.setNow(clock.now().addMicroseconds(std::chrono::microseconds(2h).count()));
    // Two hours would hold several phases, yet the late tick moves on by one phase only, so the
    // count is 1 and the break starts untouched.
    EXPECT_EQ(notesOf([&] { clock.advance(0s); }), 1);
    EXPECT_EQ(p->phase(), "shortBreak");
    EXPECT_EQ(p->remaining(), 300s);
    EXPECT_EQ(p->completedFocusCount(), 1);
    p->dispose();
}

// Sixty minutes must not roll over into hours or read as 00:00; minutes go on past 59.
TEST_F(FocusSessionProviderTest, ASixtyMinuteFocusReadsSixtyMinutes)
{
    auto p = make();
    p->configure(60min, 5min, 15min);
    p->startSession({});
    EXPECT_EQ(formatTime(p->remaining()), "60:00");
    clock.advance(1s);
    EXPECT_EQ(formatTime(p->remaining()), "59:59");
    p->dispose();
}

// Running and active are separate states: toggling an idle provider starts the ticker without
// opening a session. Skipping works the same in this state, including the count, and a second
// toggle stops the ticker.
TEST_F(FocusSessionProviderTest, TogglePauseOnAnIdleProviderCountsDownTheShownPhase)
{
    auto p = make();
    EXPECT_EQ(notesOf([&] { p->togglePause(); }), 1);
    EXPECT_TRUE(p->running());
    EXPECT_FALSE(p->active());
    clock.advance(3s);
    EXPECT_EQ(p->remaining(), 1497s);
    EXPECT_FALSE(p->active());
    p->skipPhase();
    EXPECT_EQ(p->phase(), "shortBreak");
    EXPECT_EQ(p->completedFocusCount(), 1);
    p->togglePause();
    EXPECT_FALSE(p->hasTicker());
}

// progress() works on whole seconds and is clamped at both ends, because configure() can leave a
// remaining time that does not fit the current phase.
TEST_F(FocusSessionProviderTest, ProgressCountsWholeSecondsAndStaysWithinZeroAndOne)
{
    struct Case {
        const char* name;
        Duration focus;
        int skips; // after configure
        std::optional<Duration> configureAgain;
        Duration elapsed;
        double expected;
    };
    // A phase of 800 ms has no whole second to divide by and gives 0. In the fifth case from the
    // top, 3 of 4 seconds give 0.75. In the short break of 300s, 600s remaining would give -1 and
    // is held at 0, while -600s would give 3 and is held at 1.
    const std::vector<Case> cases = {
        {"start", 100s, 0, std::nullopt, 0s, 0.0},
        {"a quarter", 100s, 0, std::nullopt, 25s, 0.25},
        {"just below a second later", 100s, 0, std::nullopt, 999ms, 0.0},
        {"phase below one second", 800ms, 0, std::nullopt, 0s, 0.0},
        {"last second", 4s, 0, std::nullopt, 3s, 0.75},
        // configure during a break: remaining above the phase's length
        {"remaining above the length", 100s, 1, 600s, 0s, 0.0},
        // a negative focus length during a break: remaining below zero
        {"remaining below zero", 100s, 1, -600s, 0s, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = make();
        p->configure(c.focus, 300s, 900s);
        p->startSession({});
        for (int i = 0; i < c.skips; ++i)
            p->skipPhase();
        // Runs after the skip, so the new focus length lands in the remaining time of a break.
        if (c.configureAgain)
            p->configure(*c.configureAgain, 300s, 900s);
        clock.advance(c.elapsed);
        EXPECT_DOUBLE_EQ(p->progress(), c.expected);
        p->dispose();
    }
}

// The page starts closed, so closing it first is already no change and stays silent.
TEST_F(FocusSessionProviderTest, SetPageOpenNotifiesOnlyOnAChange)
{
    auto p = make();
    EXPECT_EQ(notesOf([&] { p->setPageOpen(false); }), 0);
    EXPECT_EQ(notesOf([&] { p->setPageOpen(true); }), 1);
    EXPECT_TRUE(p->pageOpen());
    EXPECT_EQ(notesOf([&] { p->setPageOpen(true); }), 0);
    EXPECT_EQ(notesOf([&] { p->setPageOpen(false); }), 1);
    EXPECT_FALSE(p->pageOpen());
}

// The operations share one provider and run in order, each relying on the state left by the one
// before.
TEST_F(FocusSessionProviderTest, EveryOperationNotifiesExactlyOnce)
{
    auto p = make(&shield);
    using Op = std::pair<const char*, std::function<void()>>;
    // The 2s focus is what makes the first advance a plain tick and the second an expiry. The skip
    // then leaves the short break for work, whose length updateDurations() changes from 2s to 10s.
    // endSession() comes last with the page open, so stopping and closing must share one
    // notification.
    const std::vector<Op> ops = {
        {"configure", [&] { p->configure(2s, 5s, 7s); }},
        {"startSession",
         [&] {
             p->startSession({{"s", "Set", 0, "📚", 1}});
         }},
        {"tick", [&] { clock.advance(1s); }},
        {"expiry", [&] { clock.advance(1s); }},
        {"pause", [&] { p->togglePause(); }},
        {"resume", [&] { p->togglePause(); }},
        {"skipPhase", [&] { p->skipPhase(); }},
        {"updateDurations", [&] { p->updateDurations(10s, 5s, 7s); }},
        {"setPageOpen", [&] { p->setPageOpen(true); }},
        {"setAnimStyle", [&] { test::await(p->setAnimStyle(FocusAnim::owl)); }},
        {"setBreakStyle", [&] { test::await(p->setBreakStyle(BreakStyle::flower)); }},
        {"setUpShield", [&] { EXPECT_EQ(test::await(p->setUpShield()), std::nullopt); }},
        {"disableShield", [&] { test::await(p->disableShield()); }},
        {"endSession", [&] { p->endSession(); }},
    };
    for (const auto& [name, op] : ops) {
        SCOPED_TRACE(name);
        EXPECT_EQ(notesOf(op), 1);
    }
}

// Names must match exactly; an unknown name, another case, an empty text or a value of another
// type gives the default style instead of an error.
TEST_F(FocusSessionProviderTest, StoredStylesAreLoadedByName)
{
    struct Case {
        const char* name;
        std::function<void(Preferences&)> store;
        FocusAnim anim;
        BreakStyle breakStyle;
    };
    const std::vector<Case> cases = {
        {"nothing stored", [](Preferences&) {}, FocusAnim::ring, BreakStyle::rings},
        {"known names",
         [](Preferences& s) {
             s.setString("focus_anim", "owl");
             s.setString("focus_break_style", "gradient");
         },
         FocusAnim::owl, BreakStyle::gradient},
        {"last of each",
         [](Preferences& s) {
             s.setString("focus_anim", "vault");
             s.setString("focus_break_style", "flower");
         },
         FocusAnim::vault, BreakStyle::flower},
        {"unknown names",
         [](Preferences& s) {
             s.setString("focus_anim", "orbit");
             s.setString("focus_break_style", "waves");
         },
         FocusAnim::ring, BreakStyle::rings},
        {"names in another case",
         [](Preferences& s) {
             s.setString("focus_anim", "Grok");
             s.setString("focus_break_style", "Flower");
         },
         FocusAnim::ring, BreakStyle::rings},
        {"empty texts",
         [](Preferences& s) {
             s.setString("focus_anim", "");
             s.setString("focus_break_style", "");
         },
         FocusAnim::ring, BreakStyle::rings},
        {"values that are not texts",
         [](Preferences& s) {
             s.setInt("focus_anim", 3);
             s.setBool("focus_break_style", true);
         },
         FocusAnim::ring, BreakStyle::rings},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A directory and store per row, so a value written by one row cannot supply the next.
        QTemporaryDir own;
        Preferences store(own.filePath("prefs.ini"));
        c.store(store);
        // The store is filled before this point because the constructor starts the loading.
        // Nothing waits before the checks, so loading must be complete when the constructor
        // returns, as it can be when no shield holds it back.
        FocusSessionProvider p(clock, store);
        EXPECT_EQ(p.animStyle(), c.anim);
        EXPECT_EQ(p.breakStyle(), c.breakStyle);
    }
}

// The styles are stored under their names, not as numbers, so renaming one would make a stored
// choice fall back to the default. The second provider reads through a new store object on the
// same path.
TEST_F(FocusSessionProviderTest, ChosenStylesPersistForTheNextProvider)
{
    {
        auto p = make();
        test::await(p->setAnimStyle(FocusAnim::southerntree));
        test::await(p->setBreakStyle(BreakStyle::gradient));
        EXPECT_EQ(p->animStyle(), FocusAnim::southerntree);
        EXPECT_EQ(p->breakStyle(), BreakStyle::gradient);
    }
    EXPECT_EQ(prefs.getString("focus_anim"), "southerntree");
    EXPECT_EQ(prefs.getString("focus_break_style"), "gradient");
    Preferences reopened(dir.filePath("prefs.ini"));
    FocusSessionProvider next(clock, reopened);
    EXPECT_EQ(next.animStyle(), FocusAnim::southerntree);
    EXPECT_EQ(next.breakStyle(), BreakStyle::gradient);
}

// Lengths belong to one provider. The empty key list also shows that neither construction nor
// configure() writes anything, defaults included.
TEST_F(FocusSessionProviderTest, LengthsAreNotStored)
{
    {
        auto p = make();
        p->configure(10min, 2min, 20min);
    }
    auto next = make();
    EXPECT_EQ(next->focusLength(), 1500s);
    EXPECT_EQ(next->remaining(), 1500s);
    EXPECT_TRUE(prefs.keys().isEmpty());
}

// The flag needs both platform support and a stored true. The count needs support alone: it is the
// 1 + 1 + 1 of the current selection even when the switch is off or was never stored.
TEST_F(FocusSessionProviderTest, ShieldFlagsAreLoadedFromTheStoreAndThePlatform)
{
    struct Case {
        const char* name;
        bool supported;
        std::optional<bool> stored;
        bool enabled;
        int count;
    };
    const std::vector<Case> cases = {
        {"unsupported, stored true", false, true, false, 0},
        {"unsupported, nothing stored", false, std::nullopt, false, 0},
        {"supported, stored true", true, true, true, 3},
        {"supported, stored false", true, false, false, 3},
        {"supported, nothing stored", true, std::nullopt, false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir own;
        Preferences store(own.filePath("prefs.ini"));
        if (c.stored)
            store.setBool("focus_shield_enabled", *c.stored);
        FakeShield platform;
        platform.supported = c.supported;
        FocusSessionProvider p(clock, store, &platform);
        EXPECT_EQ(p.shieldSupported(), c.supported);
        EXPECT_EQ(p.shieldEnabled(), c.enabled);
        EXPECT_EQ(p.shieldSelectionCount(), c.count);
        // A stored switch survives a platform without the shield.
        EXPECT_EQ(store.getBool("focus_shield_enabled"), c.stored);
    }
}

// The session starts while loading is still held, so the shield counts as disabled and is not
// started. Completing the gate brings support, switch, count and style together in one
// notification and leaves the countdown at 1500 - 2 = 1498 s.
TEST_F(FocusSessionProviderTest, LateLoadingLandsWithOneNotificationDuringASession)
{
    prefs.setString("focus_anim", "owl");
    prefs.setBool("focus_shield_enabled", true);
    shield.holdSupported = true;
    auto p = make(&shield);
    EXPECT_FALSE(p->shieldSupported());
    p->startSession({});
    EXPECT_EQ(shield.startCalls, 0);
    clock.advance(2s);

    EXPECT_EQ(notesOf([&] { shield.supportedGate.complete(true); }), 1);
    EXPECT_TRUE(p->shieldSupported());
    EXPECT_TRUE(p->shieldEnabled());
    EXPECT_EQ(p->shieldSelectionCount(), 3);
    EXPECT_EQ(p->animStyle(), FocusAnim::owl);
    EXPECT_EQ(p->remaining(), 1498s);
    EXPECT_TRUE(p->running());
}

// The provider dies while its loading is suspended on the gate. Completing the gate afterwards
// resumes that wait, which must not touch the destroyed object or notify. The shield is a fixture
// member and so outlives both.
TEST_F(FocusSessionProviderTest, LoadingThatEndsAfterTheProviderIsGoneChangesNothing)
{
    shield.holdSupported = true;
    {
        auto p = make(&shield);
    }
    EXPECT_EQ(notesOf([&] { shield.supportedGate.complete(true); }), 0);
}

// The steps run in order and the first failure ends them: support, authorization, then a selection
// that is not empty. Only success stores the switch, sets the count and notifies.
TEST_F(FocusSessionProviderTest, SetUpShieldAnswersWithAMessageOrTurnsTheShieldOn)
{
    struct Case {
        const char* name;
        bool supported;
        FocusShieldAuthorization status;
        FocusShieldAuthorization requested;
        FocusShieldSelection picked;
        std::optional<QString> answer;
        int requests;
    };
    const QString unavailable = "Focus Shield is not available on this device.";
    const QString denied =
        "Allow the requested Screen Time or Android access, then turn Focus Shield on again.";
    const QString empty = "Choose at least one distracting app, category, or website.";
    using A = FocusShieldAuthorization;
    // Permission is requested once whenever the status is anything but authorized, even after an
    // earlier denial, and any answer other than authorized gives the denied message. An existing
    // authorization goes straight to the picker, so an empty pick there gives its own message with
    // 0 requests.
    const std::vector<Case> cases = {
        {"unsupported", false, A::authorized, A::authorized, {1, 0, 0}, unavailable, 0},
        {"authorized", true, A::authorized, A::authorized, {2, 1, 3}, std::nullopt, 0},
        {"granted on request", true, A::notDetermined, A::authorized, {0, 0, 1}, std::nullopt, 1},
        {"denied", true, A::denied, A::denied, {1, 0, 0}, denied, 1},
        {"still undetermined", true, A::notDetermined, A::notDetermined, {1, 0, 0}, denied, 1},
        {"request unsupported", true, A::unsupported, A::unsupported, {1, 0, 0}, denied, 1},
        {"nothing picked", true, A::authorized, A::authorized, {0, 0, 0}, empty, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir own;
        Preferences store(own.filePath("prefs.ini"));
        FakeShield platform;
        platform.supported = c.supported;
        platform.status = c.status;
        platform.requested = c.requested;
        platform.picked = c.picked;
        // Loading already fills the count from the current selection, so it is emptied here;
        // otherwise a failed row would show 3 instead of 0.
        platform.current = {0, 0, 0};
        FocusSessionProvider p(clock, store, &platform);
        int changes = 0;
        QObject::connect(&p, &FocusSessionProvider::changed, [&]() { ++changes; });

        EXPECT_EQ(test::await(p.setUpShield()), c.answer);
        EXPECT_EQ(platform.requestCalls, c.requests);
        const bool on = !c.answer.has_value();
        EXPECT_EQ(p.shieldEnabled(), on);
        EXPECT_EQ(p.shieldSelectionCount(), on ? c.picked.total() : 0);
        EXPECT_EQ(store.getBool("focus_shield_enabled"),
                  on ? std::optional<bool>(true) : std::nullopt);
        EXPECT_EQ(changes, on ? 1 : 0);
        // Turning it on never starts it at once.
        EXPECT_EQ(platform.startCalls, 0);
    }
}

// start() is sent at the session's start and again on each phase change, by skip or by expiry and
// into breaks as well as work. Pausing and resuming send nothing, and ending the session sends the
// one stop().
TEST_F(FocusSessionProviderTest, AnEnabledShieldStartsAtTheSessionAndEveryPhaseChange)
{
    auto p = make(&shield);
    ASSERT_EQ(test::await(p->setUpShield()), std::nullopt);
    p->startSession({});
    EXPECT_EQ(shield.startCalls, 1);
    p->skipPhase();
    EXPECT_EQ(shield.startCalls, 2);
    clock.advance(300s);
    EXPECT_EQ(p->phase(), "work");
    EXPECT_EQ(shield.startCalls, 3);
    p->togglePause();
    p->togglePause();
    EXPECT_EQ(shield.startCalls, 3);
    EXPECT_EQ(shield.stopCalls, 0);
    p->endSession();
    EXPECT_EQ(shield.stopCalls, 1);
}

// The fake supports the shield but nothing is stored, so the switch is off and ending the session
// must not send a stop().
TEST_F(FocusSessionProviderTest, ADisabledShieldIsNeitherStartedNorStoppedBySessions)
{
    auto p = make(&shield);
    p->startSession({});
    p->skipPhase();
    p->endSession();
    EXPECT_EQ(shield.startCalls, 0);
    EXPECT_EQ(shield.stopCalls, 0);
}

// The stored true makes the switch on from loading, so the first call turns it off. The second
// finds it off and still sends stop(), which the count of 2 shows. With the switch off, the next
// session does not start the shield.
TEST_F(FocusSessionProviderTest, DisableShieldStoresFalseAndAlwaysSendsStop)
{
    prefs.setBool("focus_shield_enabled", true);
    auto p = make(&shield);
    ASSERT_TRUE(p->shieldEnabled());
    EXPECT_EQ(notesOf([&] { test::await(p->disableShield()); }), 1);
    EXPECT_FALSE(p->shieldEnabled());
    EXPECT_EQ(prefs.getBool("focus_shield_enabled"), false);
    EXPECT_EQ(shield.stopCalls, 1);
    test::await(p->disableShield());
    EXPECT_EQ(shield.stopCalls, 2);
    p->startSession({});
    EXPECT_EQ(shield.startCalls, 0);
}

// The remaining time keeps its last value of 1498 s. Toggling afterwards may neither schedule a
// timer nor notify, which the total taken over the whole test confirms.
TEST_F(FocusSessionProviderTest, DisposeStopsTheTickerAndTheNotifications)
{
    auto p = make();
    p->startSession({});
    clock.advance(2s);
    p->dispose();
    EXPECT_FALSE(p->hasTicker());
    EXPECT_EQ(clock.pendingCount(), 0);
    EXPECT_EQ(notesOf([&] { clock.advance(1min); }), 0);
    EXPECT_EQ(p->remaining(), 1498s);
    // A disposed provider never ticks again.
    p->togglePause();
    p->togglePause();
    EXPECT_EQ(clock.pendingCount(), 0);
    EXPECT_EQ(notes, 3); // start and two ticks
}

// The provider is destroyed without dispose() or endSession(), so its destructor has to cancel the
// timer. One left in the clock would fire during the advance and call into a destroyed object.
TEST_F(FocusSessionProviderTest, DestroyingARunningProviderLeavesNoCallbackBehind)
{
    {
        auto p = make();
        p->startSession({});
    }
    EXPECT_EQ(clock.pendingCount(), 0);
    clock.advance(5s);
}

// The stored preferences rely on these names, so each must convert back to the value it came from.
TEST(FocusAnimTest, NamesRoundTripAndUnknownNamesGiveNothing)
{
    const std::vector<std::pair<FocusAnim, const char*>> anims = {
        {FocusAnim::ring, "ring"},           {FocusAnim::grok, "grok"},
        {FocusAnim::funtree, "funtree"},     {FocusAnim::southerntree, "southerntree"},
        {FocusAnim::norsetree, "norsetree"}, {FocusAnim::owl, "owl"},
        {FocusAnim::vault, "vault"},
    };
    for (const auto& [anim, name] : anims) {
        SCOPED_TRACE(name);
        EXPECT_EQ(focusAnimName(anim), name);
        EXPECT_EQ(focusAnimFromName(name), anim);
    }
    const std::vector<std::pair<BreakStyle, const char*>> styles = {
        {BreakStyle::flower, "flower"},
        {BreakStyle::rings, "rings"},
        {BreakStyle::gradient, "gradient"},
    };
    for (const auto& [style, name] : styles) {
        SCOPED_TRACE(name);
        EXPECT_EQ(breakStyleName(style), name);
        EXPECT_EQ(breakStyleFromName(name), style);
    }
    // Lookups neither trim nor guess: a leading space is enough to fail. The two name sets are
    // separate, so "ring" is an animation but not a break style, which has "rings".
    EXPECT_EQ(focusAnimFromName("Sapling"), std::nullopt);
    EXPECT_EQ(focusAnimFromName(" ring"), std::nullopt);
    EXPECT_EQ(breakStyleFromName("ring"), std::nullopt);
}

} // namespace
} // namespace tavora::focus
