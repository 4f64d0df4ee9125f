/*
 * Drives the trainer through its real widgets, from boot to a finished lesson, with preferences in
 * a temporary folder, a hand-moved clock and the sounds switched off. The fixture opens a view,
 * waits for its boot, enters a lesson through the home screen and sends key events straight to it,
 * so a test can read the results as soon as a key returns. Looks are checked on grabbed images by
 * comparing pixels with the theme's colours. The last three tests need no fixture and cover dead
 * keys, sound players and the statistics' figures.
 */
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "home_screen.h"
#include "lesson_displays.h"
#include "lesson_screen.h"
#include "model/course_catalogue.h"
#include "model/desktop_dead_keys.h"
#include "settings_screen.h"
#include "src/core/clock.h"
#include "src/core/preferences.h"
#include "src/shared/widgets/page_stack.h"
#include "stats_screen.h"
#include "tests/support/test_support.h"
#include "trainer_app_bar.h"
#include "trainer_keyboard.h"
#include "typing_practice.h"

namespace tavora::typing {
namespace {

using test::runUntil;

// GoogleTest makes a new fixture for each test, so no progress carries over between tests. Views
// opened within one test share its preferences and clock.
class TrainerScreens : public ::testing::Test {
protected:
    // Returns before the boot has run, because that waits for the event loop. The caller owns the
    // view and must delete it before the fixture's clock and preferences go.
    TypingPractice* open(bool unlockAll = false,
                         std::function<QList<Course>(CourseCatalogue&)> courses = {})
    {
        TypingPractice::Options options;
        options.hooks.unlockAll = unlockAll;
        // One entry is added per reported session, so the list's length tells how many were
        // reported.
        options.hooks.onSession = [this](TypingSessionResult r) { m_sessions.append(r.wpm); };
        options.onBack = [this] { ++m_backs; };
        options.preferences = &m_prefs;
        options.clock = &m_clock;
        options.sounds = false;
        options.buildCourses = std::move(courses);
        auto* practice = new TypingPractice(std::move(options));
        practice->resize(1100, 900);
        practice->show();
        return practice;
    }
    TypingPractice* booted(bool unlockAll = false)
    {
        TypingPractice* practice = open(unlockAll);
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value. A boot that fails therefore shows up again in whatever the test does
        // next.
        EXPECT_TRUE(runUntil([practice] { return practice->booted(); }));
        practice->navigator()->setTransitionDuration(0);
        return practice;
    }
    // Both indices count from zero. The result is null if something other than a lesson ends up on
    // top.
    LessonScreen* lesson(TypingPractice* practice, int unit, int lesson)
    {
        practice->home()->openLesson(unit, lesson);
        auto* screen = qobject_cast<LessonScreen*>(practice->navigator()->top());
        EXPECT_NE(screen, nullptr);
        return screen;
    }
    // sendEvent delivers at once, so the effects are there when this returns, and neither focus
    // nor an active window is needed. A key of 0 with a text stands for a plain character; the
    // scan code matters to the mode that reads keys by position.
    static void press(QWidget* target, int key, const QString& text, quint32 scanCode = 0,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent down(QEvent::KeyPress, key, modifiers, scanCode, 0, 0, text);
        QCoreApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers, scanCode, 0, 0, text);
        QCoreApplication::sendEvent(target, &up);
    }

    // Declared before the preferences, whose path is taken from it; destruction runs the other
    // way, so the preferences go before their folder.
    QTemporaryDir m_dir;
    Preferences m_prefs{m_dir.filePath(QStringLiteral("prefs.ini"))};
    FakeClock m_clock;
    QList<double> m_sessions;
    int m_backs = 0;
};

TEST_F(TrainerScreens, AFailedBootShowsTheErrorWithRetryAndBack)
{
    int attempts = 0;
    std::unique_ptr<TypingPractice> practice(open(false, [&attempts](CourseCatalogue& catalogue) {
        // The first call throws and later calls build the real courses, so the view can only boot
        // if Retry calls the builder again.
        if (++attempts == 1)
            throw std::runtime_error("No course could be built.");
        return catalogue.buildCourses();
    }));
    // The text stays empty while the busy page is up, so a non-empty one means the boot has ended
    // in failure.
    ASSERT_TRUE(runUntil([&] { return !practice->bootError().isEmpty(); }));
    EXPECT_EQ(practice->bootError(), QStringLiteral("No course could be built."));
    EXPECT_FALSE(practice->booted());
    QTest::mouseClick(practice->backButton(), Qt::LeftButton);
    EXPECT_EQ(m_backs, 1);
    QTest::mouseClick(practice->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return practice->booted(); }));
    EXPECT_NE(practice->home(), nullptr);
}

