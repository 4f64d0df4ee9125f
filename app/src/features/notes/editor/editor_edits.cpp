/*
 * Builds text blocks and their content for note edits, cuts character ranges out of attributed
 * text, and answers small questions about a text's state.
 */
#include "editor_edits.h"

namespace tavora::notes::edits {

std::unique_ptr<TextContent> textContent(const QString& id, const QString& text,
                                         std::optional<double> fontSize)
{
    auto content = std::make_unique<TextContent>(id, text);
    if (fontSize)
        content->fontSize = *fontSize;
    return content;
}

BlockNode textBlock(const QString& id, const QString& contentId, const QString& text,
                    std::optional<double> fontSize)
{
    return BlockNode(id, textContent(contentId, text, fontSize), BlockType::text);
}

AttributedText withoutRange(const AttributedText& text, int start, int length)
{
    // The cut is made on a copy of the string, so the source text stays whole while its spans are
    // read below.
    AttributedText result(QString(text.text()).remove(start, length));
    const int cutEnd = start + length; // first character after the cut
    for (const AttributionSpan& span : text.spans()) {
        // Span ends are inclusive. Cutting 2 characters at 3 turns span 1..6 into 1..4 and 4..6
        // into 3..4.
        const int from =
            span.start < start ? span.start : (span.start >= cutEnd ? span.start - length : start);
        const int to =
            span.end < start ? span.end : (span.end >= cutEnd ? span.end - length : start - 1);
        // A span wholly inside the cut comes out reversed, such as 3..4 becoming 3..2, and is
        // dropped.
        if (to >= from)
            result.addAttribution(span.attribution, from, to);
    }
    return result;
}

void modelEdited(TextContent& text)
{
    text.document.endTransaction();
}

bool isList(const TextContent& text)
{
    return text.blockType == TextBlockType::bulletList ||
           text.blockType == TextBlockType::numberedList;
}

} // namespace tavora::notes::edits
