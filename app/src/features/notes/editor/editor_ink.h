#pragma once

#include <QList>
#include <QObject>

#include "notes_editor_look.h"

namespace tavora::notes {

class NotesEditorState;

// The ink tools of one editor, and the commands that change the current page's ink. The pen
// settings belong to this editor, not to the document.
class EditorInk : public QObject {
    Q_OBJECT
public:
    explicit EditorInk(NotesEditorState& state);

    bool penMode() const { return m_penMode; }
    bool eraser() const { return m_eraser; }
    bool highlighter() const { return m_highlighter; }
    bool moveInk() const { return m_moveInk; }
    double penWidth() const { return m_penWidth; }
    Argb penColor() const { return m_penColor; }
    static QList<Argb> penColors();
    static QList<double> penWidths() { return {2, 4, 7}; }
    bool currentPageHandwritten() const;
    bool currentPageHasInk() const;
    // The pen button: drawing on ends moving; drawing off ends erasing.
    void togglePenMode();
    void toggleHighlighter(); // turning it on ends erasing
    void toggleEraser();
    void setPenColor(Argb color);   // also ends erasing
    void setPenWidth(double width); // also ends erasing
    // The move-handwriting button: moving on ends drawing and erasing.
    void toggleMoveInk();
    // The pen toolbar's "Done": drawing and erasing off.
    void finishPen();
    // Empties the current page's strokes at once; nothing happens on a page without ink.
    void clearInk();
    // Switches the current page between typed and handwritten.
    void toggleHandwritten();
    // After the canvas changed the current page's strokes: an undo step and a save.
    void onInkChanged();

signals:
    // The pen settings changed; the page itself did not.
    void toolsChanged();

private:
    NotesEditorState& m_state;
    bool m_penMode = false;
    bool m_eraser = false;
    bool m_highlighter = false;
    bool m_moveInk = false;
    double m_penWidth = 3;
    Argb m_penColor = kPenColors[0];
};

} // namespace tavora::notes
