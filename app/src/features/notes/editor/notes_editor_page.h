#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "editor_palette_entries.h"
#include "notes_editor_export.h"
#include "panels/command_palette.h"

class QAbstractButton;
class QStackedLayout;
class QKeyEvent;

namespace tavora {
class AgentEditorContext;
struct OpenDocHandle;
struct ScreenRequest;
class PopupMenu;
class AiService;
class FlashRepository;
} // namespace tavora
namespace tavora::notes::math {
class MathTypesetter;
}
namespace tavora::onboarding {
class AppTutorialService;
} // namespace tavora::onboarding

namespace tavora::notes {

class NotesEditorState;
class EditorAssistantHost;
class EditorMediaPicker;
class EditorCompactBar;
class EditorFindHost;
class EditorNavigatorHost;
class EditorSymbolsHost;
class EditorTourHost;
class ImageStore;
class CanvasFrame;
class EditorToolbar;
class InspectorPanel;
class InkActionColumn;
class PenInspector;
class PenToolbar;
class MobileFormattingBar;
class DocumentGallery;
class DocumentTabBar;
class ThumbnailCache;

namespace canvas {
class CanvasArea;
class CanvasController;
} // namespace canvas

// The notes editor screen: a top bar (the toolbar on wide windows, a compact bar below 600
// logical pixels) over the editing area (the canvas of the current page and the inspector),
// and on compact windows the formatting bar under it. Everything it shows comes from the
// NotesEditorState, and every control calls one of its methods; after each change of the
// state the screen brings itself up to date.
class NotesEditorPage : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::function<void()> onBack; // none: no back button
        // Opened for a new note: a fresh document is made once the library has loaded.
        bool createNew = false;
        // None: picture and file blocks read nothing and nothing is picked.
        ImageStore* imageStore = nullptr;
        // The window's library, for flashcard blocks linked to a set.
        FlashRepository* flashRepository = nullptr;
        // Without the AI service no picture is generated (its toolbar entry is left out).
        AiService* ai = nullptr;
        std::function<QCoro::Task<std::optional<QByteArray>>(QString url)> download;
        // The window's guided tour of the editor; none: no tour is offered.
        onboarding::AppTutorialService* tutorial = nullptr;
        // Whether the screen's shorter side is below 600; none: asks the window's screen.
        std::function<bool()> smallScreen;

