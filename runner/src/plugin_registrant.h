#pragma once

#include <QString>
#include <vector>

namespace tavora {
class EngineContext;
}

namespace tavora::runner {

// One platform service as this program provides it on Linux.
struct PluginSpec {
    const char* key;      // unique within an engine
    const char* kind;     // see plugin_kind
    const char* provider; // what provides it here; empty when Linux has nothing for it
};

// Every kind, in the fixed registration order.
const std::vector<PluginSpec>& pluginSpecs();

// Registers all platform plug-ins for one engine, in the fixed order.
void registerPlugins(EngineContext& engine);

} // namespace tavora::runner
