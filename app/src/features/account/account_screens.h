#pragma once

#include "src/shell/screen_request.h"

// The account's screens.
namespace tavora::account {

inline constexpr char kProfileTabScreen[] = "profileTab";
inline constexpr char kProfileSettingsScreen[] = "profileSettings";
inline constexpr char kLegalSupportScreen[] = "legalSupport";
// The brain games, reached from the settings; no feature provides them yet.
inline constexpr char kMindGamesScreen[] = "mindGames";

inline ScreenRequest
profileSettingsRequest(const QString& title = QStringLiteral("Profile & settings"))
{
    return screenRequest(QString::fromLatin1(kProfileSettingsScreen), title);
}

} // namespace tavora::account
