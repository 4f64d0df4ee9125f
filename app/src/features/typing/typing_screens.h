#pragma once

#include "src/shell/screen_request.h"

// The typing trainer as a page of the App: the palette and any screen open it by this id; its
// "Back" leaves through the request's way back.
namespace tavora::typing {

inline constexpr char kTypingTrainerScreen[] = "typingTrainer";

} // namespace tavora::typing
