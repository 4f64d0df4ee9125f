#pragma once

namespace tavora {
class FeatureRegistry;
} // namespace tavora

namespace tavora::games {

// The pages of Sudoku, Mini Sudoku, Queens, Tango and Zip, under their game screen ids.
void registerGridPuzzles(FeatureRegistry& registry);

} // namespace tavora::games
