#pragma once

#include "src/shell/study_reminders.h"

namespace tavora::library {

class CalendarSyncService;

// The calendar sync as the engine's StudyReminders, for screens of other features.
class CalendarStudyReminders : public StudyReminders {
    Q_OBJECT
public:
    explicit CalendarStudyReminders(CalendarSyncService& sync, QObject* parent = nullptr);

    bool autoSync() const override;
    bool isSyncing() const override;
    QCoro::Task<> init() override;
    QCoro::Task<> checkAndAutoSync() override;
    QCoro::Task<> setAutoSync(bool value) override;
    QCoro::Task<StudyRemindersResult> syncNow() override;
    QCoro::Task<StudyRemindersResult> exportIcs() override;

private:
    CalendarSyncService& m_sync;
};

} // namespace tavora::library
