#pragma once

#include "src/core/timestamp.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tavora::runner {

struct ReminderList {
    QString id; // a UUID, also the folder's name
    QString title;
    bool readOnly = false;
};

struct Reminder {
    QString id; // a UUID; empty for a new one until saved
    QString listId;
    QString title;
    QString notes;
    QDate due; // invalid: no due date
    std::optional<Timestamp> alarm;
    std::optional<Timestamp> created;
    std::optional<Timestamp> lastModified;
    bool completed = false;
};

// Reminders on disk, since Linux has no shared reminders store:
//   <root>/default                   id of the list new reminders go to
//   <root>/<list id>/displayname     the list's title, UTF-8
//   <root>/<list id>/<uid>.ics       one VCALENDAR per reminder
// A list whose folder nobody may write to is read-only. Ids are plain UUID texts; any other
// id is treated as unknown, so no id can reach outside the root. The first use of a store on
// a root without lists creates a list "Reminders" and makes it the default.
class ReminderStore {
public:
    using Now = std::function<Timestamp()>;

    // `now` stamps created/last-modified times (default: the system clock). An empty root
    // holds no lists and takes no writes (never the file system's root).
    explicit ReminderStore(QString rootDir, Now now = {});

    // Sorted by title, then id.
    QList<ReminderList> lists();
    std::optional<ReminderList> list(const QString& listId);
    // The list named in the "default" file, when it exists and is writable.
    std::optional<ReminderList> defaultList();
    std::optional<ReminderList> createList(const QString& title, QString* error = nullptr);
    bool setDefaultList(const QString& listId, QString* error = nullptr);

    // Searches every list.
    std::optional<Reminder> reminder(const QString& id);
    // Unreadable files are skipped.
    QList<Reminder> reminders(const QString& listId);

    // Writes the reminder into its list's folder, giving a new one an id and stamping its
    // times. A reminder that changed lists leaves the old list only once the new file is
    // written.
    bool save(Reminder& reminder, QString* error = nullptr);
    bool remove(const QString& id);

private:
    void ensureFirstList();
    QStringList listIds() const;
    QString listPath(const QString& listId) const;
    std::optional<ReminderList> readList(const QString& listId) const;
    // The list folder holding the reminder's file, if any.
    std::optional<QString> findReminderList(const QString& id);
    std::optional<Reminder> readReminder(const QString& listId, const QString& id) const;

    QString m_root;
    Now m_now;
    bool m_firstUseDone = false;
};

} // namespace tavora::runner
