#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace tavora::games {

// One hidden group of four; its colour index is its place in the puzzle (0 easiest).
struct SortGroup {
    QString title;
    QStringList words;
    int colorIndex = 0;
};

struct SortPuzzle {
    std::vector<SortGroup> groups; // four, colour indexes 0 to 3 in order
};

// The 36 puzzles in their fixed order.
const std::vector<SortPuzzle>& sortPuzzles();
// The puzzle of a day number (or of any count, such as a practice clock): never negative.
const SortPuzzle& dailySortPuzzle(int dayNumber);

} // namespace tavora::games
