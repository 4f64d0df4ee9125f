#pragma once

namespace tavora {
class FeatureRegistry;
}

namespace tavora::home {

// The home screen: its page with the tabs' bodies from the features that own them, its
// backdrops, and the design check-in offered once the page first shows.
void registerFeature(FeatureRegistry& registry);

} // namespace tavora::home
