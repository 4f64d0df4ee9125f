/*
 * Checks the catalogue order and header texts directly, and the hub page through a real widget
 * tree with the fixture's preferences and play record. makeHub() passes an openGame callback that
 * only notes the id in opened, so a test can tell which games would have started. Preferences must
 * be stored before makeHub(), because the page reads the intent in its constructor. Progress
 * changes replace the tiles, so tests look them up again through tile() after each change.
 */
#include "games_hub_page.h"

#include <QAbstractButton>
#include <QLabel>
#include <gtest/gtest.h>

#include "game_tile.h"
#include "shell/games_test_fixture.h"
#include "src/shared/widgets/sheet.h"
#include "tests/support/test_support.h"

namespace tavora::games {
namespace {

using auth::UserIntent;

QStringList idsOf(const QList<GameMeta>& games)
{
    QStringList ids;
    for (const GameMeta& game : games)
        ids.append(game.id);
    return ids;
}

// Suitable games move to the front, and both groups keep their catalogue order. For a student
// queens drops from third to seventh place, followed by sudoku, tango and zip in the same sequence
// as before. Without an intent the result equals the one for brainHealth.
TEST(GameCatalogTest, OrderFollowsTheIntent)
{
    struct Case {
        std::optional<UserIntent> intent;
        const char* order;
    };
    const Case cases[] = {
        {std::nullopt, "memory_match category_sort queens word_ladder country_map sudoku tango "
                       "zip mini_sudoku 2048"},
        {UserIntent::student, "memory_match category_sort word_ladder country_map mini_sudoku "
                              "2048 queens sudoku tango zip"},
        {UserIntent::brainHealth, "memory_match category_sort queens word_ladder country_map "
                                  "sudoku tango zip mini_sudoku 2048"},
        {UserIntent::productivity, "category_sort queens sudoku tango zip 2048 memory_match "
                                   "word_ladder country_map mini_sudoku"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(idsOf(GameCatalog::orderedFor(c.intent)).join(QLatin1Char(' ')),
                  QString::fromLatin1(c.order));
    EXPECT_EQ(GameCatalog::availableIds().size(), 10);
}

// 0 has a branch of its own, and 1 is the smallest number that goes through the counted text. Both
// functions are static, so no page is needed.
TEST(GameCatalogTest, HeaderTexts)
{
    EXPECT_EQ(GamesHubPage::bestStreakText(0), QStringLiteral("Start a streak today"));
    EXPECT_EQ(GamesHubPage::bestStreakText(1), QStringLiteral("Best streak: 1 days"));
    EXPECT_EQ(GamesHubPage::subtitleFor(std::nullopt), QStringLiteral("Daily brain break"));
    EXPECT_EQ(GamesHubPage::subtitleFor(UserIntent::student), QStringLiteral("Ready to study?"));
}

class GamesHubTest : public ::testing::Test, public GamesFixture {
protected:
    // The window is the hub's parent and deletes it. The empty close callback means that the page
    // has no back button here.
    GamesHubPage* makeHub()
    {
        auto* hub = new GamesHubPage(
            GamesHubPage::Services{
                .play = play,
                .preferences = prefs,
                .openGame = [this](const GameMeta& game) { opened.append(game.id); },
                .close = {}},
            &window);
        hub->resize(window.size());
        hub->show();
        return hub;
    }
    // Searches the current tiles on every call and gives null for an unknown id. A result should
    // not be kept across a progress change.
    GameTile* tile(GamesHubPage* hub, const QString& id)
    {
        for (GameTile* t : hub->tiles())
            if (t->gameId() == id)
                return t;
        return nullptr;
    }
    // A sheet that has been answered can still be a child of the window, so finished ones are
    // skipped. Null means that no gate is open.
    Sheet* gate()
    {
        for (Sheet* sheet : window.findChildren<Sheet*>(QStringLiteral("warmUpSheet")))
            if (!sheet->isDone())
                return sheet;
        return nullptr;
    }
    QStringList opened;
};

TEST_F(GamesHubTest, NoIntentOpensAtOnceInCatalogueOrder)
{
    GamesHubPage* hub = makeHub();
    EXPECT_EQ(hub->subtitleLabel()->text(), QStringLiteral("Daily brain break"));
    EXPECT_EQ(hub->streakLabel()->text(), QStringLiteral("Start a streak today"));
    ASSERT_EQ(hub->tiles().size(), 10);
    EXPECT_EQ(hub->tiles().front()->gameId(), QStringLiteral("memory_match"));
    // Without an intent openGame() never enters the gate branch, so it completes without any
    // click.
    test::await(hub->openGame(*GameCatalog::find(QStringLiteral("sudoku"))));
    EXPECT_EQ(opened, QStringList{QStringLiteral("sudoku")});
    EXPECT_FALSE(gate());
}

TEST_F(GamesHubTest, TilesShowTheirPicturesAndTheOthersTheirIcons)
{
    GamesHubPage* hub = makeHub();
    for (const char* id : {"memory_match", "category_sort", "queens", "word_ladder", "country_map"})
        EXPECT_TRUE(tile(hub, QString::fromLatin1(id))->showsPicture()) << id;
    for (const char* id : {"sudoku", "tango", "zip", "mini_sudoku", "2048"})
        EXPECT_FALSE(tile(hub, QString::fromLatin1(id))->showsPicture()) << id;
    // A picture that cannot be loaded falls back to the icon.
    GameMeta broken = *GameCatalog::find(QStringLiteral("word_ladder"));
    broken.image = QStringLiteral(":/lib/assets/mindgames/img/games/missing.png");
    // The tile is declared after the fixture's window exists and dies at the end of the test,
    // which takes it out of its parent before the window goes. The empty callback is fine because
    // nothing taps it.
    GameTile fallback(broken, play, {}, &window);
    EXPECT_FALSE(fallback.showsPicture());
}

// Walks through a refusal, a second try that is accepted, and a third game that needs no gate.
TEST_F(GamesHubTest, StudentsWarmUpOnceADay)
{
    prefs.setString(QString::fromLatin1(auth::kUserIntentKey), QStringLiteral("student"));
    GamesHubPage* hub = makeHub();
    bool finished = false;
    // The inner lambda captures nothing and gets all it needs as parameters. Captures would live
    // in the temporary lambda object, which is gone after the return, while parameters are kept in
    // the coroutine's frame. finished is passed by reference and has to outlive the task.
    auto run = [&](const char* id) {
        finished = false;
        return [](GamesHubPage* h, QString gameId, bool& end) -> QCoro::Task<> {
            co_await h->openGame(*GameCatalog::find(gameId));
            end = true;
        }(hub, QString::fromLatin1(id), finished);
    };
    auto first = run("word_ladder");
    // QCoro tasks start running at once, so the sheet is already there when run() returns.
    ASSERT_TRUE(gate());
    gate()->findChild<QAbstractButton*>(QStringLiteral("warmUpLater"))->click();
    // The rest of openGame() runs only after the sheet has delivered its result, so the test waits
    // for the flag instead of checking right after the click.
    ASSERT_TRUE(test::runUntil([&] { return finished; }));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(play.warmedUpToday());

    auto second = run("word_ladder");
    ASSERT_TRUE(gate());
    gate()->findChild<QAbstractButton*>(QStringLiteral("warmUpDone"))->click();
    ASSERT_TRUE(test::runUntil([&] { return finished; }));
    EXPECT_EQ(opened, QStringList{QStringLiteral("word_ladder")});
    EXPECT_TRUE(play.warmedUpToday());

    // The warm-up counts for the day and not for one game: 2048 opens with no gate and becomes the
    // second entry after word_ladder.
    test::await(hub->openGame(*GameCatalog::find(QStringLiteral("2048"))));
    EXPECT_FALSE(gate());
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(GamesHubTest, DoneAndStreaksFollowProgress)
{
    prefs.setString(QString::fromLatin1(auth::kUserIntentKey), QStringLiteral("productivity"));
    prefs.setString(DailyPlay::lastPlayedKey(QStringLiteral("zip")), QStringLiteral("2026-12-14"));
    // A streak of 1 is one short of what a tile displays, while tango's 2 just reaches it. The
    // header takes the longer of the two, hence 2 days.
    prefs.setInt(DailyPlay::streakKey(QStringLiteral("zip")), 1);
    prefs.setString(DailyPlay::lastPlayedKey(QStringLiteral("tango")),
                    QStringLiteral("2026-12-13"));
    prefs.setInt(DailyPlay::streakKey(QStringLiteral("tango")), 2);
    GamesHubPage* hub = makeHub();
    EXPECT_EQ(hub->tiles().front()->gameId(), QStringLiteral("category_sort"));
    EXPECT_EQ(hub->tiles().back()->gameId(), QStringLiteral("mini_sudoku"));
    EXPECT_EQ(hub->streakLabel()->text(), QStringLiteral("Best streak: 2 days"));
    EXPECT_TRUE(tile(hub, QStringLiteral("zip"))->streakText().isEmpty());
    EXPECT_EQ(tile(hub, QStringLiteral("tango"))->streakText(), QStringLiteral("🔥 2"));
    EXPECT_FALSE(tile(hub, QStringLiteral("zip"))->showsDone());

    // A win recorded while the game's page is open shows at once on the hub.
    play.markCompleted(QStringLiteral("zip"));
    // The win has rebuilt the tiles, so this is a new widget. zip's streak has gone from 1 to 2
    // and is now displayed.
    EXPECT_TRUE(tile(hub, QStringLiteral("zip"))->showsDone());
    EXPECT_EQ(tile(hub, QStringLiteral("zip"))->streakText(), QStringLiteral("🔥 2"));
    // 2048 records only its best score.
    play.recordBestHigh(512);
    EXPECT_FALSE(tile(hub, QStringLiteral("2048"))->showsDone());
    EXPECT_TRUE(tile(hub, QStringLiteral("2048"))->streakText().isEmpty());
}

} // namespace
} // namespace tavora::games
