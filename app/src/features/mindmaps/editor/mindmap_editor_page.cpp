/*
 * Builds the mind-map editor page around a MindMapEditorState and keeps its widgets, saving,
 * dialogs, exports and tutorial in step with it. The page has two variants: a standalone map,
 * which it loads and saves through the callbacks of a request, and a document block, whose map
 * belongs to a shared service and which this page does not save. Toolbar, canvas and keys change
 * the state, and its change signal runs refresh(), which pushes everything back into the widgets.
 * Work that waits for a dialog or the backend is a coroutine, which may resume after the page is
 * gone, so it holds a QPointer and tests it before touching a member again. saveNow() is the
 * single way to save while the page lives; the destructor sends off a last save that needs no
 * page.
 */
#include "mindmap_editor_page.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "editor_modes_look.h"
#include "l10n/app_localizations_scope.h"
#include "mindmap_editor_state.h"
#include "mindmap_toolbar.h"
#include "node_properties_panel.h"
#include "src/core/async.h"
#include "src/core/engine_context.h"
#include "src/core/log.h"
#include "src/core/text.h"
#include "src/features/mindmaps/canvas/mindmap_canvas.h"
#include "src/features/mindmaps/canvas/node_box_geometry.h"
#include "src/features/mindmaps/mindmap_export_files.h"
#include "src/features/mindmaps/mindmap_sync_limits.h"
#include "src/features/mindmaps/mindmaps_look.h"
#include "src/features/mindmaps/tutorial/interactive_tutorial_layer.h"
#include "src/features/mindmaps/tutorial/tutorial_service.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/services/agent_editor_context.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/snack_bar.h"

namespace tavora::mindmaps {

namespace {

constexpr int kPropertiesWidth = 300;
constexpr int kStatusBarHeight = 30;
constexpr int kAskMirelSize = 40;
constexpr int kAskMirelMargin = 16;

// The map the request opens; none when its stored form cannot be read.
std::optional<mindmap::MindMapData> mapOf(const MindmapEditorRequest& request)
{
    // No stored content is not a failure: the map then starts from the title alone, so the result
    // has a value and the page may save. Only content that is present but unreadable gives none.
    if (!request.content)
        return mindmap::MindMapData::withTitle(request.title);
    try {
        return mindmap::MindMapData::fromJson(*request.content);
    } catch (const std::exception& e) {
        // The reason goes to the log only. Callers see just the empty result: the constructor
        // turns saving off for it, and loadTheirs() keeps the map it already has.
        logLine(LogKind::Failure, QStringLiteral("Could not read the mind map: ") +
                                      redactSecrets(QString::fromUtf8(e.what())));
        return std::nullopt;
    }
}

// A save that outlives the page: it has all it needs already.
QCoro::Task<> saveDetached(MindmapEditorRequest request, QString title, Json json,
                           Timestamp modifiedAt, bool overwrite)
{
    // The parameters are taken by value so that the coroutine's own frame holds them. The
    // destructor starts this, and a reference into the page or its state would dangle as soon as
    // the save suspends.
    auto saving = request.save(std::move(title), std::move(json), modifiedAt, overwrite);
    co_await std::move(saving);
}

} // namespace

// Opens a standalone map. The state must exist before init(), because the widgets built there
// connect to it and read it at once.
MindMapEditorPage::MindMapEditorPage(MindmapEditorRequest request, Clock& clock, Options options,
                                     QWidget* parent)
    : QWidget(parent), m_request(std::move(request)), m_clock(&clock), m_options(std::move(options))
{
    std::optional<mindmap::MindMapData> map = mapOf(m_request);
    // Saving needs both a map that was read and a callback to save with. When reading failed, the
    // page shows a map made from the title only, and this flag keeps that map from ever replacing
    // the stored one.
    m_canSave = map.has_value() && bool(m_request.save);
    m_state = new MindMapEditorState(
        map ? std::move(*map) : mindmap::MindMapData::withTitle(m_request.title), this);
    init();
    if (!m_canSave && m_request.content)
        showMessage(QStringLiteral("This mind map could not be read; changes will not be saved."),
                    true);
    // Only standalone pages start the timer. The document-block constructor neither takes a clock
    // nor calls this.
    scheduleAutosave();
}

MindMapEditorPage::MindMapEditorPage(std::shared_ptr<mindmap::MindMapService> blockService,
                                     Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_isDocumentBlock(true)
{
    // The block stores the map; this page has nothing to save with.
    m_canSave = false;
    // The title has to be read here, because the next line moves the service pointer away.
    m_request.title = blockService->data().title;
    m_state = new MindMapEditorState(std::move(blockService), this);
    init();
}

// Builds the page for both constructors. The order matters: makeCanvas() ends in refresh(), which
// writes to the app bar, toolbar, status bar and properties panel without checking most of them,
// so all of those are built first.
void MindMapEditorPage::init()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 8, 4);
    buildAppBar(bar);
    column->addLayout(bar);
    column->addWidget(buildToolbar());
    m_workArea = new QHBoxLayout;
    m_workArea->setSpacing(0);
    m_properties = new QWidget(this);
    m_properties->setFixedWidth(kPropertiesWidth);
    styleEditorPropertiesColumn(m_properties);
    auto* properties = new QVBoxLayout(m_properties);
    m_propertiesLabel = new QLabel(m_properties);
    m_propertiesLabel->setTextFormat(Qt::PlainText);
    m_propertiesLabel->setWordWrap(true);
    properties->addWidget(m_propertiesLabel);
    m_propertiesLabel->hide();
    properties->setContentsMargins(0, 0, 0, 0);
    m_panel = new NodePropertiesPanel(&m_state->service(), QString(), m_properties);
    // Inserted at index 0, so the panel sits above the label that was added earlier, and stretch 1
    // gives it the height of the column.
    properties->insertWidget(0, m_panel, 1);
    // The panel works on a pointer to the service, which goes stale when the state replaces it.
    // This is connected before makeCanvas() is connected to the same signal; Qt runs slots in that
    // order, so the panel has the new service before makeCanvas() refreshes and gives it a node
    // id.
    connect(m_state, &MindMapEditorState::serviceReplaced, m_panel,
            [this] { m_panel->setService(&m_state->service()); });
    m_workArea->addWidget(m_properties);
    column->addLayout(m_workArea, 1);
    column->addWidget(buildStatusBar());
    makeCanvas();

    if (!m_isDocumentBlock) {
        // This button belongs to no layout; resizeEvent() places it over the lower right of the
        // canvas.
        m_askMirel = new QToolButton(this);
        m_askMirel->setToolTip(QStringLiteral("Ask Mirel"));
        m_askMirel->setIcon(makeIcon(u"chat", QColor::fromRgba(kAskMirelIcon), 20));
        m_askMirel->setFixedSize(kAskMirelSize, kAskMirelSize);
        styleAskMirelButton(m_askMirel);
        connect(m_askMirel, &QAbstractButton::clicked, this, &MindMapEditorPage::openMirel);
    }

    // One tour per window; a page outside a window engine keeps its own.
    EngineContext* engine = EngineContext::of(this);
    // The tour passed in the options wins, then the one shared through the window's engine, and
    // last a new one owned by this page. The first two can outlive the page.
    m_tutorial = m_options.tutorial ? m_options.tutorial
                 : engine           ? &engine->service<TutorialService>()
                                    : new TutorialService(this);
    m_tutorial->setPaletteButton(m_palette);
    // The tour may still ask for a node after this page has closed, hence the QPointer instead of
    // a captured this. The canvas is looked up on each call because makeCanvas() can replace it. A
    // missing page or canvas gives no position.
    m_tutorial->setNodeLocator(
        [page = QPointer<MindMapEditorPage>(this)](const QString& id) -> std::optional<QPointF> {
            MindMapCanvas* c = page ? page->canvas() : nullptr;
            return c ? c->getNodeScreenCenter(id) : std::nullopt;
        });
    connect(m_tutorial, &TutorialService::changed, this, [this] {
        if (MindMapCanvas* c = canvas())
            c->setFoldTargetNodeId(m_tutorial->foldTargetNodeId());
    });
    m_tutorialLayer = new InteractiveTutorialLayer(*m_tutorial, this);

    connect(m_state, &MindMapEditorState::changed, this, &MindMapEditorPage::refresh);
    // A canvas is tied to one service when it is constructed, so a new service needs a new canvas.
    connect(m_state, &MindMapEditorState::serviceReplaced, this, &MindMapEditorPage::makeCanvas);
    // The page must be able to take the focus by click or Tab for keyPressEvent() to receive undo
    // and redo.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Mind-map editor"));
    refresh();
}

