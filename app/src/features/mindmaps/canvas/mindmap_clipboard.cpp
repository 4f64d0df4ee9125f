/*
 * Turns branches of a mind map into a flat list of nodes, and that list into JSON bytes or an
 * indented text outline and back. Every builder here puts a parent before its children, with
 * parent as an index into the same list or -1 for the top of a branch; the readers rely on that
 * order to work out levels in one pass. Copying goes through clipOfBranches and then encodeClip or
 * outlineOfClip, while decodeClip and clipOfText rebuild a list from outside data. Limits on size,
 * count and depth are applied while reading, and truncated tells that nodes were left out.
 */
#include "mindmap_clipboard.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "src/core/json.h"

namespace tavora::mindmaps {

using mindmap::MindMapNode;
using mindmap::MindMapService;
using mindmap::NodeStyle;
using PasteNode = MindMapService::PasteNode;

namespace {

// decodeClip accepts only this exact text, so changing it makes clips already copied unreadable.
constexpr char kClipFormat[] = "tavora-mindmap-nodes";
constexpr int kClipVersion = 1;
// Farther than any place on the plane: a larger offset is not one a copy could make.
constexpr double kMaxClipOffset = 20000.0;
// Also the cap for a font family name.
constexpr qsizetype kMaxClipColourLength = 64;

// Nothing that could pose as the label's rich-text suffix or break a line.
QString cleanClipLabel(QStringView text)
{
    QString out;
    out.reserve(std::min<qsizetype>(text.size(), kMaxClipLabelLength));
    for (QChar c : text) {
        // Only kept characters count towards the limit. Trimming comes last, so the result may be
        // shorter than the limit.
        if (out.size() >= kMaxClipLabelLength)
            break;
        if (c.category() == QChar::Other_Control)
            continue;
        out.append(c);
    }
    return out.trimmed();
}

double clampClipNumber(double value, double low, double high, double fallback)
{
    // std::clamp would let a NaN through, so finiteness is tested first. A width of 1e12 becomes
    // 2000, while an infinite one becomes the default width.
    return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

NodeStyle saneClipStyle(NodeStyle s)
{
    // A default style supplies the fallback for each value that cannot be kept.
    const NodeStyle d;
    s.width = clampClipNumber(s.width, 10, 2000, d.width);
    s.height = clampClipNumber(s.height, 10, 2000, d.height);
    s.fontSize = clampClipNumber(s.fontSize, 4, 200, d.fontSize);
    s.borderWidth = clampClipNumber(s.borderWidth, 0, 50, d.borderWidth);
    s.opacity = clampClipNumber(s.opacity, 0, 1, d.opacity);
    // An overlong colour is emptied first, so that the checks below replace it with the default
    // just like one that came empty.
    for (QString* colour : {&s.backgroundColor, &s.textColor, &s.borderColor})
        if (colour->size() > kMaxClipColourLength)
            *colour = QString();
    if (s.backgroundColor.isEmpty())
        s.backgroundColor = d.backgroundColor;
    if (s.textColor.isEmpty())
        s.textColor = d.textColor;
    if (s.borderColor.isEmpty())
        s.borderColor = d.borderColor;
    s.fontFamily = s.fontFamily.left(kMaxClipColourLength);
    return s;
}

} // namespace

int NodeClip::topCount() const
{
    return int(
        std::count_if(nodes.begin(), nodes.end(), [](const PasteNode& n) { return n.parent < 0; }));
}

bool NodeClip::operator==(const NodeClip& other) const
{
    // Order counts: the same nodes listed in another order make a different clip.
    if (nodes.size() != other.nodes.size() || truncated != other.truncated)
        return false;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const PasteNode& a = nodes[i];
        const PasteNode& b = other.nodes[i];
        if (a.parent != b.parent || a.label != b.label || a.emoji != b.emoji ||
            a.style != b.style || a.offset != b.offset)
            return false;
    }
    return true;
}

NodeClip clipOfBranches(const MindMapService& service, const QStringList& ids)
{
    NodeClip clip;
    // Shared by all the ids, so no node is copied twice. If a parent comes before its own child in
    // ids, the child is skipped as a top; if the child comes first, it forms its own branch and
    // the parent's branch leaves it out.
    QSet<QString> seen;
    std::optional<QPointF> origin;
    for (const QString& top : ids) {
        if (seen.contains(top) || !service.getNode(top))
            continue;
        // The first id found sets the origin for all branches, so they keep their places relative
        // to each other. Tops at (300, 0) and (350, 20) get the offsets (0, 0) and (50, 20).
        if (!origin)
            origin = service.getNodeAbsolutePosition(top);
        // Pre-order by an explicit stack: a deep or odd tree cannot exhaust the call stack.
        struct Step {
            QString id;
            int parent;
        };
        QList<Step> stack{{top, -1}};
        while (!stack.isEmpty()) {
            const Step step = stack.takeLast();
            const MindMapNode* node = service.getNode(step.id);
            // Checked again on taking, because an id can be on the stack twice before its first
            // visit, and a child id may have no node.
            if (!node || seen.contains(step.id))
                continue;
            // Stopping midway leaves a usable clip, since the parent of every kept node is already
            // in the list.
            if (clip.nodes.size() >= kMaxClipNodes) {
                clip.truncated = true;
                return clip;
            }
            seen.insert(step.id);
            const int index = int(clip.nodes.size());
            clip.nodes.append(PasteNode{
                .parent = step.parent,
                .label = node->label,
                .emoji = node->emoji,
                .style = node->style,
                .offset = service.getNodeAbsolutePosition(step.id) - *origin,
            });
            // Pushed from last to first, so that takeLast yields the children in their own order.
            for (qsizetype i = node->childrenIds.size() - 1; i >= 0; --i)
                if (!seen.contains(node->childrenIds[i]))
                    stack.append({node->childrenIds[i], index});
        }
    }
    return clip;
}

QByteArray encodeClip(const NodeClip& clip)
{
    Json nodes = Json::array();
    for (const PasteNode& n : clip.nodes) {
        Json o = Json::object();
        o["parent"] = n.parent;
        // The label goes out as stored, rich-text suffix included. The keys must match those
        // decodeClip looks up.
        o["label"] = n.label.toStdString();
        o["emoji"] = n.emoji.toStdString();
        if (n.style)
            o["style"] = n.style->toJson();
        o["dx"] = n.offset.x();
        o["dy"] = n.offset.y();
        nodes.push_back(std::move(o));
    }
    Json root = Json::object();
    root["format"] = kClipFormat;
    root["version"] = kClipVersion;
    root["nodes"] = std::move(nodes);
    return QByteArray::fromStdString(dumpJson(root));
}

std::optional<NodeClip> decodeClip(QByteArrayView bytes)
{
    // Tested before parsing, so an oversized input costs no parsing work.
    if (bytes.size() > kMaxClipBytes)
        return std::nullopt;
    const std::optional<Json> parsed = tryParseJson(bytes);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    const auto format = parsed->find("format");
    const auto nodes = parsed->find("nodes");
    if (format == parsed->end() || *format != kClipFormat || nodes == parsed->end() ||
        !nodes->is_array())
        return std::nullopt;
    NodeClip clip;
    // Holds the level of the node at the same index in clip.nodes, so both must grow together.
    std::vector<int> depth;
    for (const Json& o : *nodes) {
        if (clip.nodes.size() >= kMaxClipNodes) {
            clip.truncated = true;
            break;
        }
        if (!o.is_object())
            return std::nullopt;
        PasteNode n;
        const auto parent = o.find("parent");
        // A missing or malformed parent or label rejects the whole clip, whereas a bad emoji,
        // style or offset only falls back to its default.
        if (parent == o.end() || !parent->is_number_integer())
            return std::nullopt;
        // Compared as 64 bits before narrowing, so 4294967296 is refused instead of turning into
        // 0. The third node may name only -1, 0 or 1, which rules out cycles and forward
        // references.
        const std::int64_t p = parent->get<std::int64_t>();
        if (p < -1 || p >= std::int64_t(clip.nodes.size()))
            return std::nullopt;
        n.parent = int(p);
        const int level = n.parent < 0 ? 0 : depth[size_t(n.parent)] + 1;
        if (level > kMaxClipDepth)
            n.parent = -1; // too deep: starts a branch of its own
        // A node cut loose counts as level 0, so its own children start again at level 1.
        depth.push_back(n.parent < 0 ? 0 : level);
        const auto label = o.find("label");
        if (label == o.end() || !label->is_string())
            return std::nullopt;
        // Only shortened, not passed through cleanClipLabel, which would drop the control
        // character that opens the rich-text suffix.
        n.label = QString::fromStdString(label->get<std::string>()).left(kMaxClipLabelLength);
        if (const auto emoji = o.find("emoji"); emoji != o.end() && emoji->is_string())
            n.emoji = cleanClipLabel(QString::fromStdString(emoji->get<std::string>())).left(16);
        if (const auto style = o.find("style"); style != o.end() && style->is_object()) {
            // A style that cannot be read costs the node its style, not the whole clip its nodes.
            try {
                n.style = saneClipStyle(NodeStyle::fromJson(*style));
            } catch (const std::exception&) {
                n.style.reset();
            }
        }
        double dx = 0, dy = 0;
        if (const auto x = o.find("dx"); x != o.end() && x->is_number())
            dx = clampClipNumber(x->get<double>(), -kMaxClipOffset, kMaxClipOffset, 0);
        if (const auto y = o.find("dy"); y != o.end() && y->is_number())
            dy = clampClipNumber(y->get<double>(), -kMaxClipOffset, kMaxClipOffset, 0);
        n.offset = QPointF(dx, dy);
        clip.nodes.append(std::move(n));
    }
    // An empty list counts as unreadable, so a returned clip has at least one node.
    if (clip.nodes.isEmpty())
        return std::nullopt;
    return clip;
}

QString outlineOfClip(const NodeClip& clip)
{
    QString out;
    std::vector<int> depth;
    depth.reserve(size_t(clip.nodes.size()));
    for (const PasteNode& n : clip.nodes) {
        const int level = n.parent < 0 ? 0 : depth[size_t(n.parent)] + 1;
        depth.push_back(level);
        QString text = mindmap::plainLabelOf(n.label);
        // A line break inside a label would read back as a separate node.
        text.replace(u'\n', u' ');
        // Two spaces per level and a dash, the form clipOfText reads: four spaces give level 2
        // again.
        out += QString(level * 2, u' ') + QStringLiteral("- ");
        if (!n.emoji.isEmpty())
            out += n.emoji + u' ';
        out += text + u'\n';
    }
    return out;
}

NodeClip clipOfText(QStringView text)
{
    // Lines where the nodes stand: a row per line, a column per level.
    constexpr double kColumn = 200.0;
    constexpr double kRow = 60.0;
    NodeClip clip;
    QList<int> lastAtLevel; // index of the latest node at each level
    qsizetype start = 0;
    int lines = 0;
    while (start <= text.size()) {
        if (lines >= kMaxClipTextLines || clip.nodes.size() >= kMaxClipNodes) {
            // Set only when text remains, so input that ends exactly at a limit does not count as
            // cut.
            clip.truncated = start < text.size();
            break;
        }
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        // Only so much of a line is read, however long it is.
        QStringView line =
            text.mid(start, std::min<qsizetype>(end - start, 4 * kMaxClipLabelLength));
        start = end + 1;
        // Blank lines count towards the line limit too, although they make no node.
        ++lines;
        int indent = 0;
        qsizetype i = 0;
        // A tab weighs as much as two spaces, which is one level.
        for (; i < line.size(); ++i) {
            if (line[i] == u' ')
                indent += 1;
            else if (line[i] == u'\t')
                indent += 2;
            else
                break;
        }
        QStringView rest = line.mid(i);
        for (QStringView bullet : {u"- ", u"* ", u"+ "})
            if (rest.startsWith(bullet)) {
                // Only one bullet is removed, so "- - a" keeps "- a".
                rest = rest.mid(2);
                break;
            }
        const QString label = cleanClipLabel(rest);
        if (label.isEmpty())
            continue;
        // A line can go at most one level below the node before it. After a top node, six spaces
        // ask for level 3 but give level 1; the first node is therefore always at level 0.
        int level = std::min<int>(indent / 2, int(lastAtLevel.size()));
        level = std::min(level, kMaxClipDepth);
        // Forgets the deeper and equal levels, so later lines cannot attach to a finished branch;
        // the append below then puts this node at its own level.
        lastAtLevel.resize(level);
        const int parent = level == 0 ? -1 : lastAtLevel[level - 1];
        const int index = int(clip.nodes.size());
        // The third node, at level 1, stands at (200, 120).
        clip.nodes.append(PasteNode{
            .parent = parent, .label = label, .offset = QPointF(kColumn * level, kRow * index)});
        lastAtLevel.append(index);
    }
    return clip;
}

QString labelWithoutBraces(const QString& label)
{
    // Each match ends at the first closing brace, so "{a{b}c}" leaves "c}", and a brace that is
    // never closed stays. Spaces around a removed part are kept.
    static const QRegularExpression braces(QStringLiteral("\\{[^}]*\\}"));
    QString out = label;
    return out.replace(braces, QString());
}

} // namespace tavora::mindmaps
