/*
 * Fills the outline line of one text block. Reminders are handled first, then page links, and both
 * return before the heading code, so neither changes the sweep's level. What remains is a heading
 * of level 1 or 2, or a plain text line with an icon for its block type. The trimmed first
 * paragraph is the title, with a fallback when it is empty.
 */
#include "src/features/notes/blocks/text/text_kind.h"

#include "src/features/notes/blocks/block_outline.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

namespace {

QString textOutlineIcon(TextBlockType type)
{
    switch (type) {
    case TextBlockType::quote:
        return QStringLiteral("format_quote");
    case TextBlockType::code:
        return QStringLiteral("code");
    case TextBlockType::bulletList:
        return QStringLiteral("format_list_bulleted");
    case TextBlockType::numberedList:
        return QStringLiteral("format_list_numbered");
    case TextBlockType::body:
        break;
    }
    return QStringLiteral("notes");
}

} // namespace

// Headings set the indent of the lines after them; a page link is never a heading.
bool TextKind::outlineLine(const BlockNode& block, OutlineSweep& sweep, OutlineItem& line) const
{
    const auto& text = static_cast<const TextContent&>(*block.content);
    const QString body = text.paragraphNode().text.text().trimmed();
    if (block.type == BlockType::reminder) {
        // The sweep's counter is asked even when the body supplies the title, so reminders with
        // text take part in the numbering too.
        const int n = sweep.next(QStringLiteral("reminder"));
        setOutlineLine(line,
                       body.isEmpty() ? numberedOutlineTitle(QStringLiteral("Reminder"), n) : body,
                       QStringLiteral("check_circle"), OutlineTint::green);
        return true;
    }
    if (text.linkPageId) {
        const int n = sweep.next(QStringLiteral("link"));
        setOutlineLine(line,
                       body.isEmpty() ? numberedOutlineTitle(QStringLiteral("Page link"), n) : body,
                       QStringLiteral("link"), OutlineTint::blue);
        return true;
    }
    if (text.headingLevel > 0) {
        // The sweep gets the heading level itself, 1 or 2, while the heading's own line is set
        // below to one less, 0 or 1.
        sweep.setLevel(text.headingLevel);
        line.level = text.headingLevel;
    }
    if (text.headingLevel == 1) {
        setOutlineLine(line, body.isEmpty() ? QStringLiteral("Heading") : body,
                       QStringLiteral("title"), OutlineTint::deepPurple);
        line.level = 0;
        line.isHeading = true;
    } else if (text.headingLevel == 2) {
        setOutlineLine(line, body.isEmpty() ? QStringLiteral("Subheading") : body,
                       QStringLiteral("subject"), OutlineTint::purple);
        line.level = 1;
        line.isHeading = true;
    } else {
        // A heading level above 2 also ends here: it keeps line.level as set above but is not
        // marked as a heading.
        const int n = sweep.next(QStringLiteral("text"));
        setOutlineLine(line,
                       body.isEmpty() ? numberedOutlineTitle(QStringLiteral("Text"), n) : body,
                       textOutlineIcon(text.blockType), OutlineTint::deepPurple);
    }
    return true;
}

} // namespace tavora::notes
