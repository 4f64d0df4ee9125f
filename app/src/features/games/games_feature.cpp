#include "games_feature.h"

#include "src/shell/feature_registry.h"

namespace tavora::games {

void registerFeature(FeatureRegistry& registry)
{
    (void)registry;
}

} // namespace tavora::games
