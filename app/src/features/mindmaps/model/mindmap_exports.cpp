// The four text exports for people and other tools, and the full text form. Each walks the
// tree from the root without recursion (a map built by hand may be deeper than any stack
// allows) and writes every node once, even when a broken child list names it twice.

#include <QList>
#include <QSet>
#include <vector>

#include "src/features/mindmaps/model/mindmap_service.h"
#include "src/features/mindmaps/model/mindmap_text_format.h"

namespace tavora::mindmap {

namespace exports_text {
namespace {

// Calls enter(node, depth, children) before a node's subtree and leave(node, depth, children)
// after it; `children` are the node's existing children not yet claimed by an earlier node.
template <typename Enter, typename Leave>
void walkTree(const MindMapData& map, Enter&& enter, Leave&& leave)
{
    // One node on the path from the root to the node being visited. `children` is fixed when the
    // node is entered and `next` is the index of the child to visit next. The node pointers point
    // into the map, so the map must not change during a walk.
    struct Frame {
        const MindMapNode* node;
        int depth;
        QList<const MindMapNode*> children;
        qsizetype next = 0;
    };
    // The root counts as claimed from the start, so a child list that names it cannot lead the
    // walk back to the top.
    QSet<QString> claimed{kRootId};
    // Claims all of a node's children at once, when the node is entered and before any of them is
    // visited. With root listing a and b, and a listing b too, b is already taken when a is
    // entered and stays directly under the root. Ids without a node in the map are passed over.
    const auto childrenOf = [&](const MindMapNode& node) {
        QList<const MindMapNode*> out;
        for (const QString& id : node.childrenIds) {
            const MindMapNode* child = map.node(id);
            if (child && !claimed.contains(id)) {
                claimed.insert(id);
                out.append(child);
            }
        }
        return out;
    };

    std::vector<Frame> stack;
    // The root has no parent frame to enter it from, so it is pushed and entered here; the loop
    // then handles only children and leaving.
    stack.push_back({&map.rootNode(), 0, childrenOf(map.rootNode())});
    enter(*stack.back().node, 0, stack.back().children);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next < top.children.size()) {
            const MindMapNode* child = top.children[top.next++];
            // Read before the push below: push_back may move the frames to new memory, after which
            // `top` no longer refers to one.
            const int depth = top.depth + 1;
            stack.push_back({child, depth, childrenOf(*child)});
            enter(*child, depth, stack.back().children);
        } else {
            // The frame is popped only after leave returns, because the arguments refer to data
            // inside it.
            leave(*top.node, top.depth, top.children);
            stack.pop_back();
        }
    }
}

// Writes the text as a quoted JSON string. Quotes, backslashes and control characters are escaped;
// everything else, non-ASCII letters and emoji included, goes out unchanged.
void appendJsonString(QString& out, QStringView text)
{
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    out += u'"';
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"':
            out += u"\\\"";
            break;
        case u'\\':
            out += u"\\\\";
            break;
        case u'\b':
            out += u"\\b";
            break;
        case u'\t':
            out += u"\\t";
            break;
        case u'\n':
            out += u"\\n";
            break;
        case u'\f':
            out += u"\\f";
            break;
        case u'\r':
            out += u"\\r";
            break;
        default:
            if (u < 0x20) {
                out += u"\\u00";
                out += QChar(kHex[u >> 4]);
                out += QChar(kHex[u & 0xF]);
            } else {
                out += c;
            }
        }
    }
    out += u'"';
}

// The character ranges of XML 1.0. The gap from 0xD800 to 0xDFFF holds the surrogates, and 0xFFFE
// and 0xFFFF are outside too.
bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The four characters the outline format escapes, plus what XML would otherwise lose: line
// breaks and tabs in an attribute (a reader turns them into spaces) are character references,
// and characters XML cannot hold at all (most controls, lone surrogates) are left out, so
// that every reader accepts the file.
QString escapeXml(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A valid surrogate pair stands for one character from U+10000 up, all of which XML
        // allows, so both halves are copied and `i` moves past the second. A half without its
        // partner falls through to the default case and is dropped.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        switch (c.unicode()) {
        case u'&':
            out += u"&amp;";
            break;
        case u'<':
            out += u"&lt;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        case u'"':
            out += u"&quot;";
            break;
        case u'\n':
            out += u"&#10;";
            break;
        case u'\r':
            out += u"&#13;";
            break;
        case u'\t':
            out += u"&#9;";
            break;
        default:
            if (!c.isSurrogate() && isXmlChar(c.unicode()))
                out += c;
        }
    }
    return out;
}

