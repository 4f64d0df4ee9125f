/*
 * Checks how recorded stars become the learning path, and how physical key codes become text. The
 * path tests write results into a store over a temporary settings file, rebuild the rows from the
 * application state and compare them as a string with one character per row. The keyboard tests
 * feed X11 codes to a translator made for one layout, whose waiting accent carries over from one
 * press to the next.
 */
#include "app_state.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "physical_keys.h"
#include "progress_store.h"
#include "src/core/preferences.h"

namespace tavora::typing {
namespace {

// Two units: lessons of 1 and 2 exercises, then one of 1 exercise.
Course twoUnits(const QString& id = QStringLiteral("en"))
{
    auto curriculum = std::make_shared<Curriculum>();
    // The prefix and a counter from 0 make the ids: lesson("b", 2) has exercises b0 and b1, the
    // names finish() records stars under.
    auto lesson = [](const char* prefix, int exercises) {
        Lesson l;
        for (int i = 0; i < exercises; ++i)
            l.exercises.append(
                Exercise{QString::fromLatin1(prefix) + QString::number(i), {}, "a", {}});
        return l;
    };
    Unit u1;
    u1.lessons = {lesson("a", 1), lesson("b", 2)};
    Unit u2;
    u2.lessons = {lesson("c", 1)};
    curriculum->units = {u1, u2};
    Course course;
    course.id = id;
    course.curriculum = curriculum;
    return course;
}

class PathTest : public ::testing::Test {
protected:
    void finish(const char* exerciseId, int stars)
    {
        ExerciseResult r;
        r.stars = stars;
        r.keyStats.insert(QStringLiteral("a"), KeyStat{1, 0});
        m_progress.record(QStringLiteral("en"), QString::fromLatin1(exerciseId), r);
    }
    // "L" locked, "O" open, "C" complete, "*" current; headers as "|".
    QString picture(bool unlockAll)
    {
        const QList<PathRow> rows = buildPathRows(m_state, m_course, unlockAll);
        const std::optional<int> current = currentPathRow(rows);
        QString out;
        for (int i = 0; i < rows.size(); ++i) {
            const PathRow& r = rows[i];
            // The order of these tests matters: headers are sorted out first, the current lesson
            // wins over its other states, and locked wins over complete. When no lesson is current
            // the optional is empty and equals no index, so no star appears.
            out += r.header              ? QChar('|')
                   : current == i        ? QChar('*')
                   : !r.unlocked         ? QChar('L')
                   : r.complete          ? QChar('C')
                                         : QChar('O');
        }
        return out;
    }

