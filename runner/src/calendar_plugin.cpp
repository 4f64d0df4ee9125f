/*
 * Answers the calendar channel from a local reminder store and opens files for the App. A call
 * enters through handle, which picks the method by name; arguments arrive as untyped variants and
 * are checked for their exact type before use. Saving turns a start time into a local due day with
 * a morning alarm, and the store keeps the result. Opening a file passes only existing files
 * inside the allowed folders to the opener.
 */
#include "src/calendar_plugin.h"

#include "src/core/ids.h"
#include "src/core/log.h"
#include "src/core/timestamp.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <cmath>
#include <limits>

namespace tavora::runner {

using namespace Qt::StringLiterals;

namespace {

// The range of a JavaScript date; beyond it the App never sends a start.
constexpr double kMaxStartMillis = 8.64e15;
// Hour of the alarm in local time on the due day.
constexpr int kAlarmHour = 9;

// Compares the stored type, because QVariant would also convert a number to text.
bool isString(const QVariant& value)
{
    return value.typeId() == QMetaType::QString;
}

// NaN for anything but a number (a numeric text included).
double asNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        return std::numeric_limits<double>::quiet_NaN();
    }
}

// An empty result lets callers treat arguments of the wrong shape like missing ones.
std::optional<QVariantMap> asMap(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value.toMap();
}

// Nine o'clock local time on the day, returned as UTC. Without such an instant the result is empty
// and the reminder is saved without an alarm.
std::optional<Timestamp> alarmOn(const QDate& day)
{
    const auto instant = earliestLocalInstant(day, QTime(kAlarmHour, 0));
    if (!instant)
        return std::nullopt;
    return instant->toUtc();
}