TEST_F(TrainerScreens, EachOpeningOwnsItsSoundsAndStoresAndReleasesThem)
{
    auto* first = booted();
    // A QPointer turns null when its object is deleted, which lets the test see afterwards what
    // went with the view.
    QPointer<SoundService> sound = first->sound();
    QPointer<HomeScreen> home = first->home();
    ASSERT_TRUE(sound);
    // Opened while the first view is still alive, so different addresses really mean different
    // objects and not reused memory.
    auto* second = booted();
    EXPECT_NE(second->sound(), sound.data());
    EXPECT_NE(&second->session()->progress, &first->session()->progress);
    delete first;
    EXPECT_FALSE(sound);
    EXPECT_FALSE(home);
    delete second;
}

TEST_F(TrainerScreens, FirstLessonTypedWithMistakesRecordsOnceAndUnlocksTheNext)
{
    std::unique_ptr<TypingPractice> practice(booted());
    HomeScreen* home = practice->home();
    const QList<PathRow> before = home->path()->rows();
    // Row 2 is the lesson that finishing the first one must unlock; the lesson typed here is row
    // 1, as the checks at the end show.
    ASSERT_FALSE(before[2].unlocked);
    LessonScreen* screen = lesson(practice.get(), 0, 0);
    // Keys must arrive as plain key events, so neither the attribute nor the query may offer an
    // input method.
    EXPECT_FALSE(screen->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_FALSE(screen->inputMethodQuery(Qt::ImEnabled).toBool());
    LessonRunner& runner = screen->runner();
    const int exercises = runner.exerciseCount();
    for (int e = 0; e < exercises; ++e) {
        const QString text = runner.engine().exercise().text;
        // The wrong key does not move the exercise on: the whole text still has to be typed after
        // it. This needs a text that does not begin with x.
        press(screen, Qt::Key_X, QStringLiteral("x")); // a mistake
        press(screen, Qt::Key_Shift, QString());       // neither types nor counts
        for (QChar c : text)
            press(screen, 0, QString(c));
        ASSERT_TRUE(runner.showingResults()) << e;
        ASSERT_NE(screen->resultsCard(), nullptr);
        EXPECT_EQ(runner.engine().errors(), 1);
        EXPECT_FALSE(screen->resultsCard()->problemKeyTexts().isEmpty());
        // Keys while the card is up do not count.
        press(screen, 0, QStringLiteral("f"));
        // A text of 20 letters gives 21 presses: the letters and the one mistake. Shift and the f
        // typed over the card add nothing.
        EXPECT_EQ(runner.engine().presses(), text.size() + 1);
        QPushButton* next = screen->resultsCard()->nextButton();
        EXPECT_EQ(next->text(), e + 1 < exercises ? QStringLiteral("Next") : QStringLiteral("Finish"));
        QTest::mouseClick(next, Qt::LeftButton);
    }
    ASSERT_TRUE(runUntil([&] { return practice->navigator()->top() == home; }));
    // One session is reported per exercise, not one per lesson.
    EXPECT_EQ(m_sessions.size(), exercises);
    EXPECT_TRUE(home->path()->rows()[2].unlocked);
    EXPECT_TRUE(home->path()->rows()[1].complete);
    // section(' ', 2) keeps what follows the second space, so "7 / 120" yields "120" and is
    // compared with "0 / 120". The check asks for some stars without fixing the total.
    EXPECT_NE(home->starCount()->text(), QStringLiteral("0 / ") + home->starCount()->text().section(' ', 2));
    // The path is taller than the window and scrolls.
    EXPECT_GT(home->path()->height(), 2000);
}

TEST_F(TrainerScreens, RetryStartsTheExerciseAgainAndLosingTheWindowStopsTheClock)
{
    std::unique_ptr<TypingPractice> practice(booted());
    LessonScreen* screen = lesson(practice.get(), 0, 0);
    LessonRunner& runner = screen->runner();
    const QString text = runner.engine().exercise().text;
    // One letter puts the exercise under way before the clock is moved.
    press(screen, 0, text.left(1));
    m_clock.advance(std::chrono::seconds(2));
    QEvent deactivate(QEvent::WindowDeactivate);
    // Sent straight to the screen, so the test does not depend on a window manager taking the
    // focus away.
    QCoreApplication::sendEvent(screen, &deactivate);
    m_clock.advance(std::chrono::minutes(5));
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(screen, &activate);
    // Two seconds passed before the window was lost and five minutes while it was away. The result
    // must be 2 seconds, not 302.
    EXPECT_EQ(runner.engine().elapsed(), std::chrono::seconds(2));
    for (QChar c : text.mid(1))
        press(screen, 0, QString(c));
    ASSERT_NE(screen->resultsCard(), nullptr);
    QTest::mouseClick(screen->resultsCard()->retryButton(), Qt::LeftButton);
    EXPECT_FALSE(runner.showingResults());
    // The counters start over while the index stays at 0: Retry repeats the exercise and does not
    // move on.
    EXPECT_EQ(runner.engine().presses(), 0);
    EXPECT_EQ(runner.index(), 0);
}

// The physical-position mode, with the scan codes an X11 desktop reports.
TEST_F(TrainerScreens, KeysByPositionTypeKoreanArabicAndHebrewOnAnyDesktopLayout)
{
    for (const char* id : {"ko", "ar", "he"}) {
        std::unique_ptr<TypingPractice> practice(booted(true));
        practice->session()->settings.setCourseId(QString::fromLatin1(id));
        LessonScreen* screen = lesson(practice.get(), 0, 0);
        ASSERT_TRUE(screen->physicalMode()) << id;
        LessonRunner& runner = screen->runner();
        // Built from the layout the lesson shows, and used backwards here: the test looks for the
        // scan code that yields the wanted character.
        PhysicalKeys keys(runner.shownLayout());
        // Six characters are enough; a shorter exercise ends the loop earlier, when no character
        // is expected any more.
        for (int typed = 0; typed < 6 && runner.engine().expectedChar(); ++typed) {
            const QString expected(*runner.engine().expectedChar());
            quint32 code = 0;
            bool shift = false;
            // Tries codes 10 to 99, each without and then with shift. The first match wins: the
            // test for a zero code inside the inner loop keeps the shifted try from replacing a
            // plain match.
            for (quint32 c = 10; c < 100 && !code; ++c)
                for (bool s : {false, true})
                    if (const KeyCap* key = keys.keyAt(c);
                        !code && key && PhysicalKeys::characterOf(*key, s, false) == expected) {
                        code = c;
                        shift = s;
                    }
            ASSERT_NE(code, 0u) << id << " " << expected.toStdString();
            // The desktop's own layout makes a Latin letter of it.
            press(screen, Qt::Key_A, QStringLiteral("a"), code,
                  shift ? Qt::ShiftModifier : Qt::NoModifier);
        }
        EXPECT_EQ(runner.engine().errors(), 0) << id;
        EXPECT_GT(runner.engine().correctChars(), 0) << id;
        // Arabic and Hebrew must be marked right to left; Korean is exempt.
        EXPECT_TRUE(runner.course().rtl || QLatin1String(id) == QLatin1String("ko"));
    }
}

// Measures the painted text: the gap between words must be clearly wider than the one between
// letters, and the title's ink must begin near the left edge although its text runs right to left.
TEST_F(TrainerScreens, RightToLeftWordsReadAsWordsAndTheTitleStaysByTheBackButton)
{
    std::unique_ptr<TypingPractice> practice(booted(true));
    practice->session()->settings.setCourseId(QStringLiteral("he"));
    LessonScreen* screen = nullptr;
    // The first lesson of words.
    const Curriculum& curriculum = *practice->session()->course().curriculum;
    // Both loops also test for a found screen, so the search stops at the first lesson of words
    // and opens just that one.
    for (int u = 0; u < curriculum.units.size() && !screen; ++u)
        for (int l = 0; l < curriculum.units[u].lessons.size() && !screen; ++l)
            if (curriculum.units[u].lessons[l].type == LessonType::words)
                screen = lesson(practice.get(), u, l);
    ASSERT_NE(screen, nullptr);
    const QString text = screen->runner().engine().exercise().text;
    const int space = static_cast<int>(text.indexOf(QLatin1Char(' ')));
    // With the space at index 3 or later, letters 0, 1 and 2 belong to the same word, as the
    // measurements below assume.
    ASSERT_GE(space, 3) << text.toStdString();
    ExerciseView* view = screen->exerciseView();
    // The boxes depend on the view's width, so the layout has to settle before they are read.
    ASSERT_TRUE(runUntil([&] { return view->width() > 300; }));
    const QList<QRectF> boxes = view->segmentBoxes();
    ASSERT_GT(boxes.size(), space + 1);
    // Right to left: each next letter sits left of the last one.
    EXPECT_LT(boxes[1].right(), boxes[0].left() + 0.5);
    // The blank columns of the text line, between the second letter and the next word.
    const QImage shot = view->grab().toImage();
    // The corner pixel stands for the background that the columns are compared with.
    const QColor paper = shot.pixelColor(2, 2);
    // A column is blank if no pixel within the second letter's height differs from the background
    // by more than 60 of 255 steps of lightness. Faint marks therefore pass as blank.
    const auto blank = [&](int x) {
        for (int y = int(boxes[1].top()); y < int(boxes[1].bottom()); ++y)
            if (std::abs(shot.pixelColor(x, y).lightness() - paper.lightness()) > 60)
                return false;
        return true;
    };
    // Widens from the starting column in both directions while the next column is blank. A start
    // at 100 with blank columns 97 to 105 gives 9; a start on ink gives 0.
    const auto gapAround = [&](double at) {
        int left = int(at);
        int right = int(at);
        while (left > 0 && blank(left - 1))
            --left;
        while (right < shot.width() - 1 && blank(right + 1))
            ++right;
        return blank(int(at)) ? right - left + 1 : 0;
    };
    // Running right to left, the third letter lies left of the second, so the seam is between the
    // second's left edge and the third's right edge.
    const int letterGap = gapAround((boxes[1].left() + boxes[2].right()) / 2);
    const int wordGap = gapAround(boxes[space].center().x());
    // Joined letters may have a gap of 0; counting it as 1 still asks for a word gap of more than
    // 3 columns.
    EXPECT_GT(wordGap, 3 * std::max(letterGap, 1)) << letterGap << " " << wordGap;

    QLabel* title = screen->appBar()->title();
    ASSERT_TRUE(title->text().isRightToLeft());
    const QImage bar = title->grab().toImage();
    // Starts at the full width, so a title without visible ink fails the check below instead of
    // passing it.
    int firstInk = bar.width();
    const QColor back = bar.pixelColor(bar.width() - 1, 0);
    for (int x = 0; x < bar.width() && firstInk == bar.width(); ++x)
        for (int y = 0; y < bar.height(); ++y)
            if (std::abs(bar.pixelColor(x, y).lightness() - back.lightness()) > 60) {
                firstInk = x;
                break;
            }
    EXPECT_LT(firstInk, bar.width() / 4) << "of " << bar.width();
}

TEST_F(TrainerScreens, TheDesktopsDeadKeysKeepWorkingWithoutKeysByPosition)
{
    std::unique_ptr<TypingPractice> practice(booted(true));
    practice->session()->settings.setCourseId(QStringLiteral("es"));
    // A Spanish lesson whose exercise needs an accented letter.
    const Course& course = practice->session()->course();
    for (int u = 0; u < course.curriculum->units.size(); ++u)
        for (int l = 0; l < course.curriculum->units[u].lessons.size(); ++l) {
            const Lesson& lesson = course.curriculum->units[u].lessons[l];
            // value(0) gives a default exercise for an empty list, so such a lesson is passed over
            // without an index error.
            const QString text = lesson.exercises.value(0).text;
            if (lesson.timeLimitSeconds || !text.startsWith(QStringLiteral("é")))
                continue;
            // The local variable named lesson hides the helper, hence this->.
            LessonScreen* screen = this->lesson(practice.get(), u, l);
            ASSERT_FALSE(screen->physicalMode());
            // The letter é takes two strokes on this layout, so the accent key is lit first and
            // the e once the accent is waiting.
            EXPECT_EQ(screen->keyboard()->litKeyIds(), QStringList{QStringLiteral("acute")});
            press(screen, Qt::Key_Shift, QString());
            EXPECT_FALSE(screen->runner().composeArmed());
            press(screen, Qt::Key_Dead_Acute, QString());
            EXPECT_TRUE(screen->runner().composeArmed());
            EXPECT_EQ(screen->keyboard()->litKeyIds(), QStringList{QStringLiteral("e")});
            // The input method is off, so the lesson composes the desktop's dead key itself.
            press(screen, Qt::Key_E, QStringLiteral("e"));
            EXPECT_FALSE(screen->runner().composeArmed());
            // Two keys were pressed, but the composed é counts as one correct character.
            EXPECT_EQ(screen->runner().engine().correctChars(), 1);
            EXPECT_EQ(screen->runner().engine().errors(), 0);
            return;
        }
    // Without a matching exercise nothing was tested, so the test reports a skip and not a pass.
    GTEST_SKIP() << "no Spanish exercise starts with é";
}

TEST_F(TrainerScreens, OnScreenKeyboardLatchesAndDeadKeys)
{
    QStringList typed;
    int dead = 0;
    VirtualKeyboard spanish(KeyboardLayout::byId(LayoutId::qwertyEs),
                            [&typed](const QString& c) { typed.append(c); }, [&dead] { ++dead; });
    // Traced through: acute and e give é; acute and x give a bare x, since they do not combine;
    // shifted acute is the diaeresis, so u becomes ü; shift and a give A. Tab and caps type
    // nothing.
    spanish.tap(QStringLiteral("acute"));
    spanish.tap(QStringLiteral("e"));
    spanish.tap(QStringLiteral("acute"));
    spanish.tap(QStringLiteral("x"));
    // The latch serves one key. The accent uses it up, so the following u comes out as ü and not
    // Ü.
    spanish.tap(QStringLiteral("shiftLeft"));
    spanish.tap(QStringLiteral("acute"));
    spanish.tap(QStringLiteral("u"));
    spanish.tap(QStringLiteral("shiftLeft"));
    spanish.tap(QStringLiteral("a"));
    spanish.tap(QStringLiteral("tab"));
    spanish.tap(QStringLiteral("caps"));
    EXPECT_EQ(typed, (QStringList{"é", "x", "ü", "A"}));
    // The accent key was tapped three times, twice plain and once shifted, and each tap calls the
    // dead-key callback.
    EXPECT_EQ(dead, 3);
    VirtualKeyboard german(KeyboardLayout::byId(LayoutId::qwertz),
                           [&typed](const QString& c) { typed.append(c); }, {});
    // Both keyboards append to this list, so the Spanish letters are cleared away first.
    typed.clear();
    german.tap(QStringLiteral("ue"));
    german.tap(QStringLiteral("altgr"));
    german.tap(QStringLiteral("q"));
    EXPECT_EQ(typed, (QStringList{"ü", "@"}));
    // A target that needs a modifier lights two keys: AltGr with q for @, and for A the shift on
    // the opposite side from the letter.
    german.setTarget(KeyboardLayout::byId(LayoutId::qwertz).resolve(QStringLiteral("@")));
    EXPECT_EQ(german.litKeyIds(), (QStringList{"q", "altgr"}));
    german.setTarget(KeyboardLayout::byId(LayoutId::qwertz).resolve(QStringLiteral("A")));
    EXPECT_EQ(german.litKeyIds(), (QStringList{"a", "shiftRight"}));
}

TEST_F(TrainerScreens, KeysChangeTheirLookOverTwoHundredMillisecondsOnTheClock)
{
    using std::chrono::milliseconds;
    const KeyboardLayout& layout = KeyboardLayout::byId(LayoutId::qwerty);
    VirtualKeyboard keys(layout, {}, {});
    keys.setClock(&m_clock);
    // The size is fixed here because the pixel checks below work out the key positions from the
    // width.
    keys.resize(760, keys.heightForWidth(760));
    // The change begins at the clock's present time, so the level is still 0 until the clock
    // moves.
    keys.setTarget(layout.resolve(QStringLiteral("a")));
    EXPECT_DOUBLE_EQ(keys.litLevel(QStringLiteral("a")), 0.0);
    m_clock.advance(milliseconds(100));
    EXPECT_NEAR(keys.litLevel(QStringLiteral("a")), 0.5, 0.01);
    // The next key lights while the last one is still on its way: each starts from where it is.
    keys.setTarget(layout.resolve(QStringLiteral("P")));
    m_clock.advance(milliseconds(100));
    // The a had reached 0.5 when the target changed. It fades from there to 0 over a full 200 ms,
    // so halfway through it stands at 0.25.
    EXPECT_NEAR(keys.litLevel(QStringLiteral("a")), 0.25, 0.01);
    EXPECT_NEAR(keys.litLevel(QStringLiteral("p")), 0.5, 0.01);
    EXPECT_NEAR(keys.litLevel(QStringLiteral("shiftLeft")), 0.5, 0.01);
    // The last frame falls due within one frame of the end.
    m_clock.advance(milliseconds(120));
    // Exact comparisons: a finished change must land on 0 or 1 and not merely near it. The p began
    // 220 ms ago, 20 ms more than it needs.
    EXPECT_EQ(keys.litLevel(QStringLiteral("a")), 0.0);
    EXPECT_EQ(keys.litLevel(QStringLiteral("p")), 1.0);
    EXPECT_FALSE(keys.animating());
    EXPECT_EQ(m_clock.pendingCount(), 0) << "no frames are asked for once the keys are still";
    // At the end the lit key is filled with the accent and the latched shift is tinted.
    keys.tap(QStringLiteral("shiftRight"));
    EXPECT_DOUBLE_EQ(keys.latchLevel(QStringLiteral("shiftRight")), 0.0);
    m_clock.advance(milliseconds(250));
    EXPECT_EQ(keys.latchLevel(QStringLiteral("shiftRight")), 1.0);
    const QImage shot = keys.grab().toImage();
    // Repeats the keyboard's own geometry: rows are centred, neighbours are 4 pixels apart, and a
    // key is 1.15 units high, held between 34 and 58. A unit of 40 gives keys of 46 and rows 50
    // apart. The point lies just inside the key's left edge at mid height, where the fill must be
    // plain for the colour checks. An unknown id gives the top left corner.
    const auto centreOf = [&](const QString& id) {
        const double unit = keyboardUnit(keys.width());
        int row = 0;
        for (const KeyRow& r : layout.rows()) {
            double width = 0;
            for (const KeyCap& k : r)
                width += keyWidthFor(unit, k.width) + 4;
            double x = std::max(0.0, (keys.width() - width) / 2);
            for (const KeyCap& k : r) {
                const double w = keyWidthFor(unit, k.width);
                if (k.id == id) {
                    const double h = std::clamp(1.15 * unit, 34.0, 58.0);
                    return QPoint(int(x + 2 + 4), int(row * (h + 4) + 2 + h / 2));
                }
                x += w + 4;
            }
            ++row;
        }
        return QPoint();
    };
    EXPECT_EQ(shot.pixelColor(centreOf(QStringLiteral("p"))), QColor(trainerlook::kBrand));
    const QColor tint = shot.pixelColor(centreOf(QStringLiteral("shiftRight")));
    EXPECT_GT(tint.blue(), tint.red() + 20) << "the latched shift is tinted with the accent";
    // The a has faded out completely, so its fill is plain white again.
    EXPECT_EQ(shot.pixelColor(centreOf(QStringLiteral("a"))), QColor(Qt::white));
}

TEST_F(TrainerScreens, NarrowWidthsNeverGiveNegativeKeysOrCrashThePath)
{
    // A 420-pixel window: the captions shrink to fit their keys.
    const double unit = keyboardUnit(356);
    // Makes sure that the width really falls in the compact range before the captions are
    // measured.
    EXPECT_LT(unit, kCompactUnit);
    QFont base;
    base.setPointSizeF(8.5);
    for (const KeyRow& row : KeyboardLayout::byId(LayoutId::qwertz).rows())
        for (const KeyCap& key : row) {
            // The 4 pixels of gap between keys are not available to the caption.
            const double w = keyWidthFor(unit, key.width) - 4;
            EXPECT_LE(QFontMetricsF(fitCaption(base, key.label, w)).horizontalAdvance(key.label),
                      w)
                << key.id.toStdString();
        }
    // Widths with no room for keys give a unit of 0 and not a negative one, which would carry over
    // into the key widths.
    EXPECT_EQ(keyboardUnit(10), 0);
    EXPECT_EQ(keyboardUnit(64), 0);
    EXPECT_GE(keyWidthFor(keyboardUnit(20), 0.5), 0);
    VirtualKeyboard keys(KeyboardLayout::byId(LayoutId::qwerty), {}, {});
    std::unique_ptr<TypingPractice> practice(booted());
    for (int width : {30, 100, 145, 146, 300}) {
        keys.resize(width, 200);
        // grab() paints at once, so the drawing code itself runs at each of these widths.
        EXPECT_FALSE(keys.grab().isNull());
        practice->home()->path()->resize(width, 600);
        EXPECT_FALSE(practice->home()->path()->grab().isNull()) << width;
    }
}

TEST_F(TrainerScreens, ANarrowWindowShortensTheTitleInsteadOfCuttingIt)
{
    std::unique_ptr<TypingPractice> practice(booted());
    practice->resize(420, 800);
    QLabel* title = practice->home()->findChild<TrainerAppBar*>()->title();
    // The title is shortened after the resize has been handled, so the test waits for the text to
    // change.
    ASSERT_TRUE(runUntil([&] { return title->text() != QStringLiteral("Typing Tutor"); }));
    // U+2026 is the ellipsis that marks a shortened title.
    EXPECT_TRUE(title->text().endsWith(QChar(0x2026))) << title->text().toStdString();
    EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), title->width());
    practice->resize(1100, 800);
    // The label holds the shortened text, so the full title has to be kept elsewhere to come back
    // when there is room.
    EXPECT_TRUE(runUntil([&] { return title->text() == QStringLiteral("Typing Tutor"); }));
}

