/*
 * Checks what HomeCacheView makes of a cache alone: each test builds HomeCacheSet values by hand,
 * gives them to take() and reads the figures back. The views follow no home state and have no
 * library, so nothing replaces the figures while a test reads them. One test covers due counts and
 * the month's plan, the other the deck tiles.
 */
#include "home_cache_view.h"

#include <gtest/gtest.h>

namespace tavora::home {
namespace {

// Builds one set as the cache would hold it. Each entry of `due` stands for one card, so a day
// given twice means two cards due on it.
HomeCacheSet cachedSet(const QString& id, const QString& name, int unscheduled,
                       std::vector<QDate> due, bool receivedCopy = false)
{
    HomeCacheSet set;
    set.id = id;
    set.name = name;
    set.unscheduled = unscheduled;
    // The cache keeps days as Julian day numbers.
    for (const QDate& day : due)
        set.dueDays.push_back(std::int32_t(day.toJulianDay()));
    // Zoology with no unscheduled cards and three due days counts 3 cards; Art with 2 and one day
    // counts 3 as well.
    set.cardCount = unscheduled + int(due.size());
    set.receivedCopy = receivedCopy;
    return set;
}

// Sets are given out of name order, and one has nothing due, to show both the sorting and the
// leaving out.
TEST(HomeCacheViewTest, CountsTheDueCardsOfAnyDayAndTheMonthsPlanFromTheDays)
{
    const QDate may1(2024, 5, 1);
    HomeCache cache;
    cache.sets = {cachedSet(QStringLiteral("z"), QStringLiteral("Zoology"), 0,
                            {may1.addDays(2), may1, may1.addDays(2)}),
                  cachedSet(QStringLiteral("a"), QStringLiteral("Art"), 2, {may1.addDays(2)}),
                  cachedSet(QStringLiteral("n"), QStringLiteral("Nothing due"), 0, {})};
    HomeCacheView view;
    view.take(cache);

    // Unscheduled cards count on any day, and overdue ones stay due. On May 3 Art has 2 + 1 = 3,
    // and Zoology has one from May 1 and two from May 3.
    const struct {
        QDate today;
        QList<std::pair<QString, int>> due; // by name
    } days[] = {
        {may1.addDays(-1), {{QStringLiteral("Art"), 2}}},
        {may1, {{QStringLiteral("Art"), 2}, {QStringLiteral("Zoology"), 1}}},
        {may1.addDays(2), {{QStringLiteral("Art"), 3}, {QStringLiteral("Zoology"), 3}}},
    };
    for (const auto& day : days) {
        SCOPED_TRACE(day.today.toString(Qt::ISODate).toStdString());
        QList<std::pair<QString, int>> due;
        for (const SrsPlanEntry& entry : view.srsDueToday(day.today))
            due.append({entry.name, entry.dueCount});
        EXPECT_EQ(due, day.due);
    }

    // Days in the order first met, each day's sets by name.
    const SrsMonthlyPlan plan = view.srsMonthlyPlan();
    QList<QDate> planDays;
    for (const auto& [day, entries] : plan)
        planDays << day;
    // Zoology's list begins with May 3, so that day precedes May 1.
    EXPECT_EQ(planDays, (QList<QDate>{may1.addDays(2), may1}));
    const QList<SrsPlanEntry>* third = plan.find(may1.addDays(2));
    ASSERT_TRUE(third);
    ASSERT_EQ(third->size(), 2);
    EXPECT_EQ(third->at(0).name, "Art");
    // Only the scheduled card counts here; Art's two unscheduled ones belong to no day of the
    // plan.
    EXPECT_EQ(third->at(0).dueCount, 1);
    EXPECT_EQ(third->at(1).name, "Zoology");
    EXPECT_EQ(third->at(1).dueCount, 2);
}

TEST(HomeCacheViewTest, TheTilesListEverySetAndTheReceivedCopiesAsShared)
{
    HomeCache cache;
    HomeCacheSet copy = cachedSet(QStringLiteral("c"), QStringLiteral("Copy"), 1, {}, true);
    copy.sharedMode = QStringLiteral("view");
    cache.sets = {cachedSet(QStringLiteral("o"), QStringLiteral("Own"), 2, {}), copy};
    HomeCacheView view;
    view.take(cache);
    ASSERT_EQ(view.recentDecks().size(), 2);
    EXPECT_EQ(view.recentDecks()[0].title, "Own");
    EXPECT_EQ(view.recentDecks()[0].subtitle, "2 cards");
    EXPECT_EQ(view.recentDecks()[0].setId, QStringLiteral("o"));
    ASSERT_EQ(view.sharedDecks().size(), 1);
    EXPECT_EQ(view.sharedDecks()[0].subtitle, QString::fromUtf8("1 card • view"));

    HomeCacheView empty;
    // An empty cache still yields one tile, an invitation that carries no set id.
    empty.take({});
    ASSERT_EQ(empty.recentDecks().size(), 1);
    EXPECT_EQ(empty.recentDecks()[0].title, "Start a set");
    EXPECT_FALSE(empty.recentDecks()[0].setId);
}

} // namespace
} // namespace tavora::home