bool openWithDesktop(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace

CalendarPlugin::CalendarPlugin(const QString& storeRoot, FileOpener opener,
                               QStringList allowedRoots, ReminderStore::Now now)
    : m_store(storeRoot, std::move(now)),
      m_opener(opener ? std::move(opener) : FileOpener(openWithDesktop)),
      m_allowedRoots(std::move(allowedRoots))
{
}

// Replies with notImplemented for unknown names, so the caller can tell them from a failed call.
MethodResult CalendarPlugin::handle(const MethodCall& call)
{
    if (call.method == u"requestPermissions")
        return MethodResult::success(true); // our own store asks for no permission
    if (call.method == u"retrieveCalendars")
        return retrieveCalendars();
    if (call.method == u"createOrUpdateEvent")
        return createOrUpdateEvent(call.arguments);
    if (call.method == u"deleteEvent")
        return deleteEvent(call.arguments);
    if (call.method == u"openFile")
        return openFile(call.arguments);
    return MethodResult::notImplemented();
}

MethodResult CalendarPlugin::retrieveCalendars()
{
    QVariantList calendars;
    for (const ReminderList& list : m_store.lists()) {
        calendars.append(QVariantMap{
            {u"id"_s, list.id},
            {u"name"_s, list.title},
            {u"isReadOnly"_s, list.readOnly},
        });
    }
    return MethodResult::success(calendars);
}

// Updates the reminder that eventId names, or creates one. An eventId the store does not know also
// leads to a new reminder with a fresh id, so the caller must keep the id returned.
MethodResult CalendarPlugin::createOrUpdateEvent(const QVariant& arguments)
{
    const auto args = asMap(arguments);
    const QVariant calendarId = args ? args->value(u"calendarId"_s) : QVariant();
    const QVariant title = args ? args->value(u"title"_s) : QVariant();
    const double startMillis = asNumber(args ? args->value(u"startMillis"_s) : QVariant());
    // Also refuses NaN and infinities.
    if (!isString(calendarId) || !isString(title) || !(std::abs(startMillis) <= kMaxStartMillis)) {
        return MethodResult::error(u"bad_args"_s, u"Missing arguments"_s);
    }
    // args can be used without a check from here on: without a map, calendarId is no string and
    // the call has already returned.
    const QVariant description = args->value(u"description"_s);
    const QVariant eventId = args->value(u"eventId"_s);

    const auto existing = isString(eventId) ? m_store.reminder(eventId.toString()) : std::nullopt;
    // An unknown calendar id falls back to the default list; only when that is missing too does
    // the call fail.
    auto list = m_store.list(calendarId.toString());
    if (!list)
        list = m_store.defaultList();
    if (!list)
        return MethodResult::error(u"no_calendar"_s, u"No writable reminders list"_s);

    Reminder reminder;
    if (existing) {
        reminder = *existing;
    } else {
        reminder.id = newUuidV4();
        if (reminder.id.isEmpty())
            return MethodResult::error(u"no_event"_s, u"Could not create reminder"_s);
    }

    // Milliseconds to whole microseconds, so 1000.5 becomes 1000500. The largest start accepted
    // gives 8.64e18, which still fits a signed 64-bit integer.
    const auto startMicros = static_cast<std::int64_t>(std::floor(startMillis * 1000.0));
    // The day is the local one: 23:30 UTC on 1 March is due on 2 March in a zone two hours ahead.
    const QDate due = Timestamp::fromMicrosecondsSinceEpoch(startMicros, true).toLocal().date();
    // A reminder whose day moved gets its alarm on the new day rather than keeping a stale
    // one; on the same day the alarm it has stays as it is.
    const bool freshAlarm = !existing || !reminder.alarm || reminder.due != due;

    // The fields below are overwritten on an update as well, so it can move a reminder to another
    // list.
    reminder.listId = list->id;
    reminder.title = title.toString();
    // A missing description clears the notes of an existing reminder.
    reminder.notes = isString(description) ? description.toString() : QString();
    reminder.due = due;
    if (freshAlarm)
        reminder.alarm = alarmOn(due);

    QString error;
    if (!m_store.save(reminder, &error))
        return MethodResult::error(u"save_failed"_s, error);
    logLine(LogKind::Calendar, u"Reminder saved: "_s + reminder.id);
    return MethodResult::success(reminder.id);
}

// A malformed or unknown id gives the value false, not an error.
MethodResult CalendarPlugin::deleteEvent(const QVariant& arguments)
{
    const auto args = asMap(arguments);
    const QVariant eventId = args ? args->value(u"eventId"_s) : QVariant();
    if (!isString(eventId) || !m_store.remove(eventId.toString()))
        return MethodResult::success(false);
    logLine(LogKind::Calendar, u"Reminder deleted: "_s + eventId.toString());
    return MethodResult::success(true);
}

// Each refusal is a successful reply with the value false; true depends on the opener's own
// result.
MethodResult CalendarPlugin::openFile(const QVariant& arguments)
{
    const auto args = asMap(arguments);
    const QVariant pathValue = args ? args->value(u"path"_s) : QVariant();
    if (!isString(pathValue))
        return MethodResult::success(false);
    const QString path = pathValue.toString();
    // A relative path would depend on the working directory of the process.
    if (!QDir::isAbsolutePath(path))
        return MethodResult::success(false);
    // Links are resolved first, so one that leads out of the allowed folders is refused.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // The canonical path is empty when the file does not exist, and isFile keeps folders out.
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile() || !isInsideAllowedRoot(canonical))
        return MethodResult::success(false);
    // Opens the resolved path that was checked, not the one the caller sent.
    return MethodResult::success(m_opener(canonical));
}

// Roots are resolved as well, since a root reached through a link would otherwise never match a
// canonical path. With no usable root, nothing is inside.
bool CalendarPlugin::isInsideAllowedRoot(const QString& canonicalPath) const
{
    for (const QString& root : m_allowedRoots) {
        if (root.isEmpty())
            continue;
        QString prefix = QFileInfo(root).canonicalFilePath();
        // A root that does not exist is skipped; its empty prefix would become "/" below and match
        // every absolute path.
        if (prefix.isEmpty())
            continue;
        // The closing slash keeps /data/app from matching /data/application/file.
        if (!prefix.endsWith(u'/'))
            prefix += u'/';
        if (canonicalPath.startsWith(prefix))
            return true;
    }
    return false;
}

// The handler shares ownership of the plugin, which therefore lives at least as long as the
// handler, and it replies before it returns.
void registerCalendarChannel(MethodChannels& channels, std::shared_ptr<CalendarPlugin> plugin)
{
    channels.setHandler(QString::fromLatin1(kCalendarChannel),
                        [plugin = std::move(plugin)](const MethodCall& call, MethodReply reply) {
                            reply(plugin->handle(call));
                        });
}

} // namespace tavora::runner
