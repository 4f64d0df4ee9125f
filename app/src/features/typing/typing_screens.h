#pragma once

#include "src/shell/screen_request.h"

// The typing trainer's page; not built yet, so it shows its placeholder.
namespace tavora::typing {

inline constexpr char kTypingTrainerScreen[] = "typingTrainer";

} // namespace tavora::typing
