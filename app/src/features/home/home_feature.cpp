#include "src/features/home/home_feature.h"

#include "src/features/home/home_page.h"
#include "src/shell/feature_registry.h"

namespace tavora::home {

void registerFeature(FeatureRegistry& registry)
{
    registry.addPage(QString::fromLatin1(screens::kHome),
                     [](WindowTree& window, const ScreenRequest&) { return new HomePage(window); });
}

} // namespace tavora::home
