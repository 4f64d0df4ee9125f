#include "games_feature.h"

#include <QPointer>

#include "g2048/g2048_page.h"
#include "games/grid_puzzles.h"
#include "hub/games_hub_page.h"
#include "memory_match/memory_match_page.h"
#include "model/daily_play.h"
#include "shell/game_services.h"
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

} // namespace

void registerFeature(FeatureRegistry& registry)
{
    defineGameServices(registry.engine());
    registry.addOpener(QString::fromLatin1(account::kMindGamesScreen), openHub);
    // ---- The memory and number games
    addGamePage(registry, QString::fromLatin1(MemoryMatchPage::kGameId),
                [](GameContext context) { return new MemoryMatchPage(std::move(context)); });
    addGamePage(registry, QString::fromLatin1(G2048Page::kGameId),
                [](GameContext context) { return new G2048Page(std::move(context)); });
    registerGridPuzzles(registry);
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
