#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace tavora {

// Raised by the strict time-text reader.
class TimeFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The system zone's offsets from UTC, remembered per day. Reading or writing a large library
// converts hundreds of thousands of local times, and each conversion would otherwise ask the C
// library several times. A day whose offset changes is never remembered (those times take the
// slow way), so this assumes no zone changes its offset twice within one day and back.
// Not for sharing between threads, and blind to a change of TZ: keep one for a batch of work.
class LocalZoneCache {
public:
    // The offset in seconds at an instant given in seconds since the epoch.
    int offsetAt(std::int64_t utcSeconds);
    // The earliest instant at which the local clock shows `wallSeconds`, none in a gap.
    std::optional<std::int64_t> earliestInstantOf(std::int64_t wallSeconds);

private:
    struct Day {
        std::int64_t day = -1'000'000'000'000; // no day yet
        int offset = 0;
        bool steady = false;
    };
    static constexpr std::size_t kDays = 1024; // almost three years without a collision

    std::array<Day, kDays> m_byInstant{};
    std::array<Day, kDays> m_byWall{};
};

// A point in time with microsecond precision that is either local or UTC. QDateTime keeps
// milliseconds only, and the sync's last-writer rule compares microseconds.
class Timestamp {
public:
    Timestamp() = default; // the epoch, UTC

    static Timestamp fromMicrosecondsSinceEpoch(std::int64_t micros, bool utc);
    static Timestamp fromMillisecondsSinceEpoch(std::int64_t millis, bool utc);
    // Wall-clock parts; month, day etc. may overflow and are normalised. A local wall time
    // that does not exist (a daylight-saving gap) moves forward to the next one that does;
    // one that exists twice takes the earlier instant. Throws std::out_of_range for a result
    // beyond the int64 microsecond range (about 290,000 years from 1970).
    static Timestamp fromParts(int year, int month, int day, int hour = 0, int minute = 0,
                               int second = 0, int millisecond = 0, int microsecond = 0,
                               bool utc = false);
    static Timestamp fromQDateTime(const QDateTime& dt);
    // The system's current time; code that can be tested asks its Clock instead.
    static Timestamp systemNow(bool utc = false);

    std::int64_t microsecondsSinceEpoch() const { return m_micros; }
    std::int64_t millisecondsSinceEpoch() const;
    bool isUtc() const { return m_utc; }

    Timestamp toUtc() const { return {m_micros, true}; }
    Timestamp toLocal() const { return {m_micros, false}; }
    Timestamp addMicroseconds(std::int64_t micros) const { return {m_micros + micros, m_utc}; }
    // Calendar-day arithmetic on the wall clock (keeps the time of day across DST changes).
    Timestamp addDays(int days) const;

    // Wall-clock fields in this timestamp's zone (UTC or the system's local zone).
    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;
    int millisecond() const;
    int microsecond() const;
    int weekday() const; // 1 = Monday ... 7 = Sunday
    QDate date() const;
    QTime time() const;  // to the millisecond
    // Offset of the wall clock from UTC in seconds (0 for UTC timestamps).
    int utcOffsetSeconds() const;
    int utcOffsetSeconds(LocalZoneCache& zone) const;

    QDateTime toQDateTime() const; // milliseconds only

    // "2024-05-01T09:30:00.000", "2024-05-01T09:30:00.000250Z"; years outside 0..9999
    // as a sign and six digits.
    QString toIsoText() const;
    // The same text in ASCII at `out`, which has room for kMaxIsoText bytes; returns its length.
    static constexpr int kMaxIsoText = 40;
    int writeIsoText(char* out, LocalZoneCache& zone) const;
    // ISO-8601 reading: a date alone, or date and time ("T" or a blank) down to the
    // microsecond (more fraction digits are cut); "Z" or an offset gives UTC, else local.
    static std::optional<Timestamp> parse(QStringView text);
    // The same from UTF-8 text.
    static std::optional<Timestamp> parse(std::string_view text, LocalZoneCache& zone);
    static Timestamp parseStrict(QStringView text); // throws TimeFormatError

    // Same instant and same zone flag.
    bool operator==(const Timestamp& other) const = default;
    bool isAtSameMomentAs(const Timestamp& other) const { return m_micros == other.m_micros; }
    bool isBefore(const Timestamp& other) const { return m_micros < other.m_micros; }
    bool isAfter(const Timestamp& other) const { return m_micros > other.m_micros; }

private:
    Timestamp(std::int64_t micros, bool utc) : m_micros(micros), m_utc(utc) {}

    std::int64_t m_micros = 0;
    bool m_utc = true;
};

// The earliest instant at which the local wall clock shows `time` on `date`, searching
// forward minute by minute through a gap when that wall time does not exist. Empty only
// when no such time exists on that date at all.
std::optional<Timestamp> earliestLocalInstant(const QDate& date, const QTime& time);

} // namespace tavora
