/*
 * Checks the study-plan file from both sides: against exact expected lines and through an
 * independent calendar library. strictlyUnfolded enforces the line rules while it joins folded
 * lines, so the first two tests compare whole logical lines wherever the folds fall. pythonRead
 * writes the file to disk and has a Python script with the icalendar module print one line per
 * event; the last test needs that module installed. The tests share the fixed stamp kStamp.
 */
#include "study_plan_ics.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tavora::library {
namespace {

// In UTC: a static built before the tests set their time zone must not depend on the machine's.
const Timestamp kStamp = Timestamp::fromParts(2025, 3, 5, 8, 4, 9, 0, 0, true);

// What a strict reader requires of the file: CRLF after every line, no line longer than 75
// octets, continuation lines starting with a blank, and the content unchanged once unfolded.
QStringList strictlyUnfolded(const QByteArray& data)
{
    // EXPECT rather than ASSERT, because a function that returns a value cannot use gtest's fatal
    // checks.
    EXPECT_TRUE(data.endsWith("\r\n"));
    QByteArrayList physical = data.split('\n');
    physical.removeLast(); // after the final line end
    QStringList logical;
    QByteArray current;
    for (const QByteArray& line : physical) {
        EXPECT_TRUE(line.endsWith('\r')) << line.constData();
        const QByteArray text = line.chopped(1);
        EXPECT_LE(text.size(), 75) << text.constData();
        EXPECT_FALSE(text.contains('\r'));
        // Only one blank is dropped, the one added by the fold; a further space belongs to the
        // content.
        if (text.startsWith(' ')) {
            current += text.mid(1);
            continue;
        }
        // A line is stored only when the next one starts, as continuations may follow. current is
        // null before the first line, so nothing is stored then, and the last line is added after
        // the loop.
        if (!current.isNull())
            logical << QString::fromUtf8(current);
        current = text;
    }
    logical << QString::fromUtf8(current);
    return logical;
}

// The Debian calendar library, as a strict third party reading the file.
QString pythonRead(const QByteArray& data)
{
    // Removed with its content when the function returns, which is after the script has finished
    // reading or the 30 seconds are over.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"plan.ics"_s);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();
    QProcess python;
    // Prefers the system interpreter, since another python3 earlier on the PATH need not have the
    // icalendar module.
    const QString program =
        QFile::exists(u"/usr/bin/python3"_s) ? u"/usr/bin/python3"_s : u"python3"_s;
    python.start(program, {u"-c"_s, uR"(
import sys, icalendar
cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
for ev in cal.walk('VEVENT'):
    print(ev['UID'], ev.decoded('DTSTART').isoformat(), ev.decoded('DTEND').isoformat(),
          ev['SUMMARY'], ev['DESCRIPTION'], ev.walk('VALARM')[0]['TRIGGER'].to_ical().decode(), sep='|')
)"_s,
                           path});
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    return QString::fromUtf8(python.readAllStandardOutput());
}

