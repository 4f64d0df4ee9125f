/*
 * Searches the document for the bar's query and leads the editor from match to match. A stale flag
 * marks that the document has changed since the last search; while it is set, stepping or
 * revealing searches again before it uses a position. An edit only sets the flag and, with the bar
 * open, restarts a timer that searches later. Results are announced first, then the match's block
 * is jumped to, and its selection goes out last.
 */
#include "editor_find.h"

#include "notes_editor_state.h"

namespace tavora::notes {

EditorFind::EditorFind(NotesEditorState& state) : m_state(state)
{
}

void EditorFind::open()
{
    if (m_state.document().galleryShown())
        return;
    m_open = true;
    run(m_find.query());
}

void EditorFind::close()
{
    cancelRefresh();
    if (!m_open)
        return;
    m_open = false;
    emit changed();
    if (!m_state.activeText())
        return;
    // The shown occurrence stays selected, ready to be typed over.
    const std::optional<TextSelection> match = currentMatchSelection();
    // Null unless the match lies in the active block, since its node and offsets mean nothing in
    // another one.
    m_state.refocusActive(match && match->blockId == *m_state.activeBlockId() ? &*match : nullptr);
}

void EditorFind::run(const QString& query)
{
    m_find.run(m_state.pages(), query);
    m_stale = false;
    emit changed();
    if (!m_find.matches().empty())
        revealCurrentMatch();
}

void EditorFind::next()
{
    if (m_stale)
        refresh();
    if (!m_find.next())
        return;
    emit changed();
    revealCurrentMatch();
}

void EditorFind::previous()
{
    if (m_stale)
        refresh();
    if (!m_find.previous())
        return;
    emit changed();
    revealCurrentMatch();
}

void EditorFind::revealCurrentMatch()
{
    if (m_state.isDisposed())
        return;
    // Edits the view made without a report can leave a match behind.
    if (m_stale || !m_find.currentIsValid(m_state.pages())) {
        refresh();
        emit changed();
    }
    const FindMatch* match = m_find.current();
    if (!match)
        return;
    // Id and selection are taken before the jump, so nothing after it reads through the match
    // pointer.
    const QString blockId = match->blockId;
    const std::optional<TextSelection> selection = currentMatchSelection();
    m_state.navigation().jumpToBlock(match->pageIndex, blockId);
    if (selection)
        emit matchSelected(*selection);
}

std::optional<TextSelection> EditorFind::currentMatchSelection() const
{
    const FindMatch* match = m_find.current();
    if (!match || match->nodeId.isEmpty())
        return std::nullopt;
    // The end offset is exclusive: a match at 4 of length 3 selects 4 to 7.
    return TextSelection{match->blockId, match->nodeId, match->start, match->nodeId,
                         match->start + match->length};
}

void EditorFind::documentChanged()
{
    if (m_find.query().isEmpty())
        return;
    m_stale = true;
    if (!m_open)
        return;
    // One search after a burst of typing, not one per key.
    if (m_refreshTimer)
        m_state.clock().cancel(*m_refreshTimer);
    m_refreshTimer = m_state.clock().schedule(kRefreshDelay, this, [this] {
        // Forgotten first, because this timer has fired and a later edit must not cancel its id.
        m_refreshTimer.reset();
        if (!m_open || !m_stale || m_state.isDisposed())
            return;
        refresh();
        emit changed();
    });
}

void EditorFind::cancelRefresh()
{
    if (m_refreshTimer) {
        m_state.clock().cancel(*m_refreshTimer);
        m_refreshTimer.reset();
    }
}

void EditorFind::refresh()
{
    m_find.refresh(m_state.pages());
    m_stale = false;
}

} // namespace tavora::notes
