#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

class NotesEditorState;

// The symbol palette over the editing area, and the symbols it puts into the active text.
class EditorSymbols : public QObject {
    Q_OBJECT
public:
    explicit EditorSymbols(NotesEditorState& state);

    bool shown() const { return m_shown; }
    // Where the user left the palette within the editing area; none: the default place.
    const std::optional<Point>& offset() const { return m_offset; }
    // Opening makes sure a text block is active, so a symbol has a place to go.
    void toggle();
    void close();
    // Where the user dragged the palette; the screen has moved it there already, so this
    // rebuilds nothing.
    void setOffset(Point topLeft);
    // Inserts `symbol` unstyled at the active text block's caret (a range: at its extent;
    // none: at the end of its paragraph); the caret ends after it.
    void insertIntoActiveText(const QString& symbol);
    // The on-screen keyboard's button (touch platforms only): a text block takes the focus.
    void showKeyboardForActiveText();

signals:
    // The palette was opened or closed.
    void changed();

private:
    NotesEditorState& m_state;
    bool m_shown = false;
    std::optional<Point> m_offset;
};

} // namespace tavora::notes
