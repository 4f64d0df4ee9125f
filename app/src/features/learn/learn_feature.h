#pragma once

namespace tavora {
class FeatureRegistry;
}

namespace tavora::learn {

// The learning screens: the learning space, the spaced-repetition session, the self-graded test,
// the due-card study page and the due summary, with the library's study commands.
void registerFeature(FeatureRegistry& registry);

} // namespace tavora::learn
