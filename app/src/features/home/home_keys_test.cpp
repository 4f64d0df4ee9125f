/*
 * Table tests for the home page's pure functions: keys to actions, widths to classes and paddings,
 * and tab numbers to screen requests. Each row is one case, and a failure prints the row's keys,
 * width or tab, so a new rule needs only a new row.
 */
#include "src/features/home/home_keys.h"

#include <gtest/gtest.h>

#include "src/features/account/account_screens.h"
#include "src/features/home/home_layout.h"
#include "src/features/home/home_screens.h"
#include "src/features/home/home_tabs.h"
#include "src/features/library/library_screens.h"

namespace tavora::home {
namespace {

// Rows come in pairs where a modifier matters: F against Shift+F, Ctrl+N against Ctrl+Shift+N, and
// bare letters against the same ones with Ctrl. Ctrl+4 stands for a digit that selects nothing,
// though the profile is a tab too.
TEST(HomeKeysTest, EachKeyAsksForItsAction)
{
    const auto ctrl = Qt::ControlModifier;
    const auto shift = Qt::ShiftModifier;
    const struct {
        const char* keys;
        int key;
        Qt::KeyboardModifiers modifiers;
        HomeKeyAction action;
    } cases[] = {
        {"F", Qt::Key_F, {}, HomeKeyAction::openFocus},
        {"Shift+F", Qt::Key_F, shift, HomeKeyAction::none},
        {"Ctrl+K", Qt::Key_K, ctrl, HomeKeyAction::openPalette},
        {"Meta+K", Qt::Key_K, Qt::MetaModifier, HomeKeyAction::openPalette},
        {"Ctrl+1", Qt::Key_1, ctrl, HomeKeyAction::selectToday},
        {"Ctrl+2", Qt::Key_2, ctrl, HomeKeyAction::selectLibrary},
        {"Ctrl+3", Qt::Key_3, ctrl, HomeKeyAction::selectSearch},
        {"Ctrl+F", Qt::Key_F, ctrl, HomeKeyAction::selectSearch},
        {"Ctrl+Shift+F", Qt::Key_F, ctrl | shift, HomeKeyAction::selectSearch},
        {"Ctrl+,", Qt::Key_Comma, ctrl, HomeKeyAction::openProfileSettings},
        {"Ctrl+S", Qt::Key_S, ctrl, HomeKeyAction::sync},
        {"Ctrl+Shift+S", Qt::Key_S, ctrl | shift, HomeKeyAction::sync},
        {"Ctrl+Shift+N", Qt::Key_N, ctrl | shift, HomeKeyAction::createFolder},
        {"Ctrl+N", Qt::Key_N, ctrl, HomeKeyAction::none},
        {"N", Qt::Key_N, {}, HomeKeyAction::none},
        {"S", Qt::Key_S, {}, HomeKeyAction::none},
        {"1", Qt::Key_1, {}, HomeKeyAction::none},
        {"Ctrl+4", Qt::Key_4, ctrl, HomeKeyAction::none},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(homeKeyAction(c.key, c.modifiers, true), c.action) << c.keys;
        // Each row runs a second time with the library not ready, where even a valid combination
        // must give none.
        EXPECT_EQ(homeKeyAction(c.key, c.modifiers, false), HomeKeyAction::none)
            << c.keys << " before the library is ready";
    }
}

// Widths sit on both sides of each threshold: 767 is narrow and 768 medium, 1099 medium and 1100
// wide. 599 and 600 are both narrow, so no class begins at 600.
TEST(HomeLayoutTest, WidthClassesAndTheirPaddings)
{
    const struct {
        int width;
        HomeWidthClass widthClass;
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

// The tab's number is its place in the navigation, and each screen name comes from the header of
// the feature that owns it.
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
        // Asserted, not expected, because the lines below read through the optional.
        ASSERT_TRUE(request) << c.tab;
        EXPECT_EQ(request->screen, QString::fromLatin1(c.screen));
        EXPECT_EQ(request->title, QString::fromLatin1(c.title));
        // A tab's screen is asked for without arguments.
        EXPECT_TRUE(request->args.isEmpty());
    }
    // Numbers just outside the range, -1 and the count itself, give no request.
    EXPECT_FALSE(homeTabRequest(-1));
    EXPECT_FALSE(homeTabRequest(kHomeTabCount));
}

} // namespace
} // namespace tavora::home
