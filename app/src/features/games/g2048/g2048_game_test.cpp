/*
 * Checks the rules on hand-made grids, the swipe threshold of the board, and the page that joins
 * the two. A scripted random source makes spawns predictable, so whole rows can be compared after
 * a move. Tests that call move skip the won and over guards; those on winning and ending go
 * through handleDirection, and the page tests send real key events or call the page's own handler
 * so that labels and banners follow.
 */
#include "g2048_board.h"
#include "g2048_game.h"
#include "g2048_page.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <gtest/gtest.h>

#include "shell/games_test_fixture.h"
#include "tests/support/test_support.h"

namespace tavora::games {
namespace {

using Grid = G2048Game::Grid;
using Line = G2048Game::Line;

// Always the first empty cell and a 2 (the second draw is nonzero).
G2048Game::Random firstCell()
{
    // The value draw asks for a number below 10, and any nonzero answer there makes a 2. Zero for
    // the position draw picks the first empty cell, in row order.
    return [](int n) { return n == 10 ? 1 : 0; };
}

TEST(G2048GameTest, MergesATableOfRows)
{
    struct Case {
        Line in;
        Line out;
        int points;
    };
    // The rows cover one merge per tile, merging across gaps, two separate pairs, an empty line
    // and plain sliding. Three equal tiles merge at the front, so 2 2 2 0 leaves 4 2.
    const Case cases[] = {
        {{2, 2, 2, 2}, {4, 4, 0, 0}, 8},
        {{2, 2, 2, 0}, {4, 2, 0, 0}, 4},
        {{4, 4, 8, 0}, {8, 8, 0, 0}, 8},
        {{2, 0, 2, 4}, {4, 4, 0, 0}, 4},
        {{2, 2, 4, 4}, {4, 8, 0, 0}, 12},
        {{0, 0, 0, 0}, {0, 0, 0, 0}, 0},
        {{2, 4, 8, 16}, {2, 4, 8, 16}, 0},
        {{0, 0, 0, 2}, {2, 0, 0, 0}, 0},
        {{1024, 1024, 0, 0}, {2048, 0, 0, 0}, 2048},
    };
    for (const Case& c : cases) {
        const G2048Game::Merge merged = G2048Game::mergeLine(c.in);
        EXPECT_EQ(merged.line, c.out) << c.in[0] << c.in[1] << c.in[2] << c.in[3];
        EXPECT_EQ(merged.points, c.points);
    }
}

TEST(G2048GameTest, MovesInEveryDirection)
{
    G2048Game game(firstCell());
    game.setGrid(Grid{{{2, 2, 4, 4}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}});
    const auto left = game.move(0, -1);
    EXPECT_TRUE(left.merged && left.moved);
    // 4 8 0 0, and the spawn in the first empty cell.
    EXPECT_EQ(game.grid()[0], (Line{4, 8, 2, 0}));
    // The two merges made 4 and 8, and points are the sum of the merged tiles.
    EXPECT_EQ(game.score(), 12);
    EXPECT_EQ(game.grid()[1][0], 0);

    game.setGrid(Grid{{{2, 2, 2, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}});
    // Moving right reads the row from its right end, 0 2 2 2, so the pair nearest that edge
    // merges.
    game.move(0, 1);
    EXPECT_EQ(game.grid()[0], (Line{2, 0, 2, 4})); // 0 0 2 4, and the spawn at (0, 0)

    game.setGrid(Grid{{{2, 0, 0, 0}, {2, 0, 0, 0}, {4, 0, 0, 0}, {0, 0, 0, 0}}});
    // From the bottom the column reads 0 4 2 2, giving 4 4. The new 4 must not merge with the one
    // already there in the same move.
    game.move(1, 0);
    EXPECT_EQ(game.grid()[3][0], 4);
    EXPECT_EQ(game.grid()[2][0], 4);
    game.setGrid(Grid{{{0, 0, 0, 0}, {8, 0, 0, 0}, {8, 0, 0, 0}, {2, 0, 0, 0}}});
    game.move(-1, 0);
    EXPECT_EQ(game.grid()[0][0], 16);
    EXPECT_EQ(game.grid()[1][0], 2);
}

TEST(G2048GameTest, AMoveThatChangesNothingSpawnsNothing)
{
    G2048Game game(firstCell());
    const Grid still{{{2, 4, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}};
    game.setGrid(still);
    // Both tiles already touch the left edge and differ, so the grid stays equal to itself.
    const G2048Game::Turn turn = game.handleDirection(0, -1);
    EXPECT_FALSE(turn.move.moved);
    EXPECT_EQ(turn.feedback, G2048Game::Feedback::none);
    EXPECT_EQ(game.grid(), still);
    EXPECT_EQ(game.score(), 0);
}

TEST(G2048GameTest, WinningWaitsForKeepGoing)
{
    G2048Game game(firstCell());
    game.setGrid(Grid{{{1024, 1024, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}});
    EXPECT_EQ(game.handleDirection(0, -1).feedback, G2048Game::Feedback::win);
    EXPECT_TRUE(game.won());
    const Grid held = game.grid();
    // The game is won and waiting, so the turn comes back with its defaults and the tiles stay
    // put.
    EXPECT_FALSE(game.handleDirection(0, 1).move.moved);
    EXPECT_EQ(game.grid(), held);
    game.keepGoing();
    // The row holds 2048 and the spawned 2, which now slide to the right edge. The 2048 is still
    // on the board, but the win was already reported.
    const G2048Game::Turn after = game.handleDirection(0, 1);
    EXPECT_TRUE(after.move.moved);
    EXPECT_NE(after.feedback, G2048Game::Feedback::win); // no second win
}

TEST(G2048GameTest, OverStates)
{
    G2048Game game(firstCell());
    // Full, with an equal pair: not over.
    game.setGrid(Grid{{{2, 4, 2, 4}, {4, 2, 4, 2}, {2, 4, 2, 4}, {4, 2, 4, 4}}});
    // The last 4 equals both its left neighbour and the one above it.
    EXPECT_FALSE(game.isOver());
    game.setGrid(Grid{{{2, 4, 2, 4}, {4, 2, 4, 2}, {2, 4, 2, 4}, {4, 2, 4, 2}}});
    EXPECT_TRUE(game.isOver());

    // The winning move fills the board with no move left: over, and the win still sounds.
    G2048Game last([](int n) { return n == 10 ? 0 : 0; }); // spawns a 4
    // Answering 0 to the value draw gives a 4, which is needed here: it must differ from the 16
    // beside it and the 2 below it.
    last.setGrid(Grid{{{1024, 1024, 8, 16}, {4, 2, 4, 2}, {2, 4, 2, 4}, {4, 2, 4, 2}}});
    const G2048Game::Turn turn = last.handleDirection(0, -1);
    // Row 0 becomes 2048 8 16 4.
    EXPECT_EQ(last.grid()[0], (Line{2048, 8, 16, 4}));
    // The merge frees a single cell and the spawn fills it, so winning and ending fall in the same
    // turn.
    EXPECT_TRUE(last.over());
    EXPECT_TRUE(turn.becameOver);
    EXPECT_EQ(turn.feedback, G2048Game::Feedback::win);
    EXPECT_FALSE(last.handleDirection(1, 0).move.moved);
}

TEST(G2048GameTest, BestRisesDuringPlayAndSurvivesANewGame)
{
    QList<int> bests;
    G2048Game game(firstCell(), 10);
    game.setOnBest([&](int best) { bests.append(best); });
    game.setGrid(Grid{{{4, 4, 4, 4}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}});
    // The move earns 8 + 8 = 16, which beats the starting best of 10. The points of all four lines
    // are added before the comparison, so the callback runs once, with 16 and not with 8 first.
    game.move(0, -1);
    EXPECT_EQ(game.best(), 16);
    EXPECT_EQ(bests, QList<int>{16});
    game.newGame();
    EXPECT_EQ(game.score(), 0);
    EXPECT_EQ(game.best(), 16);
    int tiles = 0;
    for (const auto& row : game.grid())
        for (int v : row)
            tiles += v != 0;
    EXPECT_EQ(tiles, 2);
}

TEST(G2048BoardTest, SwipeDirections)
{
    using Dir = std::optional<std::pair<int, int>>;
    // The length of (50, 60) is about 78 px/s, below the limit of 100.
    EXPECT_EQ(G2048Board::swipeDirection(50, 60), Dir());
    EXPECT_EQ(G2048Board::swipeDirection(300, 10), (Dir{{0, 1}}));
    EXPECT_EQ(G2048Board::swipeDirection(-300, 10), (Dir{{0, -1}}));
    // Equal speeds count as vertical, so this is down and not right.
    EXPECT_EQ(G2048Board::swipeDirection(200, 200), (Dir{{1, 0}}));
    EXPECT_EQ(G2048Board::swipeDirection(-200, -200), (Dir{{-1, 0}}));
    EXPECT_EQ(G2048Board::swipeDirection(std::nan(""), 500), Dir());
}

class G2048PageTest : public ::testing::Test, public GamesFixture {};

TEST_F(G2048PageTest, OddSizesAndKeyFloodsAreSafe)
{
    prefs.setBool(DailyPlay::rulesSeenKey(QStringLiteral("2048")), true);
    // An empty source is passed. addRandom places nothing without one, so the best score above 0
    // at the end also shows that the page supplied its own.
    auto* page = new G2048Page(context(), {}, &window);
    page->show();
    for (const QSize size : {QSize(0, 0), QSize(1, 1), QSize(0, 600), QSize(37, 12),
                             QSize(2000, 40), QSize(800, 700)}) {
        page->resize(size);
        // The window never goes below 1 × 1, while the page itself is still tried at zero.
        window.resize(size.expandedTo(QSize(1, 1)));
        test::drainEvents();
        page->grab();
    }
    page->board()->setFocus();
    const Qt::Key keys[] = {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down};
    for (int i = 0; i < 4000; ++i) {
        // The last argument marks the press as an auto-repeat, as a held key would send. sendEvent
        // delivers it at once, so the check for the end below already sees the finished move.
        QKeyEvent press(QEvent::KeyPress, keys[i % 4], Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(page->board(), &press);
        if (page->game().over())
            page->newGame();
    }
    test::drainEvents();
    EXPECT_EQ(page->scoreLabel()->text(), QString::number(page->game().score()));
    // The best was written during play.
    EXPECT_EQ(play.bestScore(QStringLiteral("2048")).value_or(0), page->game().best());
    EXPECT_GT(page->game().best(), 0);
    // Thousands of moves and restarts still don't count as having played today.
    EXPECT_FALSE(play.playedToday(QStringLiteral("2048")));
}

TEST_F(G2048PageTest, TheWinningMoveShowsTheBannerUntilKeepGoing)
{
    prefs.setBool(DailyPlay::rulesSeenKey(QStringLiteral("2048")), true);
    // The stored best is above the 2048 points the winning merge earns, so play must leave it
    // alone.
    prefs.setInt(DailyPlay::bestScoreKey(QStringLiteral("2048")), 5000);
    auto* page = new G2048Page(context(), firstCell(), &window);
    page->show();
    EXPECT_EQ(page->bestLabel()->text(), QStringLiteral("5000"));
    page->game().setGrid(
        G2048Game::Grid{{{1024, 1024, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}});
    // The grid is set on the game directly, but the move goes through the page, which is what
    // shows the banner.
    page->handleDirection(0, -1);
    EXPECT_FALSE(page->wonBanner()->isHidden());
    EXPECT_TRUE(page->overBanner()->isHidden());
    EXPECT_TRUE(window.findChild<QWidget*>(QStringLiteral("comboStamp")));
    const G2048Game::Grid held = page->game().grid();
    page->handleDirection(0, 1);
    EXPECT_EQ(page->game().grid(), held);
    // The banner's button stands for choosing to keep going: the banner hides and the move refused
    // a moment ago now works.
    page->wonBanner()->findChild<QAbstractButton*>()->click();
    EXPECT_TRUE(page->wonBanner()->isHidden());
    page->handleDirection(0, 1);
    EXPECT_NE(page->game().grid(), held);
    // The stored best is not lowered by a smaller score.
    EXPECT_EQ(play.bestScore(QStringLiteral("2048")), 5000);
}

} // namespace
} // namespace tavora::games
