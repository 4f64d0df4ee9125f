// Find in document, and the symbol palette's insertion at the caret.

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
    // Counted in UTF-16 units, the same units QString::insert uses for the offset, so a symbol
    // made of a surrogate pair moves later spans by two.
    const int length = int(insert.size());
    AttributedText result(QString(text.text()).insert(offset, insert));
    for (const AttributionSpan& span : text.spans()) {
        // Span ends are inclusive: a span over 0..3 lies wholly before an insertion at 4 and stays
        // as it is, so the new text does not extend it.
        if (span.end < offset) {
            result.addAttribution(span.attribution, span.start, span.end);
        } else if (span.start >= offset) {
            // A span that starts exactly at the offset moves right as a whole, which leaves the
            // inserted text outside it.
            result.addAttribution(span.attribution, span.start + length, span.end + length);
        } else {
            // For a span 0..3 over "word" and one unit inserted at 2, the pieces are 0..1 and
            // 3..4, and index 2 stays bare.
            result.addAttribution(span.attribution, span.start, offset - 1);
            result.addAttribution(span.attribution, offset + length, span.end + length);
        }
    }
    return result;
}

// Symbols are single characters; anything longer is not a symbol.
constexpr qsizetype kMaxSymbolUnits = 8;

} // namespace

// ---- Find in document

void NotesEditorState::openFind()
{
    if (m_galleryShown)
        return;
    m_findOpen = true;
    // The query outlives closing, so reopening searches the pages again as they are now instead of
    // showing the old matches.
    runFind(m_find.query());
}

void NotesEditorState::closeFind()
{
    // Cancelled ahead of the open check, so closing leaves no delayed refresh behind in either
    // case.
    if (m_findRefreshTimer) {
        m_clock.cancel(*m_findRefreshTimer);
        m_findRefreshTimer.reset();
    }
    if (!m_findOpen)
        return;
    m_findOpen = false;
    emitChanged();
    if (!activeText())
        return;
    // The shown occurrence stays selected, ready to be typed over.
    const std::optional<TextSelection> match = currentMatchSelection();
    // The match is handed over only if it lies in the active block; a selection naming another
    // block would not fit the one being refocused.
    refocusActive(match && match->blockId == *m_activeBlockId ? &*match : nullptr);
}

void NotesEditorState::runFind(const QString& query)
{
    m_find.run(m_pages, query);
    // Cleared before revealCurrentMatch, which would otherwise search a second time.
    m_findStale = false;
    emitChanged();
    if (!m_find.matches().empty())
        revealCurrentMatch();
}

void NotesEditorState::findNext()
{
    // Stepping through an outdated list could land on offsets that no longer hold the word, so the
    // list is renewed before the index moves.
    if (m_findStale)
        refreshFind();
    if (!m_find.next())
        return;
    emitChanged();
    revealCurrentMatch();
}

void NotesEditorState::findPrevious()
{
    if (m_findStale)
        refreshFind();
    if (!m_find.previous())
        return;
    emitChanged();
    revealCurrentMatch();
}

void NotesEditorState::revealCurrentMatch()
{
    if (m_disposed)
        return;
    // Edits the view made without a report can leave a match behind.
    if (m_findStale || !m_find.currentIsValid(m_pages)) {
        refreshFind();
        emitChanged();
    }
    const FindMatch* match = m_find.current();
    // The refresh above may have found nothing, so the current match is read only after it.
    if (!match)
        return;
    // The block id and the selection are copied out before the jump, so nothing after it reads
    // through the pointer into m_find.
    const QString blockId = match->blockId;
    const std::optional<TextSelection> selection = currentMatchSelection();
    jumpToBlock(match->pageIndex, blockId);
    if (selection)
        emit findMatchSelected(*selection);
}

std::optional<TextSelection> NotesEditorState::currentMatchSelection() const
{
    const FindMatch* match = m_find.current();
    // A match without a node id has no text range to select; revealCurrentMatch then still jumps
    // to its block but emits no selection.
    if (!match || match->nodeId.isEmpty())
        return std::nullopt;
    // The end offset is exclusive: a match of length 12 at 4 selects 4 to 16.
    return TextSelection{match->blockId, match->nodeId, match->start, match->nodeId,
                         match->start + match->length};
}

