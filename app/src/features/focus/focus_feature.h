#pragma once

namespace tavora {
class EngineContext;
class FeatureRegistry;
class WindowTree;
} // namespace tavora

namespace tavora::focus {

class FocusSessionProvider;
class FocusTrayManager;

// Focus sessions: every window has its own FocusSessionProvider. The window that shows the
// engine's own view at the start uses the engine's provider, which lives as long as the
// engine (the one the tray item mirrors); the others get one of their own, disposed when
// their window goes. The ambient sound player is one per engine.
void registerFeature(FeatureRegistry& registry);
// The engine's session, shield client and ambient player, for engines without features.
void defineServices(EngineContext& engine);
// The engine's one ambient player (AmbientAudioController), shared with the mind games; a
// player defined or made already is kept.
void defineAmbientSound(EngineContext& engine);

// The window's focus session; none when the feature was not registered for its engine.
FocusSessionProvider* focusSessionOf(const WindowTree& window);

// The tray item of the main window's session, made once per engine. Without a tray on this
// desktop there is none: that is said once in the log and the App goes on without it.
FocusTrayManager* startFocusTray(EngineContext& engine);

} // namespace tavora::focus
