/*
 * Builds the content of a text block from a text or a list of nodes, and reads or replaces its
 * plain text. The constructors spread a Style over separate members and style() gathers them
 * again, so a new style field has to be added to both constructors and to style().
 */
#include "src/features/notes/blocks/text/text_content.h"

namespace tavora::notes {

TextContent::TextContent(QString id, AttributedText text, Style style)
    : BlockContent(std::move(id)), fontSize(style.fontSize), align(style.align),
      lineHeight(style.lineHeight), headingLevel(style.headingLevel), blockType(style.blockType),
      isReminder(style.isReminder), reminderDone(style.reminderDone),
      linkPageId(std::move(style.linkPageId)),
      linkTargetBlockId(std::move(style.linkTargetBlockId)), background(style.background),
      accentColor(style.accentColor)
{
    // The parameter `id` has been moved into the base class by now, so the name is built from
    // this->id().
    document.append(DocNode::paragraph(this->id() + QStringLiteral("-paragraph"), std::move(text)));
}

TextContent::TextContent(QString id, std::vector<DocNode> nodes, Style style)
    : BlockContent(std::move(id)), fontSize(style.fontSize), align(style.align),
      lineHeight(style.lineHeight), headingLevel(style.headingLevel), blockType(style.blockType),
      isReminder(style.isReminder), reminderDone(style.reminderDone),
      linkPageId(std::move(style.linkPageId)),
      linkTargetBlockId(std::move(style.linkTargetBlockId)), background(style.background),
      accentColor(style.accentColor)
{
    if (nodes.empty())
        document.append(DocNode::paragraph(this->id() + QStringLiteral("-paragraph")));
    else
        document.nodes() = std::move(nodes);
}

TextContent::~TextContent() = default;

TextContent::Style TextContent::style() const
{
    // Values are matched by position, so their order must follow the declaration of Style.
    return Style{fontSize,     align,      lineHeight,        headingLevel, blockType,  isReminder,
                 reminderDone, linkPageId, linkTargetBlockId, background,   accentColor};
}

DocNode TextContent::paragraphNode() const
{
    for (const DocNode& node : document.nodes()) {
        if (node.isParagraph())
            return node;
    }
    return DocNode::paragraph(id() + QStringLiteral("-paragraph"));
}

void TextContent::setText(const QString& plainText)
{
    DocNode node = paragraphNode();
    const int index = document.indexOf(node.id);
    // paragraphNode() may have returned a detached paragraph, which has no place in the document.
    if (index < 0)
        return;
    node.text = AttributedText(plainText);
    // The changed copy goes in at the index just vacated, so the paragraph keeps its place among
    // the nodes.
    document.remove(index);
    document.insert(index, std::move(node));
    document.endTransaction();
}

QString TextContent::plainText() const
{
    QStringList lines;
    for (const DocNode& node : document.nodes()) {
        // Other nodes leave no blank line: "a", a node without text and "b" give two lines.
        if (node.isTextNode())
            lines.append(node.text.text());
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace tavora::notes
