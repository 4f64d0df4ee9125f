/*
 * Keeps device reminders in step with the days on which the cards of the chosen sets fall due. A
 * sync gets permission and a calendar, writes one reminder per set and day, then deletes reminders
 * that no longer apply; the map from set and day to device id lets later runs update instead of
 * duplicate. Choices and ids are stored as one JSON preference, so init() has to run before
 * anything that saves. The full sync and the sync of one set share a busy flag. Coroutines that
 * wait on the device check afterwards that the service still exists before touching its members.
 */
#include "calendar_sync_service.h"

#include <QPointer>
#include <QSet>
#include <exception>

#include "calendar_device.h"
#include "src/core/async.h"
#include "src/core/clock.h"
#include "src/core/json.h"
#include "src/core/log.h"
#include "src/core/preferences.h"
#include "src/shared/data/flash_repository.h"

namespace tavora::library {

namespace {

const QString kNoSetsSelected = QStringLiteral("No sets selected for calendar sync");
// The bracket stays open here; each message adds the set and closes it.
const QString kReviewLog = QStringLiteral("syncSetAfterReview(");

QString setIdPart(const QString& key)
{
    // Undoes eventKey(): "s1|20300510" gives "s1". This relies on set ids holding no '|'.
    return key.section(u'|', 0, 0);
}

QString studyTitle(const FlashSet& set)
{
    return QStringLiteral("Study: ") + set.name;
}

QString errorText(const std::exception_ptr& error)
{
    return describeException(error);
}

} // namespace

CalendarSyncService::CalendarSyncService(FlashRepository& repository, Preferences& preferences,
                                         Clock& clock, CalendarDevice& device, QObject* parent)
    : QObject(parent), m_repository(repository), m_preferences(preferences), m_clock(clock),
      m_device(device)
{
}

CalendarSyncService::~CalendarSyncService() = default;

QString CalendarSyncService::eventKey(const QString& setId, const QDate& day)
{
    // One key per set and day is what makes a second sync find the reminder of the first. For set
    // "s1" on 10 May 2030 it is "s1|20300510".
    return setId + u'|' + day.toString(QStringLiteral("yyyyMMdd"));
}

QString CalendarSyncService::dueText(int count)
{
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" card due") : QStringLiteral(" cards due"));
}

// Cards without a review date are left out and overdue ones count for today, so no day before
// `today` appears. With today the 10th, cards due on the 8th, 10th and 12th give two for the 10th
// and one for the 12th.
OrderedMap<QDate, int> CalendarSyncService::dueByDay(const FlashSet& set, const QDate& today)
{
    OrderedMap<QDate, int> days;
    for (const FlashCard& card : set.cards) {
        if (!card.nextReviewDate)
            continue;
        QDate day = card.nextReviewDate->date();
        if (day < today)
            day = today;
        days.insert(day, days.value(day, 0) + 1);
    }
    return days;
}

QCoro::Task<> CalendarSyncService::init()
{
    if (m_loaded)
        co_return;
    // Set before reading, so a slot reacting to changed() can call init() again without a second
    // load overwriting newer state.
    m_loaded = true;
    _loadPrefs();
}

