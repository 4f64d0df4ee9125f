/*
 * Applies edits to a block's nodes in place and keeps the outline string and the two parallel
 * field lists in step with them. Element edits change nodes and lists together, then pushChange
 * rewrites the outline from the nodes. An outline edit runs the other way: the text is parsed into
 * new nodes, which inherit pictures and colours from the old ones, and stays as typed. Layout,
 * theme and picture changes leave the outline as it is.
 */
#include "smartart_editing.h"

#include <QHash>
#include <QList>
#include <utility>

#include "src/features/notes/model/smartart/smartart_parser.h"

namespace tavora::notes::canvas {

using smartart::SmartArtNode;
using smartart::SmartArtParser;

// Keeps a pointer to content, which must therefore outlive the editor. Construction fills the
// field lists but calls neither callback.
SmartArtEditor::SmartArtEditor(SmartArtContent& content, QString blockId, Changed onChanged)
    : m_content(&content), m_blockId(std::move(blockId)), m_onChanged(std::move(onChanged)),
      m_md(SmartArtParser::toMarkdown(content.data.nodes))
{
    ensureNodeCtrls();
}

void SmartArtEditor::commit()
{
    if (onRebuild)
        onRebuild();
    if (m_onChanged)
        m_onChanged(m_blockId, m_md);
}

// For edits made on the nodes: it overwrites the outline, which after an outline edit would
// replace the text still being typed.
void SmartArtEditor::pushChange()
{
    m_md = SmartArtParser::toMarkdown(data().nodes);
    commit();
}

void SmartArtEditor::setLayout(smartart::SmartArtLayout layout)
{
    data().layout = layout;
    commit();
}

void SmartArtEditor::setTheme(const QString& themeId)
{
    data().themeId = themeId;
    commit();
}

void SmartArtEditor::setTitle(int i, const QString& text)
{
    if (i < 0 || i >= nodeCount())
        return;
    m_titles[i] = text;
    data().nodes[std::size_t(i)].text = text;
    pushChange();
}

void SmartArtEditor::setNote(int i, const QString& text)
{
    if (i < 0 || i >= nodeCount())
        return;
    m_notes[i] = text;
    SmartArtNode& node = data().nodes[std::size_t(i)];
    if (text.isEmpty())
        node.note.reset();
    else
        node.note = text;
    pushChange();
}

void SmartArtEditor::moveElement(int i, int d)
{
    // The index after the removal: with A, B, C, moving 0 by 2 leaves B, C and inserts at 2,
    // giving B, C, A, just as QStringList::move does.
    const int to = i + d;
    if (i < 0 || i >= nodeCount() || to < 0 || to >= nodeCount())
        return;
    auto& nodes = data().nodes;
    SmartArtNode moved = std::move(nodes[std::size_t(i)]);
    nodes.erase(nodes.begin() + i);
    nodes.insert(nodes.begin() + to, std::move(moved));
    m_titles.move(i, to);
    m_notes.move(i, to);
    pushChange();
}

void SmartArtEditor::deleteElement(int i)
{
    if (i < 0 || i >= nodeCount())
        return;
    auto& nodes = data().nodes;
    nodes.erase(nodes.begin() + i);
    m_titles.removeAt(i);
    m_notes.removeAt(i);
    // Keeps one node to type into; ensureNodeCtrls then adds its blank pair of field texts.
    if (nodes.empty())
        nodes.emplace_back(QString());
    ensureNodeCtrls();
    pushChange();
}

void SmartArtEditor::addElement()
{
    // Typed one at a time; the cap only keeps what is stored readable.
    if (nodeCount() >= SmartArtParser::kMaxNodes)
        return;
    data().nodes.emplace_back(QString());
    ensureNodeCtrls();
    pushChange();
}

namespace {

// The outline carries titles and notes only; pictures and colours stay with the items they were
// given to: the item of the same title among its siblings, else the one at the same place.
void carryOver(const std::vector<SmartArtNode>& before, std::vector<SmartArtNode>& after)
{
    // Equal titles queue up in order, so the first new one takes from the first old one.
    QHash<QString, QList<std::size_t>> byTitle;
    for (std::size_t i = 0; i < before.size(); ++i)
        byTitle[before[i].text].append(i);
    std::vector<bool> used(before.size(), false);
    std::vector<const SmartArtNode*> source(after.size(), nullptr);
    for (std::size_t i = 0; i < after.size(); ++i) {
        auto it = byTitle.find(after[i].text);
        if (it == byTitle.end() || it->isEmpty())
            continue;
        const std::size_t j = it->takeFirst();
        used[j] = true;
        source[i] = &before[j];
    }
    // Place counts only if neither side was matched by title: a new Idea put in front of Plan
    // finds index 0 already used and gets nothing.
    for (std::size_t i = 0; i < after.size() && i < before.size(); ++i) {
        if (!source[i] && !used[i]) {
            used[i] = true;
            source[i] = &before[i];
        }
    }
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (!source[i])
            continue;
        after[i].imageRef = source[i]->imageRef;
        after[i].colorOverride = source[i]->colorOverride;
        // Children are compared only with those of their parent's source, so a title moved under
        // another parent is not recognised.
        carryOver(source[i]->children, after[i].children);
    }
}

} // namespace

void SmartArtEditor::applyMarkdown(const QString& text)
{
    m_md = text;
    std::vector<SmartArtNode> nodes = SmartArtParser::parseMarkdown(text);
    if (nodes.empty())
        nodes.emplace_back(QString());
    // Must run before the old nodes are replaced, as it reads them.
    carryOver(data().nodes, nodes);
    data().nodes = std::move(nodes);
    ensureNodeCtrls();
    commit();
}

void SmartArtEditor::setImage(int i, const QString& ref)
{
    if (ref.isEmpty() || i < 0 || i >= nodeCount())
        return;
    data().nodes[std::size_t(i)].imageRef = ref;
    commit();
}

void SmartArtEditor::ensureNodeCtrls()
{
    const int n = nodeCount();
    // Only the titles' length is tested, so both lists must grow and shrink together.
    while (m_titles.size() < n) {
        m_titles.append(QString());
        m_notes.append(QString());
    }
    while (m_titles.size() > n) {
        m_titles.removeLast();
        m_notes.removeLast();
    }
    for (int i = 0; i < n; ++i) {
        const SmartArtNode& node = data().nodes[std::size_t(i)];
        if (m_titles[i] != node.text)
            m_titles[i] = node.text;
        const QString note = node.note.value_or(QString());
        if (m_notes[i] != note)
            m_notes[i] = note;
    }
}

} // namespace tavora::notes::canvas