QString indentOf(int depth)
{
    return QString(2 * qsizetype(depth), u' ');
}

} // namespace
} // namespace exports_text

// Writes the title, the description and the tree. Empty fields are left out, so a bare node is an
// object with only its label; tags and connections are not part of this format.
QString MindMapService::exportToJson() const
{
    using namespace exports_text;
    // Each member starts on its own line; `open` tells whether the enclosing object or array
    // has a member yet, to put the comma after the previous one.
    QString out;
    std::vector<bool> open;
    const auto member = [&](int indent, QStringView key) {
        if (open.back())
            out += u',';
        open.back() = true;
        out += u'\n';
        out += QString(2 * qsizetype(indent), u' ');
        // A null key marks an array element, which has no name: the child objects below are
        // started with `{}` as key.
        if (!key.isNull()) {
            appendJsonString(out, key);
            out += u": ";
        }
    };
    const auto stringMember = [&](int indent, QStringView key, QStringView value) {
        member(indent, key);
        appendJsonString(out, value);
    };

    out += u'{';
    open.push_back(false);
    stringMember(1, u"title", m_data.title);
    if (!m_data.description.isEmpty())
        stringMember(1, u"description", m_data.description);
    // Only the key is written here; the opening brace of its object comes from the walk's first
    // enter call.
    member(1, u"root");

    // A node at tree depth d is an object at indent 1 + 2d (its members one deeper); its
    // children array is at 2 + 2d.
    walkTree(
        m_data,
        [&](const MindMapNode& node, int depth, const QList<const MindMapNode*>& children) {
            // A child of the root (depth 1) gets 3, so its braces stand behind 6 spaces and its
            // members behind 8.
            const int at = 1 + 2 * depth;
            // The root already follows its key on the same line; only array elements need their
            // own comma and line.
            if (depth > 0)
                member(at, {});
            out += u'{';
            open.push_back(false);
            stringMember(at + 1, u"label", plainLabelOf(node.label));
            if (!node.emoji.isEmpty())
                stringMember(at + 1, u"emoji", node.emoji);
            if (node.isCompleted) {
                member(at + 1, u"completed");
                out += u"true";
            }
            // Notes may hold just a direction word such as `right`, which is layout data and not
            // something the user wrote, so it is skipped. `Right` with a capital is kept as a
            // note.
            if (!node.notes.isEmpty() && !isDirectionWord(node.notes))
                stringMember(at + 1, u"notes", node.notes);
            if (!node.textBlock.isEmpty())
                stringMember(at + 1, u"textBlock", node.textBlock);
            // Tests the children the walk will really visit, not childrenIds, so a list of missing
            // ids leaves no empty array behind.
            if (!children.isEmpty()) {
                member(at + 1, u"children");
                out += u'[';
                open.push_back(false);
            }
        },
        [&](const MindMapNode&, int depth, const QList<const MindMapNode*>& children) {
            // Closes in reverse what enter opened: first the array, then the object. The test on
            // `children` must stay the same as in enter, or brackets and the `open` stack would
            // stop matching.
            const int at = 1 + 2 * depth;
            if (!children.isEmpty()) {
                open.pop_back();
                out += u'\n' + QString(2 * qsizetype(at + 1), u' ') + u']';
            }
            open.pop_back();
            out += u'\n' + QString(2 * qsizetype(at), u' ') + u'}';
        });

    out += u"\n}";
    return out;
}

