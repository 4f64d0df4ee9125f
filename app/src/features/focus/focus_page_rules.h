#pragma once

#include <QSize>

namespace tavora::focus {

// What a key does on the focus page. Only presses count, and only during a session.
enum class FocusKeyAction { none, togglePause, skip, confirmEnd };
FocusKeyAction focusKeyAction(int key, bool autoRepeat, bool sessionActive);

// The side of the middle square: the smaller of (width − 80, within 180…300) and (height −
// 180, within 160…300).
int focusStageSide(QSize available);

// How each of the four progress dots shows during a focus phase.
enum class DotState { done, current, ahead };
DotState focusDotState(int dot, int completedFocusCount);

} // namespace tavora::focus