TEST_F(TrainerScreens, SettingsSwitchTheVariantAndTheLookAndStatsStartEmpty)
{
    std::unique_ptr<TypingPractice> practice(booted());
    TrainerSession& session = *practice->session();
    practice->home()->openStats();
    auto* stats = qobject_cast<StatsScreen*>(practice->navigator()->top());
    ASSERT_NE(stats, nullptr);
    EXPECT_TRUE(stats->showsEmptyHint());
    // The first tile is left out of the comparison. With nothing typed, one figure shows a dash
    // instead of a number.
    EXPECT_EQ(stats->tileValues().mid(1), (QStringList{"0", "0", "—", "0s", "0"}));
    practice->navigator()->pop();
    practice->home()->openSettings();
    auto* settings = qobject_cast<SettingsScreen*>(practice->navigator()->top());
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->segment(QStringLiteral("auto"))->isChecked());
    QTest::mouseClick(settings->segment(QStringLiteral("windows")), Qt::LeftButton);
    EXPECT_EQ(session.settings.keyboardOs(), QStringLiteral("windows"));
    // The choice must reach the stored preferences as well as the running session.
    EXPECT_EQ(m_prefs.getString(QLatin1String(SettingsStore::kKeyboardOsKey)), QStringLiteral("windows"));
    settings->darkSwitch()->click();
    EXPECT_TRUE(session.settings.darkMode());
    EXPECT_TRUE(session.colors().dark);
    settings->soundSwitch()->click();
    // The switch changes the setting; the view hears of it through the settings store's signal and
    // passes it on to the sounds.
    EXPECT_FALSE(practice->sound()->enabled());
    // The switches in the dark look: on is the accent, off is the dark card.
    const QImage page = settings->grab().toImage();
    // Translates the middle of a widget into the coordinates of the grabbed page.
    const auto middleOf = [&](QWidget* w) {
        return page.pixelColor(w->mapTo(settings, w->rect().center()));
    };
    EXPECT_EQ(middleOf(settings->darkSwitch()), QColor(trainerlook::kBrand));
    EXPECT_LT(middleOf(settings->soundSwitch()).lightness(), 80);
    // The line between the two switches is the look's grid line, not the desktop's shadow.
    auto* divider = settings->findChild<QWidget*>(QStringLiteral("typingDivider"));
    ASSERT_NE(divider, nullptr);
    EXPECT_EQ(page.pixelColor(divider->mapTo(settings, divider->rect().center())),
              trainerlook::trainerColors(true).gridLine);
    // The lesson's progress track in the dark look is dark: an empty bar must not read as full.
    practice->navigator()->pop();
    LessonScreen* screen = lesson(practice.get(), 0, 0);
    StatsBar* figures = screen->statsBar();
    ASSERT_TRUE(runUntil([&] { return figures->width() > 100; }));
    const QImage bar = figures->grab().toImage();
    // Nothing has been typed yet, so a point near the right end of the bar shows the empty track.
    EXPECT_EQ(bar.pixelColor(bar.width() - 40, 70), trainerlook::trainerColors(true).highestSurface);
    EXPECT_EQ(QColor(trainerlook::kTrack), trainerlook::trainerColors(false).highestSurface);
}

