#pragma once

#include <QString>

namespace tavora {
class EngineContext;
class FeatureRegistry;
struct AppPaths;
} // namespace tavora

namespace tavora::notes {

// The notes' side of the App: so far the engine's NotesDocumentRows (notes_document_rows.h),
// DocumentLibrary, ImageStore and AppSettings (library/, which other features may include).
void registerFeature(FeatureRegistry& registry);

// Defines the engine's notes-document rows and library services unless it has them (registerFeature
// does; tests of engines without features call it themselves).
void defineServices(EngineContext& engine);

// The file of the notes' backend writes not yet taken, under the App's data folder.
QString notesOutboxPath(const AppPaths& paths);

} // namespace tavora::notes
