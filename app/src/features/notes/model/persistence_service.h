#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

#include "src/core/timestamp.h"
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
// read. A content whose kind is not in `kinds` is kept unread (UnknownContent) and written back
// as it was; one that names no kind is left out with its block.
std::optional<DocumentPages> decode(QByteArrayView utf8,
                                    const BlockKinds& kinds = BlockKinds::builtIn());
// The same, with each page's text as it stands in `utf8` (for a text encode() wrote, what
// encodePage() gives for that page).
std::optional<DocumentPages> decode(QByteArrayView utf8, QList<QByteArray>* pageTexts,
                                    const BlockKinds& kinds = BlockKinds::builtIn());

// A document is its pages' texts joined: a save re-encodes only the pages that changed.
// One page as encode() writes it into the document's "pages" list.
QByteArray encodePage(const DocumentPageData& page);
// The document of these page texts, each as encodePage() made it: the bytes encode() writes
// for those pages at `savedAt` (now, without it).
QByteArray assemble(const QList<QByteArray>& pageTexts, const Timestamp& savedAt);
QByteArray assemble(const QList<QByteArray>& pageTexts);
// One page from its text; none (logged as decode() does) when it cannot be read.
std::optional<DocumentPageData> decodePage(QByteArrayView pageText,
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
