/*
 * Registers a factory for each grid puzzle page under its game id, so that a page is built only
 * when its factory is called with a context. Both Sudoku variants share one page class and differ
 * in their config.
 */
#include "grid_puzzles.h"

#include "queens/queens_page.h"
#include "shell/game_services.h"
#include "sudoku/sudoku_page.h"
#include "tango/tango_page.h"
#include "zip/zip_page.h"

namespace tavora::games {

void registerGridPuzzles(FeatureRegistry& registry)
{
    for (const SudokuPageConfig config : {SudokuPageConfig::sudoku(), SudokuPageConfig::mini()}) {
        // The config is captured by value because the factory outlives the loop variable.
        addGamePage(registry, QString::fromLatin1(config.id), [config](GameContext context) {
            return new SudokuPage(std::move(context), config);
        });
    }
    addGamePage(registry, QString::fromLatin1(QueensPage::kGameId),
                [](GameContext context) { return new QueensPage(std::move(context)); });
    addGamePage(registry, QString::fromLatin1(TangoPage::kGameId),
                [](GameContext context) { return new TangoPage(std::move(context)); });
    addGamePage(registry, QString::fromLatin1(ZipPage::kGameId),
                [](GameContext context) { return new ZipPage(std::move(context)); });
}

} // namespace tavora::games
