#pragma once

// A notes document as one Markdown text, for the Markdown export, the search text of a
// publication and the assistant's view of a note.

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include "src/features/notes/model/document_model.h"

namespace tavora::notes::exporting {

namespace MarkdownExportService {

// The title as a level-one heading, then the pages in order with "---" between them; each
// block writes itself through its kind's markdown(). Ends with exactly one "\n".
QString buildDocument(const DocumentPages& pages, const QString& title);

// UTF-8 without a byte-order mark.
QByteArray encodeBytes(const QString& text);

} // namespace MarkdownExportService

// What the kinds' markdown() share.
namespace markdown {

// "```", which opens and closes a code block.
QString codeFence();
// Without trailing white space.
QString trimEnd(const QString& text);
// A link or picture destination that stays whole (spaces, brackets).
QString destination(const QString& path);
// Each line after `prefix`, with `separator` between them.
QString prefixedLines(const QStringList& lines, const QString& prefix, const QString& separator);
// The text with its bold, italics, underline and strike-through spans as markers.
QString inlineText(const AttributedText& text);
// "*[Word]*", or "*[Word: title]*" for a block with a title.
QString placeholder(const QString& word, const QString& title);

} // namespace markdown

} // namespace tavora::notes::exporting
