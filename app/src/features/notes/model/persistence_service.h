#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

#include "src/features/notes/blocks/block_codec.h"
#include "src/features/notes/blocks/block_kinds.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

// Document JSON version 5: the one text of document files, backend rows, bundles and undo
// snapshots.
namespace PersistenceService {

// Compact UTF-8 JSON. Non-finite reals are written as 0 (or their default) so a save never
// fails.
QByteArray encode(const DocumentPages& pages);
// New pages, or none (after one "[Persistence] Decode error: " log line) when the text cannot be
// read. A content whose kind is not in `kinds` is left out with its block.
std::optional<DocumentPages> decode(QByteArrayView utf8,
                                    const BlockKinds& kinds = BlockKinds::builtIn());

// The legacy single-file workspace "pages_studio_workspace.json" in `documentsDir`.
QString legacyWorkspacePath(const QString& documentsDir);
// Writes encode(pages) as the whole file; a failure is logged ("[Persistence] Save error: ")
// and returned as false.
bool saveLegacyWorkspace(const QString& documentsDir, const DocumentPages& pages);
// The legacy file's pages; none when it is missing or unreadable.
std::optional<DocumentPages> loadLegacyWorkspace(const QString& documentsDir);

} // namespace PersistenceService
} // namespace tavora::notes
