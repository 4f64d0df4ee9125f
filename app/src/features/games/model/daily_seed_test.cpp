#include "daily_seed.h"
#include "seeded_random.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

#include "src/core/clock.h"

namespace tavora::games {
namespace {

TEST(DailySeedTest, DayNumberIsLocalMidnightInWholeUtcDays)
{
    const QTimeZone west(-5 * 3600);
    const QTimeZone east(3600);
    const QTimeZone utc(0);
    EXPECT_EQ(DailySeed::dayNumberOf(QDate(2026, 12, 15), west), 20802);
    EXPECT_EQ(DailySeed::dayNumberOf(QDate(2026, 12, 15), utc), 20802);
    // East of UTC local midnight is still the previous UTC day.
    EXPECT_EQ(DailySeed::dayNumberOf(QDate(2026, 12, 15), east), 20801);
    EXPECT_EQ(DailySeed::dayNumberOf(QDate(1970, 1, 1), utc), 0);
    EXPECT_EQ(DailySeed::dayNumberOf(QDate(1969, 12, 31), utc), -1);
    // Before 1970 the division truncates toward zero: 1969-12-31 00:00 at UTC+1 is 25 hours
    // before the epoch.
    EXPECT_EQ(DailySeed::dayNumberOf(QDate(1969, 12, 31), east), -1);
    EXPECT_EQ(DailySeed::dayNumberOf(QDate(1970, 1, 1), east), 0);

    // The tests run in Berlin (UTC+1 in December): from just after local midnight to late in
    // the evening the day's number is the same, one below the UTC day count of the date.
    FakeClock justAfterMidnight(Timestamp::fromParts(2026, 12, 15, 0, 30));
    EXPECT_EQ(DailySeed::dayNumber(justAfterMidnight), 20801);
    FakeClock lateEvening(Timestamp::fromParts(2026, 12, 15, 23, 59));
    EXPECT_EQ(DailySeed::dayNumber(lateEvening), 20801);
    FakeClock nextDay(Timestamp::fromParts(2026, 12, 16, 0, 0));
    EXPECT_EQ(DailySeed::dayNumber(nextDay), 20802);
    // A daylight-saving change day is one day like any other.
    EXPECT_EQ(
        DailySeed::dayNumberOf(QDate(2026, 3, 30)) - DailySeed::dayNumberOf(QDate(2026, 3, 29)), 1);
    EXPECT_EQ(DailySeed::dayNumberOf(QDate(2026, 10, 26)) -
                  DailySeed::dayNumberOf(QDate(2026, 10, 25)),
              1);
}

TEST(DailySeedTest, SeedsOfTheGameKeys)
{
    struct Case {
        const char* key;
        int seed;
    };
    const Case cases[] = {
        {"tango", 800755783},        {"sudoku", 1190660185},      {"mini_sudoku", 95386365},
        {"zip_easy", 1493860770},    {"queens_easy", 252620150},  {"category_sort", 2083236413},
        {"memory_match", 805827401}, {"country_map", 1495409329}, {"", 20802},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DailySeed::seedFor(QString::fromLatin1(c.key), 20802), c.seed) << c.key;
    // Day 20,802 begins in Berlin at local midnight of 2026-12-16.
    FakeClock clock(Timestamp::fromParts(2026, 12, 16, 8, 0));
    EXPECT_EQ(DailySeed::seedFor(u"tango", clock), 800755783);
}

TEST(SeededRandomTest, SequenceIsFixedBitForBit)
{
    struct Case {
        std::int64_t seed;
        std::vector<std::int64_t> states;
    };
    const Case cases[] = {
        {800755783, {1213153396, 1025112477, 1519078930}},
        {12345, {1406932606, 654583775, 1449466924, 229283573, 1109335178}},
        {0, {1103527590}},
        {-1, {1043980748}},
    };
    for (const Case& c : cases) {
        SeededRandom random(c.seed);
        for (std::int64_t expected : c.states) {
            random.nextInt(1);
            EXPECT_EQ(random.state(), expected) << c.seed;
        }
    }
    SeededRandom random(12345);
    EXPECT_EQ(random.nextInt(1000), 1406932606 % 1000);
}

TEST(SeededRandomTest, ShuffleAndPick)
{
    QStringList letters{"A", "B", "C", "D", "E", "F"};
    SeededRandom shuffler(12345);
    shuffler.shuffle(letters);
    EXPECT_EQ(letters, (QStringList{"B", "D", "C", "F", "A", "E"}));

    // Length L consumes L - 1 numbers; 0 and 1 consume none.
    SeededRandom a(7), b(7);
    std::vector<int> one{1};
    a.shuffle(one);
    std::vector<int> none;
    a.shuffle(none);
    EXPECT_EQ(a.state(), b.state());

    const QStringList items{"A", "B", "C", "D", "E", "F"};
    SeededRandom picker(12345);
    EXPECT_EQ(picker.pick(items, 10), (QStringList{"B", "D", "C", "F", "A", "E"}));
    EXPECT_EQ(items, (QStringList{"A", "B", "C", "D", "E", "F"}));
    SeededRandom picker2(12345);
    EXPECT_EQ(picker2.pick(items, 2), (QStringList{"B", "D"}));
}

} // namespace
} // namespace tavora::games
