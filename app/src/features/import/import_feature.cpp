#include "src/features/import/import_feature.h"

#include "src/shell/feature_registry.h"

namespace tavora::import {

void registerFeature(FeatureRegistry&) {}

} // namespace tavora::import
