/*
 * Connects the mind games to the app's feature registry. registerFeature() defines the game
 * services, registers a page factory per game and ties the hub screen to openHub(). The hub does
 * not build game pages itself: a tapped tile goes back through the registry as a screen request
 * made from the game's id, so a game becomes reachable by being registered under that id.
 */
#include "games_feature.h"

#include <QPointer>

#include "g2048/g2048_page.h"
#include "games/category_sort/category_sort_page.h"
#include "games/find_country/find_country_page.h"
#include "games/word_game_assets.h"
#include "games/word_ladder/word_ladder_page.h"
#include "games/grid_puzzles.h"
#include "hub/games_hub_page.h"
#include "memory_match/memory_match_page.h"
#include "model/daily_play.h"
#include "shell/game_services.h"
#include "shell/game_shell.h"
#include "src/core/engine_context.h"
#include "src/features/account/account_screens.h"
#include "src/multi_view_app.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shell/feature_registry.h"

namespace tavora::games {

namespace {

void openHub(WindowTree& window, PageStack& navigator, const ScreenRequest&)
{
    EngineContext& engine = window.engine();
    // The hub's callbacks can run long after this function returns, so they hold QPointers, which
    // turn null when the navigator or window is destroyed, and not the references passed in.
    const QPointer<PageStack> nav(&navigator);
    const QPointer<WindowTree> tree(&window);
    auto* hub = new GamesHubPage(GamesHubPage::Services{
        .play = engine.service<DailyPlay>(),
        .preferences = engine.preferences(),
        .openGame =
            [nav, tree](const GameMeta& game) {
                if (!nav || !tree)
                    return;
                // A game nobody registered opens the titled placeholder.
                tree->features().open(*tree, *nav,
                                      screenRequest(gameScreenId(game.id), game.title));
            },
        .close =
            [nav] {
                if (nav)
                    nav->pop();
            }});
    navigator.push(hub);
}

// ---- Word games: find the country, category sort and word ladder.
void registerWordGames(FeatureRegistry& registry)
{
    EngineContext& engine = registry.engine();
    // Defines the assets only if the engine has neither a definition nor an instance, so one
    // supplied earlier is kept.
    if (!engine.isDefined<WordGameAssets>() && !engine.findService<WordGameAssets>())
        engine.define<WordGameAssets>([](EngineContext&) { return std::make_unique<WordGameAssets>(); });
    // The page factories keep this bare pointer, so the engine's instance must outlive the
    // registrations.
    WordGameAssets* assets = &engine.service<WordGameAssets>();
    addGamePage(registry, QStringLiteral("country_map"), [assets](GameContext context) -> QWidget* {
        auto* page = new FindCountryPage(context, assets->countryMap());
        // The page is created first because the shell takes its actions. Both receive the context,
        // so it is copied here and not moved into the page. The id given to the shell repeats the
        // one registered above, and the two must stay equal.
        return new GameShell(context, QStringLiteral("Find the Country"), page, page->actions(),
                             QStringLiteral("country_map"));
    });
    addGamePage(registry, QStringLiteral("category_sort"), [](GameContext context) -> QWidget* {
        auto* page = new CategorySortPage(context);
        return new GameShell(context, QStringLiteral("Category Sort"), page, page->actions(),
                             QStringLiteral("category_sort"));
    });
    addGamePage(registry, QStringLiteral("word_ladder"), [assets](GameContext context) -> QWidget* {
        auto* page = new WordLadderPage(context, assets->ladders());
        return new GameShell(context, QStringLiteral("Word Ladder"), page, page->actions(),
                             QStringLiteral("word_ladder"));
    });
}

} // namespace

void registerFeature(FeatureRegistry& registry)
{
    defineGameServices(registry.engine());
    registerWordGames(registry);
    // The search entry below requests this same screen id, so choosing it in search also ends in
    // openHub().
    registry.addOpener(QString::fromLatin1(account::kMindGamesScreen), openHub);
    // ---- The memory and number games
    addGamePage(registry, QString::fromLatin1(MemoryMatchPage::kGameId),
                [](GameContext context) { return new MemoryMatchPage(std::move(context)); });
    addGamePage(registry, QString::fromLatin1(G2048Page::kGameId),
                [](GameContext context) { return new G2048Page(std::move(context)); });
    registerGridPuzzles(registry);
    // The keywords let a search for a single game, such as sudoku or 2048, find the hub.
    registry.addSearchableScreen(
        {QStringLiteral("Mind Games"),
         QStringLiteral("psychology"),
         {QStringLiteral("games"), QStringLiteral("brain"), QStringLiteral("puzzle"),
          QStringLiteral("daily"), QStringLiteral("sudoku"), QStringLiteral("2048"),
          QStringLiteral("memory")},
         screenRequest(QString::fromLatin1(account::kMindGamesScreen),
                       QStringLiteral("Mind Games"))});
}

} // namespace tavora::games
