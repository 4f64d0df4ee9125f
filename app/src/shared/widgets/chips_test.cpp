/*
 * Tests the selection rule on its own as a table, then real chip groups with simulated mouse
 * clicks. The group tests compare the list, the chips' checked states, the signal count and the
 * preferred widths, which shows whether a tap has gone through every step.
 */
#include "src/shared/widgets/chips.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace tavora {
namespace {

TEST(ToggleChipSelectionTest, Table)
{
    struct Row {
        ChipMode mode;
        QList<int> before;
        int tapped;
        bool allowNone;
        QList<int> after;
    };
    const Row rows[] = {
        {ChipMode::Choice, {}, 2, false, {2}},
        {ChipMode::Choice, {1}, 2, false, {2}},
        {ChipMode::Choice, {2}, 2, false, {2}},
        {ChipMode::Choice, {2}, 2, true, {}},
        {ChipMode::Filter, {}, 3, false, {3}},
        {ChipMode::Filter, {1, 4}, 3, false, {1, 3, 4}},
        {ChipMode::Filter, {1, 3, 4}, 3, false, {1, 4}},
        {ChipMode::Filter, {3}, 3, false, {}}, // filters may always end empty
    };
    for (const auto& row : rows)
        EXPECT_EQ(toggleChipSelection(row.mode, row.before, row.tapped, row.allowNone), row.after);
}

TEST(ChipGroupTest, TapsChangeTheSelectionAndTheChipsFollow)
{
    ChipGroup group(ChipMode::Choice);
    group.addChip("Today", "today");
    group.addChip("Library");
    group.addChip("Search");
    group.resize(400, 100);
    // Showing the group lets its layout place the chips before the clicks are sent to them.
    group.show();
    QSignalSpy changed(&group, &ChipGroup::selectionChanged);

    group.setSelection({0});
    // Setting the selection from code must stay silent, so the later count holds taps alone.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(group.chip(0)->isChecked());

    QTest::mouseClick(group.chip(2), Qt::LeftButton);
    EXPECT_EQ(group.selection(), QList<int>({2}));
    EXPECT_FALSE(group.chip(0)->isChecked());
    EXPECT_TRUE(group.chip(2)->isChecked());
    // The selected choice chip stays on when tapped again.
    QTest::mouseClick(group.chip(2), Qt::LeftButton);
    EXPECT_TRUE(group.chip(2)->isChecked());
    // Both taps count, including the second one that left the selection at {2}.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(group.chip(1)->height(), Chip::kHeight);
}

TEST(ChipGroupTest, FilterChipsToggleIndependentlyAndGrowByTheirCheck)
{
    ChipGroup group(ChipMode::Filter);
    group.addChip("Due");
    group.addChip("New");
    group.resize(400, 100);
    group.show();
    const int before = group.chip(0)->sizeHint().width();
    // The second chip is clicked first, so the expected {0, 1} also proves that the list is sorted
    // and not in order of tapping.
    QTest::mouseClick(group.chip(1), Qt::LeftButton);
    QTest::mouseClick(group.chip(0), Qt::LeftButton);
    EXPECT_EQ(group.selection(), QList<int>({0, 1}));
    // Without an icon of its own, the chip gains the check's 18 pixels and a gap of 6.
    EXPECT_GT(group.chip(0)->sizeHint().width(), before);
    QTest::mouseClick(group.chip(0), Qt::LeftButton);
    EXPECT_EQ(group.selection(), QList<int>({1}));
    EXPECT_EQ(group.chip(0)->sizeHint().width(), before);
}

} // namespace
} // namespace tavora