TEST_F(TrainerScreens, TheCoursePickerFollowsTheTrainersLook)
{
    std::unique_ptr<TypingPractice> practice(booted());
    TrainerSession& session = *practice->session();
    // The same menu serves both looks, so the second round checks that a menu already shown in the
    // dark look turns light.
    QMenu* menu = practice->home()->courseMenu();
    for (bool dark : {true, false}) {
        session.settings.setDarkMode(dark);
        // popup() returns at once, unlike exec(), so the test can go on while the menu is open.
        menu->popup(practice->mapToGlobal(QPoint(20, 20)));
        ASSERT_TRUE(runUntil([menu] { return menu->isVisible(); }));
        ASSERT_FALSE(menu->actions().isEmpty());
        const QImage shot = menu->grab().toImage();
        // Inside the frame, left of the first item's text.
        const QColor back = shot.pixelColor(4, shot.height() / 2);
        // Taken from the palette, because the edges of painted letters blend with the background.
        const QColor text = menu->palette().color(QPalette::WindowText);
        menu->hide();
        const trainerlook::TrainerColors colors = trainerlook::trainerColors(dark);
        EXPECT_LT(std::abs(back.lightness() - colors.card.lightness()), 12) << dark;
        EXPECT_LT(std::abs(text.lightness() - colors.ink.lightness()), 12) << dark;
    }
    // The long path scrolls with a bar in the dark look too.
    session.settings.setDarkMode(true);
    QScrollBar* bar = nullptr;
    for (QScrollBar* b : practice->home()->findChildren<QScrollBar*>())
        if (b->orientation() == Qt::Vertical && b->isVisible())
            bar = b;
    ASSERT_NE(bar, nullptr);
    const QImage shot = bar->grab().toImage();
    // The brightest pixel of the whole bar is what counts, so a light handle or groove would fail
    // the check.
    int brightest = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            brightest = std::max(brightest, shot.pixelColor(x, y).lightness());
    EXPECT_LT(brightest, 110);
}