// The inputs sit at the edges: 31 March and 31 December make DTEND roll into the next month and
// year, the title holds a comma, a semicolon and a backslash to be escaped, and the missing
// description must still give an empty DESCRIPTION line. The one-digit parts of kStamp show the
// zero padding.
TEST(StudyPlanIcsTest, WritesTheExactLinesInTheStandardForm)
{
    const QList<StudyPlanEvent> events{
        {.id = u"tv_s1_20250331"_s,
         .title = u"Study: a,b;c\\d"_s,
         .description = u"2 cards due"_s,
         .date = QDate(2025, 3, 31)},
        {.id = u"tv_s2_20251231"_s,
         .title = u"Study: x"_s,
         .description = std::nullopt,
         .date = QDate(2025, 12, 31)},
    };
    const QByteArray data = buildStudyPlanIcs(events, kStamp);
    EXPECT_EQ(strictlyUnfolded(data), (QStringList{u"BEGIN:VCALENDAR"_s,
                                                   u"VERSION:2.0"_s,
                                                   u"PRODID:-//Tavora//Study Planner//EN"_s,
                                                   u"CALSCALE:GREGORIAN"_s,
                                                   u"METHOD:PUBLISH"_s,
                                                   u"BEGIN:VEVENT"_s,
                                                   u"UID:tv_s1_20250331@tavora"_s,
                                                   u"DTSTAMP:20250305T080409Z"_s,
                                                   u"DTSTART;VALUE=DATE:20250331"_s,
                                                   u"DTEND;VALUE=DATE:20250401"_s,
                                                   u"SUMMARY:Study: a\\,b\\;c\\\\d"_s,
                                                   u"DESCRIPTION:2 cards due"_s,
                                                   u"BEGIN:VALARM"_s,
                                                   u"ACTION:DISPLAY"_s,
                                                   u"DESCRIPTION:Time to study!"_s,
                                                   u"TRIGGER:PT9H"_s,
                                                   u"END:VALARM"_s,
                                                   u"END:VEVENT"_s,
                                                   u"BEGIN:VEVENT"_s,
                                                   u"UID:tv_s2_20251231@tavora"_s,
                                                   u"DTSTAMP:20250305T080409Z"_s,
                                                   u"DTSTART;VALUE=DATE:20251231"_s,
                                                   u"DTEND;VALUE=DATE:20260101"_s,
                                                   u"SUMMARY:Study: x"_s,
                                                   u"DESCRIPTION:"_s,
                                                   u"BEGIN:VALARM"_s,
                                                   u"ACTION:DISPLAY"_s,
                                                   u"DESCRIPTION:Time to study!"_s,
                                                   u"TRIGGER:PT9H"_s,
                                                   u"END:VALARM"_s,
                                                   u"END:VEVENT"_s,
                                                   u"END:VCALENDAR"_s}));
    EXPECT_TRUE(data.startsWith("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"));
}

// The SUMMARY line has 8 + 7 + 80 + 5 + 50 = 150 octets, as each é takes two, so at 75 octets a
// line and one blank per continuation it needs at least three lines. In the last loop, a character
// cut in half would decode to U+FFFD and no longer give back the same bytes.
TEST(StudyPlanIcsTest, LongLinesFoldAt75OctetsWithoutSplittingCharacters)
{
    const QString longName = u"Study: "_s + QString(40, u'é') + u" and "_s + QString(50, u'x');
    const QList<StudyPlanEvent> events{{.id = u"tv_long_20250301"_s,
                                        .title = longName,
                                        .description = u"Line one\nline two, with more"_s,
                                        .date = QDate(2025, 3, 1)}};
    const QByteArray data = buildStudyPlanIcs(events, kStamp);
    const QStringList lines = strictlyUnfolded(data);
    EXPECT_TRUE(lines.contains(u"SUMMARY:"_s + longName));
    EXPECT_TRUE(lines.contains(u"DESCRIPTION:Line one\\nline two\\, with more"_s));
    // Every physical line is valid UTF-8 on its own.
    for (const QByteArray& line : data.split('\n'))
        EXPECT_EQ(QString::fromUtf8(line).toUtf8(), line);
}

// The library undoes folding and escaping, so the title must come back exactly as it went in. The
// event of 28 February 2025 must end on 1 March, as the year is no leap year.
TEST(StudyPlanIcsTest, AStrictCalendarLibraryReadsTheFile)
{
    const QString longName =
        u"Study: "_s + QString(30, u'ü') + u", Teil; 2\\3 "_s + QString(60, u'z');
    const QList<StudyPlanEvent> events{
        {.id = u"tv_a_20251231"_s,
         .title = longName,
         .description = u"1 card due"_s,
         .date = QDate(2025, 12, 31)},
        {.id = u"tv_b_20250228"_s,
         .title = u"Study: B"_s,
         .description = u"3 cards due"_s,
         .date = QDate(2025, 2, 28)},
    };
    // trimmed removes the final line end, which would otherwise add an empty third entry.
    const QStringList read = pythonRead(buildStudyPlanIcs(events, kStamp)).trimmed().split(u'\n');
    // Fatal, because the checks below index both entries.
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0],
              u"tv_a_20251231@tavora|2025-12-31|2026-01-01|"_s + longName + u"|1 card due|PT9H"_s);
    EXPECT_EQ(read[1], u"tv_b_20250228@tavora|2025-02-28|2025-03-01|Study: B|3 cards due|PT9H"_s);
}

} // namespace
} // namespace tavora::library
