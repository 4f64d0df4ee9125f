#pragma once

#include "src/core/method_channel.h"
#include "src/reminder_store.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace tavora::runner {

inline constexpr auto kCalendarChannel = "co.zendro.app/calendar";

// Answers the App's reminders channel from the engine's ReminderStore. Events become
// reminders: due on the start's local day, with an alarm at 09:00 that day.
class CalendarPlugin {
public:
    // Opens a checked local file with the desktop's handler; returns whether it did.
    using FileOpener = std::function<bool(const QString& path)>;

    // `allowedRoots`: the only folders whose files "openFile" may open (the program's
    // temporary and application-data folders). An empty opener uses QDesktopServices.
    CalendarPlugin(const QString& storeRoot, FileOpener opener, QStringList allowedRoots,
                   ReminderStore::Now now = {});

    MethodResult handle(const MethodCall& call);

    ReminderStore& store() { return m_store; }

private:
    MethodResult retrieveCalendars();
    MethodResult createOrUpdateEvent(const QVariant& arguments);
    MethodResult deleteEvent(const QVariant& arguments);
    MethodResult openFile(const QVariant& arguments);
    bool isInsideAllowedRoot(const QString& canonicalPath) const;

    ReminderStore m_store;
    FileOpener m_opener;
    QStringList m_allowedRoots; // resolved at each check: a folder may appear later
};

// Sets the handler of the reminders channel; the handler keeps the plugin alive.
void registerCalendarChannel(MethodChannels& channels, std::shared_ptr<CalendarPlugin> plugin);

} // namespace tavora::runner
