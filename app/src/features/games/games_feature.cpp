#include "games_feature.h"

#include "shell/game_services.h"
#include "src/core/engine_context.h"
#include "src/shell/feature_registry.h"

namespace tavora::games {

void registerFeature(FeatureRegistry& registry)
{
    defineGameServices(registry.engine());
}

} // namespace tavora::games
