#pragma once

// The keys under which the document exports keep the pictures they prepare before writing,
// the two rules that find formulas in note text, and the file name made from a title.

#include <QString>
#include <QStringList>
#include <optional>

namespace tavora::notes {
class TextContent;
class AttributedText;
}

namespace tavora::notes::exporting {

// Keys of the raster map. `contentId` is the id of the block's content object, not the
// BlockNode's.
QString mindmapKey(const QString& contentId);
QString mathKey(const QString& contentId);
QString imageKey(const QString& path);
QString inlineMathKey(const QString& contentId, int index);
QString tableMathKey(const QString& contentId, int row, int column);
QString drawingKey(const QString& contentId);
QString diagramKey(const QString& contentId);
QString smartArtKey(const QString& contentId);
QString inkKey(const QString& pageId);

// At most this many inline formulas of one block get a key; a hostile block of thousands of
// "$x$" would otherwise cost a typeset picture each.
inline constexpr int kMaxInlineFormulasPerBlock = 256;

// The LaTeX sources (untrimmed) of the "$...$" formulas of one text, left to right without
// overlap; a formula never spans a line break.
QStringList inlineFormulas(const QString& text);

// The inline formulas of a text block over all its text nodes in order: the n-th entry belongs
// to inlineMathKey(id, n). Capped at kMaxInlineFormulasPerBlock.
QStringList inlineFormulas(const TextContent& text);

// The LaTeX of a table cell written as "$ ... $" (trimmed, inside trimmed and not empty), else
// none.
std::optional<QString> mathCellBody(const QString& cellText);

// Longest stem safeFileName() gives; with an extension it stays well below the 255 bytes a
// file name may have.
inline constexpr int kMaxSafeFileNameLength = 120;

// The title trimmed, every character other than an ASCII letter, digit, "_", white space, "."
// or "-" removed, each run of white space as one "_"; leading dots dropped (a hidden file, or
// ".." naming the parent folder), at most kMaxSafeFileNameLength characters; "document" when
// nothing is left.
QString safeFileName(const QString& title);

// `folder`/safeFileName(title).`extension`: always a file directly inside `folder`.
QString safeFilePath(const QString& folder, const QString& title, const QString& extension);

// The level (1 or 2) of a paragraph made a heading as a whole through the editor's heading
// style, the way a wide window makes headings; 0 when it is not one.
int wholeParagraphHeading(const AttributedText& text);

} // namespace tavora::notes::exporting
