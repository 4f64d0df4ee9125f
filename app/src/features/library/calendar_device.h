#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "study_plan_ics.h"

namespace tavora {
class Clock;
class MethodChannels;
} // namespace tavora

namespace tavora::library {

inline constexpr char kCalendarChannel[] = "co.zendro.app/calendar";
inline constexpr char kStudyPlanFileName[] = "tavora_study_plan.ics";

// The App's side of the reminders channel, and the study-plan calendar file. Every failure
// (no handler, an error answer, a malformed answer) becomes a neutral result, so that the
// calendar sync service alone decides what to report.
class CalendarDevice {
public:
    // `tempDir`: where the calendar file is written.
    CalendarDevice(MethodChannels& channels, Clock& clock, QString tempDir);
    virtual ~CalendarDevice() = default;

    virtual QCoro::Task<bool> requestPermissions();
    // `savedId` when it names a writable list, else the writable list named "Tavora" (any
    // case), else the first writable one; none without one.
    virtual QCoro::Task<std::optional<QString>>
    getWritableCalendarId(std::optional<QString> savedId);
    // The reminder's id; none on any failure. No `eventId` asks for a new reminder.
    virtual QCoro::Task<std::optional<QString>> createOrUpdateEvent(QString calendarId, QDate day,
                                                                    QString description,
                                                                    std::optional<QString> eventId,
                                                                    QString title);
    // True only when the runner confirms that the reminder is gone.
    virtual QCoro::Task<bool> deleteEvent(QString eventId);
    // Writes the file and asks the system to open it; the path, or none when there are no
    // events or the file could not be written.
    virtual QCoro::Task<std::optional<QString>> exportIcs(QList<StudyPlanEvent> events);

    QString studyPlanPath() const;

private:
    MethodChannels& m_channels;
    Clock& m_clock;
    QString m_tempDir;
};

} // namespace tavora::library
