/*
 * Checks conversion between instants, wall-clock parts and ISO text, then checks that the cached
 * zone lookups give the same answers as the uncached ones. Expected instants are mostly plain
 * integer sums on a few microsecond constants, so they do not depend on the parser or formatter
 * under test. Local expectations rest on the process-wide TZ setting: the Timestamp tests need
 * Berlin, while one cache test switches zone for a scope and then puts the old value back. The
 * cache tests compare a LocalZoneCache that is kept across many calls with the overloads that take
 * no cache, so entries left by earlier calls are tested too.
 */
#include "src/core/timestamp.h"

#include <QTimeZone>
#include <ctime>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The shared test main fixes TZ=Europe/Berlin: CET (+1) in winter, CEST (+2) in summer,
// clocks go forward on 2024-03-31 at 02:00 and back on 2024-10-27 at 03:00.

namespace tavora {
namespace {

// All arithmetic here is in int64 microseconds. kDay is a fixed 24 hours: adding it to a local
// value across a clock change shifts the time shown by an hour, unlike addDays.
constexpr std::int64_t kSecond = 1'000'000;
constexpr std::int64_t kMinute = 60 * kSecond;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;
constexpr std::int64_t kMay1Utc = 1'714'521'600 * kSecond;        // 2024-05-01T00:00:00Z
// Years are counted with a year 0, so one microsecond below this value the text switches to a
// minus sign and six digits. At the other end, kYear10000Utc is where the plus sign starts.
constexpr std::int64_t kYear0Utc = -719'528 * kDay;               // 0000-01-01T00:00:00Z
constexpr std::int64_t kYear10000Utc = 253'402'300'800 * kSecond; // +010000-01-01T00:00:00Z

// The argument is an instant counted from the UTC epoch, here and in local(); only the zone flag
// differs. local(kMay1Utc) therefore shows 02:00 on May 1 in Berlin, not midnight.
Timestamp utc(std::int64_t micros)
{
    return Timestamp::fromMicrosecondsSinceEpoch(micros, true);
}

Timestamp local(std::int64_t micros)
{
    return Timestamp::fromMicrosecondsSinceEpoch(micros, false);
}

TEST(Timestamp, WritesIsoText)
{
    struct Case {
        Timestamp value;
        QString text;
    };
    // The fraction has three digits when the microseconds below the millisecond are zero and six
    // otherwise: 123'000 gives ".123", 123'456 gives ".123456". The first row starts at 07:30 UTC
    // and shows 09:30 because of the two summer hours. The rows around year 0 and year 10000 sit
    // on both sides of each change in the year's format.
    const std::vector<Case> cases = {
        {local(kMay1Utc + 7 * kHour + 30 * kMinute), "2024-05-01T09:30:00.000"},
        {utc(kMay1Utc + 9 * kHour + 30 * kMinute + 250), "2024-05-01T09:30:00.000250Z"},
        {utc(kMay1Utc + 123'456), "2024-05-01T00:00:00.123456Z"},
        {utc(kMay1Utc + 123'000), "2024-05-01T00:00:00.123Z"},
        {local(kMay1Utc - 120 * kDay + 59 * kSecond), "2024-01-02T01:00:59.000"}, // CET
        {utc(0), "1970-01-01T00:00:00.000Z"},
        {utc(-1), "1969-12-31T23:59:59.999999Z"},
        {utc(kYear0Utc), "0000-01-01T00:00:00.000Z"},
        {utc(kYear0Utc - 1'000), "-000001-12-31T23:59:59.999Z"},
        {utc(kYear0Utc - 365 * kDay), "-000001-01-01T00:00:00.000Z"},
        {utc(kYear10000Utc - 1), "9999-12-31T23:59:59.999999Z"},
        {utc(kYear10000Utc), "+010000-01-01T00:00:00.000Z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.toIsoText(), c.text) << c.value.microsecondsSinceEpoch();
}

TEST(Timestamp, ParsesIsoForms)
{
    const std::int64_t morningUtc = kMay1Utc + 7 * kHour + 30 * kMinute; // 09:30 CEST
    struct Case {
        QString text;
        std::int64_t micros;
        bool isUtc;
    };
    // Text without a zone is read as Berlin time, so "2024-05-01" is midnight CEST, or 22:00 UTC
    // the day before. Text with an offset keeps the instant but not the offset: 09:30-05:30
    // becomes 15:00 with the UTC flag. Extra fraction digits are cut, not rounded, so .9999999
    // stays at 999'999 and does not carry into the next second. 24:00 is midnight at the end of
    // the named day, so April 30 at 24:00 is May 1.
    const std::vector<Case> cases = {
        {"2024-05-01", kMay1Utc - 2 * kHour, false},
        {"20240501", kMay1Utc - 2 * kHour, false},
        {"2024-05-01T09:30", morningUtc, false},
        {"2024-05-01t09", morningUtc - 30 * kMinute, false},
        {"2024-05-01 09:30:15", morningUtc + 15 * kSecond, false},
        {"2024-05-01T093015", morningUtc + 15 * kSecond, false},
        {"20240501T0930", morningUtc, false},
        {"2024-05-01T09:30:00.000", morningUtc, false},
        {"2024-05-01T09:30:00.000250Z", kMay1Utc + 9 * kHour + 30 * kMinute + 250, true},
        {"2024-05-01T09:30:00,5Z", kMay1Utc + 9 * kHour + 30 * kMinute + 500'000, true},
        {"2024-05-01T09:30:00.1234567Z", kMay1Utc + 9 * kHour + 30 * kMinute + 123'456, true},
        {"2024-05-01T09:30:00.9999999z", kMay1Utc + 9 * kHour + 30 * kMinute + 999'999, true},
        {"2024-05-01T09:30:00+02:00", morningUtc, true},
        {"2024-05-01T09:30:00+0200", morningUtc, true},
        {"2024-05-01T09:30+02", morningUtc, true},
        {"2024-05-01T09:30:00-05:30", kMay1Utc + 15 * kHour, true},
        {"2024-05-01T00:30:00+01:00", kMay1Utc - 30 * kMinute, true},
        {"2024-04-30T24:00:00Z", kMay1Utc, true},
        {"2024-04-30T24:00", kMay1Utc - 2 * kHour, false},
        {"2024-02-29T00:00Z", kMay1Utc - (31 + 30 + 1) * kDay, true},
        {"0000-01-01T00:00:00Z", kYear0Utc, true},
        {"-000001-12-31T23:59:59.999Z", kYear0Utc - 1'000, true},
        {"+010000-01-01T00:00:00Z", kYear10000Utc, true},
        {"+0100000101T00Z", kYear10000Utc, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto parsed = Timestamp::parse(c.text);
        // The optional is dereferenced below, so a failed parse has to end the test here.
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->microsecondsSinceEpoch(), c.micros);
        EXPECT_EQ(parsed->isUtc(), c.isUtc);
        // The strict reader must agree in instant and zone flag, since == compares both.
        EXPECT_EQ(Timestamp::parseStrict(c.text), *parsed);
    }
}

TEST(Timestamp, RejectsMalformedText)
{
    // Several rows are near misses of accepted forms. 24:00 is valid only with nothing after it
    // but zeros, a fraction needs seconds before it, and a zone needs a time. The date's
    // separators must be used throughout or not at all, and so must the time's, though date and
    // time may differ in this. A signed year needs six digits, and minus zero is refused.
    // "+999999-01-01" is well formed but lies beyond the int64 microsecond range.
    const QStringList rejected = {
        "",
        " ",
        "2024-13-01",
        "2024-00-10",
        "2024-04-31",
        "2023-02-29",
        "2024-05-00",
        "2024-05-01T25:00",
        "2024-05-01T24:00:01",
        "2024-05-01T24:00:00.1",
        "2024-05-01T09:60",
        "2024-05-01T09:30:60",
        "2024-05-01T09:30:00Zx",
        "2024-05-01T",
        "2024-05-01T9:30",
        "2024-05-01T09:3",
        "2024-5-1",
        "24-05-01",
        "2024-05-01 ",
        " 2024-05-01",
        "2024-05-01  09:30",
        "2024-05-01X09:30",
        "2024-0501",
        "202405-01",
        "2024-05-01T09:30:00.",
        "2024-05-01T09:30.5",
        "2024-05-01T09:30:00+2",
        "2024-05-01T09:30:00+24:00",
        "2024-05-01T09:30:00+02:60",
        "2024-05-01T09:30:0015",
        "2024-05-01Z",
        "+2024-05-01",
        "-000000-01-01",
        "+999999-01-01",
        QString::fromUcs4(U"\uFF12\uFF10\uFF12\uFF14-05-01"), // full-width digits
        "2024-05-01T09:30:00 Z",
    };
    for (const auto& text : rejected) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(Timestamp::parse(text), std::nullopt);
        EXPECT_THROW(Timestamp::parseStrict(text), TimeFormatError);
    }
    // This looks at the message alone, which must quote the rejected text. That this text throws
    // at all is checked in the loop above, where it is also listed.
    try {
        Timestamp::parseStrict(u"2024-13-01");
    } catch (const TimeFormatError& e) {
        EXPECT_NE(std::string(e.what()).find("2024-13-01"), std::string::npos) << e.what();
    }
}

TEST(Timestamp, TextRoundTrips)
{
    // Local text carries no offset, so a local value survives the trip only if its wall time is
    // not the second pass of a repeated hour. 02:30 CET on 2024-10-27 would come back as 02:30
    // CEST, one hour earlier, so no such value belongs in this list.
    const std::vector<Timestamp> values = {
        local(kMay1Utc + 7 * kHour + 30 * kMinute),
        local(kMay1Utc + 123'456'789),
        local(kMay1Utc - 150 * kDay + 1),
        utc(kMay1Utc + 1),
        utc(kMay1Utc + 999'999),
        utc(0),
        utc(-1),
        utc(kYear0Utc - 1'000),
        utc(kYear10000Utc + 5 * kDay + 7),
        local(kYear10000Utc + 45 * kDay),
        local(kYear0Utc - 400 * kDay + 250),
    };
    for (const auto& value : values) {
        const QString text = value.toIsoText();
        SCOPED_TRACE(text.toStdString());
        const auto parsed = Timestamp::parse(text);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, value);
        // Writing the parsed value again shows that the text form is stable too, including the
        // choice between three and six fraction digits.
        EXPECT_EQ(parsed->toIsoText(), text);
    }
}

TEST(Timestamp, FieldsFollowTheLocalZone)
{
    // The fraction 123'456 is split over two fields, millisecond() 123 and microsecond() 456, each
    // running from 0 to 999. microsecond() is not the whole fraction of the second.
    const Timestamp summer = local(kMay1Utc + 7 * kHour + 30 * kMinute + 15 * kSecond + 123'456);
    EXPECT_EQ(summer.year(), 2024);
    EXPECT_EQ(summer.month(), 5);
    EXPECT_EQ(summer.day(), 1);
    EXPECT_EQ(summer.hour(), 9);
    EXPECT_EQ(summer.minute(), 30);
    EXPECT_EQ(summer.second(), 15);
    EXPECT_EQ(summer.millisecond(), 123);
    EXPECT_EQ(summer.microsecond(), 456);
    EXPECT_EQ(summer.weekday(), 3); // Wednesday
    EXPECT_EQ(summer.date(), QDate(2024, 5, 1));
    EXPECT_EQ(summer.time(), QTime(9, 30, 15, 123));
    EXPECT_EQ(summer.utcOffsetSeconds(), 7200);

    const Timestamp inUtc = summer.toUtc();
    EXPECT_TRUE(inUtc.isUtc());
    EXPECT_EQ(inUtc.hour(), 7);
    EXPECT_EQ(inUtc.utcOffsetSeconds(), 0);
    // The round trip through UTC is exact because toUtc and toLocal change the flag and leave the
    // instant alone.
    EXPECT_EQ(inUtc.toLocal(), summer);

    const Timestamp winter = local(kMay1Utc - 120 * kDay); // 2024-01-02 01:00 CET
    EXPECT_EQ(winter.utcOffsetSeconds(), 3600);
    EXPECT_EQ(winter.hour(), 1);
    EXPECT_EQ(winter.weekday(), 2); // Tuesday

    // One microsecond before the epoch needs division that rounds down. Rounding toward zero would
    // give millisecond 0 of 1970 instead of 999 of the last second of 1969, and
    // millisecondsSinceEpoch() would be 0 instead of -1.
    const Timestamp beforeEpoch = utc(-1);
    EXPECT_EQ(beforeEpoch.year(), 1969);
    EXPECT_EQ(beforeEpoch.second(), 59);
    EXPECT_EQ(beforeEpoch.millisecond(), 999);
    EXPECT_EQ(beforeEpoch.microsecond(), 999);
    EXPECT_EQ(beforeEpoch.weekday(), 3); // Wednesday 1969-12-31
    EXPECT_EQ(beforeEpoch.millisecondsSinceEpoch(), -1);
    EXPECT_EQ(utc(kYear0Utc).date(), QDate(-1, 1, 1)); // QDate has no year 0: 1 BC is -1
    EXPECT_EQ(utc(kYear0Utc).year(), 0);
}

TEST(Timestamp, FromPartsNormalisesOverflow)
{
    struct Case {
        Timestamp value;
        QString text;
    };
    // Months count on from the given year: 13 is January of the next year, 0 is December of the
    // one before, and -11 is twelve months before January 2024. In the row with 25:61:61, 1001 ms
    // and 1001 µs make 1.002001 s, so the seconds reach 62.002001, the minutes 62 and the hours
    // 26, which gives 02:02:02.002001 on January 2.
    const std::vector<Case> cases = {
        {Timestamp::fromParts(2024, 13, 1, 0, 0, 0, 0, 0, true), "2025-01-01T00:00:00.000Z"},
        {Timestamp::fromParts(2024, 0, 1, 0, 0, 0, 0, 0, true), "2023-12-01T00:00:00.000Z"},
        {Timestamp::fromParts(2024, -11, 1, 0, 0, 0, 0, 0, true), "2023-01-01T00:00:00.000Z"},
        {Timestamp::fromParts(2024, 3, 0, 0, 0, 0, 0, 0, true), "2024-02-29T00:00:00.000Z"},
        {Timestamp::fromParts(2024, 1, 32, 0, 0, 0, 0, 0, true), "2024-02-01T00:00:00.000Z"},
        {Timestamp::fromParts(2024, 1, 1, 25, 61, 61, 1001, 1001, true),
         "2024-01-02T02:02:02.002001Z"},
        {Timestamp::fromParts(2024, 1, 1, 0, 0, -1, 0, 0, true), "2023-12-31T23:59:59.000Z"},
        {Timestamp::fromParts(2024, 5, 1, 9, 30), "2024-05-01T09:30:00.000"},
        {Timestamp::fromParts(2024, 5, 1, 0, 0, 0, 0, -1), "2024-04-30T23:59:59.999999"},
        {Timestamp::fromParts(-1, 12, 31, 0, 0, 0, 0, 0, true), "-000001-12-31T00:00:00.000Z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.toIsoText(), c.text);
    EXPECT_EQ(Timestamp::fromParts(2024, 5, 1, 9, 30).microsecondsSinceEpoch(),
              kMay1Utc + 7 * kHour + 30 * kMinute);
    // int64 microseconds reach roughly 292,000 years from 1970, so year 400000 must throw and not
    // wrap round to a wrong instant.
    EXPECT_THROW(Timestamp::fromParts(400000, 1, 1), std::out_of_range);
}

TEST(Timestamp, DaylightSavingGapsAndRepeats)
{
    const std::int64_t march31 = 1'711'843'200 * kSecond;   // 2024-03-31T00:00:00Z
    const std::int64_t october27 = 1'729'987'200 * kSecond; // 2024-10-27T00:00:00Z

    // 02:30 does not exist on 2024-03-31: the clock jumps from 02:00 CET to 03:00 CEST.
    const auto gap = earliestLocalInstant(QDate(2024, 3, 31), QTime(2, 30));
    ASSERT_TRUE(gap.has_value());
    EXPECT_EQ(gap->microsecondsSinceEpoch(), march31 + 1 * kHour);
    EXPECT_EQ(gap->toIsoText(), "2024-03-31T03:00:00.000");
    EXPECT_EQ(gap->utcOffsetSeconds(), 7200);
    EXPECT_FALSE(gap->isUtc());
    // fromParts and the parser must settle a gap in the same way as earliestLocalInstant, or one
    // wall time would stand for different instants depending on how it was entered.
    EXPECT_EQ(Timestamp::fromParts(2024, 3, 31, 2, 30), *gap);
    EXPECT_EQ(Timestamp::parseStrict(u"2024-03-31T02:30"), *gap);

    // 02:30 happens twice on 2024-10-27: first in CEST, then in CET. The earlier one counts.
    const auto twice = earliestLocalInstant(QDate(2024, 10, 27), QTime(2, 30));
    ASSERT_TRUE(twice.has_value());
    EXPECT_EQ(twice->microsecondsSinceEpoch(), october27 + 30 * kMinute);
    EXPECT_EQ(twice->utcOffsetSeconds(), 7200);
    EXPECT_EQ(Timestamp::fromParts(2024, 10, 27, 2, 30), *twice);
    EXPECT_EQ(twice->addMicroseconds(kHour).toIsoText(), "2024-10-27T02:30:00.000"); // the CET one
    EXPECT_EQ(twice->addMicroseconds(kHour).utcOffsetSeconds(), 3600);

    const auto ordinary = earliestLocalInstant(QDate(2024, 5, 1), QTime(9, 30, 15, 250));
    ASSERT_TRUE(ordinary.has_value());
    EXPECT_EQ(ordinary->microsecondsSinceEpoch(),
              kMay1Utc + 7 * kHour + 30 * kMinute + 15 * kSecond + 250'000);
    // An invalid date or time gives an empty result, not the epoch.
    EXPECT_EQ(earliestLocalInstant(QDate(), QTime(9, 0)), std::nullopt);
    EXPECT_EQ(earliestLocalInstant(QDate(2024, 5, 1), QTime()), std::nullopt);
}

TEST(Timestamp, AddDaysKeepsTheWallClock)
{
    // 09:00 on March 30 is 08:00 UTC, but on March 31 it is 07:00 UTC, so one calendar day lasts
    // 23 hours here. In autumn the same step takes 25 hours.
    const Timestamp beforeSpring = Timestamp::fromParts(2024, 3, 30, 9, 0);
    const Timestamp afterSpring = beforeSpring.addDays(1);
    EXPECT_EQ(afterSpring.toIsoText(), "2024-03-31T09:00:00.000");
    EXPECT_EQ(afterSpring.microsecondsSinceEpoch() - beforeSpring.microsecondsSinceEpoch(),
              23 * kHour);
    EXPECT_EQ(afterSpring.addDays(-1), beforeSpring);

    // The 7 microseconds check that addDays does not pass the time through a type that holds only
    // milliseconds.
    const Timestamp beforeAutumn = Timestamp::fromParts(2024, 10, 26, 9, 0, 0, 0, 7);
    const Timestamp afterAutumn = beforeAutumn.addDays(1);
    EXPECT_EQ(afterAutumn.toIsoText(), "2024-10-27T09:00:00.000007");
    EXPECT_EQ(afterAutumn.microsecondsSinceEpoch() - beforeAutumn.microsecondsSinceEpoch(),
              25 * kHour);

    EXPECT_EQ(beforeSpring.addDays(365).toIsoText(), "2025-03-30T09:00:00.000");
    EXPECT_EQ(beforeSpring.addDays(-30).toIsoText(), "2024-02-29T09:00:00.000");

    // Into a gap: 02:30 on the spring day moves forward.
    EXPECT_EQ(Timestamp::fromParts(2024, 3, 30, 2, 30).addDays(1).toIsoText(),
              "2024-03-31T03:00:00.000");

    // UTC has no clock changes, so a day is exactly 24 hours, and the flag must survive the step.
    const Timestamp inUtc = utc(kMay1Utc + 5);
    EXPECT_EQ(inUtc.addDays(-3).microsecondsSinceEpoch(), kMay1Utc + 5 - 3 * kDay);
    EXPECT_TRUE(inUtc.addDays(1).isUtc());
}

TEST(Timestamp, ComparesAtMicrosecondPrecision)
{
    // Offsets of 1 and 2 microseconds fall in the same millisecond, so a comparison in
    // milliseconds would call these two equal.
    const Timestamp a = utc(kMay1Utc + 1);
    const Timestamp b = a.addMicroseconds(1);
    EXPECT_TRUE(a.isBefore(b));
    EXPECT_TRUE(b.isAfter(a));
    EXPECT_FALSE(a.isAtSameMomentAs(b));
    EXPECT_FALSE(a == b);
    EXPECT_EQ(a.millisecondsSinceEpoch(), b.millisecondsSinceEpoch()); // same in milliseconds
    EXPECT_TRUE(a.isAtSameMomentAs(a.toLocal()));
    // == also compares the zone flag, so it is stricter than isAtSameMomentAs. Values with mixed
    // flags can be neither before nor after each other and still be unequal.
    EXPECT_FALSE(a == a.toLocal()); // same instant, other zone flag
    EXPECT_FALSE(a.isBefore(a.toLocal()));
    EXPECT_EQ(Timestamp(), utc(0));
}

TEST(Timestamp, ConvertsToAndFromQDateTime)
{
    // 250'750 microseconds do not fit a QDateTime: the last 750 are cut on the way out, so the
    // value that comes back ends in 250'000.
    const Timestamp value = local(kMay1Utc + 7 * kHour + 250'750);
    const QDateTime dt = value.toQDateTime();
    EXPECT_EQ(dt.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(dt.toMSecsSinceEpoch(), (kMay1Utc + 7 * kHour) / 1'000 + 250);
    EXPECT_EQ(dt.time(), QTime(9, 0, 0, 250));

    const Timestamp back = Timestamp::fromQDateTime(dt);
    EXPECT_FALSE(back.isUtc());
    EXPECT_EQ(back.microsecondsSinceEpoch(), kMay1Utc + 7 * kHour + 250'000);

    const QDateTime utcDt(QDate(2024, 5, 1), QTime(9, 30), Qt::UTC);
    const Timestamp fromUtc = Timestamp::fromQDateTime(utcDt);
    EXPECT_TRUE(fromUtc.isUtc());
    EXPECT_EQ(fromUtc.microsecondsSinceEpoch(), kMay1Utc + 9 * kHour + 30 * kMinute);
    EXPECT_EQ(fromUtc.toQDateTime(), utcDt);
    EXPECT_EQ(fromUtc.toQDateTime().timeSpec(), Qt::UTC);

    const QDateTime localDt(QDate(2024, 5, 1), QTime(9, 30), Qt::LocalTime);
    EXPECT_EQ(Timestamp::fromQDateTime(localDt), Timestamp::fromParts(2024, 5, 1, 9, 30));
    // UTC given as a QTimeZone object, and not as Qt::UTC, must still set the UTC flag.
    EXPECT_TRUE(
        Timestamp::fromQDateTime(QDateTime(QDate(2024, 5, 1), QTime(9, 30), QTimeZone::utc()))
            .isUtc());

    // Before the epoch, milliseconds round down like the instant itself.
    EXPECT_EQ(utc(-1).toQDateTime().toMSecsSinceEpoch(), -1);
}

TEST(Timestamp, SystemNowIsCurrentAndKeepsTheFlag)
{
    const Timestamp now = Timestamp::systemNow(true);
    EXPECT_TRUE(now.isUtc());
    EXPECT_FALSE(Timestamp::systemNow().isUtc());
    // Needs a machine clock later than 2024-05-01.
    EXPECT_GT(now.microsecondsSinceEpoch(), kMay1Utc);
    const std::int64_t qtNow = QDateTime::currentMSecsSinceEpoch();
    // The same clock as Qt's, within a wide margin: not a timing check.
    EXPECT_LT(std::abs(now.millisecondsSinceEpoch() - qtNow), 3'600'000);
}

// The cache and the system agree on every local time around a change of offset: instants'
// offsets and texts, and the instants of wall times (gaps and repeats included). One cache
// walks the whole range, so a day it learnt must not leak into the next.
void expectZoneCacheAgrees(std::int64_t fromSeconds, std::int64_t toSeconds, LocalZoneCache& zone)
{
    // The step is 421 seconds, a prime number, so the samples drift through the seconds of the
    // minute and do not keep hitting round times. Four days take about 820 samples.
    for (std::int64_t s = fromSeconds; s < toSeconds; s += 7 * 60 + 1) {
        const Timestamp instant = local(s * kSecond + 250);
        ASSERT_EQ(instant.utcOffsetSeconds(zone), instant.utcOffsetSeconds()) << s;
        char text[Timestamp::kMaxIsoText];
        const int length = instant.writeIsoText(text, zone);
        // The length comes from the return value, so the comparison does not rely on a terminator
        // in the buffer.
        ASSERT_EQ(QString::fromLatin1(text, length), instant.toIsoText()) << s;

        // The same digits read as a wall time.
        QString wall = utc(s * kSecond).toIsoText();
        // Cutting the final Z turns UTC text into local text. The walk thus also names wall times
        // inside gaps and repeats, which text written from local instants would not do for a gap.
        wall.chop(1);
        // The string_view below points into this string, so it has to stay alive for the whole
        // comparison.
        const std::string wallText = wall.toStdString();
        ASSERT_EQ(Timestamp::parse(std::string_view(wallText), zone), Timestamp::parse(wall))
            << wallText;
    }
}

// Sets TZ for one scope and restores it at the end, even when an ASSERT leaves the test early.
// tzset makes the C library take up the new value.
class ZoneSwitch {
public:
    explicit ZoneSwitch(const char* zone)
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneSwitch()
    {
        qputenv("TZ", m_previous);
        tzset();
    }

private:
    // Member initialisers run before the constructor's body, so the old value is read before
    // qputenv replaces it.
    QByteArray m_previous = qgetenv("TZ");
};

TEST(LocalZoneCache, AgreesWithTheSystemAcrossDaylightSavingChanges)
{
    struct Zone {
        const char* name;
        std::vector<std::int64_t> changes; // seconds since the epoch, roughly
    };
    const std::vector<Zone> zones = {
        {"Europe/Berlin", {1'711'846'800, 1'729'990'800}},
        // Half-hour steps, and an offset that is no whole hour.
        {"Australia/Lord_Howe", {1'712'415'600, 1'728'142'200}},
        {"America/St_Johns", {1'710'048'600, 1'730'608'200}},
    };
    constexpr std::int64_t kDaySeconds = 86'400;
    for (const Zone& z : zones) {
        const ZoneSwitch use(z.name);
        // A cache does not notice a change of TZ, so each zone gets a new one, created after the
        // switch.
        LocalZoneCache zone;
        // Both changes go through the same cache, so what was learnt around the first is still
        // there for the second.
        for (const std::int64_t change : z.changes) {
            SCOPED_TRACE(z.name);
            expectZoneCacheAgrees(change - 2 * kDaySeconds, change + 2 * kDaySeconds, zone);
            // Days that share a place in the cache, then the change again.
            expectZoneCacheAgrees(change + 1024 * kDaySeconds, change + 1025 * kDaySeconds, zone);
            // The walk 1024 days later has taken over places used by the days at the change. An
            // entry must be matched by its day number and not by its place alone, or those later
            // days' offsets would be used here.
            expectZoneCacheAgrees(change - kDaySeconds, change + kDaySeconds, zone);
        }
    }
}

TEST(LocalZoneCache, ReadsTheGapAndTheRepeatAsTheSystemDoes)
{
    LocalZoneCache zone;
    // Learn the days around the changes first, so the changes' own days come from the cache.
    for (const char* text : {"2024-03-30T12:00", "2024-04-01T12:00", "2024-10-26T12:00",
                             "2024-10-28T12:00", "2024-03-31T01:59:59", "2024-10-27T01:00"}) {
        ASSERT_TRUE(Timestamp::parse(std::string_view(text), zone).has_value());
    }
    // The cache is captured by reference, so these reads use what the loop above has learnt. The
    // result is dereferenced unchecked, so the text must be valid.
    const auto read = [&zone](const char* text) {
        return Timestamp::parse(std::string_view(text), zone)->microsecondsSinceEpoch();
    };
    const std::int64_t march31 = 1'711'843'200 * kSecond;   // 2024-03-31T00:00:00Z
    const std::int64_t october27 = 1'729'987'200 * kSecond; // 2024-10-27T00:00:00Z
    EXPECT_EQ(read("2024-03-31T01:59:59"), march31 + 59 * kMinute + 59 * kSecond);
    EXPECT_EQ(read("2024-03-31T02:30:00"), march31 + 1 * kHour); // the gap moves to 03:00
    EXPECT_EQ(read("2024-03-31T03:00:00"), march31 + 1 * kHour);
    // 23:00 is CEST, hence 21:00 UTC, while 01:59:59 on the same date is CET. One offset
    // remembered for this whole day would put one of them an hour off.
    EXPECT_EQ(read("2024-03-31T23:00:00"), march31 + 21 * kHour);
    EXPECT_EQ(read("2024-10-27T02:30:00"), october27 + 30 * kMinute); // the earlier one
    EXPECT_EQ(read("2024-10-27T03:00:00"), october27 + 2 * kHour);
    // 00:30 is still CEST, which is 22:30 UTC on October 26, so the instant lies 90 minutes before
    // october27 although the local date is the 27th.
    EXPECT_EQ(read("2024-10-27T00:30:00"), october27 - 90 * kMinute);
}

} // namespace
} // namespace tavora
