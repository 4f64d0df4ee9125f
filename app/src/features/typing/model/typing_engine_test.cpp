/*
 * Drives the engine with scripted keystrokes on a fake clock and checks counts, score, lit keys
 * and timing. The table test turns a string of steps into key events, feeds them through
 * LessonInput as the lesson would, and compares the built result with the row. The other tests
 * call the engine directly for the star limits, the time limit, a clock set back and an empty
 * exercise, and finish with input that is blocked or waiting for a composed letter. Time moves
 * only when a test moves the clock, so speeds can be worked out exactly from the steps.
 */
#include "typing_engine.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include "lesson_input.h"

namespace tavora::typing {
namespace {

using namespace std::chrono_literals;

// One step of a key sequence: a character the desktop typed, or a key named in angle
// brackets: <dead> and <shift> (a key-down without text), <bs>, <enter>, <tab>, <esc>,
// <del> (control characters), <up:x> (a key-up), <rep:x> (a key-repeat).
KeyEvent eventFor(const QString& step)
{
    // This event and the one for <shift> both carry no text; the third member alone marks the dead
    // key, and the rows rely on that difference to see what arms a composed letter.
    if (step == QLatin1String("<dead>"))
        return {KeyEvent::Kind::down, {}, true};
    if (step == QLatin1String("<shift>"))
        return {KeyEvent::Kind::down, {}};
    if (step == QLatin1String("<bs>"))
        return {KeyEvent::Kind::down, QStringLiteral("\b")};
    if (step == QLatin1String("<enter>"))
        return {KeyEvent::Kind::down, QStringLiteral("\r")};
    if (step == QLatin1String("<tab>"))
        return {KeyEvent::Kind::down, QStringLiteral("\t")};
    if (step == QLatin1String("<esc>"))
        return {KeyEvent::Kind::down, QStringLiteral("\x1b")};
    if (step == QLatin1String("<del>"))
        return {KeyEvent::Kind::down, QStringLiteral("\x7f")};
    // The character follows the four of "<up:", hence index 4; "<rep:" is one longer, hence 5
    // below.
    if (step.startsWith(QLatin1String("<up:")))
        return {KeyEvent::Kind::up, step.mid(4, 1)};
    if (step.startsWith(QLatin1String("<rep:")))
        return {KeyEvent::Kind::repeat, step.mid(5, 1)};
    // Anything else is typed as it stands, so a misspelt key name would arrive as ordinary text.
    return {KeyEvent::Kind::down, step};
}

// Gives the key id with its levels in a fixed order, shift before alt, as in "l+shift+alt"; "-"
// means that no key is lit, as after the end of an exercise.
QString describe(const std::optional<KeyTarget>& target)
{
    if (!target)
        return QStringLiteral("-");
    QString out = target->key->id;
    if (target->shift)
        out += QLatin1String("+shift");
    if (target->alt)
        out += QLatin1String("+alt");
    return out;
}

// Joins the misses in the order given, as in "a×3 ␣×3 k×1", so one string comparison checks keys,
// counts and order.
QString describe(const QList<KeyMiss>& misses)
{
    QStringList out;
    for (const KeyMiss& miss : misses)
        out.append(miss.key + QStringLiteral("×") + QString::number(miss.misses));
    return out.join(QLatin1Char(' '));
}

// One scripted exercise with its expected outcome. presses counts wrong keys too, so in these rows
// it equals errors plus correct.
struct SequenceRow {
    const char* name;
    LayoutId layout;
    OsVariant variant;
    const char* text;            // typed character by character, unless segments
    QList<TypeSegment> segments; // given: the exercise's segments
    const char* steps;           // space-separated; "␣" is the space bar
    int stepMs;                  // the clock moves this much before every step but the first
    int target;
    int presses, errors, correct;
    bool finished;
    double wpm, accuracy;
    int stars;
    const char* problemKeys;
    const char* lit; // the lit key before each step and after the last; empty: not checked
};

TypeSegment seg(const char* display, QStringList accepts)
{
    return {QString::fromUtf8(display), std::move(accepts), std::nullopt};
}

TEST(TypingEngineTest, KeySequencesAndTheirScores)
{
    // The order of the inputs matters: "shi" comes first and is the one hinted, while "si" is the
    // shorter way through the same segment.
    const QList<TypeSegment> shi{seg("し", {QStringLiteral("shi"), QStringLiteral("si")})};
    // "n" is a whole input and also the start of "nn", so this pair shows that the segment closes
    // on the first n and the next key belongs to the following one.
    const QList<TypeSegment> nThenA{seg("ん", {QStringLiteral("n"), QStringLiteral("nn")}),
                                    seg("あ", {QStringLiteral("a")})};
    // As the first step takes no time, n steps last (n - 1) × stepMs. The backspace row has 8
    // steps of 100 ms, so 700 ms for 2 characters, about 34.3 words a minute: above its target of
    // 30 but below 1.25 × 30 = 37.5, which gives 4 stars and not 5. The problem-key row has 10
    // steps, so 900 ms for 3 characters: 0.6 words in 0.015 minutes is 40, while 3 good presses of
    // 10 give an accuracy of 0.3 and a single star.
    const SequenceRow rows[] = {
        {"clean word: 4 characters in 3 s",
         LayoutId::qwerty,
         OsVariant::windows,
         "asdf",
         {},
         "a s d f",
         1000,
         12,
         4,
         0,
         4,
         true,
         16.0,
         1.0,
         5,
         "",
         "a s d f -"},
        {"a wrong key is charged to the expected one",
         LayoutId::qwerty,
         OsVariant::windows,
         "ab",
         {},
         "x a y b",
         500,
         12,
         4,
         2,
         2,
         true,
         16.0,
         0.5,
         1,
         "a×1 b×1",
         ""},
        {"backspace, enter, tab, escape, delete and key-ups neither type nor count",
         LayoutId::qwerty,
         OsVariant::windows,
         "ab",
         {},
         "a <bs> <enter> <tab> <esc> <del> <up:x> b",
         100,
         30,
         2,
         0,
         2,
         true,
         2 / 5.0 / (700 / 60000.0),
         1.0,
         4,
         "",
         "a b b b b b b b -"},
        {"a key-repeat types",
         LayoutId::qwerty,
         OsVariant::windows,
         "aa",
         {},
         "a <rep:a>",
         600,
         12,
         2,
         0,
         2,
         true,
         40.0,
         1.0,
         5,
         "",
         ""},
        {"dead key, then the composed letter; no time has passed",
         LayoutId::qwertyEs,
         OsVariant::windows,
         "é",
         {},
         "<dead> é",
         0,
         12,
         1,
         0,
         1,
         true,
         0.0,
         1.0,
         3,
         "",
         "acute e -"},
        {"Shift alone arms nothing; a shifted dead key does and a wrong key keeps it armed",
         LayoutId::qwertyEs,
         OsVariant::windows,
         "qü",
         {},
         "q <shift> <dead> u ü",
         1000,
         12,
         3,
         1,
         2,
         true,
         6.0,
         2.0 / 3,
         1,
         "ü×1",
         "q acute+shift acute+shift u u -"},
        {"a key-down without text arms nothing for a letter without dead key",
         LayoutId::qwerty,
         OsVariant::windows,
         "a",
         {},
         "<shift> a",
         0,
         12,
         1,
         0,
         1,
         true,
         0.0,
         1.0,
         3,
         "",
         "a a -"},
        {"shift and AltGr levels, Windows variant",
         LayoutId::qwertz,
         OsVariant::windows,
         "@Ü€",
         {},
         "@ Ü €",
         1000,
         12,
         3,
         0,
         3,
         true,
         18.0,
         1.0,
         5,
         "",
         "q+alt ue+shift e+alt -"},
        {"the same text on the Mac variant lights Option keys",
         LayoutId::qwertz,
         OsVariant::mac,
         "@Ü€",
         {},
         "@ Ü €",
         1000,
         12,
         3,
         0,
         3,
         true,
         18.0,
         1.0,
         5,
         "",
         "l+alt ue+shift e+alt -"},
        {"AltGr letters of the Polish layout",
         LayoutId::qwertyPl,
         OsVariant::windows,
         "Łą",
         {},
         "Ł ą",
         1000,
         12,
         2,
         0,
         2,
         true,
         24.0,
         1.0,
         5,
         "",
         "l+shift+alt a+alt -"},
        {"the first keystroke is wrong: the clock starts",
         LayoutId::qwerty,
         OsVariant::windows,
         "a",
         {},
         "s",
         0,
         12,
         1,
         1,
         0,
         false,
         0.0,
         0.0,
         1,
         "a×1",
         "a a"},
        {"no keystroke at all",
         LayoutId::qwerty,
         OsVariant::windows,
         "a",
         {},
         "",
         0,
         12,
         0,
         0,
         0,
         false,
         0.0,
         1.0,
         3,
         "",
         "a"},
        {"shi through si", LayoutId::qwerty, OsVariant::windows, "", shi, "s i", 1000, 12, 2, 0, 2,
         true, 24.0, 1.0, 5, "", "s h -"},
        {"shi typed in full", LayoutId::qwerty, OsVariant::windows, "", shi, "s h i", 1000, 12, 3,
         0, 3, true, 18.0, 1.0, 5, "", "s h i -"},
        {"a wrong key after s is charged to h and s stays typed", LayoutId::qwerty,
         OsVariant::windows, "", shi, "s x h i", 1000, 12, 4, 1, 3, true, 12.0, 0.75, 1, "h×1", ""},
        {"n completes its segment at once", LayoutId::qwerty, OsVariant::windows, "", nThenA, "n a",
         1000, 12, 2, 0, 2, true, 24.0, 1.0, 5, "", "n a -"},
        {"nothing is taken after the end",
         LayoutId::qwerty,
         OsVariant::windows,
         "a",
         {},
         "a b",
         1000,
         12,
         1,
         0,
         1,
         true,
         0.0,
         1.0,
         3,
         "",
         "a - -"},
        {"problem keys: most misses first, ties in first-missed order",
         LayoutId::qwerty,
         OsVariant::windows,
         "a k",
         {},
         "x x x a x x x ␣ x k",
         100,
         12,
         10,
         7,
         3,
         true,
         40.0,
         0.3,
         1,
         "a×3 ␣×3 k×1",
         ""},
    };
    for (const SequenceRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh clock and engine for each row keep time and counts from carrying over.
        FakeClock clock;
        Exercise exercise{QStringLiteral("x-e1"), std::nullopt, QString::fromUtf8(row.text),
                          std::nullopt};
        // Left unset, the segments are derived from the text, one for each character; the rows
        // with segments leave the text empty.
        if (!row.segments.isEmpty())
            exercise.segments = row.segments;
        TypingEngine engine(exercise, row.target, std::nullopt, clock);
        const KeyboardLayout& shown = KeyboardLayout::forCourse(row.layout, row.variant);
        // The input takes two keyboards, the layout by its id and the variant shown on screen; the
        // Mac and Windows rows for "@Ü€" type the same text and differ in the lit keys.
        LessonInput input(KeyboardLayout::byId(row.layout), shown);
        input.setEngine(&engine);

        QStringList lit;
        const QStringList steps =
            QString::fromUtf8(row.steps).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (qsizetype i = 0; i < steps.size(); ++i) {
            // The lit key is read before the step is sent, and once more after the loop, so lit
            // holds one entry more than there are steps.
            lit.append(describe(input.litKey()));
            // Moving the clock before the first step would change nothing in the score, since the
            // engine's time starts with the first keystroke it counts.
            if (i > 0)
                clock.advance(std::chrono::milliseconds(row.stepMs));
            // A space separates the steps, so the space bar needs a sign of its own in the script.
            QString step = steps[i];
            if (step == QStringLiteral("␣"))
                step = QStringLiteral(" ");
            input.onKey(eventFor(step));
        }
        lit.append(describe(input.litKey()));

        const ExerciseResult result = engine.buildResult();
        EXPECT_EQ(engine.presses(), row.presses);
        EXPECT_EQ(result.errors, row.errors);
        EXPECT_EQ(result.correctChars, row.correct);
        EXPECT_EQ(engine.isFinished(), row.finished);
        EXPECT_NEAR(result.wpm, row.wpm, 1e-9);
        EXPECT_NEAR(result.accuracy, row.accuracy, 1e-9);
        EXPECT_EQ(result.stars, row.stars);
        EXPECT_EQ(describe(result.problemKeys), QString::fromUtf8(row.problemKeys));
        // An empty string means that the row does not check the lit keys; a row without steps
        // still expects one entry.
        if (*row.lit) {
            EXPECT_EQ(lit.join(QLatin1Char(' ')), QString::fromUtf8(row.lit));
        }
        // Every counted press is booked under exactly one expected character, so the statistics by
        // key must add up to the total.
        int statPresses = 0;
        for (const auto& [key, stat] : result.keyStats)
            statPresses += stat.presses;
        EXPECT_EQ(statPresses, row.presses);
    }
}

TEST(TypingEngineTest, StarsAlwaysWithinOneToFive)
{
    struct Row {
        double accuracy, wpm;
        int target, stars;
    };
    // The pairs sit on either side of a limit: with a target of 40, five stars need 1.25 × 40 =
    // 50, so 49.9 falls to four. A negative target counts as 0, which a speed of 0 already meets.
    // An accuracy outside 0 to 1 is not rejected, while NaN and an infinite speed give one star.
    const Row rows[] = {
        {0.99, 50, 40, 5},          {0.99, 49.9, 40, 4},    {0.985, 100, 40, 4},
        {0.96, 100, 40, 3},         {0.92, 100, 40, 2},     {0.89, 100, 40, 1},
        {0.97, 40, 40, 4},          {0.97, 39.9, 40, 3},    {1.0, 0, 0, 5},
        {1.0, 0, -10, 5},           {-0.5, 10, 40, 1},      {2.0, 1e9, 40, 5},
        {std::nan(""), 100, 40, 1}, {1.0, INFINITY, 40, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.accuracy) + " " + std::to_string(row.wpm));
        EXPECT_EQ(TypingEngine::starsFor(row.accuracy, row.wpm, row.target), row.stars);
    }
}

TEST(TypingEngineTest, TimedExerciseEndsOnTheTickAtItsLimit)
{
    FakeClock clock;
    TypingEngine engine({QStringLiteral("t-e1"), std::nullopt, QStringLiteral("abcdef"), {}}, 20,
                        60s, clock);
    QSignalSpy changes(&engine, &TypingEngine::changed);
    // Before the first keystroke no time has passed, so the full limit remains.
    EXPECT_EQ(engine.remaining(), 60s);
    EXPECT_EQ(engine.progress(), 0);
    EXPECT_TRUE(engine.handleChar(QStringLiteral("a")));
    clock.advance(30s);
    EXPECT_FALSE(engine.isFinished());
    EXPECT_DOUBLE_EQ(engine.progress(), 0.5);
    // 30 s hold 120 ticks of 250 ms, and the accepted keystroke adds one signal of its own.
    EXPECT_EQ(changes.count(), 1 + 30 * 4); // the keystroke, then four ticks a second
    // The tick that falls exactly on 60 s ends the run, because the limit is compared with >=.
    clock.advance(30s);
    EXPECT_TRUE(engine.isFinished());
    EXPECT_EQ(engine.remaining(), 0s);
    EXPECT_EQ(engine.progress(), 1);
    EXPECT_FALSE(engine.handleChar(QStringLiteral("b")));
    const ExerciseResult result = engine.buildResult();
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.elapsed, 60s);
    // The total covers the whole text and not just what was typed before the time ran out.
    EXPECT_EQ(result.totalInputChars, 6);
    // One correct character is a fifth of a word, typed in one minute.
    EXPECT_NEAR(result.wpm, 0.2, 1e-9);
    EXPECT_EQ(engine.statusAt(0), CharStatus::correct);
    EXPECT_EQ(engine.statusAt(1), CharStatus::pending); // finished: nothing is current
    // The last tick finishes the run without scheduling another, so no timer is left on the clock.
    EXPECT_EQ(clock.pendingCount(), 0);

