/*
 * Small rules of the focus page, free of widgets and state: key to action, window size to stage
 * size, and session count to progress dots.
 */
#include "focus_page_rules.h"

#include <Qt>
#include <algorithm>

namespace tavora::focus {

FocusKeyAction focusKeyAction(int key, bool autoRepeat, bool sessionActive)
{
    if (autoRepeat || !sessionActive)
        return FocusKeyAction::none;
    switch (key) {
    case Qt::Key_Space:
        return FocusKeyAction::togglePause;
    case Qt::Key_S:
        return FocusKeyAction::skip;
    case Qt::Key_Escape:
        return FocusKeyAction::confirmEnd;
    default:
        return FocusKeyAction::none;
    }
}

int focusStageSide(QSize available)
{
    // A 400 by 400 area gives 300 by width and 220 by height, so 220.
    const int byWidth = std::clamp(available.width() - 80, 180, 300);
    const int byHeight = std::clamp(available.height() - 180, 160, 300);
    return std::min(byWidth, byHeight);
}

DotState focusDotState(int dot, int completedFocusCount)
{
    // Adding 4 keeps a negative count within 0 to 3. After 6 focus phases current is 2: dots 0 and
    // 1 are done.
    const int current = ((completedFocusCount % 4) + 4) % 4;
    if (dot < current)
        return DotState::done;
    return dot == current ? DotState::current : DotState::ahead;
}

} // namespace tavora::focus
