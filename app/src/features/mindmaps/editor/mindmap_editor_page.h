#pragma once

#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/async.h"
#include "src/core/clock.h"
#include "src/features/mindmaps/canvas/canvas_palette_model.h"
#include "src/features/mindmaps/mindmaps_screens.h"
#include "src/shell/screen_request.h"

class QAbstractButton;
class QLabel;
class QHBoxLayout;
class QToolButton;

namespace tavora::mindmap {
class MindMapService;
}

namespace tavora {
class AgentEditorContext;
struct OpenDocHandle;
class DialogCard;
class IconButton;
} // namespace tavora

namespace tavora::mindmaps {

class InteractiveTutorialLayer;
class MindMapCanvas;
class MindMapEditorState;
class TutorialService;
class NodePropertiesPanel;

// The full-screen editor of one mind map: an app bar, a toolbar row, the canvas with the node
// properties beside it, a status bar and the "Ask Mirel" button. It loads and stores nothing
// itself: the map comes with the request, and the request's save writes it back, every
// 5 seconds while it changed, after a rename or a "Lines" change, and when the page is left.
class MindMapEditorPage : public QWidget {
    Q_OBJECT
public:
    struct Options {
        // Closes the page; none: the back button only saves.
        std::function<void()> onBack;
        // When given the app bar offers card generation; receives the map's Markdown.
        std::function<QCoro::Task<>(QString markdown)> onGenerateCards;
        // Opens another screen (the assistant); none: the assistant button does nothing.
        std::function<void(ScreenRequest)> openScreen;
        // Where exports are saved; none: the user's downloads folder.
        std::function<QString()> downloadsFolder;
        // The App's open-commands for the canvas palette, read at each opening; none: only
        // the canvas's own commands.
        std::function<QList<CanvasOpenCommand>()> openCommands;
        // The window's tour; none: the window engine's when the page is inside one, else the
        // page's own.
        TutorialService* tutorial = nullptr;
        // The window's open-editor slots for the assistant; none: no handle is offered.
        AgentEditorContext* agentContext = nullptr;
    };

    static constexpr std::chrono::seconds kAutosaveInterval{5};

    MindMapEditorPage(MindmapEditorRequest request, Clock& clock, Options options,
                      QWidget* parent = nullptr);
    // The document-block variant: edits the block's own service, which it shares with the
    // block, and never saves; the block stores the map once the page has closed. Its title is
    // not renamed here, it offers no assistant, card generation or autosave, its palette
    // shows no open-commands and its export menu adds "Export as PDF".
    MindMapEditorPage(std::shared_ptr<mindmap::MindMapService> blockService, Options options,
                      QWidget* parent = nullptr);
    ~MindMapEditorPage() override;

    bool isDocumentBlock() const { return m_isDocumentBlock; }

    MindMapEditorState& state() const { return *m_state; }
    // Null while no canvas could be made.
    MindMapCanvas* canvas() const;

    // The controls, for tests and the tutorial's spotlight.
    QAbstractButton* backButton() const;
    QAbstractButton* titleButton() const { return m_titleButton; }
    QAbstractButton* undoButton() const;
    QAbstractButton* redoButton() const;
    QAbstractButton* paletteButton() const;
    QAbstractButton* generateButton() const; // null without card generation
    QAbstractButton* toolbarButton(const QString& text) const;
    QAbstractButton* askMirelButton() const;
    QAbstractButton* tutorialButton() const; // null where the tour does not fit
    QAbstractButton* settingsButton() const; // the document-block variant's only
    // The window's tour (the page's own outside a window engine) and its overlay here.
    TutorialService& tutorial() const { return *m_tutorial; }
    InteractiveTutorialLayer* tutorialLayer() const { return m_tutorialLayer; }
    QLabel* nodesLabel() const { return m_nodes; }
    QLabel* connectionsLabel() const { return m_connections; }
    QLabel* completionLabel() const { return m_completion; }
    QLabel* selectedLabel() const { return m_selected; }
    // "Not saved yet — will retry", shown while the backend has not taken the last save.
    QLabel* notSavedLabel() const { return m_notSaved; }
    QWidget* propertiesColumn() const { return m_properties; }
    NodePropertiesPanel* propertiesPanel() const { return m_panel; }

