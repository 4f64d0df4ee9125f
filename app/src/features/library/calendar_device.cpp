/*
 * Talks to the platform calendar over a method channel and writes the study plan as a calendar
 * file. Each channel method sends one call, awaits the answer and checks its success and shape
 * before using it, turning anything unexpected into false or no value. Nothing about calendars or
 * reminders is remembered here: the caller keeps the ids it gets and passes them back in.
 */
#include "calendar_device.h"

#include <QDateTime>
#include <QSaveFile>
#include <QVariantMap>

#include "src/core/clock.h"
#include "src/core/log.h"
#include "src/core/method_channel.h"

namespace tavora::library {

namespace {

QString channelName()
{
    return QString::fromLatin1(kCalendarChannel);
}

bool isText(const QVariant& value)
{
    return value.typeId() == QMetaType::QString;
}

} // namespace

CalendarDevice::CalendarDevice(MethodChannels& channels, Clock& clock, QString tempDir)
    : m_channels(channels), m_clock(clock), m_tempDir(std::move(tempDir))
{
}

QString CalendarDevice::studyPlanPath() const
{
    return m_tempDir + u'/' + QString::fromLatin1(kStudyPlanFileName);
}

QCoro::Task<bool> CalendarDevice::requestPermissions()
{
    auto asking = m_channels.invoke(channelName(), QStringLiteral("requestPermissions"));
    const MethodResult answer = co_await asking;
    // The type is checked first because QVariant::toBool() also turns other kinds, such as a
    // non-empty text or a number, into true.
    co_return answer.isSuccess() &&
        answer.value.typeId() == QMetaType::Bool&& answer.value.toBool();
}

QCoro::Task<std::optional<QString>>
CalendarDevice::getWritableCalendarId(std::optional<QString> savedId)
{
    auto asking = m_channels.invoke(channelName(), QStringLiteral("retrieveCalendars"));
    const MethodResult answer = co_await asking;
    if (!answer.isSuccess())
        co_return std::nullopt;
    QList<QVariantMap> writable;
    for (const QVariant& entry : answer.value.toList()) {
        const QVariantMap list = entry.toMap();
        // One entry without a text id makes the whole answer count as malformed, even if writable
        // lists came before it.
        if (!isText(list.value(QStringLiteral("id"))))
            co_return std::nullopt;
        // A missing flag reads as false, so such a list counts as writable.
        if (!list.value(QStringLiteral("isReadOnly")).toBool())
            writable << list;
    }
    if (writable.isEmpty())
        co_return std::nullopt;
    // A saved list that has vanished or become read-only is not in `writable`, so the choice falls
    // through to the name and then to the first entry.
    if (savedId) {
        for (const QVariantMap& list : writable)
            if (list.value(QStringLiteral("id")).toString() == *savedId)
                co_return savedId;
    }
    for (const QVariantMap& list : writable)
        if (list.value(QStringLiteral("name")).toString().toLower() == u"tavora")
            co_return list.value(QStringLiteral("id")).toString();
    co_return writable.first().value(QStringLiteral("id")).toString();
}

QCoro::Task<std::optional<QString>>
CalendarDevice::createOrUpdateEvent(QString calendarId, QDate day, QString description,
                                    std::optional<QString> eventId, QString title)
{
    // The reminder starts at the first moment of the day in the local time zone, sent as
    // milliseconds since the epoch.
    const qint64 startMillis = day.startOfDay().toMSecsSinceEpoch();
    QVariantMap arguments{
        {QStringLiteral("calendarId"), calendarId},
        {QStringLiteral("eventId"), eventId ? QVariant(*eventId) : QVariant()},
        {QStringLiteral("title"), title},
        {QStringLiteral("description"), description},
        {QStringLiteral("startMillis"), startMillis},
        {QStringLiteral("durationMinutes"), 30},
    };
    auto asking =
        m_channels.invoke(channelName(), QStringLiteral("createOrUpdateEvent"), arguments);
    const MethodResult answer = co_await asking;
    // Success without a text id is treated as a failure, since the caller could not update or
    // delete the reminder later.
    if (!answer.isSuccess() || !isText(answer.value))
        co_return std::nullopt;
    co_return answer.value.toString();
}

QCoro::Task<bool> CalendarDevice::deleteEvent(QString eventId)
{
    auto asking = m_channels.invoke(channelName(), QStringLiteral("deleteEvent"),
                                    QVariantMap{{QStringLiteral("eventId"), eventId}});
    const MethodResult answer = co_await asking;
    co_return answer.isSuccess() &&
        answer.value.typeId() == QMetaType::Bool&& answer.value.toBool();
}

QCoro::Task<std::optional<QString>> CalendarDevice::exportIcs(QList<StudyPlanEvent> events)
{
    if (events.isEmpty())
        co_return std::nullopt;
    const QString path = studyPlanPath();
    QSaveFile file(path);
    const QByteArray text = buildStudyPlanIcs(events, m_clock.now());
    // QSaveFile puts the text in place only on commit(), so a failed write leaves an earlier file
    // at this path intact. The sizes compared are bytes, as the text is already encoded.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        logLine(LogKind::Failure, QStringLiteral("Could not write the study plan: ") + path);
        co_return std::nullopt;
    }
    auto opening = m_channels.invoke(channelName(), QStringLiteral("openFile"),
                                     QVariantMap{{QStringLiteral("path"), path}});
    // The answer is not looked at: the file exists by now, so its path is returned even if opening
    // it failed.
    co_await opening;
    co_return path;
}

} // namespace tavora::library
