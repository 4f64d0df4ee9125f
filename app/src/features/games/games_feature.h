#pragma once

namespace tavora {
class FeatureRegistry;
} // namespace tavora

namespace tavora::games {

// Mind games: the daily games hub, its games and their local progress.
void registerFeature(FeatureRegistry& registry);

} // namespace tavora::games
