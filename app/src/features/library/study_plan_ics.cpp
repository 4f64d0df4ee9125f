#include "src/features/library/study_plan_ics.h"

#include <QStringList>

namespace tavora::library {

namespace {

constexpr qsizetype kMaxLineOctets = 75;

QString dayText(const QDate& day)
{
    return day.toString(QStringLiteral("yyyyMMdd"));
}

QString utcStamp(const Timestamp& when)
{
    const Timestamp utc = when.toUtc();
    return QStringLiteral("%1%2%3T%4%5%6Z")
        .arg(utc.year(), 4, 10, QLatin1Char('0'))
        .arg(utc.month(), 2, 10, QLatin1Char('0'))
        .arg(utc.day(), 2, 10, QLatin1Char('0'))
        .arg(utc.hour(), 2, 10, QLatin1Char('0'))
        .arg(utc.minute(), 2, 10, QLatin1Char('0'))
        .arg(utc.second(), 2, 10, QLatin1Char('0'));
}

bool isContinuationByte(char octet)
{
    return (static_cast<unsigned char>(octet) & 0xC0) == 0x80;
}

} // namespace

QString escapeIcsText(QStringView text)
{
    QString out = text.toString();
    out.replace(u'\\', QStringLiteral("\\\\"));
    out.replace(u',', QStringLiteral("\\,"));
    out.replace(u';', QStringLiteral("\\;"));
    out.replace(u'\n', QStringLiteral("\\n"));
    return out;
}

QByteArray foldIcsLine(const QByteArray& line)
{
    QByteArray out;
    qsizetype start = 0;
    // The first line holds 75 octets; a continuation line's leading blank counts too.
    qsizetype room = kMaxLineOctets;
    while (line.size() - start > room) {
        qsizetype end = start + room;
        while (end > start && isContinuationByte(line[end]))
            --end;
        out += line.mid(start, end - start);
        out += "\r\n ";
        start = end;
        room = kMaxLineOctets - 1;
    }
    out += line.mid(start);
    out += "\r\n";
    return out;
}

QByteArray buildStudyPlanIcs(const QList<StudyPlanEvent>& events, const Timestamp& stamp)
{
    QStringList lines{
        QStringLiteral("BEGIN:VCALENDAR"),
        QStringLiteral("VERSION:2.0"),
        QStringLiteral("PRODID:-//Tavora//Study Planner//EN"),
        QStringLiteral("CALSCALE:GREGORIAN"),
        QStringLiteral("METHOD:PUBLISH"),
    };
    const QString stampText = utcStamp(stamp);
    for (const StudyPlanEvent& event : events) {
        lines << QStringLiteral("BEGIN:VEVENT")
              << QStringLiteral("UID:") + event.id + QStringLiteral("@tavora")
              << QStringLiteral("DTSTAMP:") + stampText
              << QStringLiteral("DTSTART;VALUE=DATE:") + dayText(event.date)
              << QStringLiteral("DTEND;VALUE=DATE:") + dayText(event.date.addDays(1))
              << QStringLiteral("SUMMARY:") + escapeIcsText(event.title)
              << QStringLiteral("DESCRIPTION:") +
                     escapeIcsText(event.description.value_or(QString()))
              << QStringLiteral("BEGIN:VALARM") << QStringLiteral("ACTION:DISPLAY")
              << QStringLiteral("DESCRIPTION:Time to study!") << QStringLiteral("TRIGGER:PT9H")
              << QStringLiteral("END:VALARM") << QStringLiteral("END:VEVENT");
    }
    lines << QStringLiteral("END:VCALENDAR");
    QByteArray out;
    for (const QString& line : lines)
        out += foldIcsLine(line.toUtf8());
    return out;
}

} // namespace tavora::library
