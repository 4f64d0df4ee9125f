#pragma once

namespace tavora {
class FeatureRegistry;
} // namespace tavora

namespace tavora::search {

// Public items: the published item preview for `screens::kPublicPreview` (args: id, and
// optionally title, the name shown until the publication is loaded).
void registerFeature(FeatureRegistry& registry);

} // namespace tavora::search
