#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QAbstractButton;
class QLabel;
class QStackedLayout;
class QToolButton;

namespace tavora {
class PopupMenu;
}

namespace tavora::notes {

class NotesEditorState;
class CanvasFrame;

namespace canvas {
class CanvasArea;
class CanvasController;
} // namespace canvas

// The notes editor screen: a top bar (the toolbar on wide windows, a compact bar below 600
// logical pixels) over the canvas of the current page. Everything it shows comes from the
// NotesEditorState, and every control calls one of its methods; after each change of the
// state the screen brings itself up to date.
class NotesEditorPage : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::function<void()> onBack; // none: no back button
        // Opened for a new note: a fresh document is made once the library has loaded.
        bool createNew = false;
    };

    // Takes the state; start() runs at once.
    NotesEditorPage(NotesEditorState* state, Options options, QWidget* parent = nullptr);
    ~NotesEditorPage() override;

    NotesEditorState& state() const { return *m_state; }
    canvas::CanvasArea* canvasArea() const { return m_canvas; }
    bool isCompact() const { return m_compact; }
    bool readingMode() const { return m_readingMode; }
    QWidget* toolbar() const { return m_toolbar; }
    QWidget* mobileBar() const { return m_mobileBar; }
    CanvasFrame* canvasFrame() const { return m_frame; }
    // Resolves once the state has loaded (or failed to load) and, for a new note, the note
    // exists; for tests.
    bool isReady() const { return m_ready; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildToolbar();
    void buildMobileBar();
    void bindKeys();
    void rebuild();
    void refreshCanvas();
    void refreshBars();
    void showInsertMenu(QWidget* anchor, bool fromSlash);
    void onPaletteState();
    QCoro::Task<> load(bool createNew);

    NotesEditorState* m_state;
    Options m_options;
    canvas::CanvasController* m_controller;
    canvas::CanvasArea* m_canvas = nullptr;
    QString m_canvasKey;
    QWidget* m_toolbar = nullptr;
    QWidget* m_mobileBar = nullptr;
    CanvasFrame* m_frame = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_mobileTitle = nullptr;
    QLabel* m_savingMark = nullptr;
    QLabel* m_mobileSaving = nullptr;
    QAbstractButton* m_undo = nullptr;
    QAbstractButton* m_redo = nullptr;
    QAbstractButton* m_mobileUndo = nullptr;
    QAbstractButton* m_mobileRedo = nullptr;
    QAbstractButton* m_freeLayout = nullptr;
    QToolButton* m_insert = nullptr;
    QPointer<PopupMenu> m_slashMenu;
    bool m_compact = false;
    bool m_readingMode = true; // only on compact windows
    bool m_ready = false;
};

} // namespace tavora::notes
