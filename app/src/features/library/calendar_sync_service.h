#pragma once

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/ordered_map.h"
#include "src/core/timestamp.h"

namespace tavora {
class Clock;
class FlashRepository;
class Preferences;
struct FlashSet;
} // namespace tavora

namespace tavora::library {

class CalendarDevice;

struct CalendarSyncResult {
    bool ok = false;
    int count = 0; // reminders (set and day pairs) written
    std::optional<QString> message;
    int sets = 0; // sets exported
};

// Turns the review schedule of the user's own sets into study reminders: one per set and
// due day, written to the system's reminders through the channel, or as all-day events in
// the study-plan calendar file. In auto mode every set takes part unless opted out; in
// manual mode only the sets opted in. One per engine.
class CalendarSyncService : public QObject {
    Q_OBJECT
public:
    static constexpr char kPreferenceKey[] = "tv_calendar_sync";

    CalendarSyncService(FlashRepository& repository, Preferences& preferences, Clock& clock,
                        CalendarDevice& device, QObject* parent = nullptr);
    ~CalendarSyncService() override;

    // Reads the stored settings on the first call.
    QCoro::Task<> init();

    bool autoSync() const { return m_autoSync; }
    bool isSyncing() const { return m_syncing; }
    const OrderedMap<QString, QString>& eventIds() const { return m_eventIds; }
    const std::optional<QString>& calendarId() const { return m_calendarId; }
    const std::optional<Timestamp>& lastSyncDate() const { return m_lastSyncDate; }

    bool isSetActive(const QString& setId) const;
    int activeSetsCount(const QList<std::shared_ptr<FlashSet>>& sets) const;

    QCoro::Task<> setAutoSync(bool value);
    void toggleSetCalendar(const QString& setId);
    QCoro::Task<CalendarSyncResult> syncNow();
    QCoro::Task<> checkAndAutoSync();
    QCoro::Task<> syncSetAfterReview(QString setId);
    QCoro::Task<> removeSetReminders(QString setId);
    QCoro::Task<CalendarSyncResult> exportIcs();

    // "<set id>|<yyyymmdd>".
    static QString eventKey(const QString& setId, const QDate& day);
    // Cards per due day, overdue ones on `today`, in the order the days were first met.
    static OrderedMap<QDate, int> dueByDay(const FlashSet& set, const QDate& today);
    // "n card(s) due".
    static QString dueText(int count);

signals:
    void changed();

private:
    void _loadPrefs();
    void _savePrefs();
    QList<std::shared_ptr<FlashSet>> _selectSets() const;
    QCoro::Task<int> _syncSetReminders(std::shared_ptr<FlashSet> set, QString calendarId);
    // Deletes the matching reminders; a key stays until the device confirms the deletion.
    QCoro::Task<> _deleteRemindersWhere(std::function<bool(const QString&)> setIdMatches,
                                        QSet<QString> keepKeys = {});
    QCoro::Task<CalendarSyncResult> _runSync();

    FlashRepository& m_repository;
    Preferences& m_preferences;
    Clock& m_clock;
    CalendarDevice& m_device;

    bool m_autoSync = false;
    OrderedSet<QString> m_excludedSetIds;
    OrderedSet<QString> m_includedSetIds;
    std::optional<QString> m_calendarId;
    OrderedMap<QString, QString> m_eventIds;
    std::optional<Timestamp> m_lastSyncDate;
    bool m_syncing = false;
    bool m_loaded = false;
};

} // namespace tavora::library
