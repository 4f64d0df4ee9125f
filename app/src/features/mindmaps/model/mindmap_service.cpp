/*
 * Edits one mind map in place and keeps whole-map snapshots for undo and redo. A typical edit
 * clears `m_lastError`, calls `record()` to snapshot `m_data`, changes the map, stamps
 * `modifiedAt` and ends with `markChanged()`; the snapshot has to come before the write, or undo
 * would restore the edited state. Title, metadata and drag moves skip the snapshot. Undo and redo
 * swap `m_data` as a whole, so a node pointer taken earlier does not belong to the current map
 * afterwards. Styles and hidden flags of parent-child lines live in the metadata JSON under
 * `treeLinkKey()`, and both delete operations share `removeBranches()`.
 */
#include "src/features/mindmaps/model/mindmap_service.h"

#include <QHash>
#include <algorithm>
#include <QSet>
#include <cmath>

#include "src/core/ordered_map.h"

namespace tavora::mindmap {

namespace {

const QString kArrow = QStringLiteral("->");
// Starts with a NUL character. QStringLiteral takes its length from the literal itself, so the NUL
// is kept; building the string from a plain pointer would stop there and give an empty marker.
const QString kRichMarker = QStringLiteral(u"\u0000SPANS:");
constexpr std::string_view kTreeLinkStylesKey = "treeLinkStyles";
constexpr std::string_view kHiddenKey = "hiddenTreeConnections";

Timestamp now()
{
    return Timestamp::systemNow();
}

// The text of one stored element of the hidden list; other kinds are written as JSON.
QString elementText(const Json& value)
{
    // Strings come back as they are, while dumping them would add quotes. A stored number 5
    // becomes the text 5.
    if (value.is_string())
        return toQString(value);
    return QString::fromStdString(dumpJson(value));
}

// A copy of the label with `suffix` added to its shown text; the rich-text data stays behind
// the marker, whose span offsets still point into the unchanged start.
QString withShownSuffix(const QString& label, const QString& suffix)
{
    // For a label of "Plan", marker and data, the suffix " (Copy)" gives "Plan (Copy)", marker and
    // data. Appending at the very end would put the suffix into the data instead.
    const qsizetype marker = label.indexOf(kRichMarker);
    if (marker < 0)
        return label + suffix;
    return label.left(marker) + suffix + label.mid(marker);
}

std::string nameText(QLatin1String name)
{
    // The length is passed because a QLatin1String need not end in a NUL.
    return std::string(name.data(), size_t(name.size()));
}

} // namespace

QString treeLinkKey(const QString& parentId, const QString& childId)
{
    return parentId + kArrow + childId;
}

QString plainLabelOf(QStringView label)
{
    // The first marker ends the shown text; a label that begins with the marker therefore gives an
    // empty string.
    const qsizetype marker = label.indexOf(kRichMarker);
    return (marker < 0 ? label : label.left(marker)).toString();
}

MindMapService::MindMapService(MindMapData map, UndoRecording recording, QObject* parent)
    : QObject(parent), m_data(std::move(map)), m_recording(recording)
{
    MindMapNode& root = m_data.rootNode();
    // One missing coordinate is enough to reset both, so a lone x or y is discarded. This is not
    // counted as a change: the revision still starts at 0.
    if (!root.xPosition || !root.yPosition) {
        root.xPosition = 0.0;
        root.yPosition = 0.0;
    }
}

void MindMapService::markChanged()
{
    // The number goes up before the signal, so a directly connected slot already reads the new
    // revision. Such slots run inside the emit, which is why callers finish their edit and stamps
    // first.
    ++m_revision;
    emit changed();
}

void MindMapService::record()
{
    // With recording off both stacks stay empty, so undo() and redo() simply return false.
    if (m_recording == UndoRecording::off)
        return;
    m_undo.append(m_data.deepCopy());
    // The oldest snapshot goes first: adding a 51st to a full list of 50 drops the one at the
    // front.
    while (m_undo.size() > kUndoDepth)
        m_undo.removeFirst();
    // A new edit starts a new line of history; maps left in the redo list would no longer follow
    // from the current one.
    m_redo.clear();
}

void MindMapService::saveToUndoStack()
{
    record();
}

bool MindMapService::undo()
{
    if (m_undo.isEmpty())
        return false;
    // The current map moves to the redo list and the newest snapshot takes its place, so the two
    // lists keep their combined size: 50 snapshots and three undos leave 47 and 3. Everything in
    // the map is swapped, including a title or metadata value changed since that snapshot.
    m_redo.append(std::move(m_data));
    m_data = m_undo.takeLast();
    markChanged();
    return true;
}

bool MindMapService::redo()
{
    if (m_redo.isEmpty())
        return false;
    // Mirror of undo(). No trimming is needed here, because this only hands back a slot that
    // undo() had taken from the undo list.
    m_undo.append(std::move(m_data));
    m_data = m_redo.takeLast();
    markChanged();
    return true;
}

double MindMapService::completionPercentage() const
{
    const int total = m_data.nodeCount();
    // Guards the division below against an empty map.
    if (total == 0)
        return 0.0;
    int done = 0;
    for (const auto& entry : m_data.nodesMap())
        done += entry.second.isCompleted ? 1 : 0;
    // Multiplying by 100.0 first keeps the division in floating point: 1 of 3 nodes gives about
    // 33.3, not 0. The root counts like other nodes.
    return done * 100.0 / total;
}

bool MindMapService::hasConnection(const QString& sourceId, const QString& targetId) const
{
    // Direction matters: a connection from A to B is not found when asked for as B to A.
    for (const NodeConnection& c : m_data.connections)
        if (c.sourceNodeId == sourceId && c.targetNodeId == targetId)
            return true;
    return false;
}

Json MindMapService::defaultTreeLinkStyle()
{
    // updateTreeLinkStyle() stores this whole object, changes applied, when a link gets its first
    // style. Altering a default here therefore does not reach links that already have a stored
    // entry.
    Json style = Json::object();
    style["color"] = "#999999";
    style["arrowStyle"] = "none";
    style["linePattern"] = "solid";
    style["labelMode"] = "box";
    style["labelPosition"] = 0.5;
    style["labelOffset"] = 0.0;
    style["labelTextColor"] = "#000000";
    style["labelBackgroundColor"] = "#FFFFFF";
    style["label"] = "";
    return style;
}

Json MindMapService::getTreeLinkStyle(const QString& parentId, const QString& childId) const
{
    const Json& metadata = m_data.metadata;
    if (metadata.is_object()) {
        const auto styles = metadata.find(kTreeLinkStylesKey);
        if (styles != metadata.end() && styles->is_object()) {
            // A stored entry is returned as it stands, without filling in defaults for absent
            // fields. Metadata, a style table or an entry of the wrong JSON kind falls through to
            // the default style.
            const auto entry = styles->find(treeLinkKey(parentId, childId).toStdString());
            if (entry != styles->end() && entry->is_object())
                return *entry;
        }
    }
    return defaultTreeLinkStyle();
}

QStringList MindMapService::getHiddenTreeConnections() const
{
    QStringList out;
    const Json& metadata = m_data.metadata;
    if (!metadata.is_object())
        return out;
    const auto hidden = metadata.find(kHiddenKey);
    if (hidden == metadata.end() || !hidden->is_array())
        return out;
    // The set answers the repeat check and the list keeps the stored order. Comparison is by text,
    // so a number 5 and a string "5" collapse into one.
    QSet<QString> seen;
    for (const Json& element : *hidden) {
        QString text = elementText(element);
        if (!seen.contains(text)) {
            seen.insert(text);
            out.append(std::move(text));
        }
    }
    return out;
}

bool MindMapService::updateNode(const QString& id, MindMapNode::Changes changes)
{
    m_lastError.clear();
    // Taken before the lookup, so an unknown id still leaves a step on the undo list and empties
    // the redo list.
    record();
    MindMapNode* node = mutableNode(id);
    if (!node)
        return false;
    // A position that is no number would be lost on saving; keep the old one instead.
    if (changes.xPosition && !std::isfinite(*changes.xPosition))
        changes.xPosition.reset();
    if (changes.yPosition && !std::isfinite(*changes.yPosition))
        changes.yPosition.reset();
    const Timestamp stamp = now();
    // Overwrites a modification time passed in by the caller, so node and map carry the same
    // stamp.
    changes.modifiedAt = stamp;
    *node = node->copyWith(std::move(changes));
    m_data.modifiedAt = stamp;
    markChanged();
    return true;
}

bool MindMapService::addTagToNode(const QString& nodeId, const QString& tag)
{
    m_lastError.clear();
    if (!m_data.contains(nodeId))
        return false;
    record();
    MindMapNode* node = mutableNode(nodeId);
    // A tag already present counts as success, but nothing is stamped or signalled; the snapshot
    // above has been taken all the same.
    if (node->tags.contains(tag))
        return true;
    node->tags.append(tag);
    const Timestamp stamp = now();
    node->modifiedAt = stamp;
    m_data.modifiedAt = stamp;
    markChanged();
    return true;
}

bool MindMapService::removeTagFromNode(const QString& nodeId, const QString& tag)
{
    m_lastError.clear();
    if (!m_data.contains(nodeId))
        return false;
    record();
    MindMapNode* node = mutableNode(nodeId);
    // Tag lists may hold repeats from elsewhere; this takes out the first match. A tag that is
    // absent returns false with the snapshot already recorded.
    if (!node->tags.removeOne(tag))
        return false;
    const Timestamp stamp = now();
    node->modifiedAt = stamp;
    m_data.modifiedAt = stamp;
    markChanged();
    return true;
}

std::optional<NodeConnection> MindMapService::createConnection(const QString& sourceNodeId,
                                                               const QString& targetNodeId,
                                                               const QString& color,
                                                               ConnectionArrowStyle arrowStyle,
                                                               ConnectionLinePattern linePattern)
{
    m_lastError.clear();
    record();
    // Both ends must exist. Two nodes that are already connected are not refused, so a pair can
    // hold several connections.
    if (!m_data.contains(sourceNodeId) || !m_data.contains(targetNodeId)) {
        m_lastError = QStringLiteral("Source or target node not found");
        return std::nullopt;
    }
    NodeConnection::Fields fields;
    fields.sourceNodeId = sourceNodeId;
    fields.targetNodeId = targetNodeId;
    fields.color = color;
    fields.arrowStyle = arrowStyle;
    fields.linePattern = linePattern;
    fields.createdAt = now();
    NodeConnection connection(std::move(fields));
    m_data.connections.append(connection);
    m_data.modifiedAt = now();
    markChanged();
    // Returns the local copy, which does not depend on what a slot did to the list during the
    // signal.
    return connection;
}

bool MindMapService::updateConnection(const QString& connectionId, NodeConnection::Changes changes)
{
    m_lastError.clear();
    const auto found =
        std::find_if(m_data.connections.cbegin(), m_data.connections.cend(),
                     [&](const NodeConnection& c) { return c.id == connectionId; });
    if (found == m_data.connections.cend())
        return false; // no undo step for nothing
    // An index is kept instead of the iterator: once the snapshot shares the list, the write
    // detaches it, and the iterator would still point into the snapshot's storage.
    const qsizetype index = found - m_data.connections.cbegin();
    // The snapshot shares the list, so the write below must come after it.
    record();
    m_data.connections[index] = m_data.connections.at(index).copyWith(std::move(changes));
    m_data.modifiedAt = now();
    markChanged();
    return true;
}

bool MindMapService::deleteConnection(const QString& connectionId)
{
    m_lastError.clear();
    const bool present = std::any_of(m_data.connections.cbegin(), m_data.connections.cend(),
                                     [&](const NodeConnection& c) { return c.id == connectionId; });
    if (!present)
        return false; // no undo step for nothing
    record();
    // Removes each connection with this id, should the list hold more than one.
    m_data.connections.removeIf([&](const NodeConnection& c) { return c.id == connectionId; });
    m_data.modifiedAt = now();
    markChanged();
    return true;
}

void MindMapService::updateTreeLinkStyle(const QString& parentId, const QString& childId,
                                         NodeConnection::Changes changes)
{
    m_lastError.clear();
    record();
    if (!m_data.metadata.is_object())
        m_data.metadata = Json::object();
    // The style table is edited as a copy and put back whole at the end; a missing table, or one
    // that is not an object, starts out empty. Neither node id is looked up, so the caller answers
    // for the link's existence.
    Json styles = Json::object();
    if (const auto found = m_data.metadata.find(kTreeLinkStylesKey);
        found != m_data.metadata.end() && found->is_object())
        styles = *found;
    const std::string key = treeLinkKey(parentId, childId).toStdString();
    // Defaults serve just a link without a stored object; a stored one replaces them entirely. A
    // first call that sets only the color to "#FF0000" stores all nine default fields with that
    // one changed.
    Json entry = defaultTreeLinkStyle();
    if (const auto found = styles.find(key); found != styles.end() && found->is_object())
        entry = *found;
    if (changes.color)
        entry["color"] = toJson(*changes.color);
    if (changes.arrowStyle)
        entry["arrowStyle"] = nameText(arrowStyleName(*changes.arrowStyle));
    if (changes.linePattern)
        entry["linePattern"] = nameText(linePatternName(*changes.linePattern));
    if (changes.label)
        entry["label"] = toJson(*changes.label);
    styles[key] = std::move(entry);
    m_data.metadata[std::string(kTreeLinkStylesKey)] = std::move(styles);
    m_data.modifiedAt = now();
    markChanged();
}

void MindMapService::hideTreeConnection(const QString& parentId, const QString& childId)
{
    m_lastError.clear();
    record();
    QStringList hidden = getHiddenTreeConnections();
    const QString key = treeLinkKey(parentId, childId);
    // Hiding a hidden link again neither stamps nor signals, though the snapshot has been taken.
    if (hidden.contains(key))
        return;
    hidden.append(key);
    if (!m_data.metadata.is_object())
        m_data.metadata = Json::object();
    // The array is rebuilt from the texts read above, so repeats disappear and an element that was
    // not a string is stored as one from now on.
    Json array = Json::array();
    for (const QString& text : hidden)
        array.push_back(toJson(text));
    m_data.metadata[std::string(kHiddenKey)] = std::move(array);
    m_data.modifiedAt = now();
    markChanged();
}

bool MindMapService::deleteNode(const QString& id)
{
    m_lastError.clear();
    // The root is refused ahead of the snapshot, whereas an unknown id is noticed after it.
    if (id == kRootId) {
        m_lastError = QStringLiteral("Cannot delete root node");
        return false;
    }
    record();
    if (!m_data.contains(id))
        return false;
    removeBranches({id});
    markChanged();
    return true;
}

int MindMapService::deleteNodes(const QStringList& ids)
{
    m_lastError.clear();
    QStringList given;
    QSet<QString> seen;
    for (const QString& id : ids) {
        // Filtering comes before record(), so a list with nothing to delete leaves both stacks
        // alone.
        if (id != kRootId && m_data.contains(id) && !seen.contains(id)) {
            seen.insert(id);
            given.append(id);
        }
    }
    if (given.isEmpty())
        return 0;
    record();
    removeBranches(given);
    markChanged();
    // Counts accepted ids, not removed nodes. For the root, A, A again and A's child B the result
    // is 2, and it stays 2 if the branch holds ten more nodes.
    return int(given.size());
}

void MindMapService::removeBranches(const QStringList& tops)
{
    // Every node under the given ones, each once, so a child list that loops ends the walk.
    QSet<QString> removed;
    QStringList order;
    QStringList stack;
    for (const QString& top : tops) {
        if (top == kRootId || removed.contains(top) || !m_data.contains(top))
            continue;
        stack.append(top);
        // Nodes are marked when pushed, not when popped, so one listed by two parents enters the
        // stack once. A top that lies under an earlier top is skipped for the same reason.
        removed.insert(top);
        while (!stack.isEmpty()) {
            const QString id = stack.takeLast();
            order.append(id);
            const MindMapNode* node = m_data.node(id);
            if (!node)
                continue;
            for (const QString& child : node->childrenIds) {
                if (child == kRootId || removed.contains(child) || !m_data.contains(child))
                    continue;
                removed.insert(child);
                stack.append(child);
            }
        }
    }
    if (order.isEmpty())
        return;

    const Timestamp stamp = now();
    for (const QString& id : std::as_const(order)) {
        const MindMapNode* node = m_data.node(id);
        // Only a parent that survives needs its child list corrected; one that is being removed
        // takes its list along.
        if (!node || !node->parentId || removed.contains(*node->parentId))
            continue;
        if (MindMapNode* parent = m_data.node(*node->parentId)) {
            parent->childrenIds.removeAll(id);
            parent->modifiedAt = stamp;
        }
    }

    m_data.connections.removeIf([&](const NodeConnection& c) {
        return removed.contains(c.sourceNodeId) || removed.contains(c.targetNodeId);
    });

    const QStringList hidden = getHiddenTreeConnections();
    QStringList kept;
    kept.reserve(hidden.size());
    for (const QString& key : hidden) {
        // Ids may themselves hold "->", so every split of the key is tried.
        bool touches = false;
        // For the key "a->b->c" the arrow is found at 1 and then at 4, which tests "a" with "b->c"
        // and then "a->b" with "c". An entry without an arrow matches nothing and is kept.
        for (qsizetype at = key.indexOf(kArrow); at >= 0 && !touches;
             at = key.indexOf(kArrow, at + 1)) {
            touches =
                removed.contains(key.left(at)) || removed.contains(key.mid(at + kArrow.size()));
        }
        if (!touches)
            kept.append(key);
    }
    // The stored array is rewritten just when a key was dropped; otherwise its repeats and
    // elements of other kinds stay as they were.
    if (kept.size() != hidden.size()) {
        Json array = Json::array();
        for (const QString& key : std::as_const(kept))
            array.push_back(toJson(key));
        m_data.metadata[std::string(kHiddenKey)] = std::move(array);
    }

    // Removing one entry renumbers everything behind it; with many, move them to the end first.
    if (order.size() > 8) {
        QStringList keep;
        keep.reserve(m_data.nodeCount());
        for (const auto& entry : m_data.nodesMap())
            if (!removed.contains(entry.first))
                keep.append(entry.first);
        // The loop below relies on the kept ids now standing first. With 100 nodes and 10 to
        // remove, positions 99 down to 90 go, and nothing behind them has to be renumbered.
        m_data.reorderNodes(keep);
        const QStringList all = m_data.nodesMap().keys();
        for (qsizetype i = all.size() - 1; i >= keep.size(); --i)
            m_data.removeNode(all[i]);
    } else {
        for (const QString& id : std::as_const(order))
            m_data.removeNode(id);
    }
    m_data.modifiedAt = stamp;
}

std::optional<MindMapNode> MindMapService::duplicateNode(const QString& id)
{
    m_lastError.clear();
    record();
    const MindMapNode* source = m_data.node(id);
    // The copy needs a parent to hang under, so a node without one, such as the root, cannot be
    // duplicated.
    if (!source || !source->parentId || !m_data.contains(*source->parentId))
        return std::nullopt;

    // Collect the branch first: a copy that would take the map past its size limit is refused
    // whole, since a larger map could not be read back.
    // Each node with the node it was reached from: in a map whose child lists disagree with
    // the parent links, the list decides, as it does for every other walk.
    struct Step {
        QString source;
        QString from;
    };
    QList<Step> branch;
    QSet<QString> seen{id};
    QList<Step> stack{{id, *source->parentId}};
    while (!stack.isEmpty()) {
        Step step = stack.takeLast();
        // Not null: `id` was checked above, and children are pushed only if the map contains them.
        const MindMapNode* node = m_data.node(step.source);
        // Pushed last to first because the stack pops from its end: children B and C are pushed as
        // C, B, so B and its whole branch come out before C.
        for (qsizetype i = node->childrenIds.size() - 1; i >= 0; --i) {
            const QString& child = node->childrenIds[i];
            if (child == kRootId || seen.contains(child) || !m_data.contains(child))
                continue;
            seen.insert(child);
            stack.append({child, step.source});
        }
        branch.append(std::move(step));
    }
    // Landing exactly on kMaxNodes is accepted. A refusal leaves the map untouched, but the
    // snapshot taken at the start remains.
    if (m_data.nodeCount() + branch.size() > kMaxNodes) {
        m_lastError = QStringLiteral("Map is too large");
        return std::nullopt;
    }

    const Timestamp stamp = now();
    const QString suffix = QStringLiteral(" (Copy)");
    QHash<QString, QString> copyOf; // source id -> copy id
    copyOf.reserve(branch.size());
    // Copied out now, because the loop inserts nodes and `source` points into the map that is
    // growing. Each original is copied by value for the same reason.
    const QString topParent = *source->parentId;
    // `branch` is in pre-order, so every copy's parent copy is filed before it.
    for (const Step& step : std::as_const(branch)) {
        const MindMapNode original = *m_data.node(step.source);
        MindMapNode copy;
        // Each node of the branch gets the suffix, not just the top one.
        copy.label = withShownSuffix(original.label, suffix);
        copy.notes = original.notes;
        copy.emoji = original.emoji;
        copy.tags = original.tags;
        copy.isCompleted = original.isCompleted;
        copy.isFolded = original.isFolded;
        copy.assignedTo = original.assignedTo;
        copy.dueDate = original.dueDate;
        copy.priority = original.priority;
        copy.style = original.style;
        copy.style.isUnderline = false;
        copy.style.isStrikethrough = false;
        copy.createdAt = stamp;
        copy.modifiedAt = stamp;
        // The child ids are deliberately left out of the copied fields, as they would name the
        // originals; the list fills up here as each child copy is made. The id is the one the new
        // node was constructed with.
        if (step.source == id) {
            copy.parentId = topParent;
        } else {
            const QString parentCopy = copyOf.value(step.from);
            copy.parentId = parentCopy;
            m_data.node(parentCopy)->childrenIds.append(copy.id);
        }
        // The id has to be read before the next line moves the node away.
        copyOf.insert(step.source, copy.id);
        m_data.insertNode(std::move(copy));
    }

    // The top copy is linked to the existing parent last, once its branch is complete, and goes to
    // the end of that parent's child list.
    const QString topCopy = copyOf.value(id);
    MindMapNode* parent = m_data.node(topParent);
    parent->childrenIds.append(topCopy);
    parent->modifiedAt = stamp;
    m_data.modifiedAt = stamp;
    markChanged();
    return *m_data.node(topCopy);
}

void MindMapService::moveNodePosition(const QString& id, QPointF delta)
{
    MindMapNode* node = mutableNode(id);
    if (!node || !std::isfinite(delta.x()) || !std::isfinite(delta.y()))
        return;
    // A node lacking either coordinate starts from its computed place and owns both coordinates
    // afterwards. A node at (100, 50) moved by (10, -5) ends at (110, 45).
    const QPointF base = node->xPosition && node->yPosition
                             ? QPointF(*node->xPosition, *node->yPosition)
                             : getNodeAbsolutePosition(id);
    const QPointF moved = base + delta;
    // Two finite numbers can still add up to infinity, so the sum is checked as well as the delta.
    if (!std::isfinite(moved.x()) || !std::isfinite(moved.y()))
        return;
    node = mutableNode(id);
    node->xPosition = moved.x();
    node->yPosition = moved.y();
    const Timestamp stamp = now();
    node->modifiedAt = stamp;
    m_data.modifiedAt = stamp;
    markChanged();
}

void MindMapService::setTitle(const QString& title)
{
    // An equal title returns early, so the revision does not suggest there is something to save.
    if (m_data.title == title)
        return;
    m_data.title = title;
    m_data.modifiedAt = now();
    markChanged();
}

void MindMapService::setMetadataValue(const std::string& key, Json value)
{
    if (!m_data.metadata.is_object())
        m_data.metadata = Json::object();
    // If the metadata was just replaced by an empty object, the key cannot be found, and the write
    // below always follows.
    if (const auto it = m_data.metadata.find(key); it != m_data.metadata.end() && *it == value)
        return;
    // A new object in place of the old: holders may share nested values.
    Json metadata = m_data.metadata;
    metadata[key] = std::move(value);
    m_data.metadata = std::move(metadata);
    m_data.modifiedAt = now();
    markChanged();
}

} // namespace tavora::mindmap