TEST_F(TrainerScreens, ResetAsksFirstAndClearsProgressButNotSettings)
{
    std::unique_ptr<TypingPractice> practice(booted());
    TrainerSession& session = *practice->session();
    ExerciseResult result;
    result.stars = 4;
    result.keyStats.insert(QStringLiteral("f"), KeyStat{3, 0});
    const Lesson& first = session.course().curriculum->units[0].lessons[0];
    // Written straight into the store under the English course, which spares typing a lesson; the
    // check after Cancel confirms that the session sees it.
    session.progress.record(QStringLiteral("en"), first.exercises[0].id, result);
    session.settings.setDarkMode(true);
    practice->home()->openSettings();
    auto* settings = qobject_cast<SettingsScreen*>(practice->navigator()->top());
    ASSERT_NE(settings, nullptr);
    // Clicks the reset button, then looks for a visible button with the given label and clicks
    // that. The reset button itself is left out, so it cannot be taken for the dialog's answer. A
    // fatal assertion in here ends this lambda, not the test.
    auto answer = [&](const QString& label) {
        QTest::mouseClick(settings->resetButton(), Qt::LeftButton);
        QPushButton* button = nullptr;
        ASSERT_TRUE(runUntil([&] {
            for (QPushButton* b : practice->findChildren<QPushButton*>())
                if (b != settings->resetButton() && b->text() == label && b->isVisible())
                    button = b;
            return button != nullptr;
        }));
        QTest::mouseClick(button, Qt::LeftButton);
        test::drainEvents();
    };
    answer(QStringLiteral("Cancel"));
    // Cancel must leave the four recorded stars alone.
    EXPECT_EQ(session.state.lessonStars(first), 4);
    answer(QStringLiteral("Reset"));
    EXPECT_TRUE(runUntil([&] { return session.state.lessonStars(first) == 0; }));
    EXPECT_TRUE(session.settings.darkMode());
    // Resetting removes the stored entry altogether, while the dark look set earlier stays.
    EXPECT_FALSE(m_prefs.contains(QLatin1String(ProgressStore::kKey)));
}

