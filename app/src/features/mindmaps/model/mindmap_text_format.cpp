// Escapes: "\\" backslash, "\n", "\r", "\0" NUL, "\e" nothing (guards a leading character that
// would read as structure), and a backslash before any other character stands for it.

#include "src/features/mindmaps/model/mindmap_text_format.h"

#include <QList>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace tavora::mindmap {

namespace mirel_text {
namespace {

// Separates the shown text of a label from its formatting data. The writer cuts a label at this
// marker and the reader puts it back, so both must use the same value.
const QString kSpansMarker = QString(QChar(u'\0')) + QStringLiteral("SPANS:");

// The result holds no raw line break, so a value stays on its single line. The characters in extra
// are those with a meaning where the text will stand, and they get a backslash too: with a comma
// in extra, "a,b" becomes "a\,b".
QString escaped(QStringView text, QStringView extra = {})
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\')
            out += u"\\\\";
        else if (c == u'\n')
            out += u"\\n";
        else if (c == u'\r')
            out += u"\\r";
        else if (c == QChar(u'\0'))
            out += u"\\0";
        else {
            if (extra.contains(c))
                out += u'\\';
            out += c;
        }
    }
    return out;
}

// Reverses escaped() without needing to know which extra characters were used, because a backslash
// before an ordinary character just yields that character.
QString unescaped(QStringView text)
{
    if (!text.contains(u'\\'))
        return text.toString();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A lone backslash at the very end has nothing to escape and is kept as it is.
        if (c != u'\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        // The index moves past the escaped character, so the second of two backslashes is not
        // taken for the start of another escape. An "e" matches no branch and adds nothing.
        const QChar next = text[++i];
        if (next == u'n')
            out += u'\n';
        else if (next == u'r')
            out += u'\r';
        else if (next == u'0')
            out += QChar(u'\0');
        else if (next != u'e')
            out += next;
    }
    return out;
}

// Index of the first `sep` not preceded by an escaping backslash, or -1.
qsizetype findUnescaped(QStringView text, QStringView sep, qsizetype from = 0)
{
    // Stepping over pairs tells an escaped separator from one that follows an escaped backslash:
    // in "a\\: b" the two backslashes are one pair, and the ": " at index 3 is found. The starting
    // index must not lie inside a pair.
    for (qsizetype i = from; i + sep.size() <= text.size(); ++i) {
        if (text[i] == u'\\') {
            ++i;
            continue;
        }
        if (text.sliced(i).startsWith(sep))
            return i;
    }
    return -1;
}

// Gives at least one part, so an empty text yields one empty part. The parts are views into the
// given text, still escaped, and a caller unescapes each one after the split, not before.
QList<QStringView> splitUnescaped(QStringView text, QStringView sep)
{
    QList<QStringView> parts;
    qsizetype start = 0;
    for (qsizetype at = findUnescaped(text, sep); at >= 0; at = findUnescaped(text, sep, start)) {
        parts.append(text.sliced(start, at - start));
        start = at + sep.size();
    }
    parts.append(text.sliced(start));
    return parts;
}

// A key of an indented "key: value" line; a leading space would read as indentation.
QString keyText(const QString& key)
{
    // With each colon of the key escaped, the first plain ": " on the line is the end of the key,
    // whatever the key contains.
    const QString text = escaped(key, u":");
    return text.startsWith(u' ') ? QStringLiteral("\\e") + text : text;
}

QString real(double value)
{
    return QString::fromStdString(formatReal(value));
}

// A non-finite real is left out, as if it were its default.
bool differs(double value, double def)
{
    // NaN differs from every number, itself included, so without the finite test it would be
    // written out.
    return std::isfinite(value) && value != def;
}

// A root label starting like structure, or empty, would change how the node lines read.
QString rootLineText(const QString& shown)
{
    const QString text = escaped(shown);
    // The root has no bracketed word in front, so its text begins the line. An empty label would
    // leave a blank line, which the reader skips; it would then meet the indented node-id line
    // first and give up. The "\e" in front disappears again on reading.
    if (text.isEmpty() || text.front().isSpace() || text.front() == u'-' || text.front() == u'[' ||
        text.front() == u'>')
        return QStringLiteral("\\e") + text;
    return text;
}

