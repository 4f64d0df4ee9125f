#pragma once

#include <QList>
#include <QString>

namespace tavora::cards {

// The assistant's replies, read line by line: headings, bullets and paragraphs with bold and
// code spans; no block structure beyond the line.
struct MarkdownSpan {
    enum class Style { plain, bold, code };
    Style style = Style::plain;
    QString text;
    bool operator==(const MarkdownSpan&) const = default;
};

struct MarkdownBlock {
    enum class Kind { gap, heading, bullet, paragraph };
    Kind kind = Kind::gap;
    // Headings keep their text as typed; bullets and paragraphs are split into spans.
    QString text;
    QList<MarkdownSpan> spans;
};

QList<MarkdownSpan> markdownInline(const QString& line);
QList<MarkdownBlock> markdownBlocks(const QString& text);

} // namespace tavora::cards
