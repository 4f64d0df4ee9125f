/*
 * Checks the iCalendar code from three sides: single content lines, a write followed by a read,
 * and hand-written files, both valid and broken. The round trip also inspects the raw bytes,
 * because a writer and a reader that shared the same mistake would still agree with each other.
 * The hand-written input covers forms that writeTodo does not produce, such as bare LF line ends
 * and times with a zone. Broken input must give both an empty result and a message, but the
 * wording of the message is left open.
 */
#include "src/ical.h"

#include "src/core/text.h"

#include <gtest/gtest.h>

namespace tavora::runner::ical {
namespace {

using namespace Qt::StringLiterals;

Timestamp utc(int year, int month, int day, int hour, int minute, int second = 0)
{
    return Timestamp::fromParts(year, month, day, hour, minute, second, 0, 0, true);
}

// Expects bare LF line ends; text that already has CRLF would end up with a doubled CR.
QByteArray crlf(const QByteArray& text)
{
    QByteArray out = text;
    return out.replace("\n", "\r\n");
}

TEST(IcalContentLine, ReadsNameParametersAndValue)
{
    const auto due = parseContentLine(u"DUE;VALUE=DATE:20240501");
    ASSERT_TRUE(due);
    EXPECT_EQ(due->name, u"DUE"_s);
    // The lower-case name checks that parameters are looked up without regard to case.
    EXPECT_EQ(due->param(u"value"), u"DATE"_s);
    EXPECT_EQ(due->value, u"20240501"_s);

    // Quoted parameter values may hold the delimiters; the value keeps every later colon.
    const auto quoted =
        parseContentLine(u"x-note;altrep=\"cid:a;b,c\";MEMBER=a,\"b:c\":value: with colon");
    ASSERT_TRUE(quoted);
    EXPECT_EQ(quoted->name, u"X-NOTE"_s);
    EXPECT_EQ(quoted->param(u"ALTREP"), u"cid:a;b,c"_s);
    // MEMBER is a list of a plain and a quoted value. The quotes go, the comma between the two
    // stays, and the colon inside the quotes does not end the parameters.
    EXPECT_EQ(quoted->param(u"member"), u"a,b:c"_s);
    EXPECT_EQ(quoted->value, u"value: with colon"_s);
    EXPECT_EQ(quoted->param(u"MISSING"), QString());

    // In order: no colon, no property name, no parameter name, a parameter without an equals sign,
    // an unclosed quote, and a leading space, which is no name character.
    for (const QString& bad :
         {u"NOCOLON"_s, u":value"_s, u"X;=a:b"_s, u"X;P:v"_s, u"X;P=\"open:v"_s, u" SUMMARY:x"_s}) {
        QString error;
        EXPECT_FALSE(parseContentLine(bad, &error)) << bad.toStdString();
        EXPECT_FALSE(error.isEmpty()) << bad.toStdString();
    }
}

TEST(IcalTodo, RoundTripsEveryField)
{
    Todo todo;
    todo.uid = u"0b7e6c52-5f0e-4a36-9d1d-1c0f3f4f5a6b"_s;
    // Repeated to more than 160 characters so that the line has to be folded. The comma, semicolon
    // and backslash need escaping, and the umlaut and emoji take several bytes, so a fold could
    // fall inside a character.
    todo.summary = u"Vokabeln üben, Kapitel 3; dann \\ Pause 😀 "_s.repeated(4);
    todo.description =
        u"Erste Zeile\nZweite Zeile mit Umlauten äöü und 漢字, sowie ; und \\"_s.repeated(3);
    todo.due = QDate(2024, 5, 1);
    todo.alarm = utc(2024, 5, 1, 7, 0);
    todo.created = utc(2024, 4, 20, 10, 11, 12);
    todo.lastModified = utc(2024, 4, 21, 22, 23, 24);
    todo.completed = true;

    const QByteArray data = writeTodo(todo);
    EXPECT_TRUE(data.startsWith("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"));
    EXPECT_TRUE(data.endsWith("END:VTODO\r\nEND:VCALENDAR\r\n"));
    // Equal counts mean that no LF stands without its CR. The line breaks inside the description
    // must have been escaped for this to hold.
    EXPECT_EQ(data.count("\n"), data.count("\r\n"));
    EXPECT_TRUE(data.contains("\r\nDUE;VALUE=DATE:20240501\r\n"));
    EXPECT_TRUE(data.contains("\r\nTRIGGER;VALUE=DATE-TIME:20240501T070000Z\r\n"));
    EXPECT_TRUE(data.contains("\r\nCREATED:20240420T101112Z\r\n"));
    EXPECT_TRUE(data.contains("\r\nSTATUS:COMPLETED\r\n"));
    for (const QByteArray& line : data.split('\n'))
        EXPECT_LE(line.size(), 76); // 75 octets and the CR

    QString error;
    const auto read = readTodo(data, &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(read->uid, todo.uid);
    EXPECT_EQ(read->summary, todo.summary);
    EXPECT_EQ(read->description, todo.description);
    EXPECT_EQ(read->due, todo.due);
    // The times compare equal because each was built in whole seconds and in UTC, which is what
    // the file stores.
    EXPECT_EQ(read->alarm, todo.alarm);
    EXPECT_EQ(read->created, todo.created);
    EXPECT_EQ(read->lastModified, todo.lastModified);
    EXPECT_TRUE(read->completed);
}

TEST(IcalTodo, OptionalPartsStayAbsent)
{
    Todo todo;
    todo.uid = u"u"_s;
    const QByteArray data = writeTodo(todo);
    EXPECT_FALSE(data.contains("DUE"));
    EXPECT_FALSE(data.contains("VALARM"));
    // An alarm block would bring a DESCRIPTION line of its own, so this check relies on the alarm
    // being absent as well.
    EXPECT_FALSE(data.contains("DESCRIPTION"));

    const auto read = readTodo(data);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->due.isValid());
    EXPECT_FALSE(read->alarm);
    // No times were set, so not even a DTSTAMP line is written.
    EXPECT_FALSE(read->created);
    EXPECT_FALSE(read->completed);
}

TEST(IcalTodo, ReadsOtherWritersFiles)
{
    // LF line ends, a byte-order mark, unknown properties and components, folded lines,
    // a relative alarm next to an absolute one, a due time in UTC.
    const QByteArray data = "\xEF\xBB\xBF"
                            "BEGIN:VCALENDAR\n"
                            "PRODID:-//Someone//EN\n"
                            "X-WR-CALNAME;X-P=\"a:b\":Liste\n"
                            "BEGIN:VTIMEZONE\n"
                            "TZID:Europe/Berlin\n"
                            "END:VTIMEZONE\n"
                            "BEGIN:VTODO\n"
                            "UID:abc\n"
                            "SUMMARY;LANGUAGE=de:Ein\n"
                            " kaufen\n"
                            "X-UNKNOWN:ignored\n"
                            "PRIORITY:1\n"
                            "DUE:20240501T223000Z\n"
                            "COMPLETED:20240502T080000Z\n"
                            "BEGIN:VALARM\n"
                            "TRIGGER;RELATED=START:-PT15M\n"
                            "END:VALARM\n"
                            "BEGIN:VALARM\n"
                            "TRIGGER;VALUE=DATE-TIME:20240502T070000Z\n"
                            "END:VALARM\n"
                            "END:VTODO\n"
                            "END:VCALENDAR\n";
    QString error;
    const auto read = readTodo(data, &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(read->uid, u"abc"_s);
    // The line break and the one space after it both disappear in unfolding, so "Ein" and "kaufen"
    // join into a single word.
    EXPECT_EQ(read->summary, u"Einkaufen"_s);
    EXPECT_EQ(read->due, QDate(2024, 5, 2)); // 00:30 in Berlin
    // The relative alarm comes first but is no instant, so it is dropped without blocking the
    // absolute one that follows.
    EXPECT_EQ(read->alarm, utc(2024, 5, 2, 7, 0));
    // The file has no STATUS line; the COMPLETED time alone marks the to-do as done.
    EXPECT_TRUE(read->completed);

    // New York is five hours behind UTC in January, so 09:00 there is 14:00 UTC. This input also
    // goes through the CRLF path.
    const auto zoned = readTodo(crlf("BEGIN:VCALENDAR\nBEGIN:VTODO\n"
                                     "BEGIN:VALARM\n"
                                     "TRIGGER;VALUE=DATE-TIME;TZID=America/New_York:"
                                     "20240105T090000\n"
                                     "END:VALARM\nEND:VTODO\nEND:VCALENDAR\n"));
    ASSERT_TRUE(zoned);
    EXPECT_EQ(zoned->alarm, utc(2024, 1, 5, 14, 0));
}

TEST(IcalTodo, RefusesBrokenFilesWithAReason)
{
    struct Case {
        const char* what;
        QByteArray data;
    };
    // A complete to-do that is valid by itself, so the cases built from it fail only because of
    // what surrounds it or because it appears twice.
    const QByteArray todo = "BEGIN:VTODO\nUID:a\nEND:VTODO\n";
    // Each case breaks one rule. Some values have the right shape but are out of range: 20241340
    // has month 13, and 20240501T250000Z has hour 25. In the UTF-8 case the byte C3 opens a
    // two-byte sequence that 28 cannot continue.
    const std::vector<Case> cases = {
        {"empty", ""},
        {"not a calendar", "BEGIN:VEVENT\nEND:VEVENT\n"},
        {"no calendar", "hello world"},
        {"truncated", "BEGIN:VCALENDAR\nBEGIN:VTODO\nSUMMARY:x\n"},
        {"wrong END", "BEGIN:VCALENDAR\nBEGIN:VTODO\nEND:VCALENDAR\n"},
        {"END without BEGIN", "END:VCALENDAR\n"},
        {"no VTODO", "BEGIN:VCALENDAR\nVERSION:2.0\nEND:VCALENDAR\n"},
        {"two VTODOs", "BEGIN:VCALENDAR\n" + todo + todo + "END:VCALENDAR\n"},
        {"property outside", "SUMMARY:x\nBEGIN:VCALENDAR\n" + todo + "END:VCALENDAR\n"},
        {"data after the end", "BEGIN:VCALENDAR\n" + todo + "END:VCALENDAR\nX:y\n"},
        {"invalid UTF-8", "BEGIN:VCALENDAR\nBEGIN:VTODO\nSUMMARY:\xC3\x28\nEND:VTODO\n"
                          "END:VCALENDAR\n"},
        {"bad DUE", "BEGIN:VCALENDAR\nBEGIN:VTODO\nDUE;VALUE=DATE:20241340\nEND:VTODO\n"
                    "END:VCALENDAR\n"},
        {"bad CREATED", "BEGIN:VCALENDAR\nBEGIN:VTODO\nCREATED:yesterday\nEND:VTODO\n"
                        "END:VCALENDAR\n"},
        {"bad TRIGGER", "BEGIN:VCALENDAR\nBEGIN:VTODO\nBEGIN:VALARM\n"
                        "TRIGGER;VALUE=DATE-TIME:20240501T250000Z\nEND:VALARM\nEND:VTODO\n"
                        "END:VCALENDAR\n"},
        {"line without colon", "BEGIN:VCALENDAR\nBEGIN:VTODO\nSUMMARY\nEND:VTODO\n"
                               "END:VCALENDAR\n"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(readTodo(c.data, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
}

} // namespace
} // namespace tavora::runner::ical
