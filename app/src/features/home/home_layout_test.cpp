/*
 * Table tests for the width classes with their paddings, and for the screen request behind each
 * home tab. They call plain functions, so no widget is created.
 */
#include "home_layout.h"

#include <gtest/gtest.h>

#include "home_screens.h"
#include "home_tabs.h"
#include "src/features/account/account_screens.h"
#include "src/features/library/library_screens.h"

namespace tavora::home {
namespace {

// Each threshold is tried at its own value and one below: 768 gives medium with 48 at the sides,
// 767 still narrow with 24.
TEST(HomeLayoutTest, WidthClassesAndTheirPaddings)
{
    const struct {
        int width;
        HomeWidthClass widthClass;
        // In order: the body's horizontal padding, its vertical padding, and the top bar's side.
        HomeInsets insets;
    } cases[] = {
        {320, HomeWidthClass::narrow, {24, 28, 16}}, {599, HomeWidthClass::narrow, {24, 28, 16}},
        {600, HomeWidthClass::narrow, {24, 28, 16}}, {767, HomeWidthClass::narrow, {24, 28, 16}},
        {768, HomeWidthClass::medium, {48, 28, 48}}, {1099, HomeWidthClass::medium, {48, 28, 48}},
        {1100, HomeWidthClass::wide, {96, 40, 96}},  {1280, HomeWidthClass::wide, {96, 40, 96}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(homeWidthClass(c.width), c.widthClass) << c.width;
        EXPECT_EQ(homeInsets(c.widthClass), c.insets) << c.width;
    }
}

// Ties each tab number to a screen and title; reordering the tabs has to change this table too.
TEST(HomeTabsTest, EachTabIsTheScreenOfItsFeature)
{
    const struct {
        int tab;
        const char* screen;
        const char* title;
    } cases[] = {
        {0, kTodayTabScreen, "Today"},
        {1, library::kLibraryTabScreen, "Library"},
        {2, kSearchTabScreen, "Search"},
        {3, account::kProfileTabScreen, "Profile"},
    };
    for (const auto& c : cases) {
        const std::optional<ScreenRequest> request = homeTabRequest(c.tab);
        // Stops the test on a missing request, which the next lines would otherwise dereference.
        ASSERT_TRUE(request) << c.tab;
        EXPECT_EQ(request->screen, QString::fromLatin1(c.screen));
        EXPECT_EQ(request->title, QString::fromLatin1(c.title));
        EXPECT_TRUE(request->args.isEmpty());
    }
    EXPECT_FALSE(homeTabRequest(-1));
    // The count is one past the last valid number.
    EXPECT_FALSE(homeTabRequest(kHomeTabCount));
}

} // namespace
} // namespace tavora::home
