/*
 * Builds the table of games once and answers the lookups from it. makeCatalog() fills each entry
 * through two small helpers, which add the image path and take the accent colour from gameslook by
 * game id. all() hands out the shared list, find() points into it, and orderedFor() rearranges a
 * copy, so the catalogue order itself stays fixed.
 */
#include "game_catalog.h"

#include <algorithm>

#include "shell/games_look.h"

namespace tavora::games {

namespace {

using auth::UserIntent;

QList<GameMeta> makeCatalog()
{
    const auto image = [](const char* file) {
        return QStringLiteral(":/lib/assets/mindgames/img/games/") + QString::fromLatin1(file);
    };
    // Titles and subtitles are read as UTF-8 because some contain characters such as "→" and "×";
    // ids and icon names are plain ASCII. Every entry is marked available.
    const auto meta = [](const char* id, const char* title, const char* subtitle, const char* icon,
                         QString picture, QList<UserIntent> intents) {
        const QString gameId = QString::fromLatin1(id);
        return GameMeta{gameId,
                        QString::fromUtf8(title),
                        QString::fromUtf8(subtitle),
                        QString::fromLatin1(icon),
                        gameslook::gameAccent(gameId),
                        std::move(picture),
                        std::move(intents),
                        true};
    };
    const UserIntent student = UserIntent::student;
    const UserIntent brain = UserIntent::brainHealth;
    const UserIntent productivity = UserIntent::productivity;
    // The order of these entries is the catalogue order that the other methods keep. The order
    // inside an intent list has no effect, since leadsWith() only asks whether the intent is in
    // it.
    return {
        meta("memory_match", "Memory Match", "Flip & pair the tiles", "grid_view",
             image("memory_match.png"), {brain, student}),
        meta("category_sort", "Category Sort", "Group the 16 words into 4", "category",
             image("category_sort.png"), {student, brain, productivity}),
        meta("queens", "Queens", "One marker per row, column & region", "workspace_premium",
             image("queens.png"), {brain, productivity}),
        meta("word_ladder", "Word Ladder", "Change one letter at a time", "stairs",
             image("word_ladder.png"), {brain, student}),
        meta("country_map", "Find the Country", "Tap the country on the map", "public",
             image("find_country.png"), {brain, student}),
        meta("sudoku", "Sudoku", "Fill the grid · one of each per row, column & box", "grid_on", {},
             {brain, productivity}),
        meta("tango", "Tango", "Balance the suns and moons", "brightness_6", {},
             {brain, productivity}),
        meta("zip", "Zip", "Connect 1→last, fill every cell", "timeline", {},
             {brain, productivity}),
        meta("mini_sudoku", "Mini Sudoku", "6×6 · a quicker daily fill", "border_all", {},
             {brain, student}),
        meta("2048", "2048", "Swipe to merge tiles up to 2048", "apps", {},
             {productivity, student}),
    };
}

} // namespace

const QList<GameMeta>& GameCatalog::all()
{
    // A constant table, made once.
    static const QList<GameMeta> catalog = makeCatalog();
    return catalog;
}

QList<GameMeta> GameCatalog::orderedFor(std::optional<auth::UserIntent> intent)
{
    // A copy, because the partition below moves entries and the shared table is const.
    QList<GameMeta> games = all();
    // A plain partition could shuffle the games within each group. For student the result is
    // memory_match, category_sort, word_ladder, country_map, mini_sudoku, 2048, then queens,
    // sudoku, tango, zip.
    if (intent)
        std::stable_partition(games.begin(), games.end(),
                              [&](const GameMeta& game) { return game.leadsWith(*intent); });
    return games;
}

QStringList GameCatalog::availableIds()
{
    QStringList ids;
    for (const GameMeta& game : all())
        if (game.available)
            ids.append(game.id);
    return ids;
}

const GameMeta* GameCatalog::find(const QString& id)
{
    // The pointer leads into the static table, so it stays valid after the call and the caller
    // must not delete it. An unknown id gives null, and the comparison is case-sensitive.
    for (const GameMeta& game : all())
        if (game.id == id)
            return &game;
    return nullptr;
}

} // namespace tavora::games
