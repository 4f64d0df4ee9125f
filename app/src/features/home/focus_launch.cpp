#include "focus_launch.h"

#include <chrono>

#include "src/features/focus/focus_session_provider.h"

namespace tavora::home {

namespace {

int wholeMinutes(focus::FocusSessionProvider::Duration length)
{
    return int(std::chrono::duration_cast<std::chrono::minutes>(length).count());
}

} // namespace

FocusLaunchValues focusLaunchValuesOf(const focus::FocusSessionProvider& provider)
{
    return FocusLaunchValues{.focusMinutes = wholeMinutes(provider.focusLength()),
                             .shortBreakMinutes = wholeMinutes(provider.shortBreakLength()),
                             .longBreakMinutes = wholeMinutes(provider.longBreakLength()),
                             .shieldOn = provider.shieldEnabled()};
}

QString durationChipText(int minutes)
{
    return QStringLiteral("%1m").arg(minutes);
}

QString shieldSubtitle(bool shieldOn, int selectedCount)
{
    if (shieldOn && selectedCount > 0)
        return QStringLiteral("%1 selected · stays on through breaks").arg(selectedCount);
    return QStringLiteral("Choose apps to pause during this focus cycle");
}

void startFocusSession(focus::FocusSessionProvider& provider, const FocusLaunchValues& values,
                       const QList<SrsPlanEntry>& due)
{
    using std::chrono::minutes;
    provider.configure(minutes(values.focusMinutes), minutes(values.shortBreakMinutes),
                       minutes(values.longBreakMinutes));
    provider.startSession(due);
}

} // namespace tavora::home
