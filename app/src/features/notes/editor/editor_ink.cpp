/*
 * Holds the drawing tools' state and changes the ink and the handwritten flag of the current page.
 * Tool switches only set members, turn off tools that would conflict and announce toolsChanged().
 * Page changes are announced through the editor state and passed to auto-save; clearing ink and
 * switching handwriting do nothing in a read-only editor.
 */
#include "editor_ink.h"

#include <cmath>
#include <iterator>

#include "notes_editor_state.h"

namespace tavora::notes {

EditorInk::EditorInk(NotesEditorState& state) : m_state(state)
{
}

QList<Argb> EditorInk::penColors()
{
    return QList<Argb>(std::begin(kPenColors), std::end(kPenColors));
}

bool EditorInk::currentPageHandwritten() const
{
    const DocumentPageData* current = m_state.currentPage();
    return current && current->handwritten;
}

bool EditorInk::currentPageHasInk() const
{
    const DocumentPageData* current = m_state.currentPage();
    return current && !current->inkStrokes.empty();
}

void EditorInk::togglePenMode()
{
    // Pen mode and moving ink exclude each other, and the eraser does not outlast pen mode.
    m_penMode = !m_penMode;
    if (m_penMode)
        m_moveInk = false;
    else
        m_eraser = false;
    emit toolsChanged();
    emit m_state.tutorialEvent(QStringLiteral("drawingToggled"));
}

void EditorInk::toggleHighlighter()
{
    // Switching the highlighter on ends erasing; switching it off leaves the eraser as it is.
    m_highlighter = !m_highlighter;
    if (m_highlighter)
        m_eraser = false;
    emit toolsChanged();
}

void EditorInk::toggleEraser()
{
    m_eraser = !m_eraser;
    emit toolsChanged();
}

void EditorInk::setPenColor(Argb color)
{
    m_penColor = color;
    // Choosing a colour, like choosing a width, means drawing again, so the eraser goes off.
    m_eraser = false;
    emit toolsChanged();
}

void EditorInk::setPenWidth(double width)
{
    // Only the offered widths come from the controls; anything else would reach the file.
    if (!std::isfinite(width) || width <= 0)
        return;
    m_penWidth = width;
    m_eraser = false;
    emit toolsChanged();
}

void EditorInk::toggleMoveInk()
{
    m_moveInk = !m_moveInk;
    if (m_moveInk) {
        m_penMode = false;
        m_eraser = false;
    }
    emit toolsChanged();
}

void EditorInk::finishPen()
{
    m_penMode = false;
    m_eraser = false;
    emit toolsChanged();
}

void EditorInk::clearInk()
{
    const DocumentPageData* shown = m_state.currentPage();
    // A page without strokes returns here, so nothing is announced or saved for it.
    if (m_state.isReadOnly() || !shown || shown->inkStrokes.empty())
        return;
    m_state.pageForEditing()->inkStrokes.clear();
    m_state.emitPageChanged();
    m_state.document().autoSave();
}

void EditorInk::toggleHandwritten()
{
    if (m_state.isReadOnly() || !m_state.currentPage())
        return;
    DocumentPageData* current = m_state.pageForEditing();
    current->handwritten = !current->handwritten;
    // Turning the flag on leaves pen mode; turning it off does not bring it back.
    if (current->handwritten)
        m_penMode = false;
    m_state.emitPageChanged();
    emit m_state.tutorialEvent(QStringLiteral("drawingToggled"));
    m_state.document().autoSave();
}

void EditorInk::onInkChanged()
{
    // Touches no strokes itself: history is recorded first, then the save is requested and the
    // page announced.
    m_state.document().recordHistory();
    m_state.document().autoSave();
    m_state.emitPageChanged();
}

} // namespace tavora::notes
