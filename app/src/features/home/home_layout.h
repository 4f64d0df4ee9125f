#pragma once

namespace tavora::home {

// The home page's classes of window width; a width at a threshold counts as the larger class.
enum class HomeWidthClass { narrow, medium, wide };

inline constexpr int kHomeWideFrom = 1100;
inline constexpr int kHomeMediumFrom = 768;
// The body column is centred and never wider than this.
inline constexpr int kHomeBodyMaxWidth = 1240;
// The empty band at the top of the body that the top bar lies over.
inline constexpr int kHomeTopBand = 56;
inline constexpr int kHomeTopBarTop = 8;

HomeWidthClass homeWidthClass(int width);

// Paddings of the home page for a class of width.
struct HomeInsets {
    int bodyHorizontal = 0;
    int bodyVertical = 0;
    int topBarSide = 0;

    bool operator==(const HomeInsets&) const = default;
};
HomeInsets homeInsets(HomeWidthClass widthClass);

} // namespace tavora::home
