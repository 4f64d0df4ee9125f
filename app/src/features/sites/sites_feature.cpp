#include "sites_feature.h"

#include "src/shell/feature_registry.h"

namespace tavora::sites {

void registerFeature(FeatureRegistry& registry)
{
    (void)registry;
}

} // namespace tavora::sites
