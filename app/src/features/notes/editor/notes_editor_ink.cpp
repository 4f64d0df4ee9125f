/*
 * Switches the drawing tools of the notes editor and changes the ink of the current page. The tool
 * setters touch only flags in memory, settle which modes exclude each other and then announce the
 * change, without starting a save. Clearing ink and the handwritten switch write to the page
 * itself, so they need an editable document with a current page and also start the autosave.
 */
#include "notes_editor_state.h"
#include <cmath>
#include <iterator>

namespace tavora::notes {

QList<Argb> NotesEditorState::penColors()
{
    return QList<Argb>(std::begin(kPenColors), std::end(kPenColors));
}

bool NotesEditorState::currentPageHandwritten() const
{
    const DocumentPageData* current = currentPage();
    return current && current->handwritten;
}

bool NotesEditorState::currentPageHasInk() const
{
    const DocumentPageData* current = currentPage();
    return current && !current->inkStrokes.empty();
}

void NotesEditorState::togglePenMode()
{
    m_penMode = !m_penMode;
    // Pen and move mode exclude each other: toggleMoveInk clears the pen in the same way.
    if (m_penMode)
        m_moveInk = false;
    else
        m_eraser = false;
    emitChanged();
    emit tutorialEvent(QStringLiteral("drawingToggled"));
}

void NotesEditorState::toggleHighlighter()
{
    m_highlighter = !m_highlighter;
    if (m_highlighter)
        m_eraser = false;
    emitChanged();
}

void NotesEditorState::toggleEraser()
{
    m_eraser = !m_eraser;
    emitChanged();
}

void NotesEditorState::setPenColor(Argb color)
{
    m_penColor = color;
    m_eraser = false;
    emitChanged();
}

void NotesEditorState::setPenWidth(double width)
{
    // Only the offered widths come from the controls; anything else would reach the file.
    if (!std::isfinite(width) || width <= 0)
        return;
    // NaN, infinity, 0 and -1 have returned by now, so a refused width also leaves the eraser on.
    m_penWidth = width;
    m_eraser = false;
    emitChanged();
}

void NotesEditorState::toggleMoveInk()
{
    m_moveInk = !m_moveInk;
    if (m_moveInk) {
        m_penMode = false;
        m_eraser = false;
    }
    emitChanged();
}

void NotesEditorState::finishPen()
{
    m_penMode = false;
    m_eraser = false;
    emitChanged();
}

void NotesEditorState::clearInk()
{
    DocumentPageData* current = page();
    // With no strokes this returns before autoSave, so clearing an empty page doesn't make the
    // document dirty.
    if (!editable() || !current || current->inkStrokes.empty())
        return;
    current->inkStrokes.clear();
    emitChanged();
    autoSave();
}

void NotesEditorState::toggleHandwritten()
{
    DocumentPageData* current = page();
    if (!editable() || !current)
        return;
    current->handwritten = !current->handwritten;
    if (current->handwritten)
        m_penMode = false;
    emitChanged();
    emit tutorialEvent(QStringLiteral("drawingToggled"));
    autoSave();
}

// Call this after the strokes were changed in place; it takes no stroke itself.
void NotesEditorState::onInkChanged()
{
    recordHistory();
    autoSave();
    emitChanged();
}

} // namespace tavora::notes
