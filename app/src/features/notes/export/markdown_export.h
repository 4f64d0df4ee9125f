#pragma once

// A notes document as one Markdown text, for the Markdown export, the search text of a
// publication and the assistant's view of a note.

#include <QByteArray>
#include <QSet>
#include <QString>

#include "src/features/notes/model/document_model.h"

namespace tavora::notes::exporting {

namespace MarkdownExportService {

// The title as a level-one heading, then the pages in order with "---" between them. Ends with
// exactly one "\n".
QString buildDocument(const DocumentPages& pages, const QString& title);

// One block's Markdown; `counter` numbers a run of numbered items, `writtenPages` are the pages
// the export writes (links to others are left plain). Each kind's markdown() forwards here
// until the kind writes its own.
QString centralBlock(const BlockNode& node, int counter, const QSet<QString>& writtenPages);

// UTF-8 without a byte-order mark.
QByteArray encodeBytes(const QString& text);

} // namespace MarkdownExportService

} // namespace tavora::notes::exporting
