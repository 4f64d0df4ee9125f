#pragma once

namespace tavora {
class EngineContext;
class FeatureRegistry;
} // namespace tavora

namespace tavora::mindmaps {

// Opens a mind map's editor with its stored content. args: mindmapId
inline constexpr char kOpenMindmap[] = "openMindmap";

// The mind maps' side of the App: the engine's MindmapRows and MindmapIndex (see
// mindmap_index.h, which other features may include), the palette's mind-map calls and the
// folder page's "Mindmaps" tab.
void registerFeature(FeatureRegistry& registry);

// Defines the engine's mind-map rows and index unless it has them (registerFeature does;
// tests of engines without features call it themselves). The index follows the library's
// folder deletions and empties when the user signs out.
void defineServices(EngineContext& engine);

} // namespace tavora::mindmaps