// Child widgets and the state are still alive in this body, since QObject deletes children only
// afterwards. The order is deliberate: pending text is committed first so that it counts as an
// unsaved change, the timer is stopped, and only then is it decided whether a last save is due.
MindMapEditorPage::~MindMapEditorPage()
{
    // The assistant forgets this editor's map unless another editor replaced it meanwhile.
    if (m_options.agentContext && m_mirelHandle)
        m_options.agentContext->closeMindmap(m_mirelHandle);
    // Typing in the properties panel belongs in the last save.
    m_panel->commitEdits();
    if (m_autosave)
        m_clock->cancel(*m_autosave);
    // Leaving in any way saves what changed; a map stored elsewhere meanwhile is left alone.
    if (m_canSave && !m_state->hasConflict() && m_state->hasUnsavedChanges()) {
        // The save point is begun before the map is read, the same order as in saveNow(), so that
        // the title, JSON and modification time all describe one moment.
        m_state->beginSave(m_clock->now());
        const mindmap::MindMapData& map = m_state->map();
        // Request, title and JSON are copied into the coroutine because the page and its state are
        // gone before the save ends. For the same reason nobody handles its outcome: a failure or
        // a conflict found at this point is not shown to the user.
        detach(saveDetached(m_request, map.title, map.toJson(), map.modifiedAt,
                            m_state->overwriteNext()),
               QStringLiteral("save mindmap on close"));
    }
}

// Gives null when there is no canvas widget, so each caller tests the result. Code that waits
// should call this after the wait and not keep a pointer across it, since the canvas may have been
// replaced in between.
MindMapCanvas* MindMapEditorPage::canvas() const
{
    return qobject_cast<MindMapCanvas*>(m_canvasWidget.data());
}

QAbstractButton* MindMapEditorPage::backButton() const
{
    return m_back;
}
QAbstractButton* MindMapEditorPage::undoButton() const
{
    return m_undo;
}
QAbstractButton* MindMapEditorPage::redoButton() const
{
    return m_redo;
}
QAbstractButton* MindMapEditorPage::paletteButton() const
{
    return m_palette;
}
// Assigned only when the options hold a callback for generating cards and the page is not a
// document block.
QAbstractButton* MindMapEditorPage::generateButton() const
{
    return m_generate;
}
QAbstractButton* MindMapEditorPage::askMirelButton() const
{
    return m_askMirel;
}
QAbstractButton* MindMapEditorPage::tutorialButton() const
{
    // isHidden() reports only an explicit hide, such as the one refresh() makes when the window is
    // too small. With isVisible(), a page that has not been shown yet would look as if it had no
    // button.
    return m_tutorialButton && !m_tutorialButton->isHidden() ? m_tutorialButton : nullptr;
}
// Assigned only for a document block.
QAbstractButton* MindMapEditorPage::settingsButton() const
{
    return m_settings;
}
QAbstractButton* MindMapEditorPage::toolbarButton(const QString& text) const
{
    // A label that is not in the table gives null.
    return m_tools.value(text);
}

// Fills the bar from left to right: back, title, a stretch, then the actions. It runs before the
// tutorial is chosen and the canvas is made, so the handlers look up both at the time of the
// click.
void MindMapEditorPage::buildAppBar(QHBoxLayout* bar)
{
    m_back = new IconButton(QStringLiteral("arrow_back"), QStringLiteral("Back"), this);
    connect(m_back, &QAbstractButton::clicked, this,
            [this] { detach(navigateBack(), QStringLiteral("leave mindmap")); });
    bar->addWidget(m_back);

    // The title and its pencil are one target.
    auto* title = new QToolButton(this);
    title->setAutoRaise(true);
    title->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    title->setLayoutDirection(Qt::RightToLeft); // the pencil after the title
    m_titleButton = title;
    if (m_isDocumentBlock) {
        // The block's own title fields rename the map.
        title->setAccessibleName(QStringLiteral("Mind map title"));
        // In a block the title is plain display with no click handler, so it stays out of the Tab
        // order.
        title->setFocusPolicy(Qt::NoFocus);
    } else {
        title->setIcon(makeIcon(u"edit", palette().color(QPalette::WindowText), 16));
        title->setAccessibleName(QStringLiteral("Rename mindmap"));
        connect(title, &QAbstractButton::clicked, this,
                [this] { detach(renameMap(), QStringLiteral("rename mindmap")); });
    }
    bar->addWidget(title);
    bar->addStretch(1);

    m_undo = new IconButton(QStringLiteral("undo"), QStringLiteral("Undo"), this);
    connect(m_undo, &QAbstractButton::clicked, m_state, &MindMapEditorState::undo);
    m_redo = new IconButton(QStringLiteral("redo"), QStringLiteral("Redo"), this);
    connect(m_redo, &QAbstractButton::clicked, m_state, &MindMapEditorState::redo);
    m_palette =
        new IconButton(m_isDocumentBlock ? QStringLiteral("terminal") : QStringLiteral("bolt"),
                       QStringLiteral("Command palette (Ctrl+K)"), this);
    // The tour hears of the click even when there is no canvas to show the palette.
    connect(m_palette, &QAbstractButton::clicked, this, [this] {
        if (MindMapCanvas* c = canvas())
            c->showShortcutPalette();
        m_tutorial->reportAction(TutorialAction::paletteOpened);
    });
    bar->addWidget(m_undo);
    bar->addWidget(m_redo);
    bar->addWidget(m_palette);
    if (m_options.onGenerateCards && !m_isDocumentBlock) {
        m_generate = new IconButton(QStringLiteral("auto_awesome"),
                                    QStringLiteral("Generate flashcards from this map"), this);
        connect(m_generate, &QAbstractButton::clicked, this,
                [this] { detach(generateCards(), QStringLiteral("generate cards from mindmap")); });
        bar->addWidget(m_generate);
    }
    m_tutorialButton = new IconButton(QStringLiteral("help_outline"),
                                      m_isDocumentBlock ? QStringLiteral("Interactive tutorial (?)")
                                                        : QStringLiteral("Interactive tutorial"),
                                      this);
    // A block goes through startBlockTutorial(), which asks first if the map already has more than
    // one node; a standalone page starts the tour directly.
    if (m_isDocumentBlock)
        connect(m_tutorialButton, &QAbstractButton::clicked, this,
                [this] { detach(startBlockTutorial(), QStringLiteral("start block tutorial")); });
    else
        connect(m_tutorialButton, &QAbstractButton::clicked, this,
                &MindMapEditorPage::startTutorial);
    bar->addWidget(m_tutorialButton);
    if (m_isDocumentBlock) {
        m_settings = new IconButton(QStringLiteral("settings"), QStringLiteral("Settings"), this);
        connect(m_settings, &QAbstractButton::clicked, this,
                [this] { detach(showSettings(), QStringLiteral("mindmap settings")); });
        bar->addWidget(m_settings);
    }
}

QWidget* MindMapEditorPage::buildToolbar()
{
    auto* toolbar = new MindMapToolbar(this);
    m_toolbar = toolbar;
    // refresh() uses the Delete, Select, Amend, Lines and Properties entries without a null check,
    // so these labels must each resolve to a real QToolButton in the toolbar.
    for (const QString& label : {kToolAddNode, kToolAddText, kToolDelete, kToolConnect, kToolExport,
                                 kToolSelect, kToolAmend, kToolLines, kToolOrganise,
                                 kToolProperties, kToolLink, kToolFocus, kToolTest, kToolVerify})
        m_tools.insert(label, qobject_cast<QToolButton*>(toolbar->button(label)));
    // Actions that need a dialog, the canvas, a save or a word to the tour pass through the page.
    // Those that only change the editor's state are connected to it directly.
    connect(toolbar, &MindMapToolbar::addNodeRequested, this,
            [this] { detach(addNode(), QStringLiteral("add mindmap node")); });
    connect(toolbar, &MindMapToolbar::addTextRequested, this, [this] { addText(); });
    connect(toolbar, &MindMapToolbar::deleteRequested, this, [this] { deleteSelection(); });
    connect(toolbar, &MindMapToolbar::exportRequested, this,
            [this] { detach(showExportDialog(), QStringLiteral("export mindmap")); });
    connect(toolbar, &MindMapToolbar::selectModeToggleRequested, m_state,
            &MindMapEditorState::toggleSelectMode);
    connect(toolbar, &MindMapToolbar::amendModeToggleRequested, m_state,
            &MindMapEditorState::toggleAmendMode);
    connect(toolbar, &MindMapToolbar::cleanModeToggleRequested, this,
            [this] { toggleCleanMode(); });
    connect(toolbar, &MindMapToolbar::organiseRequested, m_state, &MindMapEditorState::organise);
    connect(toolbar, &MindMapToolbar::propertiesToggleRequested, m_state,
            &MindMapEditorState::toggleProperties);
    connect(toolbar, &MindMapToolbar::linkModeToggleRequested, this, [this] { toggleLinkMode(); });
    connect(toolbar, &MindMapToolbar::focusModeToggleRequested, this,
            [this] { toggleFocusMode(); });
    connect(toolbar, &MindMapToolbar::testModeToggleRequested, this, [this] { toggleTestMode(); });
    connect(toolbar, &MindMapToolbar::verifyRequested, this,
            [this] { detach(showVerifyDialog(), QStringLiteral("verify mindmap answers")); });
    return m_toolbar;
}

