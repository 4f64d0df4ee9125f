#include "sites_feature.h"

namespace tavora::sites {

void registerFeature(FeatureRegistry&)
{
}

} // namespace tavora::sites
