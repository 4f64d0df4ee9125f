#pragma once

namespace tavora {
class FeatureRegistry;
}

namespace tavora::sets {

// The set's AI screens: its AI menu, the fact check, the duplicate search, the mnemonics
// sheet and the bulk media commands, each opened with the set's id as "setId".
void registerSetAiScreens(FeatureRegistry& registry);

} // namespace tavora::sets
