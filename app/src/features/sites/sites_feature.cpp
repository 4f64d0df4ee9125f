#include "sites_feature.h"

namespace tavora::sites {

void registerFeature(FeatureRegistry& /*registry*/)
{
}

} // namespace tavora::sites
