/*
 * Adapts the calendar sync service to the StudyReminders interface by forwarding each call and
 * relaying its change signal. It holds no state of its own, only a reference, so the service must
 * outlive it.
 */
#include "calendar_study_reminders.h"

#include "calendar_sync_service.h"

namespace tavora::library {

namespace {

StudyRemindersResult toResult(const CalendarSyncResult& result)
{
    // The number of reminders written is not carried over; callers get the outcome, the message
    // and the number of sets.
    return StudyRemindersResult{.ok = result.ok, .message = result.message, .sets = result.sets};
}

} // namespace

CalendarStudyReminders::CalendarStudyReminders(CalendarSyncService& sync, QObject* parent)
    : StudyReminders(parent), m_sync(sync)
{
    connect(&m_sync, &CalendarSyncService::changed, this, &StudyReminders::changed);
}

bool CalendarStudyReminders::autoSync() const
{
    return m_sync.autoSync();
}

bool CalendarStudyReminders::isSyncing() const
{
    return m_sync.isSyncing();
}

QCoro::Task<> CalendarStudyReminders::init()
{
    return m_sync.init();
}

QCoro::Task<> CalendarStudyReminders::checkAndAutoSync()
{
    return m_sync.checkAndAutoSync();
}

QCoro::Task<> CalendarStudyReminders::setAutoSync(bool value)
{
    return m_sync.setAutoSync(value);
}

QCoro::Task<StudyRemindersResult> CalendarStudyReminders::syncNow()
{
    // The result type differs, so this awaits the service and converts, while the methods above
    // hand on its task unchanged.
    co_return toResult(co_await m_sync.syncNow());
}

QCoro::Task<StudyRemindersResult> CalendarStudyReminders::exportIcs()
{
    co_return toResult(co_await m_sync.exportIcs());
}

} // namespace tavora::library
