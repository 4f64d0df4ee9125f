#pragma once

#include <QDate>
#include <QStringView>

namespace tavora {
class Clock;
} // namespace tavora

namespace tavora::games {

// The day's puzzles come from the local calendar date alone, so every device shows the same
// puzzle on the same date, whatever its time zone.
class DailySeed {
public:
    // Days from 1970-01-01 to the local civil date.
    static int dayNumberOf(const QDate& localDate);
    static int dayNumber(const Clock& clock);

    // h = day; h = (h * 31 + u) & 0x7FFFFFFF for every UTF-16 unit u of the key.
    static int seedFor(QStringView key, int dayNumber);
    static int seedFor(QStringView key, const Clock& clock);

    // A practice puzzle's seed: the time in microseconds masked to 31 bits.
    static int practiceSeed(const Clock& clock);
};

} // namespace tavora::games
