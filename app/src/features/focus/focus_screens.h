#pragma once

#include "src/shell/screen_request.h"

// The focus page, opened from the home page and the palette.
namespace tavora::focus {

inline constexpr char kFocusScreen[] = "focus";

inline ScreenRequest focusRequest(const QString& title = QStringLiteral("Focus"))
{
    return screenRequest(QString::fromLatin1(kFocusScreen), title);
}

} // namespace tavora::focus