void CalendarSyncService::_loadPrefs()
{
    const std::optional<QString> stored =
        m_preferences.getString(QString::fromLatin1(kPreferenceKey));
    if (!stored)
        return;
    // A value of the wrong kind ends the reading there: what came before it stays.
    [&] {
        const std::optional<Json> decoded = tryParseJson(stored->toUtf8());
        if (!decoded || !decoded->is_object())
            return;
        const Json& prefs = *decoded;
        const auto field = [&](const char* key) -> const Json* {
            const auto it = prefs.find(key);
            return it == prefs.end() ? nullptr : &*it;
        };
        if (const Json* value = field("autoSync")) {
            if (!value->is_boolean())
                return;
            m_autoSync = value->get<bool>();
        } else {
            m_autoSync = false;
        }
        for (auto [key, target] : {std::pair{"excludedSetIds", &m_excludedSetIds},
                                   std::pair{"includedSetIds", &m_includedSetIds}}) {
            // Ids are gathered in a local set first, so a bad entry halfway never leaves a
            // half-filled member. A missing field gives an empty set.
            OrderedSet<QString> ids;
            if (const Json* value = field(key)) {
                if (!value->is_array())
                    return;
                for (const Json& id : *value) {
                    if (!id.is_string())
                        return;
                    ids.insert(toQString(id));
                }
            }
            *target = ids;
        }
        if (const Json* value = field("calendarId"); value && !value->is_null()) {
            if (!value->is_string())
                return;
            m_calendarId = toQString(*value);
        } else {
            m_calendarId.reset();
        }
        OrderedMap<QString, QString> events;
        if (const Json* value = field("eventIds")) {
            if (!value->is_object())
                return;
            for (auto it = value->begin(); it != value->end(); ++it) {
                if (!it->is_string())
                    return;
                events.insert(QString::fromStdString(it.key()), toQString(*it));
            }
        }
        m_eventIds = events;
        const Json* last = field("lastSyncDate");
        // A missing or non-text date just means no known sync, which lets the next daily check
        // run.
        m_lastSyncDate =
            last && last->is_string() ? Timestamp::parse(toQString(*last)) : std::nullopt;
    }();
    emit changed();
}

void CalendarSyncService::_savePrefs()
{
    // The whole object is rewritten from memory each time. Saving before init() has read the
    // stored values would replace them with defaults.
    Json prefs = Json::object();
    prefs["autoSync"] = m_autoSync;
    Json excluded = Json::array();
    for (const QString& id : m_excludedSetIds)
        excluded.push_back(toJson(id));
    prefs["excludedSetIds"] = excluded;
    Json included = Json::array();
    for (const QString& id : m_includedSetIds)
        included.push_back(toJson(id));
    prefs["includedSetIds"] = included;
    // Without a calendar a JSON null is written, which _loadPrefs() reads back as none.
    prefs["calendarId"] = m_calendarId ? toJson(*m_calendarId) : Json();
    Json events = Json::object();
    for (const QString& key : m_eventIds.keys())
        events[key.toStdString()] = toJson(m_eventIds.value(key));
    prefs["eventIds"] = events;
    if (m_lastSyncDate)
        prefs["lastSyncDate"] = toJson(m_lastSyncDate->toLocal().toIsoText());
    m_preferences.setString(QString::fromLatin1(kPreferenceKey),
                            QString::fromStdString(dumpJson(prefs)));
}

bool CalendarSyncService::isSetActive(const QString& setId) const
{
    // The switch decides which list counts: with it on, a set is in unless excluded; with it off,
    // it is out unless included. A new set is therefore active only in the first case. Both lists
    // are kept, so switching back restores the earlier choices.
    return m_autoSync ? !m_excludedSetIds.contains(setId) : m_includedSetIds.contains(setId);
}

int CalendarSyncService::activeSetsCount(const QList<std::shared_ptr<FlashSet>>& sets) const
{
    int count = 0;
    for (const auto& set : sets)
        if (set && isSetActive(set->id))
            ++count;
    return count;
}

QList<std::shared_ptr<FlashSet>> CalendarSyncService::_selectSets() const
{
    QList<std::shared_ptr<FlashSet>> active;
    for (const auto& set : m_repository.sets())
        if (isSetActive(set->id))
            active << set;
    return active;
}

QCoro::Task<> CalendarSyncService::setAutoSync(bool value)
{
    // This only stores the choice; it starts no sync and leaves the device's reminders alone.
    m_autoSync = value;
    _savePrefs();
    emit changed();
    co_return;
}

