#pragma once

namespace tavora {
class FeatureRegistry;
}

namespace tavora::learn {

// The learning screens: the spaced-repetition session and the due-card study page.
void registerFeature(FeatureRegistry& registry);

} // namespace tavora::learn