    // The page's operations, as its controls start them.
    QCoro::Task<> navigateBack();
    QCoro::Task<> renameMap();
    QCoro::Task<> addNode();
    void addText();
    void deleteSelection();
    QCoro::Task<> showExportDialog();
    // Offers the map to the assistant through a fresh handle, then opens the assistant.
    void openMirel();
    // The handle of the last openMirel(); null before the first.
    const std::shared_ptr<OpenDocHandle>& mirelHandle() const { return m_mirelHandle; }
    // Saves now unless a save is in flight; completes with its outcome.
    QCoro::Task<MindmapSaveOutcome> saveNow();

    // The editor's modes, as the toolbar, the canvas's keys and its palette start them.
    void toggleLinkMode();
    void handleLinkNodeTap(const QString& id);
    QCoro::Task<> showCreateConnectionDialog(QString source, QString target);
    void toggleFocusMode();
    void toggleTestMode();
    QCoro::Task<> showTestAnswerDialog(QString id);
    QCoro::Task<> showVerifyDialog();
    // Starts the tour in the window's language; the document-block variant asks first when
    // the map has more than the root and uses the system's language.
    void startTutorial();
    QCoro::Task<> startBlockTutorial();
    QCoro::Task<> showSettings();
    // The canvas as a one-page PDF in the Downloads folder (document-block variant).
    QCoro::Task<> exportPdf();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void init();
    bool swallowsKey(const QKeyEvent& key) const;
    void buildAppBar(QHBoxLayout* bar);
    QWidget* buildToolbar();
    QWidget* buildStatusBar();
    void makeCanvas();
    void refresh();
    void scheduleAutosave();
    void autosaveTick();
    void toggleCleanMode();
    QCoro::Task<> generateCards();
    QCoro::Task<> showExportResult(QString label, QString extension, QString text);
    QCoro::Task<> saveExportToFile(QString text, QString extension);
    QCoro::Task<> resolveConflict();
    QCoro::Task<> loadTheirs();
    void showMessage(const QString& text, bool error = false,
                     std::chrono::milliseconds duration = std::chrono::milliseconds(4000));
    void onTutorialAction(const QString& name, std::optional<QPointF> position);

    MindmapEditorRequest m_request;
    Clock* m_clock = nullptr; // none in the document-block variant, which never autosaves
    Options m_options;
    bool m_isDocumentBlock = false;
    MindMapEditorState* m_state;
    // Saving is off when the stored map could not be read: an empty map must never replace it.
    bool m_canSave = true;
    bool m_backFailed = false;
    // The revision last found too large to sync; none while the map fits.
    std::optional<quint64> m_tooLargeAt;
    bool m_askingConflict = false;
    std::optional<Clock::TimerId> m_autosave;
    // Completes when the save in flight has ended.
    std::optional<Completer<bool>> m_inFlight;

    IconButton* m_back = nullptr;
    QAbstractButton* m_titleButton = nullptr;
    QLabel* m_titleText = nullptr;
    IconButton* m_undo = nullptr;
    IconButton* m_redo = nullptr;
    IconButton* m_palette = nullptr;
    IconButton* m_generate = nullptr;
    QWidget* m_toolbar = nullptr;
    QHash<QString, QToolButton*> m_tools;
    QHBoxLayout* m_workArea = nullptr;
    QPointer<QWidget> m_canvasWidget;
    QWidget* m_properties = nullptr;
    QLabel* m_propertiesLabel = nullptr;
    NodePropertiesPanel* m_panel = nullptr;
    QLabel* m_nodes = nullptr;
    QLabel* m_connections = nullptr;
    QLabel* m_completion = nullptr;
    QLabel* m_selected = nullptr;
    QLabel* m_notSaved = nullptr;
    QToolButton* m_askMirel = nullptr;
    std::shared_ptr<OpenDocHandle> m_mirelHandle;
    IconButton* m_tutorialButton = nullptr;
    IconButton* m_settings = nullptr;
    TutorialService* m_tutorial = nullptr;
    InteractiveTutorialLayer* m_tutorialLayer = nullptr;
    QString m_editedNodeId;          // the node whose label edit the tour follows
    bool m_askingConnection = false; // one create-connection dialog at a time
};

} // namespace tavora::mindmaps
