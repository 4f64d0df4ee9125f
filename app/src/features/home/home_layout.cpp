/*
 * Sorts a window width into one of three classes and gives each class its paddings.
 */
#include "home_layout.h"

namespace tavora::home {

HomeWidthClass homeWidthClass(int width)
{
    // The larger threshold must come first: 1280 also passes the medium test.
    if (width >= kHomeWideFrom)
        return HomeWidthClass::wide;
    if (width >= kHomeMediumFrom)
        return HomeWidthClass::medium;
    return HomeWidthClass::narrow;
}

HomeInsets homeInsets(HomeWidthClass widthClass)
{
    switch (widthClass) {
    case HomeWidthClass::wide:
        return {96, 40, 96};
    case HomeWidthClass::medium:
        return {48, 28, 48};
    case HomeWidthClass::narrow:
        break;
    }
    return {24, 28, 16};
}

} // namespace tavora::home
