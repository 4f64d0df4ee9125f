#pragma once

namespace tavora {
class FeatureRegistry;
}

namespace tavora::assistant {

// The assistant Mirel: the chat over a scope, the agent that reads the library and, once the
// user confirms, changes it, and the palette's free-text question.
void registerFeature(FeatureRegistry& registry);

} // namespace tavora::assistant
