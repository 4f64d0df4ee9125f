#pragma once

namespace tavora {
class FeatureRegistry;
class WindowTree;
} // namespace tavora

namespace tavora::focus {

class FocusSessionProvider;

// Focus sessions: every window has its own FocusSessionProvider. The window that shows the
// engine's own view at the start uses the engine's provider, which lives as long as the
// engine (the one a menu-bar item would mirror); the others get one of their own, disposed
// when their window goes.
void registerFeature(FeatureRegistry& registry);

// The window's focus session; none when the feature was not registered for its engine.
FocusSessionProvider* focusSessionOf(const WindowTree& window);

} // namespace tavora::focus