void CalendarSyncService::toggleSetCalendar(const QString& setId)
{
    // Flipping membership in the list in force flips the set's state. With auto sync on, a set not
    // yet excluded is added to the excluded ids, becomes inactive and has its reminders removed
    // below.
    OrderedSet<QString>& ids = m_autoSync ? m_excludedSetIds : m_includedSetIds;
    if (!ids.remove(setId))
        ids.insert(setId);
    _savePrefs();
    emit changed();
    // The device work runs detached because the caller cannot await it; the choice is already
    // saved and announced by then.
    if (isSetActive(setId))
        detach(syncSetAfterReview(setId), QStringLiteral("syncSetAfterReview"));
    else
        detach(removeSetReminders(setId), QStringLiteral("removeSetReminders"));
}

// Writes the set's due days and then drops its other reminders, returning how many writes
// succeeded. The caller must have set m_calendarId, or the deletion step keeps the old reminders,
// and must save afterwards, as new ids are put only in memory here. The shared pointer taken by
// value keeps the set alive across the waits.
QCoro::Task<int> CalendarSyncService::_syncSetReminders(std::shared_ptr<FlashSet> set,
                                                        QString calendarId)
{
    const QPointer<CalendarSyncService> alive(this);
    const OrderedMap<QDate, int> days = dueByDay(*set, m_clock.now().date());
    QSet<QString> current;
    int written = 0;
    for (const QDate& day : days.keys()) {
        const QString key = eventKey(set->id, day);
        // Marked as current before the write, so a failed update does not get the existing
        // reminder deleted below.
        current.insert(key);
        const QString* existing = m_eventIds.find(key);
        auto writing = m_device.createOrUpdateEvent(
            calendarId, day, dueText(days.value(day)),
            existing ? std::optional<QString>(*existing) : std::nullopt, studyTitle(*set));
        const std::optional<QString> id = co_await writing;
        if (!alive)
            co_return written;
        if (id) {
            m_eventIds.insert(key, *id);
            ++written;
        }
    }
    const QString setId = set->id;
    // An overdue card shows why this is needed: yesterday it was counted under yesterday's key,
    // today it moves to today's, and the old key is no longer current.
    auto deleting =
        _deleteRemindersWhere([setId](const QString& id) { return id == setId; }, current);
    co_await deleting;
    co_return written;
}

// Deletes the reminders whose set id matches and whose key is not to be kept. An entry is
// forgotten only once the device confirms the deletion, so a failure is retried by a later sync.
QCoro::Task<>
CalendarSyncService::_deleteRemindersWhere(std::function<bool(const QString&)> setIdMatches,
                                           QSet<QString> keepKeys)
{
    const QPointer<CalendarSyncService> alive(this);
    // The matching keys are collected first because entries are removed in the loop and the map
    // may change during a wait.
    QStringList keys;
    for (const QString& key : m_eventIds.keys())
        if (!keepKeys.contains(key) && setIdMatches(setIdPart(key)))
            keys << key;
    bool removedAny = false;
    for (const QString& key : keys) {
        const QString reminderId = m_eventIds.value(key);
        // An empty id has nothing on the device to delete, so its entry is dropped directly.
        if (!reminderId.isEmpty()) {
            // Forgetting a reminder that is still on the device would leave it there for good.
            if (!m_calendarId)
                continue;
            auto deleting = m_device.deleteEvent(reminderId);
            const bool deleted = co_await deleting;
            if (!alive)
                co_return;
            if (!deleted) {
                logLine(LogKind::Calendar,
                        QStringLiteral("Reminder not deleted, kept for the next sync: ") + key);
                continue;
            }
        }
        m_eventIds.remove(key);
        removedAny = true;
    }
    if (removedAny)
        _savePrefs();
}

