#pragma once

#include <QPointer>

class QWidget;

namespace tavora::notes {

class DraggableSymbolPalette;
class NotesEditorState;

// The editor page's symbol palette: made while the state's palette is open, over the editing
// area and under the pen toolbar, where the user last dragged it.
class EditorSymbolsHost {
public:
    // `penToolbar`: stays above the palette.
    EditorSymbolsHost(QWidget* area, QWidget* penToolbar, NotesEditorState& state);

    // Null while closed.
    DraggableSymbolPalette* palette() const;
    // `reading`: the compact window's reading mode, which shows no palette.
    void refresh(bool reading);
    // After the editing area was resized.
    void place();

private:
    QWidget* m_area;
    QWidget* m_penToolbar;
    NotesEditorState& m_state;
    QPointer<DraggableSymbolPalette> m_palette;
};

} // namespace tavora::notes