TEST(DesktopDeadKeysTest, ADeadKeyAccentsTheNextLetter)
{
    // Besides the accented letters, two fallbacks: a letter that does not take the accent comes
    // out bare, and a space gives the accent itself.
    struct {
        int dead;
        const char* text;
        const char* typed;
    } const cases[] = {
        {Qt::Key_Dead_Acute, "e", "é"},      {Qt::Key_Dead_Acute, "E", "É"},
        {Qt::Key_Dead_Grave, "a", "à"},      {Qt::Key_Dead_Circumflex, "o", "ô"},
        {Qt::Key_Dead_Diaeresis, "u", "ü"},  {Qt::Key_Dead_Tilde, "n", "ñ"},
        {Qt::Key_Dead_Cedilla, "c", "ç"},    {Qt::Key_Dead_Acute, "x", "x"},
        {Qt::Key_Dead_Acute, " ", "´"},      {Qt::Key_Dead_Circumflex, " ", "^"},
    };
    for (const auto& c : cases) {
        DesktopDeadKeys keys;
        EXPECT_TRUE(keys.press(c.dead));
        EXPECT_EQ(keys.compose(QString::fromUtf8(c.text)), QString::fromUtf8(c.typed)) << c.typed;
        // The accent is used up by one letter, so the e that follows is plain, even after a pair
        // that did not combine.
        EXPECT_FALSE(keys.waiting());
        EXPECT_EQ(keys.compose(QStringLiteral("e")), QStringLiteral("e"));
    }
    DesktopDeadKeys keys;
    // Shift is not a dead key; false tells the caller that the press was not taken.
    EXPECT_FALSE(keys.press(Qt::Key_Shift));
    EXPECT_FALSE(keys.waiting());
}