        // The App's "open" commands offered at the end of the palette; none: not offered.
        std::function<QList<PaletteNavCommand>()> navigationCommands;
        // Stand-ins for the platform's file dialogs (none: the dialogs).
        std::function<QStringList()> pickImagePaths;
        std::function<QString()> pickFilePath;
        // Stand-ins for the PDF builder, the save and print dialogs and the Downloads folder.
        EditorExportHooks exports;
        // The window's open-editor slots for the assistant; none: no handle is offered.
        AgentEditorContext* agentContext = nullptr;
        // Opens another screen (the assistant); none: "Ask Mirel" only makes the handle.
        std::function<void(ScreenRequest)> openScreen;
    };

    // Takes the state; start() runs at once.
    NotesEditorPage(NotesEditorState* state, Options options, QWidget* parent = nullptr);
    ~NotesEditorPage() override;

    NotesEditorState& state() const { return *m_state; }
    canvas::CanvasArea* canvasArea() const { return m_canvas; }
    bool isCompact() const { return m_compact; }
    bool readingMode() const { return m_readingMode; }
    QWidget* toolbar() const;
    EditorToolbar* editorToolbar() const { return m_toolbar; }
    QWidget* mobileBar() const;
    // Made when the window is first narrow.
    MobileFormattingBar* formattingBar() const { return m_formattingBar; }
    CanvasFrame* canvasFrame() const { return m_frame; }
    // The canvas with the docked inspector beside it and the floating one over it.
    QWidget* editingArea() const { return m_area; }
    InspectorPanel* inspector();
    PenToolbar* penToolbar() const { return m_penToolbar; }
    PenInspector* penInspector() const { return m_penInspector; }
    InkActionColumn* inkActions() const { return m_inkActions; }
    // The find bar while find is open.
    EditorFindHost& find() const { return *m_find; }
    // The symbol palette while it is open.
    EditorSymbolsHost& symbols() const { return *m_symbols; }
    bool inspectorShown() const { return m_inspectorShown; }
    // The user's choice; the panel docks only while the editing area is wide enough.
    bool inspectorDockChosen() const { return m_inspectorDocked; }
    bool inspectorIsDocked() const;
    // The editing area must be wider than this for the inspector to dock.
    static constexpr int kInspectorDockAbove = 1100;
    static constexpr int kFloatingInspectorWidth = 340;
    // The navigator's docked and floating forms.
    EditorNavigatorHost& navigator() const { return *m_navigator; }
    DocumentGallery* gallery() const { return m_gallery; }
    DocumentTabBar* tabBar() const { return m_tabBar; }
    ThumbnailCache& thumbnails() const { return *m_thumbnails; }

    // The editor's command palette while it is open.
    CommandPalette* commandPalette() const { return m_palette; }
    // The screen's part of the commands (inspector, image, file).
    EditorCommandHooks commandHooks();
    // The export sheet and the PDF export, print and share actions.
    NotesEditorExports& exports() const { return *m_exports; }

    // Resolves once the state has loaded (or failed to load) and, for a new note, the note
    // exists; for tests.
    bool isReady() const { return m_ready; }
    // Shown in place of the canvas until the note has been read.
    QWidget* loadingPanel() const { return m_loading; }
    // The guided tour and its layer.
    EditorTourHost& tour() const { return *m_tour; }
    // The screen's shorter side is below 600 logical pixels: no tour is offered.
    bool isSmallScreen() const;

    // "Ask Mirel" and the study-site designer's host.
    EditorAssistantHost& assistantHost() const { return *m_assistant; }
    QAbstractButton* askMirelButton() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbar();
    void buildInspector();
    void buildFormattingBar();
    void refreshPanels();
    void placeInspector();
    void refreshDocumentsChrome();
    QCoro::Task<> openFromGallery(QString documentId);
    QCoro::Task<> createFromGallery();
    void setInspectorShown(bool shown);
    void bindKeys();
    void rebuild();
    void refreshCanvas();
    // Only these blocks of the page shown changed.
    void refreshBlocks(const QStringList& blockIds);
    void refreshInk();
    void placeInk();
    void refreshBars();
    void onPaletteState();

    void showKeyboardShortcuts();
    void renameCurrentDocument();
    void deleteCurrentDocument();
    // The editor's keys: seen before the focused widget and before the window's own keys.
    bool handleKey(QObject* receiver, QKeyEvent* event);
    QCoro::Task<> load(bool createNew);

    NotesEditorState* m_state;
    Options m_options;
    canvas::CanvasController* m_controller;
    canvas::CanvasArea* m_canvas = nullptr;
    // The window's typesetter for math blocks and table cells.
    std::unique_ptr<math::MathTypesetter> m_mathTypesetter;
    NotesEditorExports* m_exports = nullptr;
    QString m_canvasKey;
    EditorToolbar* m_toolbar = nullptr;
    std::unique_ptr<EditorCompactBar> m_compactBar;
    MobileFormattingBar* m_formattingBar = nullptr;
    QWidget* m_area = nullptr;
    CanvasFrame* m_frame = nullptr;
    InspectorPanel* m_inspector = nullptr;
    QWidget* m_floatingCard = nullptr;
    PenToolbar* m_penToolbar = nullptr;
    PenInspector* m_penInspector = nullptr;
    InkActionColumn* m_inkActions = nullptr;
    std::unique_ptr<ThumbnailCache> m_thumbnails;
    std::unique_ptr<EditorNavigatorHost> m_navigator;
    DocumentGallery* m_gallery = nullptr;
    DocumentTabBar* m_tabBar = nullptr;
    QWidget* m_loading = nullptr;
    std::unique_ptr<EditorTourHost> m_tour;
    std::unique_ptr<EditorFindHost> m_find;
    std::unique_ptr<EditorSymbolsHost> m_symbols;

    QPointer<CommandPalette> m_palette;
    QString m_paletteKey;
    // Goes first when the page closes: the assistant's handle reads the state.
    std::unique_ptr<EditorAssistantHost> m_assistant;
    // Media capture through the platform's file dialog and the description dialog.
    std::unique_ptr<EditorMediaPicker> m_media;
    bool m_inspectorShown = false;
    bool m_inspectorDocked = false;
    bool m_compact = false;
    bool m_readingMode = true; // only on compact windows
    bool m_ready = false;
};

} // namespace tavora::notes
