/*
 * Converts between instants, held as microseconds since 1970-01-01 UTC with a flag for UTC or
 * local fields, and calendar parts, ISO text and Qt types. Input becomes wall-clock microseconds
 * first and then an instant through the zone offset; output adds the offset and splits the sum
 * into fields. The system only tells the local offset at a given instant, so the way back from a
 * local wall time tries candidate offsets and checks them. LocalZoneCache keeps offsets per day to
 * save those lookups. Sums that may leave 64 bits are formed in 128 and then clamped or refused.
 */
#include "src/core/timestamp.h"

#include <QTimeZone>
#include <chrono>
#include <ctime>
#include <limits>
#include <string>
#include <type_traits>

namespace tavora {

namespace {

__extension__ typedef __int128 Wide; // intermediate sums that may leave the int64 range

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kSecondsPerDay = 86'400;
constexpr std::int64_t kMicrosPerDay = kMicrosPerSecond * kSecondsPerDay;
// QDate counts in Julian days, so this shift converts between its day numbers and days since the
// epoch.
constexpr std::int64_t kJulianDayOfEpoch = 2'440'588; // 1970-01-01
// A wall time inside a daylight-saving gap moves forward in steps of one minute; no zone
// has gaps anywhere near this long.
constexpr int kMaxGapSteps = 48 * 60;

// Rounds toward minus infinity where C++ division rounds toward zero. Times before 1970 need this:
// -1 microsecond belongs to second -1, not to second 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// For a positive `b` the result lies in 0..b-1 even when `a` is negative, so floorMod(-1, 7) is 6.
// The weekday and the cache slots depend on that.
std::int64_t floorMod(std::int64_t a, std::int64_t b)
{
    return a - floorDiv(a, b) * b;
}

// Days since 1970-01-01 of a proleptic Gregorian date (year 0 = 1 BC), valid for any year.
std::int64_t daysFromCivil(std::int64_t year, int month, int day)
{
    // Years are counted from March here, so January and February belong to the year before and a
    // leap day falls at the very end. 1970-01-01 is worked out in year 1969: era 4, yearOfEra 369.
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = floorDiv(year, 400);
    const auto yearOfEra = std::int64_t(year - era * 400);
    // The fraction gives the days before a month counted from March: 0 for March, 31 for April, 61
    // for May, 306 for January.
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days, and 719468 is the day number of 1970-01-01 in this
    // count. For that date 4 * 146097 + 135080 - 719468 gives 0.
    return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
    std::int64_t year;
    int month;
    int day;
};

// Inverse of daysFromCivil, using the same years from March and eras of 400 years.
CivilDate civilFromDays(std::int64_t days)
{
    days += 719468;
    const std::int64_t era = floorDiv(days, 146097);
    const std::int64_t dayOfEra = days - era * 146097;
    // Takes the leap days out before dividing by 365. For day 0 dayOfEra is 135080, and (135080 -
    // 92 + 3 - 0) / 365 gives 369.
    const std::int64_t yearOfEra
        = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Month counted from March, 0 to 11. Day 306 of the year gives 10, which is January, and the
    // year then goes up by one to undo the shift: 369 + 1600 + 1 = 1970.
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

bool isLeapYear(std::int64_t year)
{
    return floorMod(year, 4) == 0 && (floorMod(year, 100) != 0 || floorMod(year, 400) == 0);
}

// `month` must be 1..12, as it indexes the table; callers check it first.
int daysInMonth(std::int64_t year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// The system zone's offset from UTC at an instant. localtime_r follows TZ as read by tzset().
int localOffsetAt(std::int64_t utcSeconds)
{
    const auto t = std::time_t(utcSeconds);
    std::tm parts{};
    // An instant that cannot be converted counts as having offset 0.
    if (!localtime_r(&t, &parts))
        return 0;
    return int(parts.tm_gmtoff);
}

// The earliest instant (UTC seconds) at which the local clock shows `wallSeconds`, if any.
std::optional<std::int64_t> earliestInstantOfWall(std::int64_t wallSeconds)
{
    // The offsets in force a day before and after cover both sides of any transition.
    std::optional<std::int64_t> best;
    // The wall time is read as if it were UTC to find instants near the real one. That is close
    // enough, since the probes only collect offsets that may apply.
    for (const std::int64_t probe : {-kSecondsPerDay, -kSecondsPerDay / 2, std::int64_t(0),
                                     kSecondsPerDay / 2, kSecondsPerDay}) {
        const int offset = localOffsetAt(wallSeconds + probe);
        const std::int64_t candidate = wallSeconds - offset;
        // A candidate counts only if its own offset leads back to the wall time. Say the offset
        // goes from 3600 to 7200 at 02:00: for 02:30, both candidates fail the test, so the result
        // is empty. When the clock goes back and 02:30 occurs twice, both pass and the one with
        // offset 7200 is the earlier.
        if (localOffsetAt(candidate) == offset && (!best || candidate < *best))
            best = candidate;
    }
    return best;
}

// Values outside the int64 range stop at its nearest end instead of wrapping around.
std::int64_t clampToInt64(Wide value)
{
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    return value < kMin ? kMin : (value > kMax ? kMax : std::int64_t(value));
}

// Local wall time -> instant: a time in a gap moves forward minute by minute, a time that
// occurs twice takes the earlier instant.
std::int64_t instantOfLocalWall(std::int64_t wallMicros, LocalZoneCache* zone = nullptr)
{
    const std::int64_t seconds = floorDiv(wallMicros, kMicrosPerSecond);
    // Between 0 and 999999 even before 1970, thanks to floorDiv. It is added back unchanged,
    // because offsets are whole seconds.
    const std::int64_t fraction = wallMicros - seconds * kMicrosPerSecond;
    // Whole minutes are added, so the seconds survive: with a gap from 02:00 to 03:00, 02:30:15
    // takes 30 steps and becomes 03:00:15. Step 0 handles ordinary times.
    for (int step = 0; step <= kMaxGapSteps; ++step) {
        const std::int64_t wall = seconds + std::int64_t(step) * 60;
        if (const auto instant = zone ? zone->earliestInstantOf(wall) : earliestInstantOfWall(wall))
            return clampToInt64(Wide(*instant) * kMicrosPerSecond + fraction);
    }
    // Last resort when no step gave an instant: the offset in force at the wall time read as UTC.
    return clampToInt64(Wide(seconds - localOffsetAt(seconds)) * kMicrosPerSecond + fraction);
}

bool fitsInt64(Wide value)
{
    return value >= std::numeric_limits<std::int64_t>::min()
           && value <= std::numeric_limits<std::int64_t>::max();
}

// Wall-clock parts (any of them may overflow) -> microseconds on the wall clock.
Wide wallMicrosOfParts(Wide year, Wide month, Wide day, Wide hour, Wide minute, Wide second,
                       Wide millisecond, Wide microsecond)
{
    const Wide monthIndex = month - 1;
    Wide yearShift = monthIndex / 12;
    Wide month0 = monthIndex % 12;
    // The remainder of a negative number is negative in C++. Month 0 gives index -1, which becomes
    // 11 with one year less, so December of the year before; month 14 becomes February of the next
    // year.
    if (month0 < 0) {
        month0 += 12;
        --yearShift;
    }
    const Wide fullYear = year + yearShift;
    const Wide days = fitsInt64(fullYear)
                          ? Wide(daysFromCivil(std::int64_t(fullYear), int(month0) + 1, 1))
                          : fullYear * 366; // far outside any representable instant anyway
    // Days count from the first of the month, so day 0 is the last day of the month before, and
    // day 32 of January is 1 February. The other parts carry over in the same way.
    return (days + day - 1) * kMicrosPerDay + hour * 3'600 * kMicrosPerSecond
           + minute * 60 * kMicrosPerSecond + second * kMicrosPerSecond + millisecond * 1'000
           + microsecond;
}

struct WallFields {
    std::int64_t days; // since 1970-01-01 on the wall clock
    CivilDate date;
    int hour;
    int minute;
    int second;
    int microsecond; // 0..999999
};

// Works on wall-clock time, so the caller adds the zone offset beforehand.
WallFields wallFields(std::int64_t wallMicros)
{
    WallFields f{};
    f.days = floorDiv(wallMicros, kMicrosPerDay);
    // Floored division keeps this within one day, from 0 up, so the plain divisions below are
    // right for dates before 1970 too.
    const std::int64_t ofDay = wallMicros - f.days * kMicrosPerDay;
    f.date = civilFromDays(f.days);
    const std::int64_t seconds = ofDay / kMicrosPerSecond;
    f.hour = int(seconds / 3600);
    f.minute = int(seconds / 60 % 60);
    f.second = int(seconds % 60);
    f.microsecond = int(ofDay % kMicrosPerSecond);
    return f;
}

// ISO-8601 reader over ASCII digits only (QChar::isDigit would take other scripts' digits),
// of UTF-16 (QStringView) or UTF-8 (std::string_view) text: only ASCII is ever accepted, so
// both give the same result.
template <typename Text>
class TimeTextReader {
public:
    TimeTextReader(Text text, LocalZoneCache* zone) : m_text(text), m_zone(zone) {}

    // Reads from left to right and gives up at the first mismatch, setting `error` to a fixed
    // text; on success it stays null. A reader is good for one call, since the position is not
    // reset.
    std::optional<Timestamp> read(const char** error)
    {
        *error = nullptr;
        const auto fail = [error](const char* why) -> std::optional<Timestamp> {
            *error = why;
            return std::nullopt;
        };
        if (m_text.size() == 0)
            return fail("empty text");

        std::int64_t year = 0;
        if (peek() == u'+' || peek() == u'-') {
            const bool negative = next() == u'-';
            const auto digits = readDigits(6);
            if (!digits)
                return fail("a signed year needs six digits");
            // Year 0 is written "0000" or "+000000"; the negative form is refused.
            if (negative && *digits == 0)
                return fail("year -000000");
            year = negative ? -*digits : *digits;
        } else {
            const auto digits = readDigits(4);
            if (!digits)
                return fail("a year needs four digits");
            year = *digits;
        }
        // The first hyphen decides the form: "2024-01-02" must then have the second one too, and
        // "20240102" must have none.
        const bool extendedDate = eat(u'-');
        const auto month = readDigits(2);
        if (!month || (extendedDate && !eat(u'-')))
            return fail("bad month");
        const auto day = readDigits(2);
        if (!day)
            return fail("bad day");
        // Must come before the day check, because daysInMonth indexes its table with the month.
        if (*month < 1 || *month > 12)
            return fail("month out of range");
        if (*day < 1 || *day > daysInMonth(year, int(*month)))
            return fail("day out of range");

        std::int64_t hour = 0;
        std::int64_t minute = 0;
        std::int64_t second = 0;
        std::int64_t micro = 0;
        // Stays empty when the text names no zone, which makes the time a local wall time.
        std::optional<std::int64_t> offsetSeconds;
        if (!atEnd()) {
            if (!(eat(u'T') || eat(u't') || eat(u' ')))
                return fail("expected \"T\" or a blank before the time");
            const auto h = readDigits(2);
            if (!h)
                return fail("bad hour");
            hour = *h;
            bool hasSeconds = false;
            const bool extendedTime = eat(u':');
            if (extendedTime || isDigitAhead()) {
                const auto m = readDigits(2);
                if (!m)
                    return fail("bad minute");
                minute = *m;
                // The seconds must follow the style of the minutes: "10:30:45" and "103045" are
                // read, while in "10:3045" the last digits are left over and refused below.
                if (extendedTime ? eat(u':') : isDigitAhead()) {
                    const auto s = readDigits(2);
                    if (!s)
                        return fail("bad second");
                    second = *s;
                    hasSeconds = true;
                }
            }
            if (hasSeconds && (eat(u'.') || eat(u','))) {
                int count = 0;
                while (isDigitAhead()) {
                    const int digit = next() - u'0';
                    // Digits past the sixth are read but dropped, not rounded: ".1234567" gives
                    // 123456.
                    if (count < 6)
                        micro = micro * 10 + digit;
                    ++count;
                }
                if (count == 0)
                    return fail("a fraction needs digits");
                // Fills up to microseconds, so ".5" becomes 500000.
                for (int i = count; i < 6; ++i)
                    micro *= 10;
            }
            if (eat(u'Z') || eat(u'z')) {
                offsetSeconds = 0;
            } else if (peek() == u'+' || peek() == u'-') {
                const int sign = next() == u'-' ? -1 : 1;
                const auto oh = readDigits(2);
                if (!oh)
                    return fail("bad offset");
                std::int64_t om = 0;
                // Offset minutes may be left out: "+05", "+0530" and "+05:30" are all read.
                if (eat(u':') || isDigitAhead()) {
                    const auto m = readDigits(2);
                    if (!m)
                        return fail("bad offset");
                    om = *m;
                }
                if (*oh > 23 || om > 59)
                    return fail("offset out of range");
                offsetSeconds = sign * (*oh * 3600 + om * 60);
            }
            if (!atEnd())
                return fail("unexpected text after the time");
            // "24:00" is allowed as the end of a day; the arithmetic below carries it to 00:00 of
            // the next. A second of 60 is refused.
            const bool midnightAtEnd = hour == 24 && minute == 0 && second == 0 && micro == 0;
            if ((hour > 23 && !midnightAtEnd) || minute > 59 || second > 59)
                return fail("time out of range");
        }

        // The parts are in range by now; years of four digits fit 64-bit arithmetic, which is
        // much cheaper than the wide kind a large library's hundreds of thousands of times need.
        const Wide wall =
            year >= 0 && year <= 9999
                ? Wide((daysFromCivil(year, int(*month), 1) + *day - 1) * kMicrosPerDay +
                       ((hour * 60 + minute) * 60 + second) * kMicrosPerSecond + micro)
                : wallMicrosOfParts(year, *month, *day, hour, minute, second, 0, micro);
        if (offsetSeconds) {
            // A wall clock ahead of UTC shows a later time, so the offset is subtracted:
            // 00:30+02:00 is 22:30 UTC of the day before. The result is marked as UTC and the
            // offset itself is not kept.
            const Wide instant = wall - Wide(*offsetSeconds) * kMicrosPerSecond;
            if (!fitsInt64(instant))
                return fail("out of range");
            return Timestamp::fromMicrosecondsSinceEpoch(std::int64_t(instant), true);
        }
        // Keep a margin for the zone offset.
        if (!fitsInt64(wall + Wide(2) * kMicrosPerDay)
            || !fitsInt64(wall - Wide(2) * kMicrosPerDay))
            return fail("out of range");
        return Timestamp::fromMicrosecondsSinceEpoch(instantOfLocalWall(std::int64_t(wall), m_zone),
                                                     false);
    }

private:
    bool atEnd() const { return m_pos >= qsizetype(m_text.size()); }
    char16_t at(qsizetype i) const
    {
        // A UTF-8 byte of 0x80 or more comes out as 128 to 255 and so matches none of the ASCII
        // characters the reader accepts.
        if constexpr (std::is_same_v<Text, QStringView>)
            return m_text[i].unicode();
        else
            return static_cast<unsigned char>(m_text[std::size_t(i)]);
    }
    // Gives NUL at the end, which is neither a digit nor a separator, so callers can look ahead
    // without testing for the end. next() makes no such test and is called only after a look
    // ahead.
    char16_t peek() const { return atEnd() ? u'\0' : at(m_pos); }
    char16_t next() { return at(m_pos++); }
    bool eat(char16_t c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    bool isDigitAhead() const { return peek() >= u'0' && peek() <= u'9'; }
    // Exactly `count` digits.
    std::optional<std::int64_t> readDigits(int count)
    {
        // On failure the digits already read stay consumed; that does no harm, because read() then
        // gives up.
        std::int64_t value = 0;
        for (int i = 0; i < count; ++i) {
            if (!isDigitAhead())
                return std::nullopt;
            value = value * 10 + (next() - u'0');
        }
        return value;
    }

    Text m_text;
    LocalZoneCache* m_zone;
    qsizetype m_pos = 0;
};

} // namespace

Timestamp Timestamp::fromMicrosecondsSinceEpoch(std::int64_t micros, bool utc)
{
    return {micros, utc};
}

// Times beyond the range are clamped to its ends, unlike fromParts, which throws.
Timestamp Timestamp::fromMillisecondsSinceEpoch(std::int64_t millis, bool utc)
{
    return {clampToInt64(Wide(millis) * 1'000), utc};
}

// Parts may overflow and carry over, as in wallMicrosOfParts. With `utc` false they are a local
// wall time, so one in a daylight-saving gap moves forward.
Timestamp Timestamp::fromParts(int year, int month, int day, int hour, int minute, int second,
                               int millisecond, int microsecond, bool utc)
{
    const Wide wall
        = wallMicrosOfParts(year, month, day, hour, minute, second, millisecond, microsecond);
    if (!fitsInt64(wall))
        throw std::out_of_range("date and time outside the representable range");
    return {utc ? std::int64_t(wall) : instantOfLocalWall(std::int64_t(wall)), utc};
}

Timestamp Timestamp::fromQDateTime(const QDateTime& dt)
{
    // Other zones and fixed offsets keep their instant, but the result then shows its fields in
    // the system zone.
    const bool utc = dt.timeSpec() == Qt::UTC
                     || (dt.timeSpec() == Qt::TimeZone && dt.timeZone() == QTimeZone::utc());
    // An invalid QDateTime becomes the epoch.
    return fromMillisecondsSinceEpoch(dt.isValid() ? dt.toMSecsSinceEpoch() : 0, utc);
}

Timestamp Timestamp::systemNow(bool utc)
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return {std::chrono::duration_cast<std::chrono::microseconds>(now).count(), utc};
}

std::int64_t Timestamp::millisecondsSinceEpoch() const
{
    // Floors, so -1 microsecond belongs to millisecond -1 and not to 0.
    return floorDiv(m_micros, 1'000);
}

Timestamp Timestamp::addDays(int days) const
{
    const Wide shift = Wide(days) * kMicrosPerDay;
    if (m_utc)
        return {clampToInt64(m_micros + shift), true};
    // Local days are added on the wall clock, so 09:00 stays 09:00 even across a day of 23 or 25
    // hours. In UTC a day has a fixed length, and the shift is added directly.
    const Wide wall = Wide(m_micros) + Wide(utcOffsetSeconds()) * kMicrosPerSecond + shift;
    return {instantOfLocalWall(clampToInt64(wall)), false};
}

int Timestamp::utcOffsetSeconds() const
{
    return m_utc ? 0 : localOffsetAt(floorDiv(m_micros, kMicrosPerSecond));
}

// Same as the overload without a cache, but answers from `zone` where it can, which pays off over
// many times on nearby days.
int Timestamp::utcOffsetSeconds(LocalZoneCache& zone) const
{
    return m_utc ? 0 : zone.offsetAt(floorDiv(m_micros, kMicrosPerSecond));
}

// One slot per day, chosen by the day modulo kDays, so a new day replaces an older one in its
// slot. Slots are written without a lock and keep the offsets found when they were filled, even if
// TZ changes later.
int LocalZoneCache::offsetAt(std::int64_t utcSeconds)
{
    const std::int64_t day = floorDiv(utcSeconds, kSecondsPerDay);
    Day& slot = m_byInstant[std::size_t(floorMod(day, std::int64_t(kDays)))];
    if (slot.day != day) {
        const int first = localOffsetAt(day * kSecondsPerDay);
        const int last = localOffsetAt(day * kSecondsPerDay + kSecondsPerDay - 1);
        // If the offset is equal in the first and last second of the UTC day, it serves for the
        // whole day. On other days each call asks the system again.
        slot = {day, first, first == last};
    }
    return slot.steady ? slot.offset : localOffsetAt(utcSeconds);
}

// Like offsetAt, but the slots go by the day on the wall clock and hold the offset that leads back
// to the instant.
std::optional<std::int64_t> LocalZoneCache::earliestInstantOf(std::int64_t wallSeconds)
{
    const std::int64_t day = floorDiv(wallSeconds, kSecondsPerDay);
    Day& slot = m_byWall[std::size_t(floorMod(day, std::int64_t(kDays)))];
    if (slot.day != day) {
        const std::int64_t start = day * kSecondsPerDay;
        const std::int64_t end = start + kSecondsPerDay - 1;
        const auto first = earliestInstantOfWall(start);
        const auto last = earliestInstantOfWall(end);
        // Both ends of the day must exist and need the same offset. A day on which the clock
        // changes from 3600 to 7200 fails this, and its times take the full search, which handles
        // gaps and repeated hours.
        const bool steady = first && last && start - *first == end - *last;
        slot = {day, steady ? int(start - *first) : 0, steady};
    }
    if (slot.steady)
        return wallSeconds - slot.offset;
    return earliestInstantOfWall(wallSeconds);
}

namespace {

// Asks for the zone offset and splits the date on every call, so code that needs several fields
// should keep the result, as time() does.
WallFields fieldsOf(const Timestamp& t)
{
    return wallFields(clampToInt64(Wide(t.microsecondsSinceEpoch())
                                   + Wide(t.utcOffsetSeconds()) * kMicrosPerSecond));
}

// Writes from the last digit back, padded with zeros, and returns the position after them. `value`
// must not be negative, and digits beyond `width` are lost.
char* writeDigits(char* out, std::int64_t value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
    return out + width;
}

// Adds no terminating NUL and returns the length instead. The longest form, a signed year with
// microseconds and "Z", takes 30 characters.
int writeIsoFields(char* out, const WallFields& f, bool utc)
{
    char* p = out;
    const std::int64_t year = f.date.year;
    // Matches the two year forms the reader takes: four plain digits, or a sign and six. Six are
    // enough, as int64 microseconds reach less than 300,000 years either way from 1970.
    if (year >= 0 && year <= 9999) {
        p = writeDigits(p, year, 4);
    } else {
        *p++ = year < 0 ? '-' : '+';
        p = writeDigits(p, year < 0 ? -year : year, 6);
    }
    *p++ = '-';
    p = writeDigits(p, f.date.month, 2);
    *p++ = '-';
    p = writeDigits(p, f.date.day, 2);
    *p++ = 'T';
    p = writeDigits(p, f.hour, 2);
    *p++ = ':';
    p = writeDigits(p, f.minute, 2);
    *p++ = ':';
    p = writeDigits(p, f.second, 2);
    *p++ = '.';
    p = writeDigits(p, f.microsecond / 1'000, 3);
    // Microseconds appear only when they are not zero: ".500" but ".500250".
    if (f.microsecond % 1'000 != 0)
        p = writeDigits(p, f.microsecond % 1'000, 3);
    // Local times get no suffix, and the reader takes text without one as local again.
    if (utc)
        *p++ = 'Z';
    return int(p - out);
}

} // namespace

int Timestamp::year() const
{
    return int(fieldsOf(*this).date.year);
}

int Timestamp::month() const
{
    return fieldsOf(*this).date.month;
}

int Timestamp::day() const
{
    return fieldsOf(*this).date.day;
}

int Timestamp::hour() const
{
    return fieldsOf(*this).hour;
}

int Timestamp::minute() const
{
    return fieldsOf(*this).minute;
}

int Timestamp::second() const
{
    return fieldsOf(*this).second;
}

int Timestamp::millisecond() const
{
    // The stored field covers the whole fraction: 123456 gives 123 here and 456 from
    // microsecond().
    return fieldsOf(*this).microsecond / 1'000;
}

int Timestamp::microsecond() const
{
    return fieldsOf(*this).microsecond % 1'000;
}

// Monday is 1 and Sunday 7. Day 0 gives 3 + 1 = 4, and day -4 gives 6 + 1 = 7.
int Timestamp::weekday() const
{
    // 1970-01-01 was a Thursday.
    return int(floorMod(fieldsOf(*this).days + 3, 7)) + 1;
}

QDate Timestamp::date() const
{
    return QDate::fromJulianDay(fieldsOf(*this).days + kJulianDayOfEpoch);
}

QTime Timestamp::time() const
{
    const WallFields f = fieldsOf(*this);
    // QTime holds milliseconds, so the microseconds below that are dropped.
    return QTime(f.hour, f.minute, f.second, f.microsecond / 1'000);
}

// Keeps the instant to the millisecond, rounded down, along with the choice of UTC or local time.
QDateTime Timestamp::toQDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(),
                                          m_utc ? Qt::UTC : Qt::LocalTime);
}

QString Timestamp::toIsoText() const
{
    char buffer[kMaxIsoText];
    const int length = writeIsoFields(buffer, fieldsOf(*this), m_utc);
    return QString::fromLatin1(buffer, length);
}

// `out` must have room for the longest text, kMaxIsoText characters, as the length is not checked
// here.
int Timestamp::writeIsoText(char* out, LocalZoneCache& zone) const
{
    const Wide wall = Wide(m_micros) + Wide(utcOffsetSeconds(zone)) * kMicrosPerSecond;
    return writeIsoFields(out, wallFields(clampToInt64(wall)), m_utc);
}

std::optional<Timestamp> Timestamp::parse(QStringView text)
{
    const char* error = nullptr;
    return TimeTextReader<QStringView>(text, nullptr).read(&error);
}

// Gives the same result as the overload above, but looks up local times through `zone`.
std::optional<Timestamp> Timestamp::parse(std::string_view text, LocalZoneCache& zone)
{
    const char* error = nullptr;
    return TimeTextReader<std::string_view>(text, &zone).read(&error);
}

// For callers that need the reason: the reader's error text goes into the exception, while parse()
// drops it.
Timestamp Timestamp::parseStrict(QStringView text)
{
    const char* error = nullptr;
    const auto result = TimeTextReader<QStringView>(text, nullptr).read(&error);
    if (!result) {
        throw TimeFormatError("Invalid date-time text \"" + text.toString().toStdString()
                              + "\": " + error);
    }
    return *result;
}

// Unlike instantOfLocalWall, this never leaves the given date: a time in a gap moves forward by
// minutes only until the day ends. If the clock skips the rest of that day, or the whole of it,
// the result is empty.
std::optional<Timestamp> earliestLocalInstant(const QDate& date, const QTime& time)
{
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const std::int64_t days = date.toJulianDay() - kJulianDayOfEpoch;
    const std::int64_t dayStart = days * kSecondsPerDay;
    const std::int64_t fraction = std::int64_t(time.msec()) * 1'000;
    for (std::int64_t wall = dayStart + time.msecsSinceStartOfDay() / 1'000;
         wall < dayStart + kSecondsPerDay; wall += 60) {
        if (const auto instant = earliestInstantOfWall(wall)) {
            return Timestamp::fromMicrosecondsSinceEpoch(*instant * kMicrosPerSecond + fraction,
                                                         false);
        }
    }
    return std::nullopt;
}

} // namespace tavora