TEST(SoundServiceTest, KeyPlayersTakeTurnsAndTheSwitchSilencesThem)
{
    // The files do not exist on purpose: counting and turns must work without a playable sound.
    SoundService sound(QUrl::fromLocalFile(QStringLiteral("/nonexistent/key.wav")),
                       QUrl::fromLocalFile(QStringLiteral("/nonexistent/error.wav")));
    sound.init();
    EXPECT_EQ(sound.playerCount(), 5);
    QList<int> order;
    for (int i = 0; i < 5; ++i) {
        sound.key();
        order.append(sound.nextKey());
    }
    // The turn wraps after four players, so one of the five takes no part in the key sounds.
    EXPECT_EQ(order, (QList<int>{1, 2, 3, 0, 1}));
    sound.error(); // an unreadable sound plays nothing and fails nothing
    sound.setEnabled(false);
    sound.key();
    // A silenced key does not use up a turn: the index stays at the 1 it had before.
    EXPECT_EQ(sound.nextKey(), 1);
    sound.dispose();
    EXPECT_EQ(sound.playerCount(), 0);
}

TEST(StatsFigures, TimesAndWeakestKeys)
{
    using namespace std::chrono_literals;
    EXPECT_EQ(formatStatsTime(0ms), QStringLiteral("0s"));
    EXPECT_EQ(formatStatsTime(42s), QStringLiteral("42s"));
    // 187 seconds are 3 minutes and 7 seconds; 3900 seconds are 65 minutes, shown as hours and
    // minutes.
    EXPECT_EQ(formatStatsTime(187s), QStringLiteral("3m 7s"));
    EXPECT_EQ(formatStatsTime(3900s), QStringLiteral("1h 5m"));
    EXPECT_EQ(formatClock(65s), QStringLiteral("01:05"));
    // Part seconds are cut off, not rounded: 47.7 seconds show as 47.
    EXPECT_EQ(formatClock(47700ms), QStringLiteral("00:47"));
    // No typing counts as full accuracy, which also avoids dividing by zero. The next case is
    // about 99.6 percent and rounds up to 100.
    EXPECT_EQ(accuracyText(0, 0), QStringLiteral("100%"));
    EXPECT_EQ(accuracyText(250, 1), QStringLiteral("100%"));
    AggregateStats stats;
    // The a was missed every time but pressed just three times, too few to be listed, although its
    // error rate is the highest here.
    stats.keyPresses.insert(QStringLiteral("a"), 3);
    stats.keyErrors.insert(QStringLiteral("a"), 3);
    stats.keyPresses.insert(QStringLiteral("b"), 4);
    stats.keyErrors.insert(QStringLiteral("b"), 1);
    // The keys c to k get 10 presses each and 1 to 9 errors, so k is the weakest at 90 percent.
    // More keys qualify than the list's limit of eight.
    for (int i = 0; i < 9; ++i) {
        const QString key(QChar('c' + i));
        stats.keyPresses.insert(key, 10);
        stats.keyErrors.insert(key, i + 1);
    }
    const QList<QPair<QString, double>> weak = weakestKeys(stats);
    ASSERT_EQ(weak.size(), 8);
    EXPECT_EQ(weak.first().first, QStringLiteral("k"));
    for (const auto& [key, rate] : weak)
        EXPECT_NE(key, QStringLiteral("a"));
    // The colour stops changing at an error rate of one half at the latest.
    EXPECT_EQ(KeyboardHeatmap::heat(0.5), KeyboardHeatmap::heat(0.9));
}

} // namespace
} // namespace tavora::typing
