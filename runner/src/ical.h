#pragma once

#include "src/core/ical_text.h"
#include "src/core/timestamp.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>
#include <utility>

// The small part of iCalendar (RFC 5545) that a reminder file needs: one VCALENDAR holding
// one VTODO with at most one VALARM.
namespace tavora::runner::ical {

// The fields of a to-do that reminders keep. Times are whole seconds on disk.
struct Todo {
    QString uid;
    QString summary;
    QString description;
    QDate due;                      // invalid: no due date
    std::optional<Timestamp> alarm; // absolute trigger
    std::optional<Timestamp> created;
    std::optional<Timestamp> lastModified;
    bool completed = false;
};

// One unfolded content line: NAME;PARAM=value:value. Names are upper-cased; quotes around
// parameter values are removed.
struct ContentLine {
    QString name;
    QList<std::pair<QString, QString>> params;
    QString value;

    // The first value of a parameter (name compared without case), or an empty string.
    QString param(QStringView paramName) const;
};

using ::tavora::ical::escapeText;
using ::tavora::ical::foldLine;
using ::tavora::ical::unescapeText;
using ::tavora::ical::unfoldLines;

// Empty with `error` set when the line is not NAME[;PARAM=...]:VALUE.
std::optional<ContentLine> parseContentLine(QStringView line, QString* error = nullptr);

QByteArray writeTodo(const Todo& todo);
// Empty with `error` set when the data is not one VCALENDAR with one VTODO. Unknown
// properties and components are skipped; so is an alarm whose trigger is not an instant.
std::optional<Todo> readTodo(const QByteArray& data, QString* error = nullptr);

} // namespace tavora::runner::ical
