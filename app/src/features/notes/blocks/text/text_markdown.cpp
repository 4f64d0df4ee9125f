/*
 * Turns one text block into Markdown. A block with a non-empty page link yields just its label,
 * linked to an anchor when the target page is in the export. Otherwise the text nodes become
 * paragraphs, and the first matching form wins, in the order code, reminder, heading level, list
 * or quote, then body. A block with no visible text yields an empty string.
 */
#include "src/features/notes/blocks/text/text_kind.h"

#include <vector>

#include "src/features/notes/export/export_keys.h"
#include "src/features/notes/export/markdown_export.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

namespace {

namespace md = exporting::markdown;

QString pageLinkMarkdown(const TextContent& text, const QSet<QString>& writtenPages)
{
    QString label = text.paragraphNode().text.text().trimmed();
    if (label.isEmpty())
        label = QStringLiteral("Untitled");
    // A page outside the export has no anchor to go to.
    if (!writtenPages.contains(*text.linkPageId))
        return label;
    return u'[' + label + QStringLiteral("](") + md::destination(u'#' + *text.linkPageId) + u')';
}

} // namespace

QString TextKind::markdown(const BlockNode& block, int listNumber,
                           const QSet<QString>& writtenPages) const
{
    const auto& text = static_cast<const TextContent&>(*block.content);
    if (text.linkPageId && !text.linkPageId->isEmpty())
        return pageLinkMarkdown(text, writtenPages);
    // paragraphs and headings grow together, so an index means the same text node in both.
    QStringList paragraphs;
    // Paragraphs made headings with the editor's heading style, for body text only.
    std::vector<int> headings;
    for (const DocNode& node : text.document.nodes()) {
        if (node.isTextNode()) {
            paragraphs.append(md::inlineText(node.text));
            headings.push_back(exporting::wholeParagraphHeading(node.text));
        }
    }
    // Only trailing blanks go, so the remaining indexes still match headings, which keeps its
    // longer length. Blank paragraphs between others stay.
    while (!paragraphs.isEmpty() && paragraphs.last().trimmed().isEmpty())
        paragraphs.removeLast();
    if (paragraphs.isEmpty())
        return {};

    const QString line = QStringLiteral("\n");
    if (text.blockType == TextBlockType::code)
        return md::codeFence() + line + paragraphs.join(line) + line + md::codeFence();
    if (text.isReminder) {
        return md::prefixedLines(
            paragraphs, text.reminderDone ? QStringLiteral("- [x] ") : QStringLiteral("- [ ] "),
            line);
    }
    if (text.headingLevel == 1)
        return md::prefixedLines(paragraphs, QStringLiteral("# "), QStringLiteral("\n\n"));
    if (text.headingLevel == 2)
        return md::prefixedLines(paragraphs, QStringLiteral("## "), QStringLiteral("\n\n"));
    switch (text.blockType) {
    case TextBlockType::numberedList:
        return md::prefixedLines(paragraphs, QString::number(listNumber) + QStringLiteral(". "),
                                 line);
    case TextBlockType::bulletList:
        return md::prefixedLines(paragraphs, QStringLiteral("- "), line);
    case TextBlockType::quote:
        return md::prefixedLines(paragraphs, QStringLiteral("> "), line);
    case TextBlockType::body:
    case TextBlockType::code:
        break;
    }
    // Each paragraph has its own level here: level 2 turns "Plan" into "## Plan", and level 0
    // leaves it alone. Blank paragraphs get no marks, as a heading without text would be left
    // behind.
    for (qsizetype i = 0; i < paragraphs.size(); ++i)
        if (const int level = headings[std::size_t(i)];
            level > 0 && !paragraphs[i].trimmed().isEmpty())
            paragraphs[i] = QString(level, u'#') + u' ' + paragraphs[i];
    return paragraphs.join(QStringLiteral("\n\n"));
}

} // namespace tavora::notes
