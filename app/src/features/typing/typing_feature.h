#pragma once

#include <chrono>

class QWidget;

namespace tavora {
class FeatureRegistry;
}

namespace tavora::typing {

// The typing trainer's side of the App: the engine's TypingObserver, the trainer tile's links
// and the nudge that suggests the trainer.
void registerFeature(FeatureRegistry& registry);

// For learning pages: the user typed an answer of `characters` in `elapsed`. Counts it and,
// after the next frame, offers the nudge over `page` when it is due.
void afterTypedAnswer(QWidget* page, int characters, std::chrono::microseconds elapsed);

} // namespace tavora::typing
