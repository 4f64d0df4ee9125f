#pragma once

#include <QString>
#include <functional>

class QAbstractButton;
class QLabel;
class QToolButton;
class QWidget;

namespace tavora {
class IconButton;
}

namespace tavora::notes {

class NotesEditorState;

// The editor page's top bar on compact windows: back, the documents, the page's title, the
// saving mark, recording, the commands, undo, redo and the navigator.
class EditorCompactBar {
public:
    // `onBack`: none gives no back button.
    EditorCompactBar(QWidget* page, NotesEditorState& state, const std::function<void()>& onBack);

    QWidget* widget() const { return m_bar; }
    // `title`: the page's, as the toolbar shows it; in reading mode the editing buttons hide.
    void refresh(const QString& title, bool readingMode);

private:
    QWidget* m_page;
    NotesEditorState& m_state;
    QWidget* m_bar = nullptr;
    IconButton* m_navigator = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_saving = nullptr;
    QToolButton* m_record = nullptr;
    QAbstractButton* m_undo = nullptr;
    QAbstractButton* m_redo = nullptr;
};

} // namespace tavora::notes
