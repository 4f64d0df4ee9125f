#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

// Limits on what a stored document may make the reader build; beyond them the whole decode
// fails (tables are clamped instead, see TableContent).
struct DecodeLimits {
    static constexpr int kMaxPages = 10'000;
    static constexpr int kMaxBlocksPerPage = 100'000;
    static constexpr int kMaxListEntries = 1'000'000; // nodes, spans, points, cells, ...
    static constexpr int kMaxEmbeddedDepth = 64;      // nesting of SmartArt / mind-map / study-site JSON
};

// Document JSON version 5: the one text of document files, backend rows, bundles and undo
// snapshots.
namespace PersistenceService {

// Compact UTF-8 JSON. Non-finite reals are written as 0 (or their default) so a save never
// fails.
QByteArray encode(const DocumentPages& pages);
// New pages, or none (after one "[Persistence] Decode error: " log line) when the text cannot be
// read.
std::optional<DocumentPages> decode(QByteArrayView utf8);

// The legacy single-file workspace "pages_studio_workspace.json" in `documentsDir`.
QString legacyWorkspacePath(const QString& documentsDir);
// Writes encode(pages) as the whole file; a failure is logged ("[Persistence] Save error: ")
// and returned as false.
bool saveLegacyWorkspace(const QString& documentsDir, const DocumentPages& pages);
// The legacy file's pages; none when it is missing or unreadable.
std::optional<DocumentPages> loadLegacyWorkspace(const QString& documentsDir);

} // namespace PersistenceService
} // namespace tavora::notes
