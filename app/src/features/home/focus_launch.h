#pragma once

#include <QList>
#include <QString>

#include "src/shared/models/models.h"

namespace tavora::focus {
class FocusSessionProvider;
}

namespace tavora::home {

// The lengths and shield choice of one focus launch, taken from the provider when the dialog
// opens and handed back only through "Start".
struct FocusLaunchValues {
    int focusMinutes = 25;
    int shortBreakMinutes = 5;
    int longBreakMinutes = 15;
    bool shieldOn = false;

    bool operator==(const FocusLaunchValues&) const = default;
};

inline const QList<int> kFocusChoices{15, 20, 25, 30, 45, 60};
inline const QList<int> kShortBreakChoices{5, 10, 15};
inline const QList<int> kLongBreakChoices{15, 20, 30};

// Whole minutes, fractions dropped.
FocusLaunchValues focusLaunchValuesOf(const focus::FocusSessionProvider& provider);
// "25m".
QString durationChipText(int minutes);
// The shield row's subtitle.
QString shieldSubtitle(bool shieldOn, int selectedCount);
// Configures the lengths, then starts a session over `due`, in its order.
void startFocusSession(focus::FocusSessionProvider& provider, const FocusLaunchValues& values,
                       const QList<SrsPlanEntry>& due);

} // namespace tavora::home
