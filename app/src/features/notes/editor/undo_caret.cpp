#include "undo_caret.h"

#include <QHash>
#include <algorithm>

namespace tavora::notes {

namespace {

// The text of every paragraph, one line each: an edit across paragraphs is one change.
QString flatText(const TextContent& text)
{
    QStringList lines;
    for (const DocNode& node : text.document.nodes())
        lines << node.text.text();
    return lines.join(u'\n');
}

// The caret after the change that turned `was` into `now`: past what was put in, or where
// something was taken out.
UndoCaret caretInText(const QString& blockId, const TextContent& was, const TextContent& now)
{
    const QString a = flatText(was);
    const QString b = flatText(now);
    const qsizetype shorter = std::min(a.size(), b.size());
    qsizetype prefix = 0;
    while (prefix < shorter && a[prefix] == b[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    qsizetype flat = std::max(prefix, b.size() - suffix);
    UndoCaret caret{blockId, {}, {}};
    for (const DocNode& node : now.document.nodes()) {
        const qsizetype length = node.text.text().size();
        caret.nodeId = node.id;
        caret.offset = int(std::min(flat, length));
        if (flat <= length)
            break;
        flat -= length + 1;
    }
    return caret;
}

UndoCaret caretAtEnd(const BlockNode& block)
{
    UndoCaret caret{block.id, {}, {}};
    if (const TextContent* text = TextContent::of(block); text && !text->document.nodes().empty()) {
        const DocNode& last = text->document.nodes().back();
        caret.nodeId = last.id;
        caret.offset = int(last.text.text().size());
    }
    return caret;
}

bool sameContent(const BlockNode& was, const BlockNode& now)
{
    if (was.type != now.type)
        return false;
    const TextContent* a = TextContent::of(was);
    const TextContent* b = TextContent::of(now);
    if (a && b)
        return a->document.nodes() == b->document.nodes();
    const TableContent* ta = TableContent::of(was);
    const TableContent* tb = TableContent::of(now);
    if (ta && tb)
        return ta->cells == tb->cells && ta->title == tb->title;
    // Other kinds by what they read as (code, quotes, formulas, ...), through their kinds.
    return blockPlainText(was) == blockPlainText(now);
}

} // namespace

std::optional<UndoCaret> caretAfterRestore(const DocumentPageData* before,
                                           const DocumentPageData& after)
{
    QHash<QString, const BlockNode*> previous;
    if (before)
        for (const BlockNode& block : before->nodes)
            previous.insert(block.id, &block);
    QHash<QString, int> kept;
    for (int i = 0; i < int(after.nodes.size()); ++i)
        kept.insert(after.nodes[std::size_t(i)].id, i);

    // A block that came back or changed.
    for (const BlockNode& block : after.nodes) {
        const BlockNode* was = previous.value(block.id);
        if (!was)
            return caretAtEnd(block);
        if (!sameContent(*was, block)) {
            if (TextContent::of(*was) && TextContent::of(block))
                return caretInText(block.id, *TextContent::of(*was), *TextContent::of(block));
            return UndoCaret{block.id, {}, {}};
        }
    }
    // A block that went: the caret ends the block before it.
    if (before) {
        const BlockNode* last = nullptr;
        for (const BlockNode& block : before->nodes) {
            if (!kept.contains(block.id)) {
                if (after.nodes.empty())
                    break;
                return caretAtEnd(last ? after.nodes[std::size_t(kept.value(last->id))]
                                       : after.nodes.front());
            }
            last = &block;
        }
    }
    // Nothing changed on this page (the change was on another one): no block is active.
    return std::nullopt;
}

} // namespace tavora::notes
