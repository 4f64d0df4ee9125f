#include "daily_seed.h"

#include "src/core/clock.h"

namespace tavora::games {

int DailySeed::dayNumberOf(const QDate& localDate)
{
    static constexpr qint64 kEpochJulianDay = 2440588; // 1970-01-01
    return static_cast<int>(localDate.toJulianDay() - kEpochJulianDay);
}

int DailySeed::dayNumber(const Clock& clock)
{
    return dayNumberOf(clock.now().toLocal().date());
}

int DailySeed::seedFor(QStringView key, int dayNumber)
{
    std::uint32_t h = static_cast<std::uint32_t>(dayNumber);
    for (QChar unit : key)
        h = (h * 31u + unit.unicode()) & 0x7FFFFFFFu;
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