QCoro::Task<CalendarSyncResult> CalendarSyncService::syncNow()
{
    // Nothing is awaited between this test and setting the flag, so a second call on the same
    // thread cannot slip in between.
    if (m_syncing)
        co_return CalendarSyncResult{false, 0, QStringLiteral("Sync already in progress")};
    if (_selectSets().isEmpty())
        co_return CalendarSyncResult{true, 0, kNoSetsSelected};
    m_syncing = true;
    emit changed();
    const QPointer<CalendarSyncService> alive(this);
    CalendarSyncResult result;
    // The catch turns an exception into a failed result, so the flag is still cleared below and
    // later syncs are not blocked.
    try {
        auto running = _runSync();
        result = co_await running;
    } catch (...) {
        const QString error = errorText(std::current_exception());
        logLine(LogKind::Failure, QStringLiteral("CalendarSyncService.syncNow error: ") + error);
        result = CalendarSyncResult{false, 0, QStringLiteral("Sync failed: ") + error};
    }
    // If the service was destroyed during the wait, only the local result may be used.
    if (!alive)
        co_return result;
    m_syncing = false;
    emit changed();
    co_return result;
}

QCoro::Task<CalendarSyncResult> CalendarSyncService::_runSync()
{
    const QPointer<CalendarSyncService> alive(this);
    auto asking = m_device.requestPermissions();
    if (!co_await asking)
        co_return CalendarSyncResult{false, 0, QStringLiteral("Calendar permission denied")};
    if (!alive)
        co_return CalendarSyncResult{};
    auto finding = m_device.getWritableCalendarId(m_calendarId);
    const std::optional<QString> calendarId = co_await finding;
    if (!alive)
        co_return CalendarSyncResult{};
    if (!calendarId)
        co_return CalendarSyncResult{false, 0,
                                     QStringLiteral("No writable calendar found on this device")};
    m_calendarId = calendarId;
    // Chosen after the waits above, so a set switched on or off while the permission prompt was
    // open is treated by its current state.
    const QList<std::shared_ptr<FlashSet>> sets = _selectSets();
    QSet<QString> activeIds;
    int total = 0;
    for (const auto& set : sets) {
        activeIds.insert(set->id);
        auto writing = _syncSetReminders(set, *calendarId);
        total += co_await writing;
        if (!alive)
            co_return CalendarSyncResult{};
    }
    // This clears reminders of sets that are no longer active, including sets gone from the
    // repository, as their ids are missing from `activeIds`.
    auto deleting =
        _deleteRemindersWhere([activeIds](const QString& id) { return !activeIds.contains(id); });
    co_await deleting;
    if (!alive)
        co_return CalendarSyncResult{};
    // Reached only when the run gets to its end, so a denied permission or a missing calendar
    // leaves the daily check free to try again the same day.
    m_lastSyncDate = m_clock.now().toLocal();
    _savePrefs();
    co_return CalendarSyncResult{true, total, std::nullopt, int(sets.size())};
}

QCoro::Task<> CalendarSyncService::checkAndAutoSync()
{
    if (!m_autoSync)
        co_return;
    const QDate today = m_clock.now().date();
    // Dates are compared, not hours: after a sync at 23:50 another may run at 00:10.
    if (m_lastSyncDate && m_lastSyncDate->toLocal().date() == today)
        co_return;
    auto syncing = syncNow();
    co_await syncing;
}

