#pragma once

#include "src/features/notes/blocks/block_kinds.h"

namespace tavora {
class FeatureRegistry;
}

namespace tavora::notes {

// Offers every kind of `kinds` through the registry's note block kinds; a kind whose stored kind
// another feature took first is left out.
void registerBlockKinds(FeatureRegistry& registry, const BlockKinds& kinds = BlockKinds::builtIn());

// The window's kinds: what its features registered, in their order.
BlockKinds registeredBlockKinds(const FeatureRegistry& registry);

} // namespace tavora::notes
