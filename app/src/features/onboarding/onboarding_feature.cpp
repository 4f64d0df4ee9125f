/*
 * Gives each window's states the two tour services and the TourOnce object, and finds them again
 * by type. The key names are fixed at compile time by the platform.
 */
#include "onboarding_feature.h"

#include "app_tutorial_service.h"
#include "src/core/engine_context.h"
#include "src/multi_view_app.h"
#include "src/shell/feature_registry.h"
#include "src/shell/window_states.h"
#include "tour_once.h"
#include "zendro_tutorial_service.h"

namespace tavora::onboarding {

namespace {

#ifdef Q_OS_MACOS
constexpr bool kMacKeys = true;
#else
constexpr bool kMacKeys = false;
#endif

} // namespace

void registerFeature(FeatureRegistry& registry)
{
    registry.addWindowState([](WindowStates& states) {
        auto& service = states.own(std::make_unique<ZendroTutorialService>(kMacKeys));
        // TourOnce takes a reference to the tutorial service, so that service has to be created
        // and handed to the states first.
        states.own(std::make_unique<TourOnce>(service, states.engine().preferences()));
        states.own(std::make_unique<AppTutorialService>(kMacKeys));
    });
}

ZendroTutorialService* tutorialOf(const WindowTree& window)
{
    return window.states().find<ZendroTutorialService>();
}

TourOnce* tourOnceOf(const WindowTree& window)
{
    return window.states().find<TourOnce>();
}

AppTutorialService* appTutorialOf(const WindowTree& window)
{
    return window.states().find<AppTutorialService>();
}

} // namespace tavora::onboarding