    const int before = static_cast<int>(changes.count());
    clock.advance(10s);
    EXPECT_EQ(changes.count(), before); // the ticker stopped with the end

    // The same engine can be used again: its exercise and limit stay, while the stamps, counts and
    // key statistics go.
    engine.restart();
    EXPECT_FALSE(engine.isStarted());
    EXPECT_EQ(engine.presses(), 0);
    EXPECT_EQ(engine.elapsed(), 0s);
    EXPECT_EQ(engine.statusAt(0), CharStatus::current);
    EXPECT_TRUE(engine.buildResult().keyStats.isEmpty());
}

TEST(TypingEngineTest, ClockSetBackNeverMakesTimeOrSpeedNegative)
{
    FakeClock clock;
    TypingEngine engine({QStringLiteral("c-e1"), std::nullopt, QStringLiteral("abc"), {}}, 20,
                        std::nullopt, clock);
    engine.handleChar(QStringLiteral("a"));
    // The wrong key marks the segment of "b" as missed, but it stays the current one until "b" is
    // typed; after that it shows as corrected.
    engine.handleChar(QStringLiteral("x"));
    EXPECT_EQ(engine.statusAt(1), CharStatus::current);
    engine.handleChar(QStringLiteral("b"));
    EXPECT_EQ(engine.statusAt(1), CharStatus::corrected);
    // One hour back, in microseconds, so the finish stamp will lie before the start stamp.
    clock.setNow(clock.now().addMicroseconds(-3'600'000'000LL));
    engine.handleChar(QStringLiteral("c"));
    const ExerciseResult result = engine.buildResult();
    EXPECT_EQ(result.elapsed, 0ms);
    // With the time held at zero there is no speed to compute, and wpm() returns 0 where it would
    // otherwise divide by zero.
    EXPECT_EQ(result.wpm, 0);
    EXPECT_GE(result.stars, 1);
    EXPECT_LE(result.stars, 5);
}

TEST(TypingEngineTest, EmptyExerciseAndBlockedInput)
{
    FakeClock clock;
    TypingEngine empty({QStringLiteral("e-e1"), std::nullopt, QString(), {}}, 20, std::nullopt,
                       clock);
    // Without segments there is no expected character, so the key is refused before anything is
    // counted or the clock starts.
    EXPECT_FALSE(empty.handleChar(QStringLiteral("a")));
    // Nothing is left to type, so the progress is full, and an accuracy without presses counts as
    // 1.
    EXPECT_EQ(empty.progress(), 1);
    EXPECT_EQ(empty.accuracy(), 1);
    EXPECT_EQ(empty.wpm(), 0);

    TypingEngine engine({QStringLiteral("b-e1"), std::nullopt, QStringLiteral("é"), {}}, 20,
                        std::nullopt, clock);
    LessonInput input(KeyboardLayout::byId(LayoutId::qwertyEs),
                      KeyboardLayout::forCourse(LayoutId::qwertyEs, OsVariant::mac));
    input.setEngine(&engine);
    input.setBlocked(true); // the countdown
    EXPECT_EQ(input.onKey({KeyEvent::Kind::down, QStringLiteral("é")}),
              LessonInput::Outcome::ignored);
    // Blocked input must not reach the engine, or the learner's time would already run during the
    // countdown.
    EXPECT_FALSE(engine.isStarted());
    input.setBlocked(false);
    EXPECT_EQ(input.onKey({KeyEvent::Kind::down, {}}), LessonInput::Outcome::ignored); // Shift
    EXPECT_FALSE(input.composeArmed());
    EXPECT_EQ(input.onKey({KeyEvent::Kind::down, {}, true}), LessonInput::Outcome::armed);
    EXPECT_TRUE(input.composeArmed());
    // Setting the same engine again is enough to disarm, so a dead key pressed in one exercise
    // cannot carry over into the next.
    input.setEngine(&engine); // the next exercise disarms
    EXPECT_FALSE(input.composeArmed());
    // The composed letter is accepted without an armed dead key: the engine compares text and does
    // not ask how it was produced.
    EXPECT_EQ(input.type(QStringLiteral("é")), LessonInput::Outcome::accepted);
}

} // namespace
} // namespace tavora::typing
