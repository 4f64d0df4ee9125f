/*
 * Plays Mini Sudoku, Queens, Tango and Zip through their real pages, with key presses, button
 * clicks, page taps and mouse drags, and checks the game object behind each page. Each test shows
 * a page inside the fixture's window, brings its puzzle to a win and then looks at the result
 * sheet and the stored progress of the day. The fixture's clock, preferences and play record are
 * shared with the pages, so times and daily seeds are predictable. Sheets open and close
 * asynchronously, so the tests wait for them before reading them.
 */
#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "model/daily_seed.h"
#include "queens/queens_page.h"
#include "shell/games_test_fixture.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/sheet.h"
#include "sudoku/sudoku_board.h"
#include "sudoku/sudoku_page.h"
#include "tango/tango_page.h"
#include "tests/support/test_support.h"
#include "zip/zip_board.h"
#include "zip/zip_page.h"

namespace tavora::games {
namespace {

class GridPagesTest : public ::testing::Test, public GamesFixture {
protected:
    template <typename Page>
    Page* show(Page* page, const char* id)
    {
        // Stored before the page is shown, so that the page finds this game's rules already marked
        // as seen.
        prefs.setBool(DailyPlay::rulesSeenKey(QString::fromLatin1(id)), true);
        // The window owns the page from here on. Reparenting also hides a widget, so show() has to
        // come after it.
        page->setParent(&window);
        page->resize(window.size());
        page->show();
        // Gives work queued by the first show a chance to run, such as the zero timer in
        // QueensPage::showEvent.
        test::drainEvents();
        return page;
    }
    Sheet* sheetNamed(const char* name)
    {
        // A finished sheet can still be a child of the window, so it is skipped; otherwise a wait
        // for the next sheet would end on the old one.
        for (Sheet* sheet : window.findChildren<Sheet*>(QString::fromLatin1(name)))
            if (!sheet->isDone())
                return sheet;
        return nullptr;
    }
    QString resultText(const char* label)
    {
        Sheet* sheet = sheetNamed("gameResultSheet");
        // Empty when no such sheet is open; an open sheet must contain the label.
        return sheet ? sheet->findChild<QLabel*>(QString::fromLatin1(label))->text() : QString();
    }
};

TEST_F(GridPagesTest, MiniSudokuIsSolvedFromTheKeyboardWithNotesAndAHint)
{
    auto* page = show(new SudokuPage(context(), SudokuPageConfig::mini()), "mini_sudoku");
    const SudokuGame& game = page->game();
    // The same id and clock give the same seed, so the page's daily puzzle can be rebuilt here and
    // compared.
    EXPECT_EQ(game.puzzle().puzzle(),
              SudokuPuzzle::daily(DailySeed::seedFor(u"mini_sudoku", clock), 2, 10).puzzle());
    EXPECT_EQ(page->padButtons().size(), 6);
    ASSERT_EQ(game.selected(), -1);
    // With nothing selected (-1), the first arrow key selects cell 0 instead of moving.
    QTest::keyClick(page, Qt::Key_Left);
    EXPECT_EQ(game.selected(), 0);

    const auto& given = game.puzzle().puzzle();
    const auto& solution = game.puzzle().solution();
    // Walks back from 35, the last cell of the 6x6 board, to the last cell that is not given. It
    // stays empty in the loop below so that the hint makes the winning move.
    int lastOpen = 35;
    while (given[static_cast<size_t>(lastOpen)] != 0)
        --lastOpen;
    bool noted = false;
    for (int i = 0; i < 36; ++i) {
        if (given[static_cast<size_t>(i)] != 0 || i == lastOpen)
            continue;
        page->select(i);
        // Notes are tried on the first open cell only. The mode is switched off again, or the
        // digits below would be entered as notes.
        if (!noted) {
            noted = true;
            page->notesButton()->click();
            QTest::keyClick(page, Qt::Key_2);
            EXPECT_TRUE(game.hasNote(i, 2));
            page->notesButton()->click();
        }
        QTest::keyClick(page, Qt::Key_9);
        EXPECT_EQ(game.value(i), 0) << "9 is no digit of the 6x6 board";
        // The digit keys follow each other, so Key_0 + 4 is Key_4. Entering the digit also removes
        // the note made above.
        QTest::keyClick(page, static_cast<Qt::Key>(Qt::Key_0 + solution[static_cast<size_t>(i)]));
        EXPECT_EQ(game.value(i), solution[static_cast<size_t>(i)]);
        EXPECT_FALSE(game.hasNotes(i));
    }
    EXPECT_FALSE(game.won());
    // Has to come before the hint, because the win fixes the time: 75 seconds become the 1:15
    // expected below.
    clock.advance(std::chrono::seconds(75));
    page->select(lastOpen);
    page->hintButton()->click();
    ASSERT_TRUE(game.won());
    EXPECT_TRUE(play.playedToday(QStringLiteral("mini_sudoku")));
    ASSERT_TRUE(test::runUntil([&] { return sheetNamed("gameResultSheet") != nullptr; }));
    EXPECT_EQ(resultText("resultTitle"), QStringLiteral("Solved!"));
    EXPECT_EQ(resultText("resultDetail"), QStringLiteral("Easy · 1:15 · 1 hint · Best: 1:15"));
    EXPECT_EQ(resultText("resultStreak"), QStringLiteral("Streak started!"));
    EXPECT_FALSE(
        sheetNamed("gameResultSheet")->findChild<QAbstractButton*>(QStringLiteral("resultCopy")));
    EXPECT_FALSE(page->hintButton()->isVisible());
    // Backspace on the cell the hint filled must leave its digit in place.
    QTest::keyClick(page, Qt::Key_Backspace);
    EXPECT_EQ(game.value(lastOpen), solution[static_cast<size_t>(lastOpen)]) << "won: no input";
    sheetNamed("gameResultSheet")
        ->findChild<QAbstractButton*>(QStringLiteral("resultDone"))
        ->click();
    ASSERT_TRUE(test::runUntil([&] { return closes == 1; }));
    delete page;

    // A second page on the same day finds the recorded win and offers practice, which starts an
    // unsolved puzzle.
    auto* again = show(new SudokuPage(context(), SudokuPageConfig::mini()), "mini_sudoku");
    ASSERT_TRUE(test::runUntil([&] { return sheetNamed("solvedTodaySheet") != nullptr; }));
    sheetNamed("solvedTodaySheet")
        ->findChild<QAbstractButton*>(QStringLiteral("solvedPractice"))
        ->click();
    ASSERT_TRUE(test::runUntil([&] { return again->isPractice(); }));
    EXPECT_FALSE(again->game().won());
}

TEST_F(GridPagesTest, QueensAtEveryDifficultyWinsWithACopyableResult)
{
    auto* page = show(new QueensPage(context()), "queens");
    EXPECT_FALSE(page->undoButton()->isEnabled());
    for (const auto difficulty : {QueensPage::Difficulty::easy, QueensPage::Difficulty::medium,
                                  QueensPage::Difficulty::hard}) {
        page->setDifficulty(difficulty);
        // Fetched anew in each round, since a change of difficulty replaces the game object and an
        // older reference would dangle.
        const QueensGame& game = page->game();
        ASSERT_EQ(game.n(), QueensPage::sizeOf(difficulty));
        // Solves the board from its regions alone; solutions[0][r] is the column of the queen in
        // row r.
        const auto solutions = QueensPuzzle::solve(game.n(), game.puzzle().regions());
        ASSERT_EQ(solutions.size(), 1U);
        page->tap(0, solutions[0][0]);
        EXPECT_TRUE(page->undoButton()->isEnabled());
        // Empties that cell again, so the single tap per row below places a queen there rather
        // than a cross.
        page->undo();
        EXPECT_FALSE(page->undoButton()->isEnabled());
        for (int r = 0; r < game.n(); ++r)
            page->tap(r, solutions[0][static_cast<size_t>(r)]);
        ASSERT_TRUE(game.won());
        ASSERT_TRUE(test::runUntil([&] { return sheetNamed("gameResultSheet") != nullptr; }));
        EXPECT_TRUE(sheetNamed("gameResultSheet")
                        ->findChild<QAbstractButton*>(QStringLiteral("resultCopy")));
        sheetNamed("gameResultSheet")
            ->findChild<QAbstractButton*>(QStringLiteral("resultDone"))
            ->click();
        // The old sheet must be gone before the next round, which waits for a sheet of the same
        // name.
        ASSERT_TRUE(test::runUntil([&] { return sheetNamed("gameResultSheet") == nullptr; }));
    }
    EXPECT_TRUE(play.playedToday(QStringLiteral("queens")));
    // Three wins on one day count as one day of the streak.
    EXPECT_EQ(play.streak(QStringLiteral("queens")), 1);
}

TEST_F(GridPagesTest, TangoUndoesTapsAndIsWonByTheRules)
{
    auto* page = show(new TangoPage(context()), "tango");
    const TangoGame& game = page->game();
    EXPECT_FALSE(page->undoButton()->isEnabled());
    int open = 0;
    while (game.isGiven(open))
        ++open;
    // Three taps take an open cell through its whole cycle back to -1; undoing the last of them
    // leaves 1.
    for (int k = 0; k < 3; ++k)
        page->tap(open);
    EXPECT_EQ(game.value(open), -1);
    EXPECT_TRUE(page->undoButton()->isEnabled());
    page->undo();
    EXPECT_EQ(game.value(open), 1);
    page->clearButton()->click();
    EXPECT_FALSE(page->undoButton()->isEnabled());

    // Solves the board cell by cell: each unknown cell is tried as 0, and if that does not leave
    // exactly one solution it must be 1. This works because the puzzle has a single solution, so a
    // right value keeps the count at 1.
    TangoPuzzle::Givens known = game.puzzle().givens();
    for (int i = 0; i < 36; ++i) {
        if (known[static_cast<size_t>(i)])
            continue;
        known[static_cast<size_t>(i)] = 0;
        if (TangoPuzzle::countSolutions(known, game.puzzle().constraints()) != 1)
            known[static_cast<size_t>(i)] = 1;
    }
    for (int i = 0; i < 36; ++i) {
        // Taps each open cell round its cycle until it shows the solved value.
        while (!game.isGiven(i) && game.value(i) != *known[static_cast<size_t>(i)])
            page->tap(i);
    }
    ASSERT_TRUE(game.won());
    ASSERT_TRUE(test::runUntil([&] { return sheetNamed("gameResultSheet") != nullptr; }));
    EXPECT_EQ(resultText("resultTitle"), QStringLiteral("Solved!"));
    EXPECT_TRUE(play.playedToday(QStringLiteral("tango")));
}

// The one path of a Zip board, found by walking every path.
std::vector<int> zipPath(const ZipPuzzle& puzzle)
{
    const int n = puzzle.size();
    // The path starts on the cell numbered 1, so the search below looks for 2 first.
    std::vector<int> path{puzzle.cellOf(1)};
    std::vector<int> found;
    // Depth-first search; next is the number the path has to meet next. The lambda receives itself
    // as self because it cannot name itself.
    const auto go = [&](auto&& self, int next) -> void {
        if (!found.empty())
            return;
        if (static_cast<int>(path.size()) == n * n) {
            // A full path counts only if every number was met in order and the last cell holds the
            // highest one. With numbers up to 4, next must be 5 by then.
            if (next == puzzle.maxNumber() + 1 &&
                puzzle.numberAt(path.back()) == puzzle.maxNumber())
                found = path;
            return;
        }
        for (int b : ZipPuzzle::neighbours(path.back(), n)) {
            const int number = puzzle.numberAt(b);
            // Skips cells already on the path, cells behind a wall and numbers met out of turn.
            if (std::find(path.begin(), path.end(), b) != path.end() ||
                puzzle.wallBetween(path.back(), b) || (number != 0 && number != next))
                continue;
            path.push_back(b);
            self(self, number != 0 ? next + 1 : next);
            // Takes the step back before trying the next neighbour; found is a copy and keeps the
            // full path.
            path.pop_back();
        }
    };
    go(go, 2);
    return found;
}

TEST_F(GridPagesTest, ZipIsDrawnAndRetractedByDragging)
{
    auto* page = show(new ZipPage(context()), "zip");
    const std::vector<int> path = zipPath(page->game().puzzle());
    ASSERT_EQ(path.size(), 16U);
    // The starting cell counts as filled before any input, hence 1 of 16.
    EXPECT_EQ(page->progressLabel()->text(),
              QStringLiteral("1/16 cells · 0:00 · Fill all cells — 15 still empty"));
    ZipBoard* board = page->board();
    const auto at = [&](int cell) { return board->centre(cell).toPoint(); };
    QTest::mousePress(board, Qt::LeftButton, {}, at(path[0]));
    const auto drag = [&](int cell) {
        // A move has no button of its own, so the held left button is passed in the buttons state.
        QMouseEvent move(QEvent::MouseMove, QPointF(at(cell)),
                         board->mapToGlobal(QPointF(at(cell))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(board, &move);
    };
    drag(path[1]);
    drag(path[2]);
    EXPECT_EQ(page->game().path().size(), 3U);
    drag(path[1]);
    EXPECT_EQ(page->game().path().size(), 2U) << "dragging back takes the end back";
    // Cells 0 and 1 are still on the path after the step back, so drawing goes on from index 2.
    for (size_t i = 2; i < path.size(); ++i)
        drag(path[i]);
    QTest::mouseRelease(board, Qt::LeftButton, {}, at(path.back()));
    ASSERT_TRUE(page->game().won());
    ASSERT_TRUE(test::runUntil([&] { return sheetNamed("gameResultSheet") != nullptr; }));
    EXPECT_EQ(resultText("resultTitle"), QStringLiteral("Zipped!"));
    EXPECT_EQ(resultText("resultDetail"), QStringLiteral("Easy · 0:00 · Best: 0:00"));
    EXPECT_TRUE(play.playedToday(QStringLiteral("zip")));
}

} // namespace
} // namespace tavora::games