// Refreshes the reminders of a single set and reports only through the log. It leaves the last
// sync date alone, so the daily full sync still takes place.
QCoro::Task<> CalendarSyncService::syncSetAfterReview(QString setId)
{
    const QPointer<CalendarSyncService> alive(this);
    co_await init();
    if (!isSetActive(setId)) {
        logLine(LogKind::Calendar,
                kReviewLog + setId + QStringLiteral("): set not opted into reminders — skipping"));
        co_return;
    }
    // Skipping avoids two runs writing the same key at once, which could create the same reminder
    // twice.
    if (m_syncing) {
        logLine(LogKind::Calendar,
                kReviewLog + setId + QStringLiteral("): a sync is already running — skipping"));
        co_return;
    }
    const std::shared_ptr<FlashSet> set = m_repository.getSetById(setId);
    if (!set || set->cards.isEmpty())
        co_return;
    m_syncing = true;
    emit changed();
    try {
        auto asking = m_device.requestPermissions();
        const bool granted = co_await asking;
        if (!alive)
            co_return;
        if (!granted) {
            logLine(LogKind::Calendar,
                    QStringLiteral("syncSetAfterReview: reminders permission denied"));
        } else {
            auto finding = m_device.getWritableCalendarId(m_calendarId);
            const std::optional<QString> calendarId = co_await finding;
            if (!alive)
                co_return;
            if (!calendarId) {
                logLine(LogKind::Calendar,
                        QStringLiteral("syncSetAfterReview: no writable reminders list found"));
            } else {
                m_calendarId = calendarId;
                auto writing = _syncSetReminders(set, *calendarId);
                const int written = co_await writing;
                if (!alive)
                    co_return;
                logLine(LogKind::Calendar, kReviewLog + set->name + QStringLiteral("): upserted ") +
                                               QString::number(written) +
                                               QStringLiteral(" reminder(s)"));
                _savePrefs();
            }
        }
    } catch (...) {
        logLine(LogKind::Failure, QStringLiteral("CalendarSyncService.syncSetAfterReview error: ") +
                                      errorText(std::current_exception()));
    }
    if (!alive)
        co_return;
    // Reached after a denial, a missing calendar or an exception too, so the flag does not stay
    // set.
    m_syncing = false;
    emit changed();
}

QCoro::Task<> CalendarSyncService::removeSetReminders(QString setId)
{
    const QPointer<CalendarSyncService> alive(this);
    co_await init();
    // _deleteRemindersWhere() keeps entries while no calendar is known, so one is looked up first.
    // If none is found, the reminders stay recorded for a later attempt.
    if (!m_calendarId) {
        auto finding = m_device.getWritableCalendarId(std::nullopt);
        m_calendarId = co_await finding;
        if (!alive)
            co_return;
    }
    auto deleting = _deleteRemindersWhere([setId](const QString& id) { return id == setId; });
    co_await deleting;
    if (!alive)
        co_return;
    emit changed();
}

// Builds the plan from the same due days as the sync but needs no permission, calendar or busy
// flag, and leaves the stored reminder ids alone.
QCoro::Task<CalendarSyncResult> CalendarSyncService::exportIcs()
{
    const QPointer<CalendarSyncService> alive(this);
    co_await init();
    const QDate today = m_clock.now().date();
    QList<StudyPlanEvent> events;
    for (const auto& set : _selectSets()) {
        const OrderedMap<QDate, int> days = dueByDay(*set, today);
        for (const QDate& day : days.keys()) {
            events << StudyPlanEvent{
                .id = QStringLiteral("tv_") + set->id + u'_' +
                      day.toString(QStringLiteral("yyyyMMdd")),
                .title = studyTitle(*set),
                .description = dueText(days.value(day)),
                .date = day,
            };
        }
    }
    // Also the outcome when sets are chosen but none of their cards has a review date.
    if (events.isEmpty())
        co_return CalendarSyncResult{true, 0, kNoSetsSelected};
    auto writing = m_device.exportIcs(events);
    const std::optional<QString> path = co_await writing;
    if (!alive || !path)
        co_return CalendarSyncResult{false, 0, QStringLiteral("Could not export calendar file")};
    QSet<QString> exported;
    // Counts the sets that gave at least one event. Taking the parts from the second to the last
    // but one keeps underscores inside an id: "tv_a_b_20300510" gives "a_b".
    for (const StudyPlanEvent& event : events)
        exported.insert(event.id.section(u'_', 1, -2));
    co_return CalendarSyncResult{true, int(events.size()), std::nullopt, int(exported.size())};
}

} // namespace tavora::library