// Creates the labels empty; refresh() fills them. "Not saved yet" stays hidden until refresh()
// finds the state waiting for the backend.
QWidget* MindMapEditorPage::buildStatusBar()
{
    auto* bar = new QWidget(this);
    bar->setFixedHeight(kStatusBarHeight);
    styleEditorStatusBar(bar);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(16);
    // Plain text is forced because one of these labels shows a node's own text, which QLabel would
    // otherwise render as rich text if it looked like markup.
    const auto label = [bar] {
        auto* l = new QLabel(bar);
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    m_nodes = label();
    m_connections = label();
    m_completion = label();
    m_selected = label();
    QFont bold = m_selected->font();
    bold.setBold(true);
    m_selected->setFont(bold);
    row->addWidget(m_nodes);
    row->addWidget(m_connections);
    row->addWidget(m_completion);
    row->addStretch(1);
    m_notSaved = label();
    m_notSaved->setText(QStringLiteral("Not saved yet — will retry"));
    styleNotSavedLabel(m_notSaved);
    m_notSaved->hide();
    row->addWidget(m_notSaved);
    row->addWidget(m_selected);
    return bar;
}

// Makes the canvas for the current service, both at start and whenever the service is replaced,
// and wires it anew. Any new canvas signal has to be connected here, or it would stop working
// after the first replacement.
void MindMapEditorPage::makeCanvas()
{
    // Hiding takes the old canvas out of the layout at once, so the two never share the space.
    // Deletion waits for the event loop, which lets a call that is still running inside the old
    // canvas finish.
    if (m_canvasWidget) {
        m_canvasWidget->hide();
        m_canvasWidget->deleteLater();
    }
    auto* made = new MindMapCanvas(m_state->service(), this);
    m_canvasWidget = made;
    // Selection makes a round trip: the canvas reports it to the state here, and refresh() hands
    // the state's selected node back to the canvas. The state's value is the one that counts.
    connect(made, &MindMapCanvas::nodeSelected, m_state, &MindMapEditorState::selectNode);
    connect(made, &MindMapCanvas::selectionChanged, m_state,
            &MindMapEditorState::setMultiSelection);
    connect(made, &MindMapCanvas::errorShown, this,
            [this](const QString& message) { showMessage(message, true); });
    // Settings given to the canvas itself are lost with it, so they are applied again to each new
    // one. The modes, the selection and the focused and test nodes follow through refresh() below.
    made->setOpenCommands(m_options.openCommands);
    made->setDocumentBlock(m_isDocumentBlock);
    connect(made, &MindMapCanvas::linkNodeTapped, this, &MindMapEditorPage::handleLinkNodeTap);
    connect(made, &MindMapCanvas::testNodeTapped, this, [this](const QString& id) {
        detach(showTestAnswerDialog(id), QStringLiteral("answer mindmap test node"));
    });
    connect(made, &MindMapCanvas::toggleLinkModeRequested, this,
            &MindMapEditorPage::toggleLinkMode);
    connect(made, &MindMapCanvas::toggleFocusModeRequested, this,
            &MindMapEditorPage::toggleFocusMode);
    connect(made, &MindMapCanvas::toggleTestModeRequested, this,
            &MindMapEditorPage::toggleTestMode);
    connect(made, &MindMapCanvas::tutorialAction, this, &MindMapEditorPage::onTutorialAction);
    // Null on the first call, because init() makes the canvas before it picks the tutorial. On
    // later calls the fold target must be passed on here, since the new canvas has not heard of
    // it.
    if (m_tutorial)
        made->setFoldTargetNodeId(m_tutorial->foldTargetNodeId());
    connect(made, &MindMapCanvas::messageShown, this,
            [this](const QString& message) { showMessage(message); });
    // Index 0 puts the canvas to the left of the properties column, and the stretch gives it all
    // the width that the fixed column leaves.
    m_workArea->insertWidget(0, made, 1);
    refresh();
}

// Copies the state into the widgets, never the other way, apart from committing panel edits when
// the panel is hidden. It runs on each state change, on a new canvas and on each resize, so it has
// to stay cheap and give the same result when repeated.
void MindMapEditorPage::refresh()
{
    const MindMapEditorState& s = *m_state;
    const mindmap::MindMapData& map = s.map();
    // One line, cut to fit; "&" is a button's mnemonic marker, so it is doubled.
    m_titleButton->setText(
        fontMetrics()
            .elidedText(oneLine(map.title), Qt::ElideRight, std::max(80, width() / 2))
            .replace(u'&', QStringLiteral("&&")));
    // The button shows a title cut to half the page width but at least 80 pixels: 500 on a page
    // 1000 wide, 80 on one 120 wide. The tooltip keeps the whole title readable.
    m_titleButton->setToolTip(map.title);
    m_undo->setEnabled(s.canUndo());
    m_redo->setEnabled(s.canRedo());
    m_tools.value(kToolDelete)->setEnabled(s.deleteEnabled());
    m_tools.value(kToolSelect)->setChecked(s.selectMode());
    m_tools.value(kToolAmend)->setChecked(s.amendMode());
    m_tools.value(kToolLines)->setChecked(s.cleanMode());
    m_tools.value(kToolProperties)->setChecked(s.propertiesShown());
    // Starts from the toolbar's present flags and changes only the modes known here, so other
    // fields in the struct keep their values.
    if (auto* toolbar = qobject_cast<MindMapToolbar*>(m_toolbar)) {
        MindMapToolbar::Flags flags = toolbar->flags();
        flags.isSelectMode = s.selectMode();
        flags.isAmendMode = s.amendMode();
        flags.cleanMode = s.cleanMode();
        flags.isLinkMode = s.linkMode();
        flags.isFocusMode = s.focusMode();
        flags.isTestMode = s.testMode();
        toolbar->setFlags(flags);
        toolbar->setAvailable(kToolDelete, s.deleteEnabled());
        toolbar->setAvailable(kToolConnect, s.connectEnabled());
    }
    // Depends on the window's size, which is one reason why resizeEvent() calls refresh().
    if (m_tutorialButton)
        m_tutorialButton->setVisible(MindMapEditorState::hasRoomForInteractiveTutorial(
            window() ? std::optional<QSizeF>(window()->size()) : std::nullopt));
    if (m_notSaved)
        m_notSaved->setVisible(s.waitingForBackend());
    m_nodes->setText(s.nodesText());
    m_connections->setText(s.connectionsText());
    m_completion->setText(s.completionText());
    const std::optional<QString> selected = s.selectedText();
    // Hidden when nothing is selected. Otherwise the text is cut to a third of the page width,
    // again with a floor of 80 pixels.
    m_selected->setVisible(selected.has_value());
    m_selected->setText(m_selected->fontMetrics().elidedText(
        oneLine(selected.value_or(QString())), Qt::ElideRight, std::max(80, width() / 3)));
    m_properties->setVisible(s.propertiesPanelVisible());
    if (const mindmap::MindMapNode* node = s.selectedNode())
        m_propertiesLabel->setText(MindMapEditorState::displayLabel(node->label));
    // A hidden panel can no longer be typed in, so what was typed is committed now and becomes
    // part of the map instead of lingering in an invisible field.
    if (s.propertiesPanelVisible())
        m_panel->setNodeId(s.selectedNodeId().value_or(QString()));
    else
        m_panel->commitEdits();
    if (MindMapCanvas* c = canvas()) {
        c->setModes(MindMapCanvas::Modes{.select = s.selectMode(),
                                         .amend = s.amendMode(),
                                         .link = s.linkMode(),
                                         .clean = s.cleanMode(),
                                         .focus = s.focusMode(),
                                         .test = s.testMode()});
        c->setFocusedNodeIds(s.focusedNodeIds());
        // None and an empty list are kept apart: none is passed on as none and not as an empty
        // set, so the canvas receives the same distinction that the state makes.
        const std::optional<QStringList> testIds = s.testNodeIds();
        c->setTestNodeIds(
            testIds ? std::optional<QSet<QString>>(QSet<QString>(testIds->begin(), testIds->end()))
                    : std::nullopt);
        // The canvas follows the service's changes itself, batched.
        c->setSelectedNodeId(s.selectedNodeId().value_or(QString()));
    }
    // Skipped while init() is still building, since the first refresh comes before the layer
    // exists. Later calls keep the layer's inset at the top edge of the canvas.
    if (m_tutorialLayer && m_canvasWidget)
        m_tutorialLayer->setTopInset(m_canvasWidget->geometry().top());
}

// ---- Saving

void MindMapEditorPage::scheduleAutosave()
{
    if (!m_clock)
        return;
    // The timer fires once and then sets itself again. The spent handle is cleared first, so
    // m_autosave names only a pending timer, which is the one the destructor cancels. The tick
    // starts a save without waiting for it, so a slow save does not delay the next tick; saveNow()
    // turns away a second save meanwhile.
    m_autosave = m_clock->schedule(kAutosaveInterval, this, [this] {
        m_autosave.reset();
        autosaveTick();
        scheduleAutosave();
    });
}

// Two separate jobs: noticing that the backend has caught up, and starting a save when one is due.
// The first comes first, so the due check sees the updated state.
void MindMapEditorPage::autosaveTick()
{
    // The backend took what was kept, without this page.
    if (m_state->waitingForBackend() && m_request.waitingForBackend &&
        !m_request.waitingForBackend())
        m_state->backendCaughtUp();
    if (m_canSave && m_state->autosaveDue())
        detach(saveNow(), QStringLiteral("autosave mindmap"));
}

// Saves the map once and reports how that went. Every path after beginSave() on which the page
// still exists must call finishSave() and complete the completer; without them the state would go
// on counting as saving and navigateBack() would wait forever.
QCoro::Task<MindmapSaveOutcome> MindMapEditorPage::saveNow()
{
    // Here "failed" means that nothing was tried. A caller that must have its changes saved has to
    // wait for the running save first, as navigateBack() does.
    if (!m_canSave || m_state->isSaving())
        co_return MindmapSaveOutcome::failed;
    const QPointer<MindMapEditorPage> self(this);
    // The page keeps a copy that shares its completion with this one, so navigateBack() can wait
    // for the end of a save it did not start.
    Completer<bool> done;
    m_inFlight = done;
    // Marks which revision this save covers. finishSave() gets the same point back, which lets
    // edits made during the wait be told from those that were saved.
    const MindMapEditorState::SavePoint point = m_state->beginSave(m_clock->now());
    const mindmap::MindMapData& map = m_state->map();
    MindmapSaveOutcome outcome = MindmapSaveOutcome::failed;
    // A map past what one sync request carries would fail to sync on every try: it stays here
    // unsaved, and the user is told once, until an edit brings it back under.
    Json content;
    // Holds the revision last found too large. Suppose revision 12 is too large: the user is told,
    // and more tries at 12 skip the conversion and fail quietly. Revision 13 is measured again; if
    // still too large, the mark moves to 13 without a second message. Once revision 14 fits, the
    // mark is cleared and the save goes on. The content is therefore always filled when the save
    // callback is reached.
    if (m_tooLargeAt != point.revision) {
        content = map.toJson();
        const bool wasTooLarge = m_tooLargeAt.has_value();
        m_tooLargeAt = fitsSync(content) ? std::nullopt : std::optional(point.revision);
        if (m_tooLargeAt && !wasTooLarge)
            showMessage(kMapTooLargeToSyncText, true, std::chrono::seconds(8));
    }
    // The outcome is still "failed" here, so the map remains unsaved, yet the save is properly
    // closed.
    if (m_tooLargeAt) {
        m_state->finishSave(point, outcome);
        done.complete(true);
        co_return outcome;
    }
    // An exception from the callback, thrown at the call or during the wait, leaves the outcome at
    // "failed" and joins the normal path below.
    try {
        // The map's JSON is taken now: later edits go into the next save.
        auto saving =
            m_request.save(map.title, std::move(content), map.modifiedAt, m_state->overwriteNext());
        outcome = co_await std::move(saving);
    } catch (const std::exception& e) {
        logLine(LogKind::Failure, QStringLiteral("Could not save the mind map: ") +
                                      redactSecrets(QString::fromUtf8(e.what())));
    }
    // The state was deleted with the page, so there is nothing left to update and only the outcome
    // is returned.
    if (!self)
        co_return outcome;
    m_state->finishSave(point, outcome);
    // Comes after finishSave(), because choosing "Keep mine" calls saveNow() again, which would
    // refuse while a save counts as running. The dialog is started but not awaited, so callers
    // waiting for this save are not held up until the user answers.
    if (outcome == MindmapSaveOutcome::newerElsewhere)
        detach(resolveConflict(), QStringLiteral("mindmap changed elsewhere"));
    done.complete(true);
    co_return outcome;
}

// The change is saved right away instead of at the next autosave. In a document block saveNow()
// returns without doing anything.
void MindMapEditorPage::toggleCleanMode()
{
    m_state->toggleCleanMode();
    detach(saveNow(), QStringLiteral("save mindmap lines"));
}

// Leaves the page, saving first if needed. It returns without leaving when a conflict must be
// settled or a save fails; the user then presses back again.
QCoro::Task<> MindMapEditorPage::navigateBack()
{
    const QPointer<MindMapEditorPage> self(this);
    // An automatic save under way ends first; what it did not cover is saved below.
    while (m_inFlight && !m_inFlight->isCompleted()) {
        // A loop and not a single wait: another save may have started by the time this resumes,
        // and m_inFlight then refers to that one.
        auto waiting = m_inFlight->wait();
        co_await std::move(waiting);
        if (!self)
            co_return;
    }
    // A second press after a failed save leaves without it.
    if (m_canSave && !m_backFailed && m_state->hasUnsavedChanges()) {
        // With a known conflict, back only asks the question. Whatever the answer, the page stays
        // open, and the next press decides afresh.
        if (m_state->hasConflict()) {
            auto asking = resolveConflict();
            co_await std::move(asking);
            co_return;
        }
        auto saving = saveNow();
        const MindmapSaveOutcome outcome = co_await std::move(saving);
        if (!self)
            co_return;
        // saveNow() has already opened the conflict dialog for this outcome, so a second one must
        // not be started here.
        if (outcome == MindmapSaveOutcome::newerElsewhere)
            co_return; // the page asks what to keep
        // All outcomes other than this one and the conflict above let the page go, including any
        // in which the map is stored but has yet to reach the backend.
        if (outcome == MindmapSaveOutcome::failed) {
            // Makes the next press skip the whole save block. It is cleared only on the way out
            // below.
            m_backFailed = true;
            showMessage(m_tooLargeAt ? kMapTooLargeToSyncText +
                                           QStringLiteral(" Press back again to leave without "
                                                          "saving.")
                                     : QStringLiteral("Could not save the mind map. Press back "
                                                      "again to leave without saving."),
                        true);
            co_return;
        }
    }
    // Cleared before leaving, so that a page which stays open, for instance because no onBack was
    // given, tries to save again on the next press. onBack may destroy this page, so nothing may
    // touch a member after it.
    m_backFailed = false;
    if (m_options.onBack)
        m_options.onBack();
}

// Asks which version to keep. Closing the dialog without a choice changes nothing, so the conflict
// remains in the state and the next press of back asks again.
QCoro::Task<> MindMapEditorPage::resolveConflict()
{
    // Both a save and a press of back can get here, and the flag keeps a second dialog from
    // opening on top of the first.
    if (m_askingConflict)
        co_return;
    m_askingConflict = true;
    const QPointer<MindMapEditorPage> self(this);
    auto* dialog =
        new DialogCard(this, QStringLiteral("This mind map was changed somewhere else."), {});
    // Offering this choice only when a reload callback exists is also what allows loadTheirs() to
    // call it without a check.
    if (m_request.reload)
        dialog->addButton(QStringLiteral("Load theirs"), QStringLiteral("theirs"), false);
    dialog->addButton(QStringLiteral("Keep mine"), QStringLiteral("mine"), true);
    dialog->open();
    auto answering = dialog->result();
    const QVariant answer = co_await std::move(answering);
    if (!self)
        co_return;
    // Cleared before the follow-up work, not after it: saving "mine" can run into yet another
    // conflict, and the question for that one would be dropped while the flag is still set.
    m_askingConflict = false;
    if (answer.toString() == QStringLiteral("theirs")) {
        auto loading = loadTheirs();
        co_await std::move(loading);
    } else if (answer.toString() == QStringLiteral("mine")) {
        // Must come before saveNow(), which reads from the state whether the save may overwrite
        // what is stored.
        m_state->keepMine();
        auto saving = saveNow();
        co_await std::move(saving);
    }
}

// Replaces the user's map with the stored one. On any failure the user's map stays in place
// untouched, and a message says so.
QCoro::Task<> MindMapEditorPage::loadTheirs()
{
    const QPointer<MindMapEditorPage> self(this);
    std::optional<Json> content;
    try {
        auto loading = m_request.reload();
        content = co_await std::move(loading);
    } catch (const std::exception& e) {
        logLine(LogKind::Failure, QStringLiteral("Could not load the mind map: ") +
                                      redactSecrets(QString::fromUtf8(e.what())));
        if (self)
            showMessage(QStringLiteral("Could not load the mind map. Please try again."), true);
        co_return;
    }
    if (!self)
        co_return;
    // A changed copy of the request lets mapOf() do the reading with the same rules as at opening.
    // If the reload succeeds but yields no content, the result is a map with only the present
    // title.
    MindmapEditorRequest stored = m_request;
    stored.title = m_state->map().title;
    stored.content = std::move(content);
    std::optional<mindmap::MindMapData> map = mapOf(stored);
    if (!map) {
        showMessage(QStringLiteral("Could not load the mind map. Please try again."), true);
        co_return;
    }
    m_state->replaceMap(std::move(*map));
}

// ---- Editing

QCoro::Task<> MindMapEditorPage::renameMap()
{
    const QPointer<MindMapEditorPage> self(this);
    PromptOptions options{.title = QStringLiteral("Rename mindmap"),
                          .initialText = m_state->map().title,
                          .confirmLabel = QStringLiteral("Save"),
                          .cancelLabel = QStringLiteral("Cancel"),
                          .allowEmpty = true};
    auto asking = prompt(this, std::move(options));
    const std::optional<QString> typed = co_await std::move(asking);
    // No value means the dialog was cancelled. An empty text is allowed through and left to the
    // state's rename() to judge, and a save follows only if that reports a change.
    if (!self || !typed)
        co_return;
    if (m_state->rename(*typed))
        detach(saveNow(), QStringLiteral("save renamed mindmap"));
}

QCoro::Task<> MindMapEditorPage::addNode()
{
    const QPointer<MindMapEditorPage> self(this);
    PromptOptions options{.title = QStringLiteral("Add New Node"),
                          .message = QStringLiteral("Label"),
                          .placeholder = QStringLiteral("Enter node label"),
                          .confirmLabel = QStringLiteral("Add"),
                          .cancelLabel = QStringLiteral("Cancel"),
                          .allowEmpty = true};
    auto asking = prompt(this, std::move(options));
    const std::optional<QString> typed = co_await std::move(asking);
    // The dialog accepts an empty label so that it can close; addsNode() then decides whether the
    // text makes a node at all.
    if (!self || !typed || !MindMapEditorState::addsNode(*typed))
        co_return;
    // Looked up after the wait, because the canvas may have been replaced while the dialog was
    // open.
    MindMapCanvas* c = canvas();
    if (!c)
        co_return;
    // The canvas creates the node and may refuse by giving none. The state is then told its id;
    // the second argument is false for a labelled node and true for the floating text in
    // addText().
    if (const auto node = c->addNodeAtViewportCenter(*typed))
        m_state->nodeAdded(node->id, false);
}

void MindMapEditorPage::addText()
{
    MindMapCanvas* c = canvas();
    if (!c)
        return;
    if (const auto node = c->addFloatingTextAtViewportCenter())
        m_state->nodeAdded(node->id, true);
}

void MindMapEditorPage::deleteSelection()
{
    // The state runs the deletion and gets the canvas's part as a callback, which looks up the
    // canvas only when it is called.
    m_state->deleteSelection([this] {
        if (MindMapCanvas* c = canvas())
            c->deleteSelectedNodes();
    });
}

QCoro::Task<> MindMapEditorPage::generateCards()
{
    if (!m_options.onGenerateCards)
        co_return;
    // The Markdown is produced before the wait, so it shows the map at the moment of the click. No
    // member is used after the wait, which is why no QPointer is needed here.
    auto generating = m_options.onGenerateCards(m_state->service().exportToMarkdown());
    co_await std::move(generating);
}

// Registers this map with the assistant's context, if there is one, and then opens the assistant's
// screen. The handle is kept so that the destructor can withdraw it.
void MindMapEditorPage::openMirel()
{
    const mindmap::MindMapData& map = m_state->map();
    const QPointer<MindMapEditorPage> page(this);
    auto handle = std::make_shared<OpenDocHandle>();
    handle->id = map.id;
    // Title and content are functions, not copies, so the assistant reads the map as it is at the
    // time of asking, later edits included. Once the page is gone they return empty text.
    handle->title = [page] { return page ? page->state().map().title : QString(); };
    handle->content = [page] {
        return page ? page->state().service().exportToMarkdown() : QString();
    };
    if (!m_request.folderId.isEmpty())
        handle->folderId = m_request.folderId;
    if (m_options.agentContext) {
        // Pressing the button again makes a new handle, so the earlier one is closed before the
        // new one takes its place.
        if (m_mirelHandle)
            m_options.agentContext->closeMindmap(m_mirelHandle);
        m_options.agentContext->setOpenMindmap(handle);
    }
    m_mirelHandle = std::move(handle);
    if (!m_options.openScreen)
        return;
    // The scope is the map's id behind a fixed prefix: a map with id "a1" is passed as
    // "mindmap:a1".
    m_options.openScreen(
        screenRequest(QString::fromLatin1(screens::kAssistant), QStringLiteral("Ask Mirel"),
                      {{QStringLiteral("scope"), QStringLiteral("mindmap:") + map.id},
                       {QStringLiteral("title"), map.title},
                       {QStringLiteral("folderId"), m_request.folderId}}));
}

// ---- Export

QCoro::Task<> MindMapEditorPage::showExportDialog()
{
    const QPointer<MindMapEditorPage> self(this);
    const QList<MindmapExportEntry> entries = mindmapExportEntries();
    auto* menu = new DialogCard(this, QStringLiteral("Export Mind Map"), {});
    // The dialog's result is the row's index in the entry list, so the captured i is what later
    // finds the entry again.
    for (int i = 0; i < entries.size(); ++i) {
        auto* row =
            new QPushButton(makeIcon(entries.at(i).icon, palette().color(QPalette::WindowText), 20),
                            entries.at(i).title, menu->card());
        row->setFlat(true);
        styleExportMenuRow(row);
        connect(row, &QPushButton::clicked, menu, [menu, i] { menu->done(i); });
        menu->body()->addWidget(row);
    }
    // The PDF row takes the first index after the list: with 3 entries they return 0 to 2 and PDF
    // returns 3. The row exists only in a block, and the result is compared with this index only
    // there.
    const int pdfIndex = int(entries.size());
    if (m_isDocumentBlock) {
        auto* row =
            new QPushButton(makeIcon(u"picture_as_pdf", palette().color(QPalette::WindowText), 20),
                            QStringLiteral("Export as PDF"), menu->card());
        row->setFlat(true);
        styleExportMenuRow(row);
        connect(row, &QPushButton::clicked, menu, [menu, pdfIndex] { menu->done(pdfIndex); });
        menu->body()->addWidget(row);
    }
    menu->open();
    auto choosing = menu->result();
    const QVariant chosen = co_await std::move(choosing);
    // An invalid value means that the menu was closed without a choice. It must be caught before
    // toInt(), which would turn it into 0 and pick the first entry.
    if (!self || !chosen.isValid())
        co_return;
    const int index = chosen.toInt();
    if (m_isDocumentBlock && index == pdfIndex) {
        auto exporting = exportPdf();
        co_await std::move(exporting);
        co_return;
    }
    if (index < 0 || index >= entries.size())
        co_return;
    const MindmapExportEntry& entry = entries.at(index);
    // The text of the map as it is now; later edits are not in it.
    auto showing =
        showExportResult(entry.formatLabel, entry.extension, entry.produce(m_state->service()));
    co_await std::move(showing);
}

// Shows exported text with the choice to save or copy it. The strings are taken by value, because
// they are needed again after the dialog's answer, when the caller's originals may be gone.
QCoro::Task<> MindMapEditorPage::showExportResult(QString label, QString extension, QString text)
{
    const QPointer<MindMapEditorPage> self(this);
    auto* dialog = new DialogCard(this, label + QStringLiteral(" Export"), {});
    auto* view = new QPlainTextEdit(dialog->card());
    view->setReadOnly(true);
    view->setPlainText(text);
    view->setMinimumHeight(240);
    dialog->body()->addWidget(view);
    dialog->addButton(QStringLiteral("Save to File"), QStringLiteral("save"), false);
    dialog->addButton(QStringLiteral("Copy"), QStringLiteral("copy"), false);
    dialog->addButton(QStringLiteral("Close"), QStringLiteral("close"), true);
    dialog->open();
    auto answering = dialog->result();
    const QString answer = (co_await std::move(answering)).toString();
    if (!self)
        co_return;
    // "Close" and a dismissed dialog, whose answer is an empty string, match neither branch and
    // simply end here.
    if (answer == QStringLiteral("save")) {
        auto saving = saveExportToFile(std::move(text), std::move(extension));
        co_await std::move(saving);
    } else if (answer == QStringLiteral("copy")) {
        QApplication::clipboard()->setText(text);
        showMessage(QStringLiteral("Copied to clipboard"));
    }
}

// A coroutine without a wait: it does its work straight through and reports the result in a
// message, so callers need no error handling.
QCoro::Task<> MindMapEditorPage::saveExportToFile(QString text, QString extension)
{
    const QString folder =
        m_options.downloadsFolder ? m_options.downloadsFolder() : resolvedDownloadsPath();
    // The namespace has to be written out, because this member function has the same name and
    // would hide the free one.
    const ExportSaveResult saved = mindmaps::saveExportToFile(
        folder, safeExportFilename(m_state->map().title, extension), text);
    if (saved.ok)
        showMessage(QStringLiteral("Saved to ") + saved.path);
    else
        showMessage(QStringLiteral("Save failed: ") + saved.error, true);
    co_return;
}

void MindMapEditorPage::showMessage(const QString& text, bool error,
                                    std::chrono::milliseconds duration)
{
    // With no snack bar host around the page the message is dropped silently.
    if (SnackBarHost* snacks = SnackBarHost::of(this))
        snacks->showMessage(SnackBarMessage{.text = text, .duration = duration, .error = error});
}

// ---- Modes

void MindMapEditorPage::toggleLinkMode()
{
    m_state->toggleLinkMode();
}

void MindMapEditorPage::handleLinkNodeTap(const QString& id)
{
    // Read before the tap is handed to the state, which may change its source while handling it.
    const std::optional<QString> source = m_state->linkSource();
    // While the connection dialog is open, further taps are ignored, so the source and target it
    // was opened for stay as they were.
    if (m_askingConnection)
        return;
    // The tap that picks the source ends here. Only a tap that picks a target, with a source known
    // beforehand, opens the dialog.
    if (m_state->handleLinkNodeTap(id) == MindMapEditorState::LinkTap::targetPicked && source)
        detach(showCreateConnectionDialog(*source, id), QStringLiteral("create mindmap line"));
}

QCoro::Task<> MindMapEditorPage::showCreateConnectionDialog(QString source, QString target)
{
    const QPointer<MindMapEditorPage> self(this);
    const auto texts = l10n(this);
    auto* dialog = new DialogCard(this, texts->createConnection(), {});
    // The dialog's own values; Cancel forgets them.
    struct Choice {
        QString colour = kDefaultConnectionColour;
    };
    // Shared between the swatch handlers, which live as long as the dialog, and this coroutine,
    // which reads the final colour after the answer.
    auto choice = std::make_shared<Choice>();
    auto* caption = new QLabel(QStringLiteral("Colour"), dialog->card());
    caption->setTextFormat(Qt::PlainText);
    styleEditorCaption(caption);
    dialog->body()->addWidget(caption);
    auto* swatches = new QGridLayout;
    swatches->setSpacing(6);
    QList<QToolButton*> swatchButtons;
    auto* preview = new QLabel(dialog->card());
    auto* previewText = new QLabel(dialog->card());
    previewText->setTextFormat(Qt::PlainText);
    // Holds the button list by reference, so that it sees buttons added further down. That is fine
    // for the one direct call in this function; the click handlers hold a copy of the list
    // instead.
    const auto showColour = [choice, preview, previewText, &swatchButtons] {
        stylePreviewDot(preview, hexToColor(choice->colour));
        previewText->setText(choice->colour);
        for (QToolButton* b : swatchButtons)
            styleSwatch(b, hexToColor(b->accessibleName()),
                        b->accessibleName().toUpper() == choice->colour.toUpper());
    };
    const QStringList& colours = connectionSwatches();
    for (int i = 0; i < colours.size(); ++i) {
        auto* b = new QToolButton(dialog->card());
        // The accessible name also stores the swatch's colour: the handlers read it back to set
        // the choice, and it is compared without regard to case to mark the chosen swatch.
        b->setAccessibleName(colours.at(i));
        b->setToolTip(colours.at(i));
        b->setFixedSize(28, 28);
        swatchButtons.append(b);
        // Six swatches to a row: index 7 goes to row 1, column 1.
        swatches->addWidget(b, i / 6, i % 6);
    }
    for (QToolButton* b : swatchButtons)
        connect(b, &QToolButton::clicked, dialog, [choice, b, swatchButtons, preview, previewText] {
            choice->colour = b->accessibleName();
            stylePreviewDot(preview, hexToColor(choice->colour));
            previewText->setText(choice->colour);
            for (QToolButton* other : swatchButtons)
                styleSwatch(other, hexToColor(other->accessibleName()),
                            other->accessibleName().toUpper() == choice->colour.toUpper());
        });
    dialog->body()->addLayout(swatches);
    preview->setFixedSize(20, 20);
    auto* previewRow = new QHBoxLayout;
    previewRow->addWidget(preview);
    previewRow->addWidget(previewText, 1);
    dialog->body()->addLayout(previewRow);
    showColour();
    auto* lineStyle = new QComboBox(dialog->card());
    lineStyle->setAccessibleName(QStringLiteral("Line style"));
    // The item order here and in the arrow list must match the order of the enums, because the
    // chosen index is cast straight to the enum value below.
    lineStyle->addItems(
        {QStringLiteral("Solid"), QStringLiteral("Dashed"), QStringLiteral("Dotted")});
    auto* arrowStyle = new QComboBox(dialog->card());
    arrowStyle->setAccessibleName(QStringLiteral("Arrow style"));
    arrowStyle->addItems({QStringLiteral("No arrow"), QStringLiteral("Forward"),
                          QStringLiteral("Backward"), QStringLiteral("Both")});
    for (auto [label, box] : {std::pair{QStringLiteral("Line style"), lineStyle},
                              std::pair{QStringLiteral("Arrow style"), arrowStyle}}) {
        auto* l = new QLabel(label, dialog->card());
        l->setTextFormat(Qt::PlainText);
        dialog->body()->addWidget(l);
        dialog->body()->addWidget(box);
    }
    dialog->addButton(texts->cancel(), QStringLiteral("cancel"), false);
    dialog->addButton(texts->create(), QStringLiteral("create"), true);
    dialog->open();
    // Set once the dialog is open and cleared right after the answer, whatever it is;
    // handleLinkNodeTap() ignores taps in between.
    m_askingConnection = true;
    auto answering = dialog->result();
    const QString answer = (co_await std::move(answering)).toString();
    if (!self)
        co_return;
    m_askingConnection = false;
    if (answer != QStringLiteral("create"))
        co_return; // link mode stays on with the same source
    // The clamp turns the -1 that a combo box gives for "nothing selected" into the first item and
    // keeps the cast inside the enum's range.
    const auto pattern =
        mindmap::ConnectionLinePattern(std::clamp(lineStyle->currentIndex(), 0, 2));
    const auto arrow = mindmap::ConnectionArrowStyle(std::clamp(arrowStyle->currentIndex(), 0, 3));
    // The state holds the link's source itself, so only the target is passed to it.
    Q_UNUSED(source);
    // An end that has gone refuses the line; link mode then stays on with its source.
    m_state->createLinkTo(target, choice->colour, arrow, pattern);
}

void MindMapEditorPage::toggleFocusMode()
{
    // The state returns true when the mode was entered, so the tour hears of switching it on but
    // not of switching it off.
    if (m_state->toggleFocusMode())
        m_tutorial->reportAction(TutorialAction::focusEntered);
}

void MindMapEditorPage::toggleTestMode()
{
    if (m_state->toggleTestMode())
        m_tutorial->reportAction(TutorialAction::testEntered);
}

QCoro::Task<> MindMapEditorPage::showTestAnswerDialog(QString id)
{
    // Starts from the answer given earlier, if there is one. Cancelling keeps that answer, while
    // submitting an empty field stores an empty one.
    const QPointer<MindMapEditorPage> self(this);
    const auto texts = l10n(this);
    PromptOptions options{.title = QStringLiteral("What's the label of this node?"),
                          .initialText = m_state->testAnswers().value(id),
                          .placeholder = QStringLiteral("Your answer"),
                          .confirmLabel = texts->submit(),
                          .cancelLabel = texts->cancel(),
                          .allowEmpty = true};
    auto asking = prompt(this, std::move(options));
    const std::optional<QString> typed = co_await std::move(asking);
    if (!self || !typed)
        co_return;
    m_state->storeTestAnswer(id, *typed);
}

// Compares the answers with the real labels in a table. The rows are worked out once, before the
// dialog opens.
QCoro::Task<> MindMapEditorPage::showVerifyDialog()
{
    const std::optional<QStringList> ids = m_state->testNodeIds();
    if (!ids || ids->isEmpty()) {
        showMessage(QStringLiteral("No test nodes — select a node with children first"));
        co_return;
    }
    const QList<VerifyRow> rows = verifyRows(m_state->map(), *ids, m_state->testAnswers());
    auto* dialog = new DialogCard(this, QStringLiteral("Verify Answers"), {});
    auto* scroll = new QScrollArea(dialog->card());
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setObjectName(QStringLiteral("verifyTable"));
    auto* table = new QWidget(scroll);
    auto* grid = new QGridLayout(table);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(2, 40);
    const auto cell = [table](const QString& text, bool bold) {
        auto* l = new QLabel(text, table);
        l->setTextFormat(Qt::PlainText); // labels and answers are the user's text
        l->setWordWrap(true);
        l->setMargin(8);
        if (bold) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
        return l;
    };
    auto* header = new QWidget(table);
    styleVerifyHeader(header);
    // The header widget is only a background across the three columns. The two captions go into
    // the same grid row, and as they are created after it they are stacked above it.
    grid->addWidget(header, 0, 0, 1, 3);
    grid->addWidget(cell(QStringLiteral("Correct Label"), true), 0, 0, Qt::AlignVCenter);
    grid->addWidget(cell(QStringLiteral("Your Answer"), true), 0, 1, Qt::AlignVCenter);
    // Grid row 0 is the header, so answer i goes to row i + 1.
    for (int i = 0; i < rows.size(); ++i) {
        const VerifyRow& row = rows.at(i);
        grid->addWidget(cell(row.label, true), i + 1, 0, Qt::AlignVCenter);
        grid->addWidget(cell(row.answer, false), i + 1, 1, Qt::AlignVCenter);
        auto* mark = new QLabel(table);
        mark->setObjectName(row.correct ? QStringLiteral("correct") : QStringLiteral("wrong"));
        mark->setPixmap(makeIcon(row.correct ? u"check_circle" : u"cancel",
                                 QColor::fromRgba(row.correct ? kVerifyRight : kVerifyWrong), 20)
                            .pixmap(20, 20));
        grid->addWidget(mark, i + 1, 2, Qt::AlignCenter);
    }
    // The empty row after the last answer takes up spare height, so a short table stays together
    // at the top instead of spreading out.
    grid->setRowStretch(int(rows.size()) + 1, 1);
    // QScrollArea requires the widget's layout to be set before this call, which is why the table
    // is filled first.
    scroll->setWidget(table);
    // Grows with the number of rows up to a limit: 2 rows give 60 + 88 = 148 pixels, while 8 would
    // give 412 and are held at 400, with scrolling for the rest.
    scroll->setMinimumHeight(std::min(400, 60 + 44 * int(rows.size())));
    dialog->body()->addWidget(scroll);
    dialog->addButton(l10n(this)->close(), QStringLiteral("close"), true);
    dialog->open();
    auto closing = dialog->result();
    co_await std::move(closing);
}

// ---- Tutorial

void MindMapEditorPage::startTutorial()
{
    // English is used unless the window has an engine, that engine has the localisation scope and
    // the scope has a locale.
    QString code = QStringLiteral("en");
    if (EngineContext* engine = EngineContext::of(this))
        if (const auto* scope = engine->findService<AppLocalizationsScope>())
            if (scope->locale())
                code = scope->locale()->languageCode(); // legacy codes already current
    m_tutorial->start(code);
}

// Passes what the canvas reports on to the tour, adjusting positions for the steps that need it.
// Names that match no tutorial action are ignored.
void MindMapEditorPage::onTutorialAction(const QString& name, std::optional<QPointF> position)
{
    const std::optional<TutorialAction> action = tutorialActionNamed(name);
    MindMapCanvas* c = canvas();
    if (!action || !m_tutorial || !c)
        return;
    // Step and selection are read before anything is reported, because reportAction() can move the
    // tour on to its next step.
    const InteractiveTutorialStep* step = m_tutorial->currentStep();
    const std::optional<QString> selected = m_state->selectedNodeId();
    // Remembered here because the editEnded branch at the end needs to know which node was being
    // edited.
    if (*action == TutorialAction::editStarted)
        m_editedNodeId = c->editingNodeId();
    // The canvas points at a node's right side; the left-branch step wants its left side.
    if (*action == TutorialAction::nodeSelected && step && step->spotlightLeftEdge && position &&
        selected)
        if (const std::optional<QPointF> centre = c->getNodeScreenCenter(*selected))
            position = 2 * *centre - *position;
    // The selected node is taken to be the one just created, and its parent becomes the node the
    // tour will ask the user to fold. The target is set in the tour and on the canvas before the
    // action is reported, so that a step starting from that report already finds it.
    if (*action == TutorialAction::nodeCreated && step && step->marksFoldTarget &&
        step->awaitedAction == TutorialAction::nodeCreated && selected) {
        const mindmap::MindMapNode* added = m_state->service().getNode(*selected);
        const QString parentId = added ? added->parentId.value_or(QString()) : QString();
        m_tutorial->setFoldTargetNodeId(parentId);
        c->setFoldTargetNodeId(parentId);
        m_tutorial->reportAction(*action, position);
        const mindmap::MindMapNode* parent = m_state->service().getNode(parentId);
        // After the report the spotlight moves from the new node to its parent. The radius is half
        // the box width plus 70: a box 120 wide gets 130. If the tour has just ended, nothing is
        // placed.
        if (m_tutorial->isRunning() && parent)
            if (const std::optional<QPointF> centre = c->getNodeScreenCenter(parentId))
                m_tutorial->reportPosition(*centre, 70 + boxSize(parent->style).width() / 2);
        return;
    }
    m_tutorial->reportAction(*action, position);
    // When an edit ends, the spotlight is placed on the edited node, with half its width plus a
    // margin of 20: a box 120 wide gets 80. A node that no longer exists is skipped.
    if (*action == TutorialAction::editEnded)
        if (const mindmap::MindMapNode* node = m_state->service().getNode(m_editedNodeId))
            if (const std::optional<QPointF> centre = c->getNodeScreenCenter(m_editedNodeId))
                m_tutorial->reportPosition(*centre, boxSize(node->style).width() / 2 + 20);
}

// ---- The document-block variant

namespace {

// The captured canvas in a 560 x 400 area: the wheel zooms, a drag pans.
class CaptureView : public QGraphicsView {
public:
    CaptureView(const QImage& image, QWidget* parent) : QGraphicsView(parent)
    {
        // Parented to the view, which does not take ownership of a scene through setScene() alone.
        setScene(new QGraphicsScene(this));
        auto* item = scene()->addPixmap(QPixmap::fromImage(image));
        item->setTransformationMode(Qt::SmoothTransformation);
        setDragMode(QGraphicsView::ScrollHandDrag);
        setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
        setRenderHint(QPainter::SmoothPixmapTransform);
        setFixedSize(560, 400);
        setObjectName(QStringLiteral("pdfExportPreview"));
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QGraphicsView::resizeEvent(event);
        // The whole picture until the user zooms.
        if (!m_zoomed)
            fitInView(scene()->itemsBoundingRect(), Qt::KeepAspectRatio);
    }
    void wheelEvent(QWheelEvent* event) override
    {
        // From the first turn of the wheel, resizeEvent() no longer fits the picture to the view,
        // so the user's zoom is kept.
        m_zoomed = true;
        const double factor = event->angleDelta().y() > 0 ? 1.15 : 1 / 1.15;
        const double current = transform().m11();
        // The bounds are tested before the step, so the last one may go past them: at a scale of
        // 7.9 one more step in gives about 9.1, and after that only zooming out works.
        if ((factor > 1 && current < 8) || (factor < 1 && current > 0.05))
            scale(factor, factor);
        // Accepted even at a bound, so the wheel never reaches the widgets behind the preview.
        event->accept();
    }

private:
    bool m_zoomed = false;
};

} // namespace

// True for Ctrl+T without Shift, and only in a document block. event() and keyPressEvent() both
// ask it, so they cannot disagree about which key is held back.
bool MindMapEditorPage::swallowsKey(const QKeyEvent& key) const
{
    return m_isDocumentBlock && key.key() == Qt::Key_T && (key.modifiers() & Qt::ControlModifier) &&
           !(key.modifiers() & Qt::ShiftModifier);
}

// The language code is the part of the system locale's name before the underscore, so "de_DE"
// gives "de".
QCoro::Task<> MindMapEditorPage::startBlockTutorial()
{
    // Checked again at the click, though refresh() also hides the button when the window has no
    // room for the tour.
    if (!MindMapEditorState::hasRoomForInteractiveTutorial(
            window() ? std::optional<QSizeF>(window()->size()) : std::nullopt))
        co_return;
    // The system's language, not the App's: the tour falls back to English without it.
    const QString code = QLocale::system().name().section(u'_', 0, 0);
    // A map with at most one node starts the tour without asking.
    if (m_state->map().nodeCount() > 1) {
        const QPointer<MindMapEditorPage> self(this);
        const auto texts = l10n(this);
        auto* dialog = new DialogCard(
            this, texts->openTutorialTitle(),
            QStringLiteral("The tutorial walks you through the editor on this mind map. Your "
                           "nodes stay as they are."));
        dialog->addButton(texts->cancel(), QStringLiteral("cancel"), false);
        dialog->addButton(QStringLiteral("Open Tutorial"), QStringLiteral("open"), true);
        dialog->open();
        auto answering = dialog->result();
        const QString answer = (co_await std::move(answering)).toString();
        if (!self || answer != QStringLiteral("open"))
            co_return;
    }
    m_tutorial->start(code);
}

QCoro::Task<> MindMapEditorPage::showSettings()
{
    auto* dialog = new DialogCard(this, QStringLiteral("Settings"),
                                  QStringLiteral("Settings panel coming soon!"));
    dialog->addButton(l10n(this)->close(), QStringLiteral("close"), true);
    dialog->open();
    auto closing = dialog->result();
    co_await std::move(closing);
}

QCoro::Task<> MindMapEditorPage::exportPdf()
{
    const QPointer<MindMapEditorPage> self(this);
    MindMapCanvas* c = canvas();
    // An empty canvas size would give a null image with nothing to paint on.
    if (!c || c->size().isEmpty()) {
        showMessage(QStringLiteral("Could not capture canvas"), false, std::chrono::seconds(4));
        co_return;
    }
    try {
        // Twice the canvas size in pixels, with a matching pixel ratio so that painting still uses
        // the canvas's own coordinates: a canvas of 800 x 600 fills an image of 1600 x 1200.
        QImage image(c->size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::white);
        c->QWidget::render(&image); // the view as shown, not only its scene
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        }
        if (png.isEmpty())
            co_return;
        // Back to 1, so that the preview and the PDF page treat the image as its full number of
        // pixels.
        image.setDevicePixelRatio(1);

        auto* dialog = new DialogCard(this, QStringLiteral("PDF Export"), {});
        auto* preview = new CaptureView(image, dialog->card());
        dialog->body()->addWidget(preview, 0, Qt::AlignCenter);
        const auto texts = l10n(this);
        dialog->addButton(texts->cancel(), QStringLiteral("cancel"), false);
        dialog->addButton(QStringLiteral("Save to File"), QStringLiteral("save"), true);
        // Last: the card measures its height for this width with everything in it.
        const QMargins margins = dialog->card()->layout()->contentsMargins();
        // The preview has a fixed width of 560, so with margins of 24 on both sides the card would
        // be 608 wide.
        dialog->setCardWidth(preview->width() + margins.left() + margins.right());
        dialog->open();
        auto answering = dialog->result();
        const QString answer = (co_await std::move(answering)).toString();
        if (!self || answer != QStringLiteral("save"))
            co_return;

        // One page exactly as large, in points, as the picture is in pixels.
        QByteArray pdf;
        {
            // The inner scope matters: painter and writer are destroyed at its end, which finishes
            // the document, and only then are the bytes complete enough to be written to disk.
            QBuffer buffer(&pdf);
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter writer(&buffer);
            // At 72 dots per inch one device unit is one point, so an image 1600 pixels wide gets
            // a page 1600 points wide.
            writer.setResolution(72);
            // ExactMatch keeps Qt from replacing the size with a standard paper size that is close
            // to it.
            writer.setPageSize(QPageSize(QSizeF(image.width(), image.height()), QPageSize::Point,
                                         QString(), QPageSize::ExactMatch));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
            QPainter painter(&writer);
            if (!painter.isActive())
                throw std::runtime_error("cannot start the PDF page");
            const QSizeF page(painter.viewport().size());
            // Page and picture should already agree. Fitting and centring keep the proportions if
            // rounding makes the page differ slightly.
            const QSizeF fitted = QSizeF(image.size()).scaled(page, Qt::KeepAspectRatio);
            painter.drawImage(QRectF(QPointF((page.width() - fitted.width()) / 2,
                                             (page.height() - fitted.height()) / 2),
                                     fitted),
                              image);
        }
        const QString folder =
            m_options.downloadsFolder ? m_options.downloadsFolder() : resolvedDownloadsPath();
        const ExportSaveResult saved = mindmaps::saveExportBytes(
            folder, safeExportFilename(m_state->map().title, QStringLiteral("pdf")), pdf);
        // Thrown so that a failed write ends in the same message as a failure to paint.
        if (!saved.ok)
            throw std::runtime_error(saved.error.toStdString());
        showMessage(QStringLiteral("PDF saved to ") + saved.path);
    } catch (const std::exception& e) {
        if (self)
            showMessage(QStringLiteral("PDF export failed: ") + QString::fromUtf8(e.what()), true);
    }
}

