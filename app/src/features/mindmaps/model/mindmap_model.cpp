/*
 * Implements the in-memory mind map: stored names for enumerations, copies with some fields
 * changed, and the node map with its root. Constructors settle two rules from the start: a map has
 * an entry under "root", and a connection's dashed flag agrees with its line pattern. Inserting or
 * removing a node touches one map entry and leaves the links of other nodes alone. A map filled
 * node by node therefore has a sound tree only if its links were right or repairTree has run.
 */
#include "src/features/mindmaps/model/mindmap_model.h"

#include <QSet>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "src/shared/models/assign_if_given.h"
#include "src/shared/models/card_status.h"

namespace tavora::mindmap {

namespace {

// Indexed by the enumerations' values.
constexpr std::array<const char*, 10> kShapeNames = {
    "rectangle", "roundedRectangle", "ellipse", "circle", "diamond",
    "hexagon",   "triangle",         "star",    "cloud",  "none"};
// The order must follow the enumeration. An entry too many fails to compile, but one too few would
// leave a null pointer at the end.
constexpr std::array<const char*, 8> kTypeNames = {"dependency", "causality",   "related",
                                                   "supports",   "contradicts", "extendsTo",
                                                   "references", "custom"};
constexpr std::array<const char*, 4> kArrowNames = {"none", "forward", "backward", "both"};
constexpr std::array<const char*, 3> kPatternNames = {"solid", "dashed", "dotted"};
// The second entry differs from its enumerator, inlineText, because inline is a C++ keyword.
constexpr std::array<const char*, 2> kLabelModeNames = {"box", "inline"};
constexpr std::array<const char*, 5> kLayoutNames = {"organic", "hierarchical", "radial", "tree",
                                                     "flowchart"};

// A solid pattern flagged dashed comes from a map that stored only the flag.
void applyPatternRule(ConnectionLinePattern& pattern, bool& isDashed)
{
    if (pattern == ConnectionLinePattern::solid && isDashed)
        pattern = ConnectionLinePattern::dashed;
    // Dotted also sets the flag. This must come after the check above, since it would otherwise
    // erase the flag that turns solid into dashed.
    isDashed = pattern != ConnectionLinePattern::solid;
}

} // namespace

std::optional<double> boundedCoordinate(std::optional<double> value)
{
    // Checked before clamping: an infinity would otherwise become a position at the limit, and NaN
    // would pass through std::clamp. A finite 2e6 comes back as 1e6.
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return std::clamp(*value, -kMaxCoordinate, kMaxCoordinate);
}

QLatin1String nodeShapeName(NodeShape value)
{
    return QLatin1String(kShapeNames[std::size_t(value)]);
}
std::optional<NodeShape> nodeShapeFromName(QAnyStringView name)
{
    return enumFromName<NodeShape>(kShapeNames, name);
}
QLatin1String connectionTypeName(ConnectionType value)
{
    return QLatin1String(kTypeNames[std::size_t(value)]);
}
std::optional<ConnectionType> connectionTypeFromName(QAnyStringView name)
{
    return enumFromName<ConnectionType>(kTypeNames, name);
}
QLatin1String arrowStyleName(ConnectionArrowStyle value)
{
    return QLatin1String(kArrowNames[std::size_t(value)]);
}
std::optional<ConnectionArrowStyle> arrowStyleFromName(QAnyStringView name)
{
    return enumFromName<ConnectionArrowStyle>(kArrowNames, name);
}
QLatin1String linePatternName(ConnectionLinePattern value)
{
    return QLatin1String(kPatternNames[std::size_t(value)]);
}
std::optional<ConnectionLinePattern> linePatternFromName(QAnyStringView name)
{
    return enumFromName<ConnectionLinePattern>(kPatternNames, name);
}
QLatin1String labelModeName(ConnectionLabelMode value)
{
    return QLatin1String(kLabelModeNames[std::size_t(value)]);
}
std::optional<ConnectionLabelMode> labelModeFromName(QAnyStringView name)
{
    return enumFromName<ConnectionLabelMode>(kLabelModeNames, name);
}
QLatin1String layoutTypeName(LayoutType value)
{
    return QLatin1String(kLayoutNames[std::size_t(value)]);
}
std::optional<LayoutType> layoutTypeFromName(QAnyStringView name)
{
    return enumFromName<LayoutType>(kLayoutNames, name);
}

// The match is exact and case-sensitive, so "Top" is not a direction word.
bool isDirectionWord(QStringView text)
{
    return text == u"top" || text == u"right" || text == u"bottom" || text == u"left";
}

NodeStyle NodeStyle::copyWith(Changes changes) const
{
    NodeStyle out = *this;
    assignIfGiven(out.backgroundColor, std::move(changes.backgroundColor));
    assignIfGiven(out.textColor, std::move(changes.textColor));
    assignIfGiven(out.borderColor, std::move(changes.borderColor));
    assignIfGiven(out.borderWidth, changes.borderWidth);
    assignIfGiven(out.fontSize, changes.fontSize);
    assignIfGiven(out.shape, changes.shape);
    assignIfGiven(out.width, changes.width);
    assignIfGiven(out.height, changes.height);
    assignIfGiven(out.opacity, changes.opacity);
    assignIfGiven(out.isBold, changes.isBold);
    assignIfGiven(out.isItalic, changes.isItalic);
    assignIfGiven(out.isUnderline, changes.isUnderline);
    assignIfGiven(out.isStrikethrough, changes.isStrikethrough);
    return out;
}

// Cuts at the first NUL. A label of nine visible characters has it at index 9 and yields those
// nine; a label that starts with NUL yields an empty string.
QString MindMapNode::plainLabel() const
{
    const qsizetype end = label.indexOf(QChar(u'\0'));
    return end < 0 ? label : label.left(end);
}

MindMapNode MindMapNode::copyWith(Changes changes) const
{
    MindMapNode out = *this;
    assignIfGiven(out.label, std::move(changes.label));
    assignIfGiven(out.notes, std::move(changes.notes));
    assignIfGiven(out.textBlock, std::move(changes.textBlock));
    assignIfGiven(out.emoji, std::move(changes.emoji));
    assignIfGiven(out.style, std::move(changes.style));
    assignIfGiven(out.isCompleted, changes.isCompleted);
    assignIfGiven(out.foldedDirections, std::move(changes.foldedDirections));
    // A position is an optional already: only a given one replaces.
    if (changes.xPosition)
        out.xPosition = changes.xPosition;
    if (changes.yPosition)
        out.yPosition = changes.yPosition;
    // The time is not advanced by itself: a caller that gives none gets a copy with the old
    // modification time.
    assignIfGiven(out.modifiedAt, changes.modifiedAt);
    return out;
}

NodeConnection::NodeConnection(Fields fields)
    : id(std::move(fields.id)), sourceNodeId(std::move(fields.sourceNodeId)),
      targetNodeId(std::move(fields.targetNodeId)), type(fields.type),
      label(std::move(fields.label)), color(std::move(fields.color)), arrowStyle(fields.arrowStyle),
      linePattern(fields.linePattern), labelMode(fields.labelMode),
      labelPosition(fields.labelPosition), labelOffset(fields.labelOffset),
      labelTextColor(std::move(fields.labelTextColor)),
      labelBackgroundColor(std::move(fields.labelBackgroundColor)), isDashed(fields.isDashed),
      createdAt(fields.createdAt)
{
    applyPatternRule(linePattern, isDashed);
}

NodeConnection NodeConnection::copyWith(Changes changes) const
{
    NodeConnection out = *this;
    assignIfGiven(out.color, std::move(changes.color));
    assignIfGiven(out.arrowStyle, changes.arrowStyle);
    assignIfGiven(out.linePattern, changes.linePattern);
    assignIfGiven(out.label, std::move(changes.label));
    // The flag is recomputed without applyPatternRule. When a dashed connection is made solid, the
    // copy still carries the old true flag, and that rule would turn the pattern back to dashed.
    out.isDashed = out.linePattern != ConnectionLinePattern::solid;
    return out;
}

MindMapData::MindMapData(Fields fields)
    : id(std::move(fields.id)), title(std::move(fields.title)),
      description(std::move(fields.description)), connections(std::move(fields.connections)),
      defaultStyle(std::move(fields.defaultStyle)), tags(std::move(fields.tags)),
      metadata(std::move(fields.metadata)), createdAt(fields.createdAt),
      modifiedAt(fields.modifiedAt), m_nodes(std::move(fields.nodesMap))
{
    if (!metadata.is_object())
        metadata = Json::object();
    // An entry already filed under "root" wins, and a separately given root node is then ignored.
    if (m_nodes.contains(kRootId))
        return;
    if (fields.rootNode) {
        // Only the key is fixed here; the node keeps its own id, so a root given as "r-7" is found
        // under "root" but still says "r-7".
        m_nodes.insert(kRootId, std::move(*fields.rootNode));
        return;
    }
    MindMapNode root;
    root.id = kRootId;
    // Reads the member, because fields.title has already been moved from.
    root.label = title;
    root.emoji = kRootEmoji;
    root.createdAt = createdAt;
    root.modifiedAt = createdAt;
    m_nodes.insert(kRootId, std::move(root));
}

MindMapData MindMapData::withTitle(const QString& title, const Timestamp& now)
{
    Fields fields;
    fields.title = title;
    // Both times are set, as modifiedAt took its default when fields was created and does not
    // follow a later change to createdAt.
    fields.createdAt = now;
    fields.modifiedAt = now;
    return MindMapData(std::move(fields));
}

void MindMapData::insertNode(MindMapNode node)
{
    // The key is copied first because the node, its id included, is moved in the next call.
    const QString key = node.id;
    m_nodes.insert(key, std::move(node));
}

bool MindMapData::removeNode(const QString& key)
{
    return key != kRootId && m_nodes.remove(key);
}

// Works on positions in map order, which stay valid because no entry is added or removed. Parents
// are settled first, then child lists are built from them, then depth is limited, and only at the
// end are the nodes written.
TreeRepair MindMapData::repairTree()
{
    TreeRepair repair;
    const qsizetype count = m_nodes.size();
    const QList<QString> keys = m_nodes.keys();
    const qsizetype rootIndex = m_nodes.indexOf(kRootId);

    // The parent of each entry as an index into `keys`; -1 for the root.
    QList<qsizetype> parent(count, -1);
    for (qsizetype i = 0; i < count; ++i) {
        if (i == rootIndex)
            continue;
        const MindMapNode& node = *m_nodes.find(keys[i]);
        const qsizetype at = node.parentId ? m_nodes.indexOf(*node.parentId) : -1;
        // A node that names itself is handled here and counted as an orphan, so the cycle walk
        // below meets only loops of two or more nodes.
        if (at < 0 || at == i) {
            parent[i] = rootIndex;
            ++repair.orphansAdopted;
        } else {
            parent[i] = at;
        }
    }

    // Walks up from every entry; a walk that meets its own path has found a cycle, which is
    // cut at the cycle's earliest entry in map order. Iterative, as chains may be long.
    enum : char { unseen, onPath, done };
    QList<char> state(count, unseen);
    // The root ends every sound walk. Marking it done also keeps the walk from following its
    // parent of -1.
    if (rootIndex >= 0)
        state[rootIndex] = done;
    QList<qsizetype> path;
    for (qsizetype start = 0; start < count; ++start) {
        path.clear();
        qsizetype at = start;
        while (state[at] == unseen) {
            state[at] = onPath;
            path.append(at);
            at = parent[at];
        }
        if (state[at] == onPath) {
            // Entries before this index only lead into the cycle and keep their parents. With path
            // 1, 3, 2 and a return to 3, the cycle is 3, 2 and entry 2 is cut.
            const qsizetype from = path.indexOf(at);
            qsizetype cut = at;
            for (qsizetype k = from; k < path.size(); ++k)
                cut = std::min(cut, path[k]);
            parent[cut] = rootIndex;
            ++repair.cyclesCut;
        }
        // Later walks stop at these entries, so each entry is walked once. One left onPath would
        // look like a new cycle to the next walk.
        for (qsizetype k : std::as_const(path))
            state[k] = done;
    }

    // Children per parent: those a parent listed (in its order, once) and then the others.
    QList<QList<qsizetype>> children(count);
    QList<bool> placed(count, false);
    for (qsizetype i = 0; i < count; ++i) {
        for (const QString& childKey : std::as_const(m_nodes.find(keys[i])->childrenIds)) {
            const qsizetype child = m_nodes.indexOf(childKey);
            // A listed child counts only under its settled parent, so a node listed by two parents
            // stays with the one it names.
            if (child >= 0 && child != rootIndex && parent[child] == i && !placed[child]) {
                placed[child] = true;
                children[i].append(child);
            }
        }
    }
    for (qsizetype i = 0; i < count; ++i) {
        if (i != rootIndex && !placed[i])
            children[parent[i]].append(i);
    }

    // Depth from the root, top down; a node too deep moves under the root with its subtree,
    // which then continues from depth 1.
    if (rootIndex >= 0) {
        QList<std::pair<qsizetype, int>> queue{{rootIndex, 0}};
        QList<qsizetype> moved;
        for (qsizetype head = 0; head < queue.size(); ++head) {
            // The pair is copied because appending to the queue may move its storage.
            const auto [at, depth] = queue[head];
            for (qsizetype child : std::as_const(children[at])) {
                // With a limit of 256, the child of a node at depth 256 is queued again at depth
                // 1, and its own children follow at depth 2.
                if (depth + 1 > kMaxTreeDepth) {
                    moved.append(child);
                    queue.append({child, 1});
                } else {
                    queue.append({child, depth + 1});
                }
            }
        }
        // Moves wait until the walk is over, since changing child lists while they are being
        // iterated would break the loops above.
        for (qsizetype child : std::as_const(moved)) {
            children[parent[child]].removeOne(child);
            parent[child] = rootIndex;
            children[rootIndex].append(child);
            ++repair.flattened;
        }
    }

    for (qsizetype i = 0; i < count; ++i) {
        MindMapNode& node = *m_nodes.find(keys[i]);
        const std::optional<QString> parentKey =
            parent[i] < 0 ? std::nullopt : std::optional<QString>(keys[parent[i]]);
        if (node.parentId != parentKey)
            node.parentId = parentKey;
        QStringList childKeys;
        childKeys.reserve(children[i].size());
        for (qsizetype child : std::as_const(children[i]))
            childKeys.append(keys[child]);
        if (node.childrenIds != childKeys) {
            node.childrenIds = std::move(childKeys);
            ++repair.childListsFixed;
        }
    }
    return repair;
}

} // namespace tavora::mindmap
