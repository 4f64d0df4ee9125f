#include "assistant_feature.h"

#include "src/shell/feature_registry.h"

namespace tavora::assistant {

void registerFeature(FeatureRegistry&)
{
}

} // namespace tavora::assistant
