#pragma once

namespace tavora {
class EngineContext;
class FeatureRegistry;
} // namespace tavora

namespace tavora::notes {

// The window's FolderNotes and ThumbnailCache.
void defineLibraryServices(EngineContext& engine);
// The folder page's "Notes" tab and tiles, and the notes counts of the folder tiles.
void addLibraryKind(FeatureRegistry& registry);

} // namespace tavora::notes
