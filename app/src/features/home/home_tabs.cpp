#include "src/features/home/home_tabs.h"

namespace tavora::home {

std::optional<ScreenRequest> homeTabRequest(int tab)
{
    switch (tab) {
    case 0:
        return screenRequest(QString::fromLatin1(screens::kTodayTab), QStringLiteral("Today"));
    case 1:
        return screenRequest(QString::fromLatin1(screens::kLibraryTab), QStringLiteral("Library"));
    case 2:
        return screenRequest(QString::fromLatin1(screens::kSearchTab), QStringLiteral("Search"));
    case 3:
        return screenRequest(QString::fromLatin1(screens::kProfileTab), QStringLiteral("Profile"));
    default:
        return std::nullopt;
    }
}

} // namespace tavora::home
