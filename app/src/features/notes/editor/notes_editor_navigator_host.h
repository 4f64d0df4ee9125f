#pragma once

class QFrame;
class QWidget;

namespace tavora::notes {

class NotesEditorState;
class PageSidebar;
class ThumbnailCache;

// The editor page's navigator: docked beside the canvas when chosen and the editing area is
// wide enough, else a floating card over it; each form is its own panel.
class EditorNavigatorHost {
public:
    // The editing area must be wider than this for the navigator to dock.
    static constexpr int kDockAbove = 900;

    // Both forms live in `area`, whose row takes the docked one first.
    EditorNavigatorHost(QWidget* area, NotesEditorState& state, ThumbnailCache& thumbnails);

    PageSidebar* docked() const { return m_docked; }
    PageSidebar* floating() const { return m_floating; }
    bool dockChosen() const { return m_dockChosen; }
    bool isDocked() const;
    // Shows the form the state and the area's width call for, brought up to date.
    void place();

private:
    QWidget* m_area;
    NotesEditorState& m_state;
    PageSidebar* m_docked = nullptr;
    PageSidebar* m_floating = nullptr;
    QFrame* m_card = nullptr;
    bool m_dockChosen = false;
};

} // namespace tavora::notes
