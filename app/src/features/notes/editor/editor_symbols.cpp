// The symbol palette's insertion at the caret.

#include "editor_symbols.h"

#include <QScopedValueRollback>
#include <algorithm>
#include <cmath>

#include "notes_editor_state.h"

namespace tavora::notes {
namespace {

// `text` with `insert` at `offset`, carrying no attribution: spans that run across the
// offset are cut around it.
AttributedText textWithInserted(const AttributedText& text, int offset, const QString& insert)
{
    // Counted in UTF-16 units, the same unit as the offsets, so a symbol outside the basic plane
    // shifts later spans by 2.
    const int length = int(insert.size());
    AttributedText result(QString(text.text()).insert(offset, insert));
    for (const AttributionSpan& span : text.spans()) {
        // Span ends are inclusive: a span whose last character is just before the offset stays
        // whole and does not grow over the symbol.
        if (span.end < offset) {
            result.addAttribution(span.attribution, span.start, span.end);
        } else if (span.start >= offset) {
            result.addAttribution(span.attribution, span.start + length, span.end + length);
        } else {
            // The span straddles the offset. With one unit inserted at 2, a span 0 to 4 becomes 0
            // to 1 and 3 to 5, leaving the symbol at 2 plain.
            result.addAttribution(span.attribution, span.start, offset - 1);
            result.addAttribution(span.attribution, offset + length, span.end + length);
        }
    }
    return result;
}

// Symbols are single characters; anything longer is not a symbol.
constexpr qsizetype kMaxSymbolUnits = 8;

} // namespace

EditorSymbols::EditorSymbols(NotesEditorState& state) : m_state(state)
{
}

void EditorSymbols::toggle()
{
    m_shown = !m_shown;
    if (m_shown) {
        // Done before `changed` is emitted, so listeners already find the text block active.
        m_state.blocks().ensureActiveTextBlock();
        emit m_state.tutorialEvent(QStringLiteral("symbolPaletteOpened"));
    }
    emit changed();
}

void EditorSymbols::close()
{
    if (!m_shown)
        return;
    m_shown = false;
    emit changed();
}

void EditorSymbols::setOffset(Point topLeft)
{
    // A NaN or infinite coordinate is dropped and the last usable place is kept.
    if (!std::isfinite(topLeft.x) || !std::isfinite(topLeft.y))
        return;
    m_offset = topLeft;
}

// Settles node and offset first, then edits a copy of the node, swaps it in, and finally restores
// the caret and saves. A read-only document, an empty symbol or one over the limit changes
// nothing.
void EditorSymbols::insertIntoActiveText(const QString& symbol)
{
    TextContent* text = m_state.activeTextContent();
    if (!text) {
        emit m_state.snackRequested(
            QStringLiteral("Tap where you want the symbol, then pick one."));
        return;
    }
    if (m_state.isReadOnly() || symbol.isEmpty() || symbol.size() > kMaxSymbolUnits)
        return;
    const QString blockId = *m_state.activeBlockId();
    std::vector<DocNode>& nodes = text->document.nodes();

    // The end of the paragraph, unless a selection names another place.
    int nodeIndex = text->document.indexOf(text->paragraphNode().id);
    if (nodeIndex < 0) {
        const auto lastText = std::find_if(nodes.rbegin(), nodes.rend(),
                                           [](const DocNode& n) { return n.isTextNode(); });
        if (lastText != nodes.rend()) {
            // Turns the reverse iterator into a forward index: with three nodes and the last text
            // at index 1, the distance to rend() is 2, less 1 gives 1.
            nodeIndex = int(nodes.rend() - lastText) - 1;
        } else {
            text->document.append(text->paragraphNode());
            nodeIndex = text->document.size() - 1;
        }
    }
    int offset = nodes[std::size_t(nodeIndex)].text.length();
    if (const std::optional<TextSelection> selection = m_state.activeSelection()) {
        const int extentIndex = text->document.indexOf(selection->extentNodeId);
        if (extentIndex >= 0 && nodes[std::size_t(extentIndex)].isTextNode())
            nodeIndex = extentIndex;
        // The offset is clamped to the node finally chosen, since the selection may name a node
        // that is gone or longer text than is there now.
        offset =
            std::clamp(selection->extentOffset, 0, nodes[std::size_t(nodeIndex)].text.length());
    }

    DocNode node = nodes[std::size_t(nodeIndex)];
    node.text = textWithInserted(node.text, offset, symbol);
    // Taken before the node is moved away, because the caret below needs it.
    const QString nodeId = node.id;
    text->document.replace(nodeIndex, std::move(node));
    {
        // Held while the transaction ends, so selection reports caused by the edit do not replace
        // the caret set below.
        const auto quiet = m_state.ignoringSelectionReports();
        text->document.endTransaction();
    }
    const int after = offset + int(symbol.size());
    const TextSelection caret{blockId, nodeId, after, nodeId, after};
    // Saved before the rebuild, so the new caret is in place when the block is built again.
    m_state.formatting().setSavedSelection(caret);
    m_state.rebuildQuietly({blockId});
    emit m_state.selectionRestoreRequested(caret);
    emit m_state.tutorialEvent(QStringLiteral("symbolInserted"));
    m_state.document().autoSave();
}

void EditorSymbols::showKeyboardForActiveText()
{
    m_state.blocks().ensureActiveTextBlock();
    if (m_state.activeBlockId() && m_state.activeText())
        m_state.refocusActive(nullptr);
}

} // namespace tavora::notes
