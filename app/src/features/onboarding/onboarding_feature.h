#pragma once

namespace tavora {
class FeatureRegistry;
class WindowTree;
} // namespace tavora

namespace tavora::onboarding {

class AppTutorialService;
class TourOnce;
class ZendroTutorialService;

// The product tour: each window has its own ZendroTutorialService, and the home tour is
// offered once per installation.
void registerFeature(FeatureRegistry& registry);

// The window's tour; none when the feature was not registered for its engine.
ZendroTutorialService* tutorialOf(const WindowTree& window);
TourOnce* tourOnceOf(const WindowTree& window);
// The window's notes editor tour.
AppTutorialService* appTutorialOf(const WindowTree& window);

} // namespace tavora::onboarding
