/*
 * Edits one mind-map node for a properties panel. Label, notes and emoji are held as drafts, each
 * beside the value it started from, and reach the node only when committed; the other properties
 * are written at once. The node is looked up by id for each operation, so with a missing node or
 * no service an edit returns false. An edit that would change nothing also returns false and
 * leaves the service alone. After a change made elsewhere, reload brings the untouched drafts up
 * to date.
 */
#include "node_properties_model.h"

#include "node_properties_look.h"

#include <QTextBoundaryFinder>
#include <cmath>

namespace tavora::mindmaps {

using mindmap::MindMapNode;
using mindmap::NodeStyle;

int graphemeCount(QStringView text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), int(text.size()));
    int count = 0;
    // The finder starts at 0 and gives -1 past the end, so each positive result closes one visible
    // character.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString leadingGraphemes(const QString& text, int count)
{
    if (count <= 0)
        return QString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        // The text has fewer characters than asked for, so all of it is kept. With a count of 2,
        // "abc" ends at 2 and gives "ab", while "a" comes through here.
        if (next < 0)
            return text;
        end = next;
    }
    return text.left(end);
}

const QStringList& propertySwatches()
{
    return kPropertySwatches;
}

QRgb storedColor(QStringView value)
{
    constexpr QRgb white = kUnreadableSwatch;
    // Only the six digits after the # are read, so "#BBDEFB" gives 0xFFBBDEFB and anything after
    // them is ignored.
    if (value.size() < 7 || value[0] != u'#')
        return white;
    bool ok = false;
    const uint rgb = value.mid(1, 6).toUInt(&ok, 16);
    // toUInt takes a sign; only digits make a colour.
    if (!ok || value[1] == u'+' || value[1] == u'-')
        return white;
    return kOpaque | rgb;
}

int fontSliderValue(double stored)
{
    // NaN would pass through the clamp and leave lround without a defined result. Infinity gives
    // 14 too, not an end of the range.
    if (!std::isfinite(stored))
        return 14;
    return int(
        std::lround(std::clamp(stored, double(kMinPanelFontSize), double(kMaxPanelFontSize))));
}

NodePropertiesModel::NodePropertiesModel(mindmap::MindMapService* service, QString nodeId)
    : m_service(service), m_nodeId(std::move(nodeId))
{
    fill();
}

const MindMapNode* NodePropertiesModel::node() const
{
    return m_service ? m_service->getNode(m_nodeId) : nullptr;
}

void NodePropertiesModel::fill()
{
    const MindMapNode* n = node();
    m_label = m_labelBase = n ? displayTextOf(n->label) : QString();
    m_notes = m_notesBase = n ? n->notes : QString();
    m_emoji = m_emojiBase = n ? n->emoji : QString();
}

void NodePropertiesModel::setNodeId(const QString& id)
{
    if (id == m_nodeId)
        return;
    // Must run before the id changes, because the commits write to m_nodeId and the drafts still
    // belong to the old node.
    commitAll();
    m_nodeId = id;
    fill();
}

void NodePropertiesModel::setService(mindmap::MindMapService* service)
{
    // The drafts are filled again without a commit, so a caller who wants to keep them has to
    // commit first.
    m_service = service;
    fill();
}

QString NodePropertiesModel::editEmoji(const QString& text)
{
    // Counts visible characters, not code units, so an emoji made of several code points is never
    // cut in half.
    m_emoji = graphemeCount(text) > kMaxEmojiGraphemes ? leadingGraphemes(text, kMaxEmojiGraphemes)
                                                       : text;
    return m_emoji;
}

bool NodePropertiesModel::commitLabel()
{
    const MindMapNode* n = node();
    if (!n)
        return false;
    // Compared with the visible text, not the stored label, so an untouched label keeps its
    // styling and causes no update.
    const QString shown = displayTextOf(n->label);
    if (m_label == shown)
        return false;
    // The styling follows its characters through the edit, as in the canvas's own editor.
    const TextSpans spans = remapSpans(shown, m_label, parseSpans(n->label));
    // Set before the update, so that a reload, even one during it, finds the draft untouched and
    // follows the node.
    m_labelBase = m_label;
    return m_service->updateNode(m_nodeId, {.label = serializeLabel(m_label, spans)});
}

bool NodePropertiesModel::commitNotes()
{
    const MindMapNode* n = node();
    if (!n || m_notes == n->notes)
        return false;
    m_notesBase = m_notes;
    return m_service->updateNode(m_nodeId, {.notes = m_notes});
}

bool NodePropertiesModel::commitEmoji()
{
    const MindMapNode* n = node();
    if (!n || m_emoji == n->emoji)
        return false;
    m_emojiBase = m_emoji;
    return m_service->updateNode(m_nodeId, {.emoji = m_emoji});
}

void NodePropertiesModel::commitAll()
{
    // Each commit checks for itself whether there is anything to write, so one that returns false
    // does not stop the next.
    commitLabel();
    commitNotes();
    commitEmoji();
}

bool NodePropertiesModel::hasPendingEdit() const
{
    const MindMapNode* n = node();
    return n && (m_label != displayTextOf(n->label) || m_notes != n->notes || m_emoji != n->emoji);
}

void NodePropertiesModel::reload()
{
    const MindMapNode* n = node();
    // A draft follows the node only while the user has not changed it. With base "A" and the node
    // now "B", a draft "A" becomes "B", but a draft "AB" stays and only its base moves to "B".
    const auto follow = [](QString& field, QString& base, const QString& now) {
        if (field == base)
            field = now;
        base = now;
    };
    follow(m_label, m_labelBase, n ? displayTextOf(n->label) : QString());
    follow(m_notes, m_notesBase, n ? n->notes : QString());
    follow(m_emoji, m_emojiBase, n ? n->emoji : QString());
}

bool NodePropertiesModel::setCompleted(bool on)
{
    const MindMapNode* n = node();
    if (!n || n->isCompleted == on)
        return false;
    return m_service->updateNode(m_nodeId, {.isCompleted = on});
}

bool NodePropertiesModel::updateStyle(const NodeStyle::Changes& changes)
{
    const MindMapNode* n = node();
    if (!n)
        return false;
    // The changes go onto a copy of the whole style, so the fields not named keep their values and
    // picking the current value again is seen as no change.
    const NodeStyle next = n->style.copyWith(changes);
    if (next == n->style)
        return false;
    return m_service->updateNode(m_nodeId, {.style = next});
}

bool NodePropertiesModel::setBackgroundColor(const QString& value)
{
    return updateStyle({.backgroundColor = value});
}

bool NodePropertiesModel::setTextColor(const QString& value)
{
    return updateStyle({.textColor = value});
}

bool NodePropertiesModel::setFontSize(int size)
{
    return updateStyle(
        {.fontSize = double(std::clamp(size, kMinPanelFontSize, kMaxPanelFontSize))});
}

bool NodePropertiesModel::setShape(mindmap::NodeShape shape)
{
    return updateStyle({.shape = shape});
}

bool NodePropertiesModel::addTag(const QString& tag)
{
    const MindMapNode* n = node();
    // Tags are unique within a node: an empty one or one already there is refused.
    if (!n || tag.isEmpty() || n->tags.contains(tag))
        return false;
    return m_service->addTagToNode(m_nodeId, tag);
}

bool NodePropertiesModel::removeTag(const QString& tag)
{
    const MindMapNode* n = node();
    if (!n || !n->tags.contains(tag))
        return false;
    return m_service->removeTagFromNode(m_nodeId, tag);
}

} // namespace tavora::mindmaps
