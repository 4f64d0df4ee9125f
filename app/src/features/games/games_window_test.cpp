// The mind games in a window as the App wires them: the hub opened by its screen, a game
// opened from its tile, all on the engine's clock, which the test moves to the next days.

#include <QAbstractButton>
#include <QTest>
#include <gtest/gtest.h>

#include "games/category_sort/category_sort_page.h"
#include "games_feature.h"
#include "hub/game_tile.h"
#include "hub/games_hub_page.h"
#include "model/daily_play.h"
#include "model/game_feedback.h"
#include "src/features/account/account_screens.h"
#include "src/multi_view_app.h"
#include "src/providers/home_state_fixture.h"
#include "src/shared/data/flash_repository_fixture.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shared/widgets/sheet.h"
#include "src/shell/feature_registry.h"
#include "src/shell/window_states.h"
#include "tests/support/test_support.h"

using namespace std::chrono_literals;

namespace tavora::games {
namespace {

class GamesWindowTest : public test::FlashRepositoryTest {
protected:
    void SetUp() override
    {
        test::FlashRepositoryTest::SetUp();
        // Day D: a Tuesday morning.
        clock().setNow(Timestamp::fromParts(2026, 12, 15, 9, 30));
        EngineContext& engine = this->engine->context;
        engine.preferences().setBool(QString::fromLatin1(GameFeedback::kEnabledKey), false);
        registry = std::make_unique<FeatureRegistry>(engine);
        registerFeature(*registry);
        home = test::makeHomeState(engine);
        states = std::make_unique<WindowStates>(engine, false);
        tree = std::make_unique<WindowTree>(engine, *registry, *home, *states);
        tree->resize(900, 800);
        navigator = new PageStack(tree.get());
        navigator->setTransitionDuration(0);
        navigator->resize(tree->size());
        navigator->push(new QWidget);
        tree->show();
        play().markRulesSeen(QStringLiteral("category_sort"));
        registry->open(*tree, *navigator,
                       screenRequest(QString::fromLatin1(account::kMindGamesScreen),
                                     QStringLiteral("Mind Games")));
        test::drainEvents();
    }

    void TearDown() override
    {
        tree.reset();
        states.reset();
        home.reset();
        registry.reset();
        test::FlashRepositoryTest::TearDown();
    }

    DailyPlay& play() { return engine->context.service<DailyPlay>(); }

    GamesHubPage* hub() const { return qobject_cast<GamesHubPage*>(navigator->top()); }

    GameTile* tile(const char* id) const
    {
        GamesHubPage* page = hub();
        if (!page)
            return nullptr;
        for (GameTile* t : page->tiles())
            if (t->gameId() == QLatin1String(id))
                return t;
        return nullptr;
    }

    Sheet* sheet(const char* name) const
    {
        for (Sheet* s : tree->findChildren<Sheet*>(QString::fromLatin1(name)))
            if (!s->isDone())
                return s;
        return nullptr;
    }

    void click(Sheet* s, const char* button)
    {
        ASSERT_TRUE(s);
        auto* b = s->findChild<QAbstractButton*>(QString::fromLatin1(button));
        ASSERT_TRUE(b) << button;
        b->click();
        test::drainEvents();
    }

    // Taps the hub's tile and returns the category sort page it opened.
    CategorySortPage* openSort()
    {
        GameTile* t = tile("category_sort");
        if (!t)
            return nullptr;
        QTest::mouseClick(t, Qt::LeftButton, {}, t->rect().center());
        test::drainEvents();
        return navigator->top() ? navigator->top()->findChild<CategorySortPage*>() : nullptr;
    }

    // Solves the page's puzzle group by group, then leaves through the result sheet's "Done".
    void solve(CategorySortPage* page)
    {
        for (const SortGroup& group : page->game().puzzle().groups) {
            for (const QString& word : group.words)
                QTest::mouseClick(page->wordButton(word), Qt::LeftButton);
            QTest::mouseClick(page->submitButton(), Qt::LeftButton);
        }
        ASSERT_TRUE(page->game().won());
        ASSERT_TRUE(test::runUntil([&] { return sheet("gameResultSheet") != nullptr; }));
        click(sheet("gameResultSheet"), "resultDone");
        ASSERT_TRUE(test::runUntil([&] { return hub() != nullptr; }));
    }

    static QStringList groupTitles(const CategorySortPage* page)
    {
        QStringList titles;
        for (const SortGroup& group : page->game().puzzle().groups)
            titles.append(group.title);
        return titles;
    }

    std::unique_ptr<FeatureRegistry> registry;
    std::unique_ptr<HomeState> home;
    std::unique_ptr<WindowStates> states;
    std::unique_ptr<WindowTree> tree;
    PageStack* navigator = nullptr;
};

TEST_F(GamesWindowTest, EachDayBringsItsPuzzleAndTheStreakFollowsTheCalendar)
{
    ASSERT_TRUE(hub());
    ASSERT_TRUE(tile("category_sort"));
    EXPECT_FALSE(tile("category_sort")->showsDone());

    // Day D: solved, "Done" on the hub, a streak started.
    CategorySortPage* page = openSort();
    ASSERT_TRUE(page);
    const QStringList dayOne = groupTitles(page);
    solve(page);
    EXPECT_TRUE(tile("category_sort")->showsDone());
    EXPECT_EQ(play().streak(QStringLiteral("category_sort")), 1);
    EXPECT_TRUE(tile("category_sort")->streakText().isEmpty());

    // The same day again: the solved-today sheet, and "Back to games" returns to the hub.
    page = openSort();
    ASSERT_TRUE(page);
    EXPECT_EQ(groupTitles(page), dayOne);
    ASSERT_TRUE(test::runUntil([&] { return sheet("solvedTodaySheet") != nullptr; }));
    click(sheet("solvedTodaySheet"), "solvedBack");
    ASSERT_TRUE(test::runUntil([&] { return hub() != nullptr; }));

    // D+1, just after local midnight: a new puzzle, no sheet; solving it extends the streak.
    clock().setNow(Timestamp::fromParts(2026, 12, 16, 0, 5));
    page = openSort();
    ASSERT_TRUE(page);
    EXPECT_NE(groupTitles(page), dayOne);
    test::drainEvents();
    EXPECT_FALSE(sheet("solvedTodaySheet"));
    const QStringList dayTwo = groupTitles(page);
    solve(page);
    EXPECT_EQ(play().streak(QStringLiteral("category_sort")), 2);
    EXPECT_EQ(tile("category_sort")->streakText(), QStringLiteral("🔥 2"));
    EXPECT_EQ(hub()->streakLabel()->text(), QStringLiteral("Best streak: 2 days"));

    // A day missed: D+3 brings yet another puzzle and starts the streak again.
    clock().setNow(Timestamp::fromParts(2026, 12, 18, 20, 0));
    page = openSort();
    ASSERT_TRUE(page);
    EXPECT_NE(groupTitles(page), dayTwo);
    solve(page);
    EXPECT_EQ(play().streak(QStringLiteral("category_sort")), 1);
    EXPECT_TRUE(tile("category_sort")->streakText().isEmpty());
    EXPECT_EQ(play().bestStreak(QStringLiteral("category_sort")), 2);
}

} // namespace
} // namespace tavora::games
