/*
 * Turns a local date into a day number and mixes that with a game key into a non-negative seed.
 * The clock overloads only supply the current local date and pass it on.
 */
#include "daily_seed.h"

#include <QDateTime>

#include "src/core/clock.h"

namespace tavora::games {

namespace {

constexpr qint64 kDayMillis = 86'400'000;

int dayNumberOfMidnight(const QDateTime& midnight)
{
    // Truncation toward zero, also before 1970.
    return static_cast<int>(midnight.toMSecsSinceEpoch() / kDayMillis);
}

} // namespace

int DailySeed::dayNumberOf(const QDate& localDate, const QTimeZone& zone)
{
    return dayNumberOfMidnight(QDateTime(localDate, QTime(0, 0), zone));
}

int DailySeed::dayNumberOf(const QDate& localDate)
{
    return dayNumberOfMidnight(QDateTime(localDate, QTime(0, 0), Qt::LocalTime));
}

int DailySeed::dayNumber(const Clock& clock)
{
    return dayNumberOf(clock.now().toLocal().date());
}

int DailySeed::seedFor(QStringView key, int dayNumber)
{
    // Unsigned arithmetic makes overflow wrap in a defined way. Day 20802 with the key "t" (116)
    // gives 20802 * 31 + 116 = 644978.
    std::uint32_t h = static_cast<std::uint32_t>(dayNumber);
    for (QChar unit : key)
        h = (h * 31u + unit.unicode()) & 0x7FFFFFFFu;
    // Matters for an empty key, which skips the loop: day -1 becomes 2147483647.
    return static_cast<int>(h & 0x7FFFFFFFu);
}

int DailySeed::seedFor(QStringView key, const Clock& clock)
{
    return seedFor(key, dayNumber(clock));
}

int DailySeed::practiceSeed(const Clock& clock)
{
    return static_cast<int>(clock.now().microsecondsSinceEpoch() & 0x7FFFFFFF);
}

} // namespace tavora::games
