/*
 * Turns the planned study days into one iCalendar text: a fixed header, an all-day event with an
 * alarm for each entry, and a footer, gathered as plain lines and only at the end encoded and
 * folded.
 */
#include "study_plan_ics.h"

#include "src/core/ical_text.h"

#include <QStringList>

namespace tavora::library {

namespace {

QString dayText(const QDate& day)
{
    return day.toString(QStringLiteral("yyyyMMdd"));
}

// Converts to UTC first, because the closing Z says so, and pads each part: 8:04:09 becomes
// 080409.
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

} // namespace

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
        // DTEND is exclusive, so a one-day event ends on the next date: 20251231 gives 20260101.
        // The alarm counts from the start of the day, so PT9H rings at 9:00.
        lines << QStringLiteral("BEGIN:VEVENT")
              << QStringLiteral("UID:") + event.id + QStringLiteral("@tavora")
              << QStringLiteral("DTSTAMP:") + stampText
              << QStringLiteral("DTSTART;VALUE=DATE:") + dayText(event.date)
              << QStringLiteral("DTEND;VALUE=DATE:") + dayText(event.date.addDays(1))
              << QStringLiteral("SUMMARY:") + ical::escapeText(event.title)
              << QStringLiteral("DESCRIPTION:") +
                     ical::escapeText(event.description.value_or(QString()))
              << QStringLiteral("BEGIN:VALARM") << QStringLiteral("ACTION:DISPLAY")
              << QStringLiteral("DESCRIPTION:Time to study!") << QStringLiteral("TRIGGER:PT9H")
              << QStringLiteral("END:VALARM") << QStringLiteral("END:VEVENT");
    }
    lines << QStringLiteral("END:VCALENDAR");
    // Folding works on UTF-8 bytes since the limit is in octets, and foldLine also adds each line
    // end.
    QByteArray out;
    for (const QString& line : lines)
        out += ical::foldLine(line.toUtf8());
    return out;
}

} // namespace tavora::library