// ---- Keys and layout

bool MindMapEditorPage::event(QEvent* event)
{
    // Ctrl+Z and Ctrl+Shift+Z are the page's even while a child has the focus.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Z && (key->modifiers() & Qt::ControlModifier)) {
            // Accepting a ShortcutOverride tells Qt to deliver the key as an ordinary key press
            // instead of firing a shortcut bound to it. The work itself is done in
            // keyPressEvent().
            event->accept();
            return true;
        }
        if (swallowsKey(*key)) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void MindMapEditorPage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Z && (event->modifiers() & Qt::ControlModifier)) {
        // Shift is all that separates redo from undo here, so Ctrl+Shift+Z must be tested inside
        // the branch for Ctrl+Z.
        if (event->modifiers() & Qt::ShiftModifier)
            m_state->redo();
        else
            m_state->undo();
        event->accept();
        return;
    }
    // Ctrl+T would reach the notes editor under a block's editor.
    if (swallowsKey(*event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MindMapEditorPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_askMirel) {
        // Keeps the button above the status bar and clear of the edge: on a page of 1000 x 700 it
        // goes to (944, 614), which is 1000 - 40 - 16 and 700 - 30 - 40 - 16. It is raised because
        // it overlaps the canvas, which may have been created after it.
        m_askMirel->move(width() - kAskMirelSize - kAskMirelMargin,
                         height() - kStatusBarHeight - kAskMirelSize - kAskMirelMargin);
        m_askMirel->raise();
    }
    // The cut title, the cut selection text and the tutorial button all depend on the size, so
    // they are worked out again.
    refresh();
}

} // namespace tavora::mindmaps