void NotesEditorState::findDocumentChanged()
{
    if (m_find.query().isEmpty())
        return;
    // Marked even while find is closed.
    m_findStale = true;
    if (!m_findOpen)
        return;
    // One search after a burst of typing, not one per key.
    if (m_findRefreshTimer)
        m_clock.cancel(*m_findRefreshTimer);
    // The id is dropped first, as the timer has fired and must not be cancelled later. A step or a
    // new search in the meantime may have cleared the stale flag, and then there is nothing to do.
    // The refresh does not reveal a match, so typing never moves the page.
    m_findRefreshTimer = m_clock.schedule(kFindRefreshDelay, this, [this] {
        m_findRefreshTimer.reset();
        if (!m_findOpen || !m_findStale || m_disposed)
            return;
        refreshFind();
        emitChanged();
    });
}

void NotesEditorState::refreshFind()
{
    m_find.refresh(m_pages);
    m_findStale = false;
}

// ---- Symbol palette

void NotesEditorState::toggleSymbolPalette()
{
    m_showSymbolPalette = !m_showSymbolPalette;
    if (m_showSymbolPalette) {
        // Opening makes sure a text block is active, so that the first symbol picked has somewhere
        // to go.
        ensureActiveTextBlock();
        emit tutorialEvent(QStringLiteral("symbolPaletteOpened"));
    }
    emitChanged();
}

void NotesEditorState::closeSymbolPalette()
{
    if (!m_showSymbolPalette)
        return;
    m_showSymbolPalette = false;
    emitChanged();
}

void NotesEditorState::setSymbolPaletteOffset(Point topLeft)
{
    // An infinite or NaN coordinate is dropped and the last usable offset stays.
    if (!std::isfinite(topLeft.x) || !std::isfinite(topLeft.y))
        return;
    m_symbolPaletteOffset = topLeft;
}

void NotesEditorState::insertSymbolIntoActiveText(const QString& symbol)
{
    TextContent* text = activeTextContent();
    if (!text) {
        emit snackRequested(QStringLiteral("Tap where you want the symbol, then pick one."));
        return;
    }
    if (!editable() || symbol.isEmpty() || symbol.size() > kMaxSymbolUnits)
        return;
    const QString blockId = *m_activeBlockId;
    std::vector<DocNode>& nodes = text->document.nodes();

    // The end of the paragraph, unless a selection names another place.
    int nodeIndex = text->document.indexOf(text->paragraphNode().id);
    // If the paragraph node is not in the document, the last text node takes its place, and a
    // document without text nodes gets the paragraph appended.
    if (nodeIndex < 0) {
        const auto lastText = std::find_if(nodes.rbegin(), nodes.rend(),
                                           [](const DocNode& n) { return n.isTextNode(); });
        if (lastText != nodes.rend()) {
            // The distance from a reverse iterator to rend() is the position counted from one: for
            // index 1 it is 2, hence the minus one.
            nodeIndex = int(nodes.rend() - lastText) - 1;
        } else {
            text->document.append(text->paragraphNode());
            nodeIndex = text->document.size() - 1;
        }
    }
    int offset = nodes[std::size_t(nodeIndex)].text.length();
    if (const std::optional<TextSelection> selection = activeSelection()) {
        const int extentIndex = text->document.indexOf(selection->extentNodeId);
        if (extentIndex >= 0 && nodes[std::size_t(extentIndex)].isTextNode())
            nodeIndex = extentIndex;
        // Only the extent counts and a range is not replaced: in "abcdef", 1 to 4 inserts after
        // "d", and 4 to 1 after "a". The clamp keeps an offset beyond the node's text inside it.
        offset =
            std::clamp(selection->extentOffset, 0, nodes[std::size_t(nodeIndex)].text.length());
    }

    DocNode node = nodes[std::size_t(nodeIndex)];
    node.text = textWithInserted(node.text, offset, symbol);
    // Copied before the node is moved away, because the caret below needs it.
    const QString nodeId = node.id;
    text->document.replace(nodeIndex, std::move(node));
    {
        // The flag is up only while the transaction ends; leaving the braces restores its earlier
        // value.
        const QScopedValueRollback quiet(m_modelEditing, true);
        text->document.endTransaction();
    }
    const int after = offset + int(symbol.size());
    const TextSelection caret{blockId, nodeId, after, nodeId, after};
    // Saved before the rebuild and emitted after it, so both carry the same caret just behind the
    // symbol.
    m_savedSelection = caret;
    rebuildQuietly();
    emit selectionRestoreRequested(caret);
    emit tutorialEvent(QStringLiteral("symbolInserted"));
    autoSave();
}

void NotesEditorState::showKeyboardForActiveText()
{
    ensureActiveTextBlock();
    // Checked again because the call above does not report whether a text block is now active.
    if (m_activeBlockId && activeText())
        refocusActive(nullptr);
}

} // namespace tavora::notes
