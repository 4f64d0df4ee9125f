#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

#include "src/core/timestamp.h"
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
// The same, with each page's text as it stands in `utf8` (for a text encode() wrote, what
// encodePage() gives for that page).
std::optional<DocumentPages> decode(QByteArrayView utf8, QList<QByteArray>* pageTexts);

// A document is its pages' texts joined: a save re-encodes only the pages that changed.
// One page as encode() writes it into the document's "pages" list.
QByteArray encodePage(const DocumentPageData& page);
// The document of these page texts, each as encodePage() made it: the bytes encode() writes
// for those pages at `savedAt` (now, without it).
QByteArray assemble(const QList<QByteArray>& pageTexts, const Timestamp& savedAt);
QByteArray assemble(const QList<QByteArray>& pageTexts);
// One page from its text; none (logged as decode() does) when it cannot be read.
std::optional<DocumentPageData> decodePage(QByteArrayView pageText);

// The legacy single-file workspace "pages_studio_workspace.json" in `documentsDir`.
QString legacyWorkspacePath(const QString& documentsDir);
// Writes encode(pages) as the whole file; a failure is logged ("[Persistence] Save error: ")
// and returned as false.
bool saveLegacyWorkspace(const QString& documentsDir, const DocumentPages& pages);
// The legacy file's pages; none when it is missing or unreadable.
std::optional<DocumentPages> loadLegacyWorkspace(const QString& documentsDir);

} // namespace PersistenceService
} // namespace tavora::notes