std::optional<double> finiteReal(QStringView text)
{
    bool ok = false;
    // The conversion also accepts words such as "inf" and "nan", so its success alone is not
    // enough.
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

// A plain item of a metadata value: a backslash marks a text, else the words and numbers
// are typed.
Json scalarValue(QStringView raw)
{
    // This test comes first, so that a guarded word stays a text: "\etrue" gives the text "true",
    // while "true" gives the boolean.
    if (raw.contains(u'\\'))
        return Json(unescaped(raw).toStdString());
    if (raw == u"true" || raw == u"false")
        return Json(raw == u"true");
    if (raw == u"null")
        return Json();
    bool ok = false;
    // Whole numbers are tried before reals, so that 5 comes back as an integer and not as a real.
    const qlonglong whole = raw.toLongLong(&ok);
    if (ok)
        return Json(std::int64_t(whole));
    // finiteReal trims by itself, so the comparison with the trimmed form keeps " 1.5" a text with
    // its space.
    if (const std::optional<double> value = finiteReal(raw); value && raw == raw.trimmed())
        return Json(*value);
    return Json(raw.toString().toStdString());
}

// Asks the reader's own function whether a text would come back as another type, so the writer's
// guard follows scalarValue if its rules change. An empty text counts as well and is written as
// "\e".
bool looksTyped(QStringView text)
{
    return text.isEmpty() || !scalarValue(text).is_string();
}

// The characters that structure a list or an object; inside one they are escaped in texts and
// keys.
const QString kValueSpecials = QStringLiteral(",[]{}:");

void appendValue(QString& out, const Json& value, int depth)
{
    if (value.is_string()) {
        // At depth 0 a text runs to the end of its line, so commas and brackets in it need no
        // escape. Deeper down they would end the item too early.
        const QString text = escaped(QString::fromStdString(value.get<std::string>()),
                                     depth == 0 ? QStringView() : QStringView(kValueSpecials));
        // looksTyped is asked first because it is true for an empty text, on which front() must
        // not be called. A top-level text starting with a bracket or brace gets the guard too, or
        // it would be read as a list or object.
        if (looksTyped(text) || (depth == 0 && (text.front() == u'[' || text.front() == u'{')))
            out += u"\\e";
        out += text;
    } else if (value.is_boolean()) {
        out += value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    } else if (value.is_number_integer()) {
        // The integer test is true for unsigned numbers as well, so they are told apart here;
        // reading a large one as signed would print a wrong number.
        out += value.is_number_unsigned() ? QString::number(value.get<std::uint64_t>())
                                          : QString::number(value.get<std::int64_t>());
    } else if (value.is_number_float()) {
        out += real(value.get<double>());
    } else if (value.is_array() && depth < kMaxMirelValueDepth) {
        // Items are joined by a comma and one space, exactly the token that ValueReader expects
        // between them.
        out += u'[';
        bool first = true;
        for (const Json& item : value) {
            if (!first)
                out += u", ";
            first = false;
            appendValue(out, item, depth + 1);
        }
        out += u']';
    } else if (value.is_object() && depth < kMaxMirelValueDepth) {
        out += u'{';
        bool first = true;
        for (const auto& [key, item] : value.items()) {
            if (!first)
                out += u", ";
            first = false;
            out += escaped(QString::fromStdString(key), kValueSpecials);
            out += u": ";
            appendValue(out, item, depth + 1);
        }
        out += u'}';
    } else {
        // Besides null itself, this takes lists and objects that stand at kMaxMirelValueDepth. The
        // reader refuses only what lies deeper than that, so it can read whatever depth is written
        // here.
        out += u"null";
    }
}

// Builds the whole text in m_out, line by line. It keeps only a reference to the map, which has to
// outlive it, and run() is meant for one call per object, since a second would append to the first
// text.
class Writer {
public:
    explicit Writer(const MindMapData& map) : m_map(map) {}

    QString run()
    {
        const MindMapData& map = m_map;
        // The reader compares the first line with this header and rejects the text if it differs.
        line(QString(kMirelHeader));
        line(QStringLiteral("map-id: ") + escaped(map.id));
        line(QStringLiteral("title: ") + escaped(map.title));
        if (!map.description.isEmpty())
            line(QStringLiteral("description: ") + escaped(map.description));
        line(QStringLiteral("created: ") + map.createdAt.toIsoText());
        line(QStringLiteral("modified: ") + map.modifiedAt.toIsoText());
        writeTheme();
        // The heading is written only when entries follow. The reader takes indented lines as
        // entries of the last heading, hence the two spaces in front of each key.
        if (map.tags.size() > 0) {
            line(u"");
            line(u"tag-palette:");
            for (const auto& [name, colour] : map.tags)
                line(QStringLiteral("  ") + keyText(name) + QStringLiteral(": ") + escaped(colour));
        }
        if (map.metadata.is_object() && !map.metadata.empty()) {
            line(u"");
            line(u"metadata:");
            for (const auto& [key, value] : map.metadata.items()) {
                QString text = QStringLiteral("  ") + keyText(QString::fromStdString(key)) +
                               QStringLiteral(": ");
                appendValue(text, value, 0);
                line(text);
            }
        }
        line(u"");
        // Ends the header part. The reader needs this line even when no theme, palette or metadata
        // was written.
        line(u"---");
        line(u"");
        writeNodes();
        if (!map.connections.isEmpty()) {
            line(u"");
            line(u"---connections");
            line(u"");
            for (const NodeConnection& c : map.connections)
                writeConnection(c);
        }
        return m_out;
    }

private:
    void line(QStringView text)
    {
        m_out += text;
        m_out += u'\n';
    }

    void writeTheme()
    {
        const MindMapStyle& s = m_map.defaultStyle;
        // Only values that differ from a default-built style are written. The reader starts from
        // the same defaults, so a missing line restores the value; changing a default therefore
        // changes how existing texts read.
        const MindMapStyle d;
        QStringList due;
        if (s.themeName != d.themeName)
            due << QStringLiteral("  name: ") + escaped(s.themeName);
        if (s.primaryColor != d.primaryColor)
            due << QStringLiteral("  primary: ") + escaped(s.primaryColor);
        if (s.accentColor != d.accentColor)
            due << QStringLiteral("  accent: ") + escaped(s.accentColor);
        if (s.backgroundColor != d.backgroundColor)
            due << QStringLiteral("  background: ") + escaped(s.backgroundColor);
        if (s.textColor != d.textColor)
            due << QStringLiteral("  text: ") + escaped(s.textColor);
        if (s.layoutType != d.layoutType)
            due << QStringLiteral("  layout: ") + QString(layoutTypeName(s.layoutType));
        if (!s.showConnectionLabels)
            due << QStringLiteral("  connection-labels: false");
        if (!s.enableAnimations)
            due << QStringLiteral("  animations: false");
        // The lines were collected first so that no "theme:" heading appears with nothing under
        // it.
        if (due.isEmpty())
            return;
        line(u"");
        line(u"theme:");
        for (const QString& text : due)
            line(text);
    }

    // Depth-first without recursion, so that a deep tree cannot exhaust the stack; a node met
    // twice (a broken child list) is written once.
    void writeNodes()
    {
        struct Item {
            const MindMapNode* node;
            int depth;
        };
        std::vector<Item> stack{{&m_map.rootNode(), 0}};
        QSet<QString> seen;
        bool first = true;
        while (!stack.empty()) {
            const Item item = stack.back();
            stack.pop_back();
            // Tested when a node is taken off the stack, because a node listed twice can lie on it
            // twice before its first turn comes.
            if (seen.contains(item.node->id))
                continue;
            seen.insert(item.node->id);
            if (!first)
                line(u"");
            first = false;
            writeNode(*item.node, item.depth);
            const QStringList& children = item.node->childrenIds;
            // Pushed from last to first, so that the first child comes off the stack first. For
            // children "a" and "b", the whole branch of "a" is written before "b". Ids without a
            // node are passed over.
            for (qsizetype i = children.size() - 1; i >= 0; --i)
                if (const MindMapNode* child = m_map.node(children[i]))
                    stack.push_back({child, item.depth + 1});
        }
    }

    void writeNode(const MindMapNode& node, int depth)
    {
        const QString indent(2 * depth, u' ');
        const QString at = indent + QStringLiteral("  ");
        // Only the part before the marker goes on the node's own line; the formatting data follows
        // as the "spans" field at the end of the block.
        const qsizetype marker = node.label.indexOf(kSpansMarker);
        const QString shown = marker < 0 ? node.label : node.label.left(marker);
        if (depth == 0) {
            line(rootLineText(shown));
        } else {
            // The reader skips this word, and notes also have a line of their own, so nothing is
            // lost when the fallback "right" is written.
            const QString direction =
                isDirectionWord(node.notes) ? node.notes : QStringLiteral("right");
            line(indent + u'[' + direction + QStringLiteral("] ") + escaped(shown));
        }
        const auto field = [&](const char* key, const QString& value) {
            line(at + QLatin1String(key) + QStringLiteral(": ") + value);
        };
        field("node-id", escaped(node.id));
        // A non-finite coordinate, which no reader accepts, counts as unset.
        if (node.xPosition && std::isfinite(*node.xPosition)) {
            // The reader wants two numbers, so a missing or non-finite y is written as 0: a node
            // with x 5 and no y becomes 5 and 0.
            const double y = node.yPosition.value_or(0.0);
            field("position", real(*node.xPosition) + u' ' + real(std::isfinite(y) ? y : 0.0));
        }
        if (!node.notes.isEmpty())
            field("notes", escaped(node.notes));
        if (!node.emoji.isEmpty())
            field("emoji", escaped(node.emoji));
        const NodeStyle& s = node.style;
        // As with the theme, only what differs from a default-built style is written, and the
        // reader starts each node from those defaults.
        const NodeStyle d;
        QStringList words;
        if (s.isBold)
            words << QStringLiteral("bold");
        if (s.isItalic)
            words << QStringLiteral("italic");
        if (s.isUnderline)
            words << QStringLiteral("underline");
        if (s.isStrikethrough)
            words << QStringLiteral("strikethrough");
        if (!words.isEmpty())
            field("style", words.join(u' '));
        if (s.backgroundColor != d.backgroundColor)
            field("bg", escaped(s.backgroundColor));
        if (s.textColor != d.textColor)
            field("fg", escaped(s.textColor));
        if (s.borderColor != d.borderColor)
            field("border", escaped(s.borderColor));
        if (differs(s.borderWidth, d.borderWidth))
            field("border-width", real(s.borderWidth));
        if (differs(s.fontSize, d.fontSize))
            field("font-size", real(s.fontSize));
        if (s.fontFamily != d.fontFamily)
            field("font-family", escaped(s.fontFamily));
        if (s.shape != d.shape)
            field("shape", QString(nodeShapeName(s.shape)));
        if (differs(s.width, d.width))
            field("width", real(s.width));
        if (differs(s.height, d.height))
            field("height", real(s.height));
        if (differs(s.opacity, d.opacity))
            field("opacity", real(s.opacity));
        if (!node.tags.isEmpty()) {
            // The comma inside a tag is escaped because the tags are joined and split at ", ". A
            // tag "a, b" is written as "a\, b" and stays one tag.
            QStringList tags;
            for (const QString& tag : node.tags)
                tags << escaped(tag, u",");
            field("tags", tags.join(u", "));
        }
        if (node.priority != 0)
            field("priority", QString::number(node.priority));
        // These two flags are bare words without a value; when the line is absent the flag is off.
        if (node.isCompleted)
            line(at + QStringLiteral("completed"));
        if (node.isFolded)
            line(at + QStringLiteral("folded"));
        // Only directions that are switched on are listed, separated by spaces, so a space inside
        // a name is escaped.
        QStringList folded;
        for (const auto& [direction, on] : node.foldedDirections)
            if (on)
                folded << escaped(direction, u" ");
        if (!folded.isEmpty())
            field("folded-dirs", folded.join(u' '));
        if (node.assignedTo && !node.assignedTo->isEmpty())
            field("assign", escaped(*node.assignedTo));
        if (node.dueDate)
            field("due", node.dueDate->toIsoText());
        // One line of output per line of the block, each marked with "> ". Empty lines inside the
        // block are kept as marked lines, as a plain blank line would be skipped by the reader.
        if (!node.textBlock.isEmpty())
            for (const QStringView part : QStringView(node.textBlock).split(u'\n'))
                line(at + QStringLiteral("> ") + escaped(part));
        // The marker itself is left out and added again on reading. An empty remainder is still
        // written, so that a label ending in the marker comes back the same.
        if (marker >= 0)
            field("spans", escaped(QStringView(node.label).sliced(marker + kSpansMarker.size())));
    }

    void writeConnection(const NodeConnection& c)
    {
        const NodeConnection d(NodeConnection::Fields{});
        // Must be the first field, because the reader opens a new connection at "conn-id" and
        // gives the following fields to it.
        line(QStringLiteral("  conn-id: ") + escaped(c.id));
        line(QStringLiteral("  from: ") + escaped(c.sourceNodeId));
        line(QStringLiteral("  to: ") + escaped(c.targetNodeId));
        const MindMapNode* from = m_map.node(c.sourceNodeId);
        const MindMapNode* to = m_map.node(c.targetNodeId);
        // A note for people looking at the text; the reader skips lines that start with "#". It is
        // left out when either end has no node in the map.
        if (from && to)
            line(QStringLiteral("  # \"") + escaped(from->plainLabel()) +
                 QStringLiteral("\" -> \"") + escaped(to->plainLabel()) + u'"');
        if (c.type != d.type)
            line(QStringLiteral("  type: ") + QString(connectionTypeName(c.type)));
        if (c.color != d.color)
            line(QStringLiteral("  color: ") + escaped(c.color));
        if (!c.label.isEmpty())
            line(QStringLiteral("  label: ") + escaped(c.label));
        if (c.arrowStyle != d.arrowStyle)
            line(QStringLiteral("  arrow: ") + QString(arrowStyleName(c.arrowStyle)));
        if (c.linePattern != d.linePattern)
            line(QStringLiteral("  pattern: ") + QString(linePatternName(c.linePattern)));
        if (c.labelMode != d.labelMode)
            line(QStringLiteral("  label-mode: ") + QString(labelModeName(c.labelMode)));
        if (differs(c.labelPosition, d.labelPosition))
            line(QStringLiteral("  label-pos: ") + real(c.labelPosition));
        if (differs(c.labelOffset, d.labelOffset))
            line(QStringLiteral("  label-offset: ") + real(c.labelOffset));
        if (c.labelTextColor != d.labelTextColor)
            line(QStringLiteral("  label-fg: ") + escaped(c.labelTextColor));
        if (c.labelBackgroundColor != d.labelBackgroundColor)
            line(QStringLiteral("  label-bg: ") + escaped(c.labelBackgroundColor));
        line(u"");
    }

    const MindMapData& m_map;
    QString m_out;
};

// ---- reading ----

// A metadata value's text form, read back; none when it is not one.
class ValueReader {
public:
    explicit ValueReader(QStringView text) : m_text(text) {}

    std::optional<Json> readWhole()
    {
        std::optional<Json> value = read(0);
        // Text left over means this was no complete value: "[1] x" reads as a list and then fails
        // here, so that the caller can take the whole as plain text.
        if (!value || m_at != m_text.size())
            return std::nullopt;
        return value;
    }

private:
    std::optional<Json> read(int depth)
    {
        // Limits the recursion, so that a long run of opening brackets cannot exhaust the stack.
        if (depth > kMaxMirelValueDepth)
            return std::nullopt;
        if (m_at < m_text.size() && m_text[m_at] == u'[') {
            ++m_at;
            Json list = Json::array();
            // The empty list needs its own test, since the loop would read an empty text in front
            // of the bracket and return a list with one item.
            if (take(u"]"))
                return list;
            while (true) {
                std::optional<Json> item = read(depth + 1);
                if (!item)
                    return std::nullopt;
                list.push_back(std::move(*item));
                if (take(u"]"))
                    return list;
                if (!take(u", "))
                    return std::nullopt;
            }
        }
        if (m_at < m_text.size() && m_text[m_at] == u'{') {
            ++m_at;
            Json object = Json::object();
            if (take(u"}"))
                return object;
            while (true) {
                // Colons in keys are escaped by the writer, so the first plain ": " ends the key.
                // The cursor then moves two characters on, over the colon and the space.
                const qsizetype colon = findUnescaped(m_text, u": ", m_at);
                if (colon < 0)
                    return std::nullopt;
                const QStringView key = m_text.sliced(m_at, colon - m_at);
                m_at = colon + 2;
                std::optional<Json> item = read(depth + 1);
                if (!item)
                    return std::nullopt;
                // When a key is repeated, the later value replaces the earlier one.
                object[unescaped(key).toStdString()] = std::move(*item);
                if (take(u"}"))
                    return object;
                if (!take(u", "))
                    return std::nullopt;
            }
        }
        const qsizetype start = m_at;
        // Mirrors the writer: a plain value at the top takes the rest of the line, commas
        // included, while a nested one stops at a comma or a closing mark.
        if (depth == 0) {
            m_at = m_text.size();
        } else {
            while (m_at < m_text.size() && !QStringView(u",]}").contains(m_text[m_at]))
                m_at += m_text[m_at] == u'\\' ? 2 : 1;
            // A backslash as the very last character moves the position one past the end; without
            // this bound the slices that follow would be out of range.
            m_at = std::min(m_at, m_text.size());
        }
        return scalar(m_text.sliced(start, m_at - start));
    }

    static Json scalar(QStringView raw) { return scalarValue(raw); }

    // Advances only on a match, so a failed call leaves the position free for the next
    // alternative.
    bool take(QStringView token)
    {
        if (!m_text.sliced(m_at).startsWith(token))
            return false;
        m_at += token.size();
        return true;
    }

    QStringView m_text;
    qsizetype m_at = 0;
};

Json metadataValue(QStringView raw)
{
    // A malformed list or object is kept as text instead of being dropped: "[1, 2" lacks its
    // bracket and becomes just that string.
    if (std::optional<Json> value = ValueReader(raw).readWhole())
        return std::move(*value);
    return Json(unescaped(raw).toStdString());
}

// Counts spaces only, so a line indented with a tab counts as not indented.
qsizetype indentOf(QStringView line)
{
    qsizetype n = 0;
    while (n < line.size() && line[n] == u' ')
        ++n;
    return n;
}

// "key: value" split at the first unescaped ": "; none without one.
std::optional<std::pair<QStringView, QStringView>> keyValue(QStringView text)
{
    // The space belongs to the separator. A heading such as "theme:" is therefore no pair, while
    // "notes: " is one with an empty value.
    const qsizetype at = findUnescaped(text, u": ");
    if (at < 0)
        return std::nullopt;
    return std::pair(text.first(at), text.sliced(at + 2));
}

template <typename E, typename F>
E enumOr(QStringView name, F fromName, E def)
{
    // An unknown name leaves the given value in place and does not make the reading fail.
    return fromName(name.trimmed()).value_or(def);
}

// A node while its lines are still being read. The parent is held as an index because ids may yet
// be replaced and the vector may move its elements as it grows; the root keeps -1.
struct PendingNode {
    MindMapNode node;
    qsizetype parent = -1; // index into the read nodes
    QString spans;
    // Tells an empty "spans" line, which still brings the marker back, from no such line at all.
    bool hasSpans = false;
    QStringList textLines;
    bool hasText = false;
};

// Applies one attribute line. Unknown keys are ignored, so additional fields do not stop the
// reading, and for most fields a repeated line replaces the earlier one.
void applyNodeField(PendingNode& p, QStringView key, QStringView value)
{
    MindMapNode& n = p.node;
    NodeStyle& s = n.style;
    if (key == u"node-id") {
        n.id = unescaped(value);
    } else if (key == u"position") {
        const QList<QStringView> parts = value.trimmed().split(u' ', Qt::SkipEmptyParts);
        // Both numbers are needed: one number, three numbers or an unreadable one leave the
        // position as it was.
        const std::optional<double> x = parts.size() == 2 ? finiteReal(parts[0]) : std::nullopt;
        const std::optional<double> y = parts.size() == 2 ? finiteReal(parts[1]) : std::nullopt;
        if (x && y) {
            n.xPosition = boundedCoordinate(x);
            n.yPosition = boundedCoordinate(y);
        }
    } else if (key == u"notes") {
        n.notes = unescaped(value);
    } else if (key == u"emoji") {
        n.emoji = unescaped(value);
    } else if (key == u"style") {
        for (const QStringView word : value.split(u' ', Qt::SkipEmptyParts)) {
            // Words are added to those already set, so an unknown word does no harm and a second
            // style line does not clear the first.
            s.isBold |= word == u"bold";
            s.isItalic |= word == u"italic";
            s.isUnderline |= word == u"underline";
            s.isStrikethrough |= word == u"strikethrough";
        }
    } else if (key == u"bg") {
        s.backgroundColor = unescaped(value);
    } else if (key == u"fg") {
        s.textColor = unescaped(value);
    } else if (key == u"border") {
        s.borderColor = unescaped(value);
    } else if (key == u"border-width") {
        // A number that cannot be read keeps the present value, at first the default; the other
        // sizes below follow the same rule.
        s.borderWidth = finiteReal(value).value_or(s.borderWidth);
    } else if (key == u"font-size") {
        s.fontSize = finiteReal(value).value_or(s.fontSize);
    } else if (key == u"font-family") {
        s.fontFamily = unescaped(value);
    } else if (key == u"shape") {
        s.shape = enumOr(value, nodeShapeFromName, s.shape);
    } else if (key == u"width") {
        s.width = finiteReal(value).value_or(s.width);
    } else if (key == u"height") {
        s.height = finiteReal(value).value_or(s.height);
    } else if (key == u"opacity") {
        s.opacity = finiteReal(value).value_or(s.opacity);
    } else if (key == u"tags") {
        // Cleared so that a later tags line replaces the earlier one. An empty value still gives
        // one empty tag, which matches what the writer puts out for a single empty tag.
        n.tags.clear();
        for (const QStringView tag : splitUnescaped(value, u", "))
            n.tags << unescaped(tag);
    } else if (key == u"priority") {
        bool ok = false;
        // Text that is no number, or one too large for an int, gives priority 0.
        const int priority = value.trimmed().toInt(&ok);
        n.priority = ok ? priority : 0;
    } else if (key == u"folded-dirs") {
        // Two spaces in a row produce an empty part, which is skipped. The directions listed are
        // the ones switched on, so each is stored as true.
        for (const QStringView direction : splitUnescaped(value, u" "))
            if (!direction.isEmpty())
                n.foldedDirections.insert(unescaped(direction), true);
    } else if (key == u"assign") {
        n.assignedTo = unescaped(value);
    } else if (key == u"due") {
        n.dueDate = Timestamp::parse(value.trimmed());
    } else if (key == u"spans") {
        // Kept apart from the label until all lines are read, so that a repeated line replaces the
        // data instead of adding a second marker.
        p.spans = unescaped(value);
        p.hasSpans = true;
    }
}

// Follows the rules of applyNodeField: unknown keys are ignored, and unreadable names or numbers
// leave the present value. Whether both ends are known is decided later, when the record is
// finished.
void applyConnectionField(NodeConnection::Fields& c, QStringView key, QStringView value)
{
    if (key == u"conn-id")
        c.id = unescaped(value);
    else if (key == u"from")
        c.sourceNodeId = unescaped(value);
    else if (key == u"to")
        c.targetNodeId = unescaped(value);
    else if (key == u"type")
        c.type = enumOr(value, connectionTypeFromName, c.type);
    else if (key == u"color")
        c.color = unescaped(value);
    else if (key == u"label")
        c.label = unescaped(value);
    else if (key == u"arrow")
        c.arrowStyle = enumOr(value, arrowStyleFromName, c.arrowStyle);
    else if (key == u"pattern")
        c.linePattern = enumOr(value, linePatternFromName, c.linePattern);
    else if (key == u"label-mode")
        c.labelMode = enumOr(value, labelModeFromName, c.labelMode);
    else if (key == u"label-pos")
        c.labelPosition = finiteReal(value).value_or(c.labelPosition);
    else if (key == u"label-offset")
        c.labelOffset = finiteReal(value).value_or(c.labelOffset);
    else if (key == u"label-fg")
        c.labelTextColor = unescaped(value);
    else if (key == u"label-bg")
        c.labelBackgroundColor = unescaped(value);
}

// Starts from the default style, so only the named settings change. The two switches are turned
// off by the word "false" alone; other text turns them on.
void applyThemeField(MindMapStyle& s, QStringView key, QStringView value)
{
    if (key == u"name")
        s.themeName = unescaped(value);
    else if (key == u"primary")
        s.primaryColor = unescaped(value);
    else if (key == u"accent")
        s.accentColor = unescaped(value);
    else if (key == u"background")
        s.backgroundColor = unescaped(value);
    else if (key == u"text")
        s.textColor = unescaped(value);
    else if (key == u"layout")
        s.layoutType = enumOr(value, layoutTypeFromName, s.layoutType);
    else if (key == u"connection-labels")
        s.showConnectionLabels = value.trimmed() != u"false";
    else if (key == u"animations")
        s.enableAnimations = value.trimmed() != u"false";
}

// Works in stages: header, nodes, connections, then ids and links. It returns nothing when the
// text is too long, the first line or the "---" is missing, there is no node, the first node is
// indented, or there are too many nodes or connections. Other lines it cannot use are skipped.
std::optional<MindMapData> read(QStringView text, const Timestamp& now)
{
    if (text.size() > kMaxMirelChars)
        return std::nullopt;
    if (text.startsWith(QChar(0xFEFF))) // a byte-order mark left by an editor
        text = text.sliced(1);
    // The lines are views into the text, and a carriage return at the end is cut off so that both
    // kinds of line ending read alike. One that belongs to a value is not touched, because the
    // writer escapes it.
    QList<QStringView> lines = text.split(u'\n');
    for (QStringView& l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    if (lines.isEmpty() || lines.front().trimmed() != kMirelHeader)
        return std::nullopt;

    MindMapData::Fields fields;
    // These stand when the lines for the two dates are missing; an unreadable date falls back to
    // the same moment.
    fields.createdAt = now;
    fields.modifiedAt = now;
    enum class Section { map, theme, palette, metadata } section = Section::map;
    qsizetype i = 1;
    for (; i < lines.size() && lines[i].trimmed() != u"---"; ++i) {
        const QStringView l = lines[i];
        if (l.trimmed().isEmpty())
            continue;
        // An unindented line closes the section before it, so any line that is not one of the
        // three headings leads back to the map's own fields.
        if (indentOf(l) == 0) {
            if (l == u"theme:")
                section = Section::theme;
            else if (l == u"tag-palette:")
                section = Section::palette;
            else if (l == u"metadata:")
                section = Section::metadata;
            else
                section = Section::map;
        }
        // For the map's own fields the indentation is kept, so an indented "title: " does not
        // match. Inside a section it is removed first, since it only shows that the line belongs
        // there.
        const auto kv = keyValue(section == Section::map ? l : l.sliced(indentOf(l)));
        if (!kv)
            continue;
        const auto [key, value] = *kv;
        switch (section) {
        case Section::map:
            if (key == u"map-id")
                fields.id = unescaped(value);
            else if (key == u"title")
                fields.title = unescaped(value);
            else if (key == u"description")
                fields.description = unescaped(value);
            else if (key == u"created")
                fields.createdAt = Timestamp::parse(value.trimmed()).value_or(now);
            else if (key == u"modified")
                fields.modifiedAt = Timestamp::parse(value.trimmed()).value_or(now);
            break;
        case Section::theme:
            applyThemeField(fields.defaultStyle, key, value);
            break;
        case Section::palette:
            // Palette entries beyond the limit are dropped, while too many nodes make the whole
            // reading fail.
            if (fields.tags.size() < kMaxNodes)
                fields.tags.insert(unescaped(key), unescaped(value));
            break;
        case Section::metadata:
            fields.metadata[unescaped(key).toStdString()] = metadataValue(value);
            break;
        }
    }
    // The loop ran to the end without meeting "---", so there is no node part to read.
    if (i == lines.size())
        return std::nullopt;

    // Nodes: `open` holds, per depth, the index of the node whose block is open there.
    std::vector<PendingNode> nodes;
    std::vector<qsizetype> open;
    for (++i; i < lines.size() && lines[i].trimmed() != u"---connections"; ++i) {
        const QStringView l = lines[i];
        if (l.trimmed().isEmpty())
            continue;
        const qsizetype indent = indentOf(l);
        const QStringView body = l.sliced(indent);
        if (nodes.empty()) {
            // The first line with text is the root, whatever it starts with, and it must stand at
            // the left edge.
            if (indent != 0)
                return std::nullopt;
            nodes.push_back({MindMapNode{.createdAt = now}});
            nodes.back().node.label = unescaped(body);
            open.push_back(0);
            continue;
        }
        if (body.startsWith(u'[')) {
            // Tested before adding, so exactly kMaxNodes nodes are accepted, the root among them.
            if (nodes.size() >= std::size_t(kMaxNodes))
                return std::nullopt;
            // The first "] " ends the direction word, and a later one belongs to the label. When
            // there is none, everything after the opening bracket is taken as the label.
            const qsizetype close = body.indexOf(u"] ");
            const QStringView label = close < 0 ? body.sliced(1) : body.sliced(close + 2);
            // The lower bound of 1 keeps the root open, and the upper one allows a single level
            // below the last node. With root and "a" open, 4 spaces give depth 2, a child of "a";
            // 2 spaces give 1, a sibling of "a"; 10 spaces give 5, held down to 2.
            const std::size_t depth = std::clamp<std::size_t>(indent / 2, 1, open.size());
            open.resize(depth);
            PendingNode p{MindMapNode{.createdAt = now}};
            p.node.label = unescaped(label);
            // Read after the list was shortened, when its last entry is the parent; the new node
            // then becomes the last entry itself.
            p.parent = open.back();
            nodes.push_back(std::move(p));
            open.push_back(qsizetype(nodes.size() - 1));
            continue;
        }
        // An attribute line belongs to the last node read.
        PendingNode& p = nodes.back();
        if (body == u"completed") {
            p.node.isCompleted = true;
        } else if (body == u"folded") {
            p.node.isFolded = true;
        } else if (body.startsWith(u">")) {
            // Tested before keyValue, so that a text line such as "> a: b" is not taken for a
            // field. A bare ">" is accepted as an empty line, in case the space after it was
            // trimmed away.
            p.textLines << unescaped(body.sliced(body.startsWith(u"> ") ? 2 : 1));
            p.hasText = true;
        } else if (const auto kv = keyValue(body)) {
            applyNodeField(p, kv->first, kv->second);
        }
    }
    if (nodes.empty())
        return std::nullopt;

    QList<NodeConnection> connections;
    std::optional<NodeConnection::Fields> pending;
    // Stores the open connection only if both ends are named, and then closes it. It can be called
    // with none open.
    const auto finish = [&] {
        if (pending && !pending->sourceNodeId.isEmpty() && !pending->targetNodeId.isEmpty())
            connections.append(NodeConnection(std::move(*pending)));
        pending.reset();
    };
    // If the node loop ended without finding "---connections", the index is already at the end and
    // this loop does nothing.
    for (++i; i < lines.size(); ++i) {
        const QStringView body = lines[i].trimmed();
        if (body.startsWith(u'#'))
            continue;
        const auto kv = keyValue(lines[i].sliced(indentOf(lines[i])));
        if (!kv)
            continue;
        if (kv->first == u"conn-id") {
            finish();
            // The record just finished is counted before another is opened, so exactly
            // kMaxConnections are accepted.
            if (connections.size() >= kMaxConnections)
                return std::nullopt;
            pending = NodeConnection::Fields{.createdAt = now};
        }
        // Fields that come before the first "conn-id" have no record to go to and are ignored.
        if (pending)
            applyConnectionField(*pending, kv->first, kv->second);
    }
    // The last connection has no further "conn-id" line to finish it.
    finish();

    // Ids: the root is always "root"; a missing, empty or repeated id gets a new one.
    QSet<QString> used;
    // Runs before the links are made, so parents and children refer to the final ids. The root
    // goes first, so another node calling itself "root" gets a new id. With a repeated id the
    // first node keeps it, and connections naming it lead to that node.
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        MindMapNode& n = nodes[k].node;
        if (k == 0)
            n.id = kRootId;
        else if (n.id.isEmpty() || used.contains(n.id))
            n.id = newUuidV4();
        used.insert(n.id);
        // Node blocks carry no dates, so both stamps of a node are the time of reading.
        n.modifiedAt = now;
        // Puts the label back together in the form it had before writing: shown text, marker,
        // formatting data.
        if (nodes[k].hasSpans)
            n.label += kSpansMarker + nodes[k].spans;
        if (nodes[k].hasText)
            n.textBlock = nodes[k].textLines.join(u'\n');
    }
    NodeMap map;
    map.reserve(qsizetype(nodes.size()));
    // Nodes are in reading order, so each child list gets the order of the text. This needs its
    // own pass before the nodes are moved into the map below.
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        PendingNode& p = nodes[k];
        if (p.parent >= 0) {
            p.node.parentId = nodes[std::size_t(p.parent)].node.id;
            nodes[std::size_t(p.parent)].node.childrenIds << p.node.id;
        }
    }
    for (PendingNode& p : nodes) {
        // Copied first, because the node it comes from is moved away in the next call.
        const QString id = p.node.id;
        map.insert(id, std::move(p.node));
    }
    fields.nodesMap = std::move(map);
    fields.connections = std::move(connections);
    MindMapData data(std::move(fields));
    data.repairTree();
    return data;
}

} // namespace
} // namespace mirel_text

QString writeMirel(const MindMapData& map)
{
    // The writer exists only for this call, so its reference to the map cannot outlast the map.
    return mirel_text::Writer(map).run();
}

// The result holds copies of all it takes from the text, so the caller may release the text
// afterwards. The given time stands in for dates that are missing or unreadable, which lets a
// caller get repeatable dates.
std::optional<MindMapData> readMirel(QStringView text, const Timestamp& now)
{
    return mirel_text::read(text, now);
}

} // namespace tavora::mindmap
