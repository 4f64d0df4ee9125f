/*
 * Drives the three word game pages inside a real shell and window, with the compiled-in assets as
 * data. Most tests open a page, act through clicks, keys or page methods, then check the game
 * state, what the play record says and the result sheet. Sheets appear through the event loop, so
 * the tests wait with runUntil() before reading them. Expected answers come from the puzzle or
 * round itself, which keeps the tests independent of the day's content.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "category_sort/category_sort_page.h"
#include "find_country/find_country_page.h"
#include "find_country/world_map_projection.h"
#include "shell/game_shell.h"
#include "shell/games_test_fixture.h"
#include "src/shared/widgets/sheet.h"
#include "tests/support/test_support.h"
#include "word_ladder/word_ladder_page.h"

namespace tavora::games {
namespace {

using test::runUntil;

// Finished sheets are skipped because they can still be children of the window after closing;
// matching by name alone could return an old result. Null means no open sheet has that name, which
// is what the runUntil() conditions poll for.
Sheet* openGameSheet(QWidget& window, const char* name)
{
    for (Sheet* sheet : window.findChildren<Sheet*>(QString::fromLatin1(name)))
        if (!sheet->isDone())
            return sheet;
    return nullptr;
}

// A missing label gives an empty string, so the comparison fails with a readable message instead
// of dereferencing null. The sheet itself must not be null, hence the ASSERT before each use.
QString sheetText(Sheet* sheet, const char* label)
{
    auto* l = sheet->findChild<QLabel*>(QString::fromLatin1(label));
    return l ? l->text() : QString();
}

// Google Test builds a new fixture for each test, so play records and page state do not carry over
// from one test to the next.
class WordGamesPagesTest : public ::testing::Test, public GamesFixture {
protected:
    WordGamesPagesTest()
    {
        // Done in the constructor, before a test creates its page, so all three games start with
        // their rules counted as already seen.
        for (const char* id : {"country_map", "category_sort", "word_ladder"})
            play.markRulesSeen(QString::fromLatin1(id));
    }

    // The page in its shell, shown in the fixture's window.
    template <typename Page>
    Page* open(Page* page, const QString& title, const QString& id)
    {
        // The shell is a child of the fixture's window, and the page's own actions are handed to
        // it along with the page. Tests that need a different context for both have to build the
        // pair themselves.
        auto* shell = new GameShell(context(), title, page, page->actions(), id, &window);
        shell->resize(window.size());
        shell->show();
        m_shell = shell;
        // Delivers the pending show and layout events, so widgets have their real geometry before
        // a test clicks on them.
        QCoreApplication::processEvents();
        return page;
    }

    // Odd window sizes and a paint at each: nothing may crash.
    void squeeze()
    {
        // The list covers empty, tiny, very flat and very tall windows. It ends with a normal size
        // on purpose: the tests go on clicking afterwards and need the buttons laid out usably.
        for (QSize size : {QSize(0, 0), QSize(1, 1), QSize(37, 23), QSize(3000, 40),
                           QSize(60, 2000), QSize(900, 800)}) {
            m_shell->resize(size);
            // The layout must settle before grab(), which renders the widget and so runs the paint
            // code at that size.
            QCoreApplication::processEvents();
            (void)m_shell->grab();
        }
    }

    // Both assets are parsed for each test. A malformed file throws here and fails the test before
    // its body runs.
    std::shared_ptr<const WordLadderData> ladders =
        std::make_shared<const WordLadderData>(WordLadderData::fromAssets());
    std::shared_ptr<const GeoData> map = std::make_shared<const GeoData>(GeoData::readAsset());
    QWidget* m_shell = nullptr;
};

TEST_F(WordGamesPagesTest, TheLadderIsClimbedOnTheKeysAndRecorded)
{
    auto* page = open(new WordLadderPage(context(), ladders), QStringLiteral("Word Ladder"),
                      QStringLiteral("word_ladder"));
    squeeze();
    const WordLadderPuzzle& puzzle = page->game()->puzzle();
    // The page must pick its ladder by day number, by the same lookup as the data class.
    EXPECT_EQ(puzzle.start, ladders->ladderFor(page->dayNumber()).start);
    // Types just the rungs between start and target. With 4 steps the solution has 5 words, so
    // rows 1 to 3 are typed with 12 clicks. No row is selected in between: the game has to move to
    // the next row by itself after each good word.
    for (int i = 1; i < puzzle.steps; ++i)
        for (QChar letter : puzzle.solution[i])
            QTest::mouseClick(page->key(letter), Qt::LeftButton);
    // An ASSERT, because without a finished game the result sheet checked below would not come.
    ASSERT_TRUE(page->game()->finished());
    EXPECT_TRUE(play.playedToday(QStringLiteral("word_ladder")));
    EXPECT_EQ(play.streak(QStringLiteral("word_ladder")), 1);
    ASSERT_TRUE(runUntil([&] { return openGameSheet(window, "gameResultSheet") != nullptr; }));
    Sheet* sheet = openGameSheet(window, "gameResultSheet");
    EXPECT_EQ(sheetText(sheet, "resultTitle"), QStringLiteral("Ladder complete!"));
    EXPECT_TRUE(sheetText(sheet, "resultDetail").contains(QStringLiteral("no hints")));
    // Keys after the finish change nothing.
    page->typeLetter(u'a');
    page->backspace();
    // Row 1 still holds its solved word, so neither the letter nor the backspace got through.
    EXPECT_EQ(page->game()->word(1), puzzle.solution[1]);
}

TEST_F(WordGamesPagesTest, ShowAnswerRecordsNothingAndAddModeCapturesTheRowsWord)
{
    std::optional<CaptureWord> captured;
    GameContext withCapture = context();
    // The callback stands in for the save dialog: it keeps the word it was given and returns a
    // deck name at once. It writes through a reference, so the captured variable has to outlive
    // the page's use of the context.
    withCapture.capture = [&captured](QWidget*,
                                      CaptureWord word) -> QCoro::Task<std::optional<QString>> {
        captured = word;
        co_return QStringLiteral("Vocabulary");
    };
    auto* page = new WordLadderPage(withCapture, ladders);
    // Built by hand instead of with open(), since page and shell must both get the context that
    // carries the capture callback.
    auto* shell = new GameShell(withCapture, QStringLiteral("Word Ladder"), page, page->actions(),
                                QStringLiteral("word_ladder"), &window);
    shell->resize(window.size());
    shell->show();
    page->toggleAddMode();
    QTest::mouseClick(page->rowWidget(1), Qt::LeftButton);
    // The capture runs as a coroutine, so the test waits for its effect and does not expect it
    // right after the click.
    ASSERT_TRUE(runUntil([&] { return captured.has_value(); }));
    // Nothing has been typed, and for an empty row flashcardWord() falls back to the stored
    // solution word. That is the word expected on the card's front, in capitals.
    const QString word = page->game()->puzzle().solution[1];
    EXPECT_EQ(captured->front, word.toUpper());
    // A word without a clue is allowed and gives an empty back.
    EXPECT_EQ(captured->back, ladders->clueFor(word).value_or(QString()));
    EXPECT_EQ(captured->sourceLabel, QStringLiteral("Mind Games — Word Ladder"));
    EXPECT_FALSE(page->game()->finished()); // a tap in add mode only saves

    // Add mode is switched off again so that the reveal happens in normal play.
    page->toggleAddMode();
    page->reveal();
    EXPECT_TRUE(page->game()->revealed());
    // Revealing ends the game but must not count as having played today.
    EXPECT_FALSE(play.playedToday(QStringLiteral("word_ladder")));
    ASSERT_TRUE(runUntil([&] { return openGameSheet(window, "gameResultSheet") != nullptr; }));
    EXPECT_EQ(sheetText(openGameSheet(window, "gameResultSheet"), "resultDetail"),
              QStringLiteral("Revealed · not recorded"));
}

TEST_F(WordGamesPagesTest, CategorySortIsLostOnTheFourthMistakeAndWonOtherwise)
{
    auto* page = open(new CategorySortPage(context()), QStringLiteral("Category Sort"),
                      QStringLiteral("category_sort"));
    squeeze();
    const SortPuzzle& puzzle = page->game().puzzle();
    // Three of one group and one of another, four times.
    const QStringList wrong = {puzzle.groups[0].words[0], puzzle.groups[0].words[1],
                               puzzle.groups[0].words[2], puzzle.groups[1].words[0]};
    for (int i = 0; i < 4; ++i) {
        // Words may still be selected from the previous round, and clicking a selected one would
        // toggle it off. Clicking just the missing ones gives the same four words each time.
        for (const QString& w : wrong)
            if (!page->game().isSelected(w))
                QTest::mouseClick(page->wordButton(w), Qt::LeftButton);
        QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        // The hint is checked after the first mistake, while the game is still running and the
        // submit button is still needed.
        if (i == 0) {
            // "One away!" shows without covering the buttons.
            ASSERT_TRUE(snacks->isVisible());
            // Both rectangles are mapped to window coordinates first; comparing positions relative
            // to different parents would prove nothing.
            const QRect snack(snacks->mapTo(&window, QPoint()), snacks->size());
            const QRect submit(page->submitButton()->mapTo(&window, QPoint()),
                               page->submitButton()->size());
            EXPECT_FALSE(snack.intersects(submit));
        }
    }
    EXPECT_TRUE(page->game().finished());
    EXPECT_FALSE(page->game().won());
    // A lost game is finished but not recorded as played.
    EXPECT_FALSE(play.playedToday(QStringLiteral("category_sort")));
    ASSERT_TRUE(runUntil([&] { return openGameSheet(window, "gameResultSheet") != nullptr; }));
    EXPECT_EQ(sheetText(openGameSheet(window, "gameResultSheet"), "resultTitle"),
              QStringLiteral("Out of guesses"));

    // This page has no shell or parent and is driven through its methods, so the test deletes it
    // itself. Submitting the groups whole, one after another, wins without a mistake.
    auto* second = new CategorySortPage(context());
    for (const SortGroup& group : second->game().puzzle().groups) {
        for (const QString& w : group.words)
            second->tapWord(w);
        second->submit();
    }
    EXPECT_TRUE(second->game().won());
    EXPECT_TRUE(play.playedToday(QStringLiteral("category_sort")));
    delete second;
}

TEST_F(WordGamesPagesTest, FindTheCountryRoundByOptionsTypingAndMapTaps)
{
    auto* page = open(new FindCountryPage(context(), map), QStringLiteral("Find the Country"),
                      QStringLiteral("country_map"));
    squeeze();
    // Choose: the right option for every question is a perfect round.
    for (int q = 0; q < 10; ++q) {
        // The answer is read anew for each question, because nextQuestion() moves the round on.
        // The call after the tenth answer is what ends the round.
        page->answer(page->round()->currentDisplay());
        page->nextQuestion();
    }
    ASSERT_TRUE(page->round()->finished());
    EXPECT_EQ(page->round()->score(), 10);
    EXPECT_TRUE(play.playedToday(QStringLiteral("country_map")));
    ASSERT_TRUE(runUntil([&] { return openGameSheet(window, "gameResultSheet") != nullptr; }));
    EXPECT_EQ(sheetText(openGameSheet(window, "gameResultSheet"), "resultTitle"),
              QStringLiteral("Perfect round!"));

    // Find it on the map: a click where the country lies, and one on the sea.
    page->chooseView(MapView::MapFind);
    // Choosing another view has to start a new round, so the ten answers above no longer count.
    EXPECT_EQ(page->round()->questionIndex(), 0);
    WorldMapView* mapView = page->mapView();
    // A fixed size makes the scan below cover the whole view.
    mapView->resize(800, 400);
    const QRectF area = mapView->mapArea();
    const GeoCountry* asked = page->round()->current();
    QPointF inside;
    // Searches every second pixel for a point that hit testing assigns to the asked country.
    // countryAtTap() works relative to the map area, so the area's corner is added to get a widget
    // position for the click. The inner break leaves one row; the outer condition then stops the
    // search.
    for (int y = 0; y < 400 && inside.isNull(); y += 2)
        for (int x = 0; x < 800; x += 2)
            if (countryAtTap(*map, QPointF(x, y), area.size()) == asked) {
                inside = QPointF(x, y) + area.topLeft();
                break;
            }
    ASSERT_FALSE(inside.isNull());
    QTest::mouseClick(mapView, Qt::LeftButton, {}, inside.toPoint());
    EXPECT_EQ(page->round()->score(), 1);
    // The question must be advanced before the second click, which would otherwise fall on one
    // already answered.
    page->nextQuestion();
    // The position is a fraction of the map area, so it follows any margin the view leaves around
    // the map.
    QTest::mouseClick(
        mapView, Qt::LeftButton, {},
        (area.topLeft() + QPointF(area.width() * 0.42, area.height() * 0.52)).toPoint());
    EXPECT_TRUE(page->round()->answered()); // the Gulf of Guinea: a wrong answer
    EXPECT_FALSE(page->round()->lastCorrect());

    // Type, capitals: accents folded.
    page->chooseView(MapView::Shape);
    page->chooseKind(QuestionKind::Capital);
    page->chooseMode(AnswerMode::Type);
    // Read after the kind is set to capitals, since the choice can change the question. The
    // dereference relies on the asked country having a listed capital.
    const QString capital = *GeoData::capitalOf(page->round()->current()->name());
    // Decomposed form splits an accented letter in two, for example é into e and a combining
    // accent. The answer must be accepted in that form too.
    page->answerField()->setText(capital.normalized(QString::NormalizationForm_D));
    QTest::keyClick(page->answerField(), Qt::Key_Return);
    EXPECT_TRUE(page->round()->lastCorrect());
    // Repeated here because the shape view with a typed answer has a different layout from the one
    // squeezed at the start.
    squeeze();
}

TEST_F(WordGamesPagesTest, PlayedTodayOffersPracticeWithOtherContent)
{
    // Must come before the page is created, so that the page finds today's ladder already done
    // when it opens.
    play.markCompleted(QStringLiteral("word_ladder"));
    auto* page = open(new WordLadderPage(context(), ladders), QStringLiteral("Word Ladder"),
                      QStringLiteral("word_ladder"));
    ASSERT_TRUE(runUntil([&] { return openGameSheet(window, "solvedTodaySheet") != nullptr; }));
    // Moves the clock so that practice starts at a different instant from the one at which the
    // page opened.
    clock.advance(std::chrono::microseconds(123457));
    page->startPractice();
    // Today's number stays (2026-12-15 in Berlin, east of UTC: day 20,801).
    EXPECT_EQ(page->dayNumber(), 20801);
    EXPECT_EQ(page->game()->hints(), 0);
}

} // namespace
} // namespace tavora::games
