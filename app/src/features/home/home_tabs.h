#pragma once

#include <optional>

#include "src/shell/screen_request.h"

namespace tavora::home {

inline constexpr int kHomeTabCount = 4;

// The screen whose page is the body of home tab `tab` (0 Today, 1 Library, 2 Search,
// 3 Profile), titled for its placeholder; none for any other index.
std::optional<ScreenRequest> homeTabRequest(int tab);

} // namespace tavora::home
