#pragma once

#include <QPointer>

class QWidget;

namespace tavora::notes {

class FindBar;
class NotesEditorState;

// The editor page's find bar: made while find is open, over everything at the page's top
// right.
class EditorFindHost {
public:
    EditorFindHost(QWidget* page, NotesEditorState& state);

    // Null while find is closed.
    FindBar* bar() const;
    // Makes, updates or removes the bar as the state's find is.
    void refresh();
    // After the page was resized.
    void place();

private:
    QWidget* m_page;
    NotesEditorState& m_state;
    QPointer<FindBar> m_bar;
};

} // namespace tavora::notes
