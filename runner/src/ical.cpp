#include "src/ical.h"

#include "src/core/text.h"

#include <QTimeZone>

namespace tavora::runner::ical {

using namespace Qt::StringLiterals;

namespace {

constexpr auto kProductId = "-//Tavora//Reminders//EN";

bool isNameChar(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           c == u'-';
}

// Guards the toInt calls that follow, since toInt would also take a sign, such as "+5" for a
// month. Empty text is refused too.
bool allDigits(QStringView text)
{
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return !text.isEmpty();
}

// Takes exactly YYYYMMDD. The digits are checked first and the calendar second: 20241340 passes
// the digit test but has month 13, so QDate is invalid and the result is empty.
std::optional<QDate> parseDate(QStringView text)
{
    if (text.size() != 8 || !allDigits(text))
        return std::nullopt;
    QDate date(text.left(4).toInt(), text.mid(4, 2).toInt(), text.mid(6, 2).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// YYYYMMDDTHHMMSS with a trailing Z for UTC, else in the zone named by TZID, else floating
// (read as local time).
std::optional<Timestamp> parseDateTime(QStringView text, const QString& tzid)
{
    const bool utc = text.endsWith(u'Z');
    // Without the Z the body must be 15 characters: 8 for the date, the T at index 8, and 6 for
    // the time. The date digits are checked in parseDate, so only the time digits are checked
    // here.
    const QStringView body = utc ? text.chopped(1) : text;
    if (body.size() != 15 || body[8] != u'T' || !allDigits(body.mid(9)))
        return std::nullopt;
    const auto date = parseDate(body.left(8));
    // QTime rejects values out of range, so 250000 fails on hour 25. The date is read only after
    // both checks below have passed.
    const QTime time(body.mid(9, 2).toInt(), body.mid(11, 2).toInt(), body.mid(13, 2).toInt());
    if (!date || !time.isValid())
        return std::nullopt;
    // A trailing Z wins over a TZID parameter.
    if (utc) {
        return Timestamp::fromParts(date->year(), date->month(), date->day(), time.hour(),
                                    time.minute(), time.second(), 0, 0, true);
    }
    if (!tzid.isEmpty()) {
        const QTimeZone zone(tzid.toUtf8());
        // A zone name that Qt does not know is no error: the time falls through and is read as
        // local time.
        if (zone.isValid()) {
            const QDateTime zoned(*date, time, zone);
            return Timestamp::fromMillisecondsSinceEpoch(zoned.toMSecsSinceEpoch(), true);
        }
    }
    return Timestamp::fromParts(date->year(), date->month(), date->day(), time.hour(),
                                time.minute(), time.second(), 0, 0, false)
        .toUtc();
}

QString formatDate(const QDate& date)
{
    return QString::asprintf("%04d%02d%02d", date.year(), date.month(), date.day());
}

// Converts to UTC first, because the Z at the end is fixed text. Anything finer than a second is
// left out.
QString formatUtc(const Timestamp& stamp)
{
    const Timestamp utc = stamp.toUtc();
    return QString::asprintf("%04d%02d%02dT%02d%02d%02dZ", utc.year(), utc.month(), utc.day(),
                             utc.hour(), utc.minute(), utc.second());
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Reads the parameter value starting at `i`: quoted, or up to the next ; : or ,.
std::optional<QString> readParamValue(QStringView line, qsizetype& i)
{
    if (i < line.size() && line[i] == u'"') {
        const qsizetype close = line.indexOf(u'"', i + 1);
        // An unclosed quote is the one failure here. An unquoted value may be empty, and then `i`
        // stays where it was.
        if (close < 0)
            return std::nullopt;
        QString value = line.mid(i + 1, close - i - 1).toString();
        i = close + 1;
        return value;
    }
    const qsizetype start = i;
    // Stops on the delimiter without consuming it, so that the caller can tell whether another
    // value, another parameter or the property value follows.
    while (i < line.size() && line[i] != u';' && line[i] != u':' && line[i] != u',')
        ++i;
    return line.mid(start, i - start).toString();
}

// Returns an empty name and leaves `i` in place when the first character does not fit, which
// callers treat as an error. Upper-casing here lets later code compare names directly.
QString readName(QStringView line, qsizetype& i)
{
    const qsizetype start = i;
    while (i < line.size() && isNameChar(line[i]))
        ++i;
    return line.mid(start, i - start).toString().toUpper();
}

// State of one read, fed line by line through begin, end and property. The stack holds the open
// components, outermost first. Once one of the three returns false the object must not be used
// further, since begin may already have pushed the refused component.
struct Reader {
    Todo todo;
    QStringList stack;
    bool sawTodo = false;
    bool calendarClosed = false;
    std::optional<Timestamp> pendingTrigger; // of the VALARM being read

    // The whole path has to match, so a SUMMARY inside an alarm or an unknown component cannot
    // overwrite the one of the to-do.
    bool inTodo() const { return stack == QStringList{u"VCALENDAR"_s, u"VTODO"_s}; }
    bool inAlarm() const { return stack == QStringList{u"VCALENDAR"_s, u"VTODO"_s, u"VALARM"_s}; }

    bool begin(const QString& component, QString* error)
    {
        // Checked before the next test because the stack is empty in both cases, and data after
        // the end deserves its own message.
        if (calendarClosed) {
            setError(error, u"Data after END:VCALENDAR"_s);
            return false;
        }
        if (stack.isEmpty() && component != u"VCALENDAR") {
            setError(error, u"Expected BEGIN:VCALENDAR, found BEGIN:%1"_s.arg(component));
            return false;
        }
        stack.append(component);
        if (inTodo()) {
            if (sawTodo) {
                setError(error, u"More than one VTODO"_s);
                return false;
            }
            sawTodo = true;
        }
        // Without this, an alarm with no usable trigger would take over the trigger of the alarm
        // before it.
        if (inAlarm())
            pendingTrigger.reset();
        return true;
    }

    bool end(const QString& component, QString* error)
    {
        if (stack.isEmpty() || stack.last() != component) {
            setError(error, stack.isEmpty() ? u"END:%1 without BEGIN"_s.arg(component)
                                            : u"END:%1 inside %2"_s.arg(component, stack.last()));
            return false;
        }
        if (inAlarm() && !todo.alarm)
            todo.alarm = pendingTrigger;
        stack.removeLast();
        if (stack.isEmpty())
            calendarClosed = true;
        return true;
    }

    bool property(const ContentLine& line, QString* error)
    {
        if (stack.isEmpty()) {
            setError(error, calendarClosed ? u"Data after END:VCALENDAR"_s
                                           : u"%1 outside VCALENDAR"_s.arg(line.name));
            return false;
        }
        if (inTodo())
            return todoProperty(line, error);
        // VALUE has to be given, because the standard makes a duration the default type of
        // TRIGGER.
        if (inAlarm() && line.name == u"TRIGGER") {
            // A duration relative to the to-do is not an instant; such an alarm is dropped.
            if (line.param(u"VALUE").toUpper() != u"DATE-TIME")
                return true;
            pendingTrigger = parseDateTime(line.value, line.param(u"TZID"));
            if (!pendingTrigger) {
                setError(error, u"Bad TRIGGER value: %1"_s.arg(line.value));
                return false;
            }
        }
        return true;
    }

    bool todoProperty(const ContentLine& line, QString* error)
    {
        const QString& name = line.name;
        if (name == u"UID") {
            todo.uid = line.value;
        } else if (name == u"SUMMARY") {
            todo.summary = unescapeText(line.value);
        } else if (name == u"DESCRIPTION") {
            todo.description = unescapeText(line.value);
        } else if (name == u"STATUS") {
            // Only ever turns the flag on, so the result does not depend on the order of lines:
            // STATUS:NEEDS-ACTION after a COMPLETED line leaves the to-do completed.
            todo.completed = todo.completed || line.value.toUpper() == u"COMPLETED";
        } else if (name == u"COMPLETED") {
            todo.completed = true;
        } else if (name == u"DUE") {
            std::optional<QDate> date;
            // A value of 8 characters is taken as a date even without VALUE=DATE, as it cannot be
            // a date with a time.
            if (line.param(u"VALUE").toUpper() == u"DATE" || line.value.size() == 8) {
                date = parseDate(line.value);
            } else if (const auto stamp = parseDateTime(line.value, line.param(u"TZID"))) {
                // Only the day is kept, and it is the local one: 20240501T223000Z becomes 2 May
                // where local time is two hours ahead of UTC.
                date = stamp->toLocal().date();
            }
            if (!date) {
                setError(error, u"Bad DUE value: %1"_s.arg(line.value));
                return false;
            }
            todo.due = *date;
        } else if (name == u"CREATED" || name == u"LAST-MODIFIED") {
            const auto stamp = parseDateTime(line.value, line.param(u"TZID"));
            if (!stamp) {
                setError(error, u"Bad %1 value: %2"_s.arg(name, line.value));
                return false;
            }
            (name == u"CREATED" ? todo.created : todo.lastModified) = stamp;
        }
        return true;
    }
};

} // namespace

QString ContentLine::param(QStringView paramName) const
{
    // The first parameter of that name wins. If it was written as a list, the joined text comes
    // back whole, commas included.
    for (const auto& [key, value] : params) {
        if (key.compare(paramName, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

std::optional<ContentLine> parseContentLine(QStringView line, QString* error)
{
    ContentLine result;
    qsizetype i = 0;
    result.name = readName(line, i);
    if (result.name.isEmpty()) {
        setError(error, u"Missing property name"_s);
        return std::nullopt;
    }
    while (i < line.size() && line[i] == u';') {
        ++i;
        QString paramName = readName(line, i);
        // The name must be followed directly by an equals sign, so "X;P:v" and "X;=a:b" both end
        // here.
        if (paramName.isEmpty() || i >= line.size() || line[i] != u'=') {
            setError(error, u"Bad parameter in %1"_s.arg(result.name));
            return std::nullopt;
        }
        ++i;
        QString paramValue;
        // Joins a comma-separated list into one string: MEMBER=a,"b:c" gives a, then the comma,
        // then the quoted part without its quotes, so a,b:c. A comma from inside quotes can no
        // longer be told from a separator afterwards.
        while (true) {
            const auto part = readParamValue(line, i);
            if (!part) {
                setError(error, u"Unclosed quote in %1"_s.arg(result.name));
                return std::nullopt;
            }
            paramValue += *part;
            if (i >= line.size() || line[i] != u',')
                break;
            paramValue += u',';
            ++i;
        }
        result.params.append({std::move(paramName), std::move(paramValue)});
    }
    if (i >= line.size() || line[i] != u':') {
        setError(error, u"Missing ':' after %1"_s.arg(result.name));
        return std::nullopt;
    }
    // Everything after the first colon outside the parameters belongs to the value, further colons
    // included.
    result.value = line.mid(i + 1).toString();
    return result;
}

QByteArray writeTodo(const Todo& todo)
{
    QStringList lines;
    lines << u"BEGIN:VCALENDAR"_s << u"VERSION:2.0"_s
          << u"PRODID:"_s + QLatin1StringView(kProductId) << u"BEGIN:VTODO"_s
          << u"UID:"_s + todo.uid;
    // DTSTAMP takes the last change, or else the creation time, and is left out when neither is
    // known. The reader ignores it.
    if (const auto stamp = todo.lastModified ? todo.lastModified : todo.created)
        lines << u"DTSTAMP:"_s + formatUtc(*stamp);
    if (todo.created)
        lines << u"CREATED:"_s + formatUtc(*todo.created);
    if (todo.lastModified)
        lines << u"LAST-MODIFIED:"_s + formatUtc(*todo.lastModified);
    lines << u"SUMMARY:"_s + escapeText(todo.summary);
    if (!todo.description.isEmpty())
        lines << u"DESCRIPTION:"_s + escapeText(todo.description);
    if (todo.due.isValid())
        lines << u"DUE;VALUE=DATE:"_s + formatDate(todo.due);
    lines << (todo.completed ? u"STATUS:COMPLETED"_s : u"STATUS:NEEDS-ACTION"_s);
    if (todo.alarm) {
        lines << u"BEGIN:VALARM"_s << u"ACTION:DISPLAY"_s << u"DESCRIPTION:Reminder"_s
              << u"TRIGGER;VALUE=DATE-TIME:"_s + formatUtc(*todo.alarm) << u"END:VALARM"_s;
    }
    lines << u"END:VTODO"_s << u"END:VCALENDAR"_s;

    QByteArray out;
    for (const QString& line : lines)
        out += foldLine(line.toUtf8());
    return out;
}

std::optional<Todo> readTodo(const QByteArray& data, QString* error)
{
    Reader reader;
    // Unfolding comes before decoding, since a fold may split the bytes of one character, which
    // strict decoding would then refuse. The line numbers in messages therefore count unfolded
    // lines, starting at 1.
    const QList<QByteArray> lines = unfoldLines(data);
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const auto text = tavora::decodeUtf8Strict(lines[n]);
        if (!text) {
            setError(error, u"Line %1 is not valid UTF-8"_s.arg(n + 1));
            return std::nullopt;
        }
        QString lineError;
        const auto line = parseContentLine(*text, &lineError);
        if (!line) {
            setError(error, u"Line %1: %2"_s.arg(n + 1).arg(lineError));
            return std::nullopt;
        }
        bool ok = true;
        if (line->name == u"BEGIN")
            ok = reader.begin(line->value.toUpper(), &lineError);
        else if (line->name == u"END")
            ok = reader.end(line->value.toUpper(), &lineError);
        else
            ok = reader.property(*line, &lineError);
        if (!ok) {
            setError(error, u"Line %1: %2"_s.arg(n + 1).arg(lineError));
            return std::nullopt;
        }
    }
    // Catches input that stops early. With BEGIN:VCALENDAR and BEGIN:VTODO read and nothing
    // closed, the innermost open component is named: Missing END:VTODO.
    if (!reader.calendarClosed) {
        setError(error, reader.stack.isEmpty() ? u"No VCALENDAR"_s
                                               : u"Missing END:%1"_s.arg(reader.stack.last()));
        return std::nullopt;
    }
    if (!reader.sawTodo) {
        setError(error, u"No VTODO"_s);
        return std::nullopt;
    }
    return reader.todo;
}

} // namespace tavora::runner::ical
