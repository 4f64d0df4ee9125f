/*
 * Holds the rules texts as one constant table and offers two views of it: a lookup that turns the
 * row with a given id into Qt strings, and the list of the ids. Both walk the same table, so an id
 * from the list can be looked up, and another game needs one more row here. Nothing is cached;
 * each call builds its strings afresh.
 */
#include "game_rules.h"

#include <array>

namespace tavora::games {

namespace {

// One row of the table in plain C strings, which lets the whole table be constexpr and need no
// set-up at program start.
struct Entry {
    // Compared exactly, case included. It has to be unique, as the lookup stops at the first
    // match, and ASCII, as it is read as Latin-1.
    const char* id;
    const char* title;
    // The size fixes three slots but does not demand three texts: a row with two would compile,
    // and its null third slot would become an empty line.
    std::array<const char*, 3> lines;
    const char* tip;
};

// The order of the rows is the order gameRulesIds() reports, so moving a row changes that list.
// The titles, lines and tips are read as UTF-8, since the texts contain emoji, dashes and arrows.
constexpr Entry kRules[] = {
    {"memory_match",
     "Memory Match",
     {"Flip two tiles at a time to reveal them.",
      "Find every matching pair — identical pictures, or each flag with its country.",
      "Mismatches flip back. Solve it in as few flips as you can."},
     "A new themed deck every day — flags, animals, fruit, space and more."},
    {"category_sort",
     "Category Sort",
     {"The 16 words hide four secret groups of four.",
      "Tap four words that share a theme, then press Submit.",
      "You get four mistakes. Watch for words that seem to fit two groups."},
     "Colours reveal each group from easiest (green) to trickiest (red)."},
    {"queens",
     "Queens",
     {"Place exactly one 👑 in every row, every column and every colour region.",
      "No two crowns may touch — not even diagonally.",
      "Tap a cell to cycle: empty → 👑 → ✗ (your own mark) → empty."},
     "Every puzzle has exactly one solution — you never need to guess."},
    {"word_ladder",
     "Word Ladder",
     {"Climb from the top word to the bottom word.",
      "Each rung changes exactly one letter and must be a real word.",
      "The clue describes the word for the rung you're filling."},
     "Stuck? The Hint button reveals one letter."},
    {"country_map",
     "Find the Country",
     {"A country is highlighted on the map.",
      "Name it — pick from the options or type it. Toggle Country / Capital.",
      "Two tries per question. Pinch or drag to explore the map."},
     "Switch to Capital mode to name capitals instead."},
    {"sudoku",
     "Sudoku",
     {"Fill the grid so every row, column and 3×3 box holds 1–9 with no repeats.",
      "Tap a cell, then tap a number. Tap again to clear it.",
      "Turn on Notes to pencil in small candidates."},
     "Every puzzle has one solution. Clashes are highlighted in red."},
    {"tango",
     "Tango",
     {"Fill every cell with a ☀️ sun or a 🌙 moon.",
      "Each row and column needs an equal number of each — and never three of the same in a "
      "row.",
      "= means the two cells match; × means they differ. Tap a cell to cycle sun → moon → "
      "empty."},
     "Every puzzle has one solution you can reach with pure logic."},
    {"zip",
     "Zip",
     {"Draw one continuous path from 1 to the last number.",
      "Pass through the numbers in order — and fill every single cell.",
      "Drag across the grid; drag back to undo. Walls block the path."},
     "There is exactly one way to fill the whole board."},
    {"mini_sudoku",
     "Mini Sudoku",
     {"Fill the 6×6 grid so every row, column and 2×3 box holds 1–6 with no repeats.",
      "Tap a cell, then tap a number. Tap again to clear it.",
      "Turn on Notes to pencil in small candidates."},
     "Smaller than classic Sudoku — a perfect quick daily. One solution, always."},
    {"2048",
     "2048",
     {"Swipe (or use arrow keys) to slide every tile.",
      "Two tiles with the same number merge into their sum.",
      "Reach the 2048 tile — then keep going for a high score."},
     "A new tile appears after every move; plan so you don't fill up."},
};

} // namespace

// Searches row by row: "zip" passes over seven rows and is built from the eighth.
std::optional<GameRules> localizedRules(const QString& id)
{
    for (const Entry& entry : kRules) {
        if (id != QLatin1String(entry.id))
            continue;
        // The lines start empty and are filled in table order below.
        GameRules rules{QString::fromUtf8(entry.title), {}, QString::fromUtf8(entry.tip)};
        for (const char* line : entry.lines)
            rules.lines.append(QString::fromUtf8(line));
        return rules;
    }
    // Reached for an unknown id and for an empty one, as no row has an empty id.
    return std::nullopt;
}

QStringList gameRulesIds()
{
    QStringList ids;
    for (const Entry& entry : kRules)
        ids.append(QString::fromLatin1(entry.id));
    return ids;
}

} // namespace tavora::games
