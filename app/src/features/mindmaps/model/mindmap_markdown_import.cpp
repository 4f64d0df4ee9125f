// The Markdown outline reader: a title line, separators, "## " headings, "- " bullets with a
// check box and a leading emoji, and "> " lines that fill the last node's text block.
//
// The outline is held flat (nodes by index) and built without recursion, so any depth and any
// length of text is read in one pass. Limits keep the result a map the model can store:
// nodes beyond kMaxNodes are not read, and no branch grows deeper than kMaxTreeDepth (a deeper
// item becomes a sibling of the deepest node its branch may hold).

#include <QList>
#include <algorithm>
#include <cmath>
#include <vector>

#include "src/features/mindmaps/model/mindmap_service.h"

namespace tavora::mindmap {

namespace markdown_import {
namespace {

const QString kImportedMapTitle = QStringLiteral("Imported Map");

struct OutlineNode {
    QString label;
    QString emoji;
    bool completed = false;
    QString textBlock;
    QList<qsizetype> children;
};

bool isJsSpace(QChar c)
{
    return c.isSpace() || c == QChar(0xFEFF);
}

QStringView trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isJsSpace(text[begin]))
        ++begin;
    while (end > begin && isJsSpace(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// The text up to the first character that ends a line in a pattern's eyes.
QStringView untilLineEnd(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\r' || c == u'\u2028' || c == u'\u2029')
            return text.left(i);
    }
    return text;
}

bool isSplitEmoji(char32_t c)
{
    return (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF);
}

class OutlineReader {
public:
    explicit OutlineReader(bool readHeadings) : m_readHeadings(readHeadings) {}

    void readLine(QStringView line)
    {
        if (line.startsWith(u"# ")) {
            m_title = trimmed(line.sliced(2)).toString();
            m_headingOffset = 0;
            return;
        }
        const QStringView bare = trimmed(line);
        if (bare.isEmpty() || bare == u"---")
            return;
        if (m_readHeadings && readHeading(line))
            return;
        if (readBullet(line))
            return;
        readQuote(line);
    }

    QString title() const { return m_title; }
    std::vector<OutlineNode>& nodes() { return m_nodes; }
    const QList<qsizetype>& topLevel() const { return m_topLevel; }

private:
    bool readHeading(QStringView line)
    {
        qsizetype marks = 0;
        while (marks < line.size() && line[marks] == u'#')
            ++marks;
        if (marks < 2 || marks > 6 || marks >= line.size() || line[marks] != u' ')
            return false;
        OutlineNode node;
        node.label = trimmed(untilLineEnd(line.sliced(marks + 1))).toString();
        place(std::move(node), marks - 2);
        m_headingOffset = marks - 1;
        return true;
    }

    bool readBullet(QStringView line)
    {
        qsizetype spaces = 0;
        while (spaces < line.size() && line[spaces] == u' ')
            ++spaces;
        if (!line.sliced(spaces).startsWith(u"- "))
            return false;
        QStringView rest = untilLineEnd(line.sliced(spaces + 2));
        OutlineNode node;
        if (rest.startsWith(u"[x] ") || rest.startsWith(u"[X] ")) {
            node.completed = true;
            rest = rest.sliced(4);
        } else if (rest.startsWith(u"[ ] ")) {
            rest = rest.sliced(4);
        }
        // One code point in the emoji ranges, a space, then at least one character.
        qsizetype width = 0;
        if (!rest.isEmpty()) {
            const char32_t first =
                rest[0].isHighSurrogate() && rest.size() > 1 && rest[1].isLowSurrogate()
                    ? QChar::surrogateToUcs4(rest[0], rest[1])
                    : char32_t(rest[0].unicode());
            if (isSplitEmoji(first))
                width = first > 0xFFFF ? 2 : 1;
        }
        if (width > 0 && rest.size() > width + 1 && rest[width] == u' ') {
            node.emoji = rest.left(width).toString();
            rest = rest.sliced(width + 1);
        }
        node.label = trimmed(rest).toString();
        place(std::move(node), spaces / 2 + m_headingOffset);
        return true;
    }

    void readQuote(QStringView line)
    {
        qsizetype at = 0;
        while (at < line.size() && line[at] == u' ')
            ++at;
        if (at == line.size() || line[at] != u'>')
            return;
        ++at;
        if (at < line.size() && line[at] == u' ')
            ++at;
        if (m_last < 0)
            return;
        const QStringView text = untilLineEnd(line.sliced(at));
        QString& block = m_nodes[std::size_t(m_last)].textBlock;
        if (block.isEmpty()) {
            block = text.toString();
        } else {
            block += u'\n';
            block += text;
        }
    }

    // Pops the entries at this level or deeper; the node goes under the entry left on top,
    // or is a top-level item when none is left.
    void place(OutlineNode node, qsizetype level)
    {
        if (qsizetype(m_nodes.size()) >= kMaxNodes - 1) { // room for a title root
            m_last = -1; // quote lines after the cut have no node of their own
            return;
        }
        while (!m_stack.empty() && m_stack.back().level >= level)
            m_stack.pop_back();
        if (qsizetype(m_stack.size()) >= kMaxTreeDepth)
            m_stack.pop_back();
        const qsizetype index = qsizetype(m_nodes.size());
        m_nodes.push_back(std::move(node));
        if (m_stack.empty())
            m_topLevel.append(index);
        else
            m_nodes[std::size_t(m_stack.back().node)].children.append(index);
        m_stack.push_back({index, level});
        m_last = index;
    }

    struct Entry {
        qsizetype node;
        qsizetype level;
    };

    bool m_readHeadings;
    QString m_title = kImportedMapTitle;
    qsizetype m_headingOffset = 0;
    std::vector<OutlineNode> m_nodes;
    QList<qsizetype> m_topLevel;
    std::vector<Entry> m_stack;
    qsizetype m_last = -1;
};

// Puts every node beside its parent on the side its direction word names, the side's nodes
// one under the other with a gap, centred on the parent: where adding them one by one with
// their direction leaves them. Top down, so each parent stands where it ends up.
void spreadSides(MindMapData& map)
{
    const auto heightOf = [](const MindMapNode& node) {
        const double h = node.style.height;
        return std::isfinite(h) ? std::clamp(h, 0.0, 1e6) : 50.0;
    };
    std::vector<QString> parents{kRootId};
    while (!parents.empty()) {
        const MindMapNode& parent = *map.node(parents.back());
        parents.pop_back();
        const double px = parent.xPosition.value_or(0.0);
        const double py = parent.yPosition.value_or(0.0);
        const QStringList children = parent.childrenIds;
        for (const bool right : {true, false}) {
            const QLatin1String side = right ? QLatin1String("right") : QLatin1String("left");
            double total = 0;
            int count = 0;
            for (const QString& id : children) {
                const MindMapNode& child = *map.node(id);
                if (child.notes == side) {
                    total += heightOf(child) + (count > 0 ? kSiblingGap : 0.0);
                    ++count;
                }
            }
            double top = py - total / 2;
            for (const QString& id : children) {
                MindMapNode& child = *map.node(id);
                if (child.notes != side)
                    continue;
                const double h = heightOf(child);
                child.xPosition = right ? px + kFirstChildDistance : px - kFirstChildDistance;
                child.yPosition = top + h / 2;
                top += h + kSiblingGap;
                parents.push_back(id);
            }
        }
    }
}

} // namespace
} // namespace markdown_import

MindMapData MindMapService::importFromMarkdown(QStringView markdown, ImportOptions options)
{
    using namespace markdown_import;
    OutlineReader reader(options.readHeadings);
    for (QStringView line : markdown.split(u'\n'))
        reader.readLine(line);

    std::vector<OutlineNode>& nodes = reader.nodes();
    // Several top-level items all hang under a root named by the title; a single one is the
    // root itself.
    OutlineNode titleRoot;
    titleRoot.label = reader.title();
    if (reader.topLevel().size() != 1)
        titleRoot.children = reader.topLevel();
    const OutlineNode& root =
        reader.topLevel().size() == 1 ? nodes[std::size_t(reader.topLevel().front())] : titleRoot;

    MindMapData::Fields fields;
    fields.title = reader.title();
    MindMapData map(std::move(fields));
    MindMapNode& mapRoot = map.rootNode();
    mapRoot.label = root.label;
    mapRoot.emoji = root.emoji;
    mapRoot.isCompleted = root.completed;
    mapRoot.textBlock = root.textBlock;

    // Each node goes in through addNode, but without its direction word: with one, addNode
    // spreads the side's children anew each time, which grows with the square of a parent's
    // children. The words are written afterwards and each side is spread once, to where those
    // steps would have left it.
    MindMapService service(std::move(map), UndoRecording::off);
    struct Pending {
        qsizetype node;
        QString parentId;
        QString direction;
    };
    std::vector<Pending> pending;
    const auto queueChildren = [&](const QList<qsizetype>& children, const QString& parentId,
                                   const QString& direction) {
        // Reversed, so that the stack hands them out in reading order.
        for (qsizetype i = children.size() - 1; i >= 0; --i) {
            const QString side = direction.isEmpty() ? (i % 2 == 0 ? QStringLiteral("right")
                                                                   : QStringLiteral("left"))
                                                     : direction;
            pending.push_back({children[i], parentId, side});
        }
    };
    queueChildren(root.children, kRootId, {});
    while (!pending.empty()) {
        const Pending item = std::move(pending.back());
        pending.pop_back();
        OutlineNode& outline = nodes[std::size_t(item.node)];
        const std::optional<MindMapNode> added =
            service.addNode(outline.label, item.parentId, outline.emoji);
        if (!added)
            continue;
        MindMapNode* stored = service.mutableNode(added->id);
        stored->notes = item.direction;
        stored->isCompleted = outline.completed;
        stored->textBlock = std::move(outline.textBlock);
        queueChildren(outline.children, added->id, item.direction);
    }
    spreadSides(service.m_data);
    return std::move(service.m_data);
}

} // namespace tavora::mindmap
