#pragma once

#include <QDate>
#include <QStringView>
#include <QTimeZone>

namespace tavora {
class Clock;
} // namespace tavora

namespace tavora::games {

// The day's puzzles come from the local calendar date alone: no server is asked. Devices whose
// day numbers agree deal the same puzzles, bit for bit.
class DailySeed {
public:
    // Local midnight of the date in milliseconds since the epoch, divided by a day's
    // milliseconds (truncated). It changes at local midnight; east of UTC that midnight lies on
    // the previous UTC day, so there the number is one lower than the date's UTC day count.
    static int dayNumberOf(const QDate& localDate, const QTimeZone& zone);
    static int dayNumberOf(const QDate& localDate);
    static int dayNumber(const Clock& clock);

    // h = day; h = (h * 31 + u) & 0x7FFFFFFF for every UTF-16 unit u of the key.
    static int seedFor(QStringView key, int dayNumber);
    static int seedFor(QStringView key, const Clock& clock);

    // A practice puzzle's seed: the time in microseconds masked to 31 bits.
    static int practiceSeed(const Clock& clock);
};

} // namespace tavora::games