    // Declaration order is construction order: the preferences need the directory's path, the
    // store needs the preferences, the state needs the store and the course. Destruction runs
    // backwards, so the directory goes last.
    QTemporaryDir m_dir;
    Preferences m_prefs{m_dir.filePath(QStringLiteral("prefs.ini"))};
    ProgressStore m_progress{m_prefs};
    Course m_course = twoUnits();
    AppState m_state{{m_course, twoUnits(QStringLiteral("fr"))}, m_progress};
};

TEST_F(PathTest, LessonsUnlockInSequenceAcrossUnits)
{
    // Rows 0 and 3 are headers, so this reads: a is current, b is locked, and c in the second unit
    // is locked.
    EXPECT_EQ(picture(false), QStringLiteral("|*L|L"));
    EXPECT_EQ(picture(true), QStringLiteral("|*O|O"));
    finish("a0", 1);
    EXPECT_EQ(picture(false), QStringLiteral("|C*|L"));
    finish("b0", 5);
    // Half of a lesson done: the next stays locked.
    EXPECT_EQ(picture(false), QStringLiteral("|C*|L"));
    finish("b1", 2);
    EXPECT_EQ(picture(false), QStringLiteral("|CC|*"));
    finish("c0", 3);
    EXPECT_EQ(picture(false), QStringLiteral("|CC|C"));
    EXPECT_FALSE(currentPathRow(buildPathRows(m_state, m_course, false)));
}

TEST_F(PathTest, ProgressMadeWithEverythingOpenShowsLockedCompleteLessons)
{
    // Lesson b is finished while a is not, so a stays current and b stays locked although
    // complete. c still opens, because the lesson just before it is complete.
    finish("b0", 4);
    finish("b1", 4);
    EXPECT_EQ(picture(false), QStringLiteral("|*L|O"));
    const QList<PathRow> rows = buildPathRows(m_state, m_course, false);
    EXPECT_TRUE(rows[2].complete);
    EXPECT_EQ(rows[2].stars, 8);
    EXPECT_EQ(m_state.totalStars(m_course), 8);
    // Four exercises of at most five stars each make 20.
    EXPECT_EQ(AppState::totalMaxStars(m_course), 20);
    // Courses of one curriculum share exercise ids, so their stars.
    EXPECT_EQ(m_state.totalStars(m_state.courseById(QStringLiteral("fr"))), 8);
}

TEST_F(PathTest, UnknownCourseIdGivesTheFirstCourse)
{
    EXPECT_EQ(m_state.courseById(QStringLiteral("xx")).id, QStringLiteral("en"));
}

TEST(PathFigures, LabelStarsAndLabelPlaceOnNarrowPaths)
{
    // The expected values fit 3 * earned / max rounded up: 4 of 10 is 1.2 and gives 2, 7 of 10 is
    // 2.1 and gives 3. A maximum of 0 gives no stars.
    struct {
        int earned, max, stars;
    } const cases[] = {{0, 10, 0}, {1, 10, 1}, {4, 10, 2}, {7, 10, 3}, {3, 0, 0}, {10, 10, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(labelStars(c.earned, c.max), c.stars) << c.earned << "/" << c.max;
    // The label starts 65 left of the point, held between 8 and width - 138: 100 - 65 = 35, 20 -
    // 65 is raised to 8, and 500 - 65 = 435 is lowered to 560 - 138 = 422.
    EXPECT_EQ(pathLabelLeft(100, 560), 35);
    EXPECT_EQ(pathLabelLeft(20, 560), 8);
    EXPECT_EQ(pathLabelLeft(500, 560), 422);
    // Narrower than 146: the label stays at the margin instead of an undefined clamp.
    for (double width : {145.0, 100.0, 10.0, 0.0})
        EXPECT_EQ(pathLabelLeft(0.78 * width, width), 8);
}

// Synthetic X11 key codes typed in the physical-position mode.
TEST(PhysicalKeysTest, PositionsTypeTheCourseKeyboardsCharacters)
{
    // A code names a place on the keyboard, not a letter: 24 types ㅂ on the Korean layout and a on
    // AZERTY.
    struct {
        LayoutId layout;
        quint32 code;
        bool shift, alt;
        const char* text;
    } const cases[] = {
        {LayoutId::qwerty, 38, false, false, "a"},  {LayoutId::qwerty, 38, true, false, "A"},
        {LayoutId::qwerty, 10, true, false, "!"},   {LayoutId::qwerty, 65, false, false, " "},
        {LayoutId::qwerty, 51, false, false, "\\"}, {LayoutId::korean, 24, false, false, "ㅂ"},
        {LayoutId::korean, 24, true, false, "ㅃ"},  {LayoutId::korean, 45, false, false, "ㅏ"},
        {LayoutId::arabic, 38, false, false, "ش"},  {LayoutId::arabic, 43, false, false, "ا"},
        {LayoutId::hebrew, 26, false, false, "ק"},  {LayoutId::azerty, 24, false, false, "a"},
        {LayoutId::azerty, 11, false, false, "é"},  {LayoutId::qwertz, 29, false, false, "z"},
        {LayoutId::qwertz, 52, false, false, "y"},  {LayoutId::qwertz, 94, false, false, "<"},
        {LayoutId::qwertz, 34, false, false, "ü"},  {LayoutId::qwertz, 24, false, true, "@"},
    };
    for (const auto& c : cases) {
        PhysicalKeys keys(KeyboardLayout::byId(c.layout));
        const PhysicalKeys::Result r = keys.press(c.code, c.shift, c.alt);
        EXPECT_TRUE(r.known) << c.code;
        EXPECT_EQ(r.text, QString::fromUtf8(c.text)) << toString(c.layout).toStdString() << " "
                                                      << c.code;
    }
    PhysicalKeys keys(KeyboardLayout::byId(LayoutId::qwerty));
    EXPECT_FALSE(keys.press(9, false, false).known); // Escape
    EXPECT_FALSE(keys.press(0, false, false).known);
}

TEST(PhysicalKeysTest, DeadKeysOfTheCourseKeyboardCompose)
{
    const KeyboardLayout& spanish = KeyboardLayout::byId(LayoutId::qwertyEs);
    const KeyCap* acute = spanish.keyById(QStringLiteral("acute"));
    ASSERT_NE(acute, nullptr);
    PhysicalKeys keys(spanish);
    // Find the acute key's code by trying the positions.
    quint32 acuteCode = 0;
    // Zero means not found, which works because the search starts at 8. The keys are compared by
    // address, so both lookups must point into the same layout.
    for (quint32 code = 8; code < 100 && !acuteCode; ++code)
        if (keys.keyAt(code) == acute)
            acuteCode = code;
    ASSERT_NE(acuteCode, 0u);
    EXPECT_TRUE(keys.press(acuteCode, false, false).dead);
    EXPECT_EQ(keys.press(26, false, false).text, QStringLiteral("é"));
    EXPECT_TRUE(keys.press(acuteCode, false, false).dead);
    EXPECT_EQ(keys.press(53, false, false).text, QStringLiteral("x")); // no composition
    // Shift on the same key gives the diaeresis instead, so u becomes ü.
    EXPECT_TRUE(keys.press(acuteCode, true, false).dead);
    EXPECT_EQ(keys.press(30, false, false).text, QStringLiteral("ü"));
    EXPECT_FALSE(keys.deadPending());
}

} // namespace
} // namespace tavora::typing