// Writes a heading, the tree as a nested bullet list and then the connections. Titles and labels
// go out as they stand, without escaping.
QString MindMapService::exportToMarkdown() const
{
    using namespace exports_text;
    QString out;
    const auto line = [&out](QStringView text) {
        out += text;
        out += u'\n';
    };
    line(QStringLiteral("# ") + m_data.title);
    line(u"");
    if (!m_data.description.isEmpty()) {
        line(m_data.description);
        line(u"");
    }
    line(u"---");
    line(u"");

    walkTree(
        m_data,
        [&](const MindMapNode& node, int depth, const QList<const MindMapNode*>&) {
            const QString indent = indentOf(depth);
            QString head = indent + QStringLiteral("- ");
            if (node.isCompleted)
                head += u"[x] ";
            if (!node.emoji.isEmpty())
                head += node.emoji + u' ';
            head += plainLabelOf(node.label);
            line(head);
            // Each line of the block gets its own quote mark and indent, so that the whole block
            // stays inside its bullet's quote. The empty lines set the quote apart from the bullet
            // text and from what follows. At depth 1 a line starts with 2 + 2 spaces before the
            // `>`.
            if (!node.textBlock.isEmpty()) {
                line(u"");
                for (QStringView part : QStringView(node.textBlock).split(u'\n'))
                    line(indent + QStringLiteral("  > ") + part.toString());
                line(u"");
            }
            if (!node.notes.isEmpty() && !isDirectionWord(node.notes))
                line(indent + QStringLiteral("  > ") + node.notes);
            if (!node.tags.isEmpty())
                line(indent + QStringLiteral("  Tags: ") + node.tags.join(QStringLiteral(", ")));
        },
        [](const MindMapNode&, int, const QList<const MindMapNode*>&) {});

    // A map without connections gets no heading for them either.
    if (!m_data.connections.isEmpty()) {
        line(u"");
        line(u"## Connections");
        line(u"");
        // A connection may outlive one of its nodes; it is still listed, with `Unknown` in place
        // of the missing label.
        const auto labelOf = [this](const QString& id) {
            const MindMapNode* node = m_data.node(id);
            return node ? plainLabelOf(node->label) : QStringLiteral("Unknown");
        };
        for (const NodeConnection& connection : m_data.connections) {
            line(QStringLiteral("- **") + labelOf(connection.sourceNodeId) + QStringLiteral("** ") +
                 QString(connectionTypeName(connection.type)) + QStringLiteral(" **") +
                 labelOf(connection.targetNodeId) + QStringLiteral("**"));
            if (!connection.label.isEmpty())
                line(QStringLiteral("  - ") + connection.label);
        }
    }
    return out;
}

// Only the title and the node labels are carried over; both pass through escapeXml, as the labels
// end up in attributes.
QString MindMapService::exportToOpml() const
{
    using namespace exports_text;
    QString out;
    out += u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           u"<opml version=\"2.0\">\n"
           u"  <head><title>";
    out += escapeXml(m_data.title);
    out += u"</title></head>\n"
           u"  <body>\n";
    walkTree(
        m_data,
        [&](const MindMapNode& node, int depth, const QList<const MindMapNode*>&) {
            // The root's outline sits inside `<body>`, two levels into the document, so depth 0
            // starts after 4 spaces.
            out += indentOf(depth + 2);
            out += u"<outline text=\"";
            out += escapeXml(plainLabelOf(node.label));
            // Decided by childrenIds and not by the children walked: a node whose listed children
            // are all missing gets an opening and a closing tag with nothing between.
            out += node.childrenIds.isEmpty() ? u"\"/>\n" : u"\">\n";
        },
        [&](const MindMapNode& node, int depth, const QList<const MindMapNode*>&) {
            // Must be the same condition as in enter, or an opened outline would stay unclosed.
            if (!node.childrenIds.isEmpty()) {
                out += indentOf(depth + 2);
                out += u"</outline>\n";
            }
        });
    out += u"  </body>\n"
           u"</opml>\n";
    return out;
}

// Writes the title, an empty line, then one indented line per node with its text block two spaces
// deeper. Emoji, notes, tags, completion and connections are left out.
QString MindMapService::exportToPlainText() const
{
    using namespace exports_text;
    QString out = m_data.title + QStringLiteral("\n\n");
    walkTree(
        m_data,
        [&](const MindMapNode& node, int depth, const QList<const MindMapNode*>&) {
            const QString indent = indentOf(depth);
            out += indent + plainLabelOf(node.label) + u'\n';
            if (node.textBlock.isEmpty())
                return;
            for (QStringView part : QStringView(node.textBlock).split(u'\n'))
                out += indent + QStringLiteral("  ") + part.toString() + u'\n';
        },
        [](const MindMapNode&, int, const QList<const MindMapNode*>&) {});
    return out;
}

// The full text form does not use walkTree; writeMirel gets the whole map.
QString MindMapService::exportToMirel() const
{
    return writeMirel(m_data);
}

} // namespace tavora::mindmap
