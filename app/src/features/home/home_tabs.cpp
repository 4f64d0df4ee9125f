/*
 * Maps the index of a home tab to the request for the screen that fills it, with the title its
 * placeholder would show.
 */
#include "home_tabs.h"
#include "home_screens.h"
#include "src/features/account/account_screens.h"
#include "src/features/library/library_screens.h"

namespace tavora::home {

std::optional<ScreenRequest> homeTabRequest(int tab)
{
    switch (tab) {
    case 0:
        return screenRequest(QString::fromLatin1(kTodayTabScreen), QStringLiteral("Today"));
    case 1:
        return screenRequest(QString::fromLatin1(library::kLibraryTabScreen),
                             QStringLiteral("Library"));
    case 2:
        return screenRequest(QString::fromLatin1(kSearchTabScreen), QStringLiteral("Search"));
    case 3:
        return screenRequest(QString::fromLatin1(account::kProfileTabScreen),
                             QStringLiteral("Profile"));
    // An index such as -1 or 7 gets no request, so callers have to check before they use the
    // result.
    default:
        return std::nullopt;
    }
}

} // namespace tavora::home
