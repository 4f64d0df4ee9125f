/*
 * Checks the plan's texts, dates and choices with fixed days, so the results do not depend on when
 * the tests run. Most cases sit on both sides of a boundary: one card against several, a width of
 * 599 against 600, two entries against three. The plans and lists are built from a small entry
 * helper, and the rules are called directly, with no widgets or event loop.
 */
#include "today_rules.h"

#include <gtest/gtest.h>

namespace tavora::home {
namespace {

// Only the name, count and emoji matter to these tests. The id is the lower-cased name, so entries
// with different letters get different ids.
SrsPlanEntry entry(const QString& name, int due, const QString& emoji = QStringLiteral("📘"))
{
    return SrsPlanEntry{.setId = name.toLower(),
                        .name = name,
                        .color = 0xFF5E8BFF,
                        .emoji = emoji,
                        .dueCount = due};
}

TEST(TodayRulesTest, SummaryAndTileTextsTakeTheSingularOnlyForOne)
{
    EXPECT_EQ(planSummaryText({}), QStringLiteral("All caught up for today!"));
    EXPECT_EQ(planSummaryText({entry("A", 1)}), QStringLiteral("1 card due · 1 set"));
    EXPECT_EQ(planSummaryText({entry("A", 2)}), QStringLiteral("2 cards due · 1 set"));
    // The cards are summed over the sets, 2 + 3, while the sets are counted by entry, so each noun
    // picks its plural by its own number.
    EXPECT_EQ(planSummaryText({entry("A", 2), entry("B", 3)}),
              QStringLiteral("5 cards due · 2 sets"));
    EXPECT_EQ(dueTodayText(1), QStringLiteral("1 card due today"));
    // Zero takes the plural; this text has no "caught up" form of its own.
    EXPECT_EQ(dueTodayText(0), QStringLiteral("0 cards due today"));
    EXPECT_EQ(dueTodayText(12), QStringLiteral("12 cards due today"));
}

TEST(TodayRulesTest, ToggleLabelsAreShortBelow600)
{
    // 599 is the last width with short labels and 600 the first with long ones.
    EXPECT_EQ(planToggleLabels(599).first, QStringLiteral("Today"));
    EXPECT_EQ(planToggleLabels(599).second, QStringLiteral("Weekly"));
    EXPECT_EQ(planToggleLabels(600).first, QStringLiteral("Today's plan"));
    EXPECT_EQ(planToggleLabels(600).second, QStringLiteral("Weekly plan"));
}

TEST(TodayRulesTest, MonthGridStartsWeeksOnMonday)
{
    struct Case {
        QDate today;
        int leading;
        int days;
    };
    // The given days fall at the start, middle and end of their months, since the grid must depend
    // on the month alone. A Monday start leaves 0 empty cells and a Sunday start 6, the two
    // extremes.
    const Case cases[] = {
        {QDate(2026, 6, 17), 0, 30},  // June 2026 begins on a Monday
        {QDate(2026, 3, 31), 6, 31},  // March 2026 begins on a Sunday
        {QDate(2026, 2, 1), 6, 28},   // so does February 2026
        {QDate(2024, 2, 29), 3, 29},  // leap February, begins on a Thursday
        {QDate(2026, 12, 17), 1, 31}, // December 2026 begins on a Tuesday
    };
    for (const Case& c : cases) {
        const MonthGrid grid = monthGridFor(c.today);
        // The date is printed on failure, because the loop runs every case through the same line.
        EXPECT_EQ(grid.leading, c.leading) << c.today.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(grid.days, c.days) << c.today.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(grid.first, QDate(c.today.year(), c.today.month(), 1));
    }
}

TEST(TodayRulesTest, HeadingsUseFixedEnglishNames)
{
    const QDate today(2026, 3, 4);
    EXPECT_EQ(scheduleDayHeading(today, today), QStringLiteral("Today"));
    EXPECT_EQ(scheduleDayHeading(QDate(2026, 3, 5), today), QStringLiteral("Mar 5, 2026"));
    // A day in another year keeps the same form, as the year is always written out.
    EXPECT_EQ(scheduleDayHeading(QDate(2027, 12, 31), today), QStringLiteral("Dec 31, 2027"));
    EXPECT_EQ(monthHeading(today), QStringLiteral("March 2026"));
    EXPECT_EQ(monthHeading(QDate(2026, 9, 1)), QStringLiteral("September 2026"));
}

TEST(TodayRulesTest, ScheduleDaysLeaveOutThePastAndAreSorted)
{
    const QDate today(2026, 3, 4);
    SrsMonthlyPlan plan;
    // Inserted out of order and with one day already past, so both the filter and the sort have
    // work to do.
    plan.insert(QDate(2026, 3, 9), {entry("A", 1)});
    plan.insert(QDate(2026, 3, 1), {entry("B", 1)});
    plan.insert(today, {entry("C", 1)});
    plan.insert(QDate(2026, 3, 5), {entry("D", 1)});
    // Today itself stays in and March 1 drops out. The extra parentheses keep the macro from
    // splitting its arguments at the commas inside the braces.
    EXPECT_EQ(upcomingPlanDays(plan, today),
              (QList<QDate>{today, QDate(2026, 3, 5), QDate(2026, 3, 9)}));

    SrsMonthlyPlan pastOnly;
    pastOnly.insert(QDate(2026, 3, 3), {entry("A", 1)});
    // A plan whose days are all past gives an empty list, the same as an empty plan would.
    EXPECT_TRUE(upcomingPlanDays(pastOnly, today).isEmpty());
}

TEST(TodayRulesTest, DayCellsShowTwoChipsAndCountTheRest)
{
    EXPECT_EQ(dayChipText(entry("Verbs", 4, QStringLiteral("🇫🇷"))), QStringLiteral("🇫🇷 Verbs  4"));
    // Two entries fit as chips, so there is no text at all rather than "+0".
    EXPECT_EQ(dayOverflowText(2), std::nullopt);
    EXPECT_EQ(dayOverflowText(3), QStringLiteral("+1"));
    EXPECT_EQ(dayOverflowText(7), QStringLiteral("+5"));
}

TEST(TodayRulesTest, StylesFollowTheBackdrop)
{
    EXPECT_EQ(dashboardStyleFor(QStringLiteral("mirel_pure")), DashboardStyle::warm);
    EXPECT_EQ(dashboardStyleFor(QStringLiteral("mirel_minimal")), DashboardStyle::flat);
    // The whole id is compared, so sharing a word with a known id is not enough and the result
    // falls back to glass.
    EXPECT_EQ(dashboardStyleFor(QStringLiteral("aurora_mirel")), DashboardStyle::glass);
    EXPECT_EQ(dashboardStyleFor(QStringLiteral("other")), DashboardStyle::glass);
}

// A set that happens to be called "Start a set" is still a set: only the placeholder, which
// has no id, creates.
TEST(TodayRulesTest, CarouselTapsDecideByTheSetId)
{
    const DeckInfo placeholder{.title = QStringLiteral("Start a set")};
    const DeckInfo namedLikeIt{.title = QStringLiteral("Start a set"),
                               .setId = QStringLiteral("s1")};
    const DeckInfo plain{.title = QStringLiteral("Verbs"), .setId = QStringLiteral("s2")};
    const DeckInfo noId{.title = QStringLiteral("Broken")};
    EXPECT_EQ(deckTapAction(placeholder, true), DeckTap::create);
    EXPECT_EQ(deckTapAction(namedLikeIt, true), DeckTap::openSet);
    // Opening a set does not depend on being allowed to create one.
    EXPECT_EQ(deckTapAction(namedLikeIt, false), DeckTap::openSet);
    EXPECT_EQ(deckTapAction(plain, true), DeckTap::openSet);
    // Without an id the title plays no part: "Broken" is handled just as the placeholder is.
    EXPECT_EQ(deckTapAction(noId, false), DeckTap::nothing);
    EXPECT_EQ(deckTapAction(placeholder, false), DeckTap::nothing);
}

} // namespace
} // namespace tavora::home
