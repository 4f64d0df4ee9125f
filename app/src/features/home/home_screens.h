#pragma once

#include "src/shell/screen_request.h"

// The home page's own screens. Its other tabs are the pages of the features that own them
// (library, account); the search tab has no owner yet and shows its placeholder.
namespace tavora::home {

inline constexpr char kTodayTabScreen[] = "todayTab";
inline constexpr char kSearchTabScreen[] = "searchTab";

} // namespace tavora::home
