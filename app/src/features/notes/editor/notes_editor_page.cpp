#include "notes_editor_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "../canvas/canvas_area.h"
#include "../canvas/text_block_view.h"
#include "../notes_look.h"
#include "canvas_frame.h"
#include "editor_tour.h"
#include "ink_controls.h"
#include "navigator/document_gallery.h"
#include "navigator/document_tabs.h"
#include "navigator/navigator_model.h"
#include "navigator/page_sidebar.h"
#include "notes_editor_state.h"
#include "panels/editor_toolbar.h"
#include "panels/find_bar.h"
#include "panels/inspector_panel.h"
#include "panels/mobile_formatting_bar.h"
#include "panels/panels_look.h"
#include "panels/symbol_palette.h"
#include "src/core/async.h"
#include "src/features/notes/library/image_store.h"
#include "src/features/notes/thumbnails/thumbnail_cache.h"
#include "src/features/onboarding/app_tutorial_overlay.h"
#include "src/features/onboarding/app_tutorial_service.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/math/math_typesetter.h"
#include "src/shared/widgets/menu.h"
#include "src/shared/widgets/snack_bar.h"
#include "text_box_sheet.h"

namespace tavora::notes {

namespace {

constexpr int kCompactWidth = 600;

// One entry of the insert menu: what it says, its icon, its keys and the state's method.
struct InsertEntry {
    QString text;
    QString icon;
    QString keys;
    std::function<void(NotesEditorState&)> run;
};

QList<InsertEntry> insertEntries()
{
    return {
        {QStringLiteral("Text"), QStringLiteral("note"), QStringLiteral("Ctrl+Shift+B"),
         [](NotesEditorState& s) { s.insertTextBlock(); }},
        {QStringLiteral("Heading 1"), QStringLiteral("title"), QStringLiteral("Ctrl+Shift+1"),
         [](NotesEditorState& s) { s.changeBlockType(QStringLiteral("h1")); }},
        {QStringLiteral("Heading 2"), QStringLiteral("title"), QStringLiteral("Ctrl+Shift+2"),
         [](NotesEditorState& s) { s.changeBlockType(QStringLiteral("h2")); }},
        {QStringLiteral("Body text"), QStringLiteral("format_align_left"),
         QStringLiteral("Ctrl+Shift+0"),
         [](NotesEditorState& s) { s.changeBlockType(QStringLiteral("body")); }},
        {QStringLiteral("Bullet list"), QStringLiteral("format_list_bulleted"),
         QStringLiteral("Ctrl+Shift+7"), [](NotesEditorState& s) { s.insertBulletList(); }},
        {QStringLiteral("Numbered list"), QStringLiteral("view_list"),
         QStringLiteral("Ctrl+Shift+8"), [](NotesEditorState& s) { s.insertNumberedList(); }},
        {QStringLiteral("Reminder"), QStringLiteral("notifications"),
         QStringLiteral("Ctrl+Shift+R"),
         [](NotesEditorState& s) { s.insertReminderFromToolbar(); }},
        {QStringLiteral("Table"), QStringLiteral("table_chart"), QStringLiteral("Ctrl+Shift+T"),
         [](NotesEditorState& s) { s.insertTableInline(); }},
        {QStringLiteral("Equation"), QStringLiteral("functions"), QString(),
         [](NotesEditorState& s) { s.insertMathBlock(); }},
        {QStringLiteral("Code"), QStringLiteral("code"), QStringLiteral("Ctrl+Shift+C"),
         [](NotesEditorState& s) { s.insertCodeBlock(); }},
        {QStringLiteral("Quote"), QStringLiteral("chat_bubble_outline"),
         QStringLiteral("Ctrl+Shift+Q"), [](NotesEditorState& s) { s.insertQuote(); }},
        {QStringLiteral("Divider"), QStringLiteral("view_agenda"), QStringLiteral("Ctrl+Shift+D"),
         [](NotesEditorState& s) { s.insertDividerBlock(); }},
        {QStringLiteral("Spacer"), QStringLiteral("swap_vert"), QString(),
         [](NotesEditorState& s) { s.insertSpacerBlock(); }},
        {QStringLiteral("Page break"), QStringLiteral("description"), QString(),
         [](NotesEditorState& s) { s.insertPageBreak(); }},
        {QStringLiteral("Flashcards"), QStringLiteral("style"), QString(),
         [](NotesEditorState& s) { s.insertFlashcardBlock(); }},
        {QStringLiteral("Diagram"), QStringLiteral("category"), QString(),
         [](NotesEditorState& s) { s.insertDiagramBlock(); }},
        {QStringLiteral("SmartArt"), QStringLiteral("account_tree"), QString(),
         [](NotesEditorState& s) { s.insertSmartArtBlock(); }},
        {QStringLiteral("Mind map"), QStringLiteral("hub"), QStringLiteral("Ctrl+Shift+M"),
         [](NotesEditorState& s) { s.insertMindmapBlock(MindmapMode::diagram); }},
        {QStringLiteral("Function graph"), QStringLiteral("timeline"), QString(),
         [](NotesEditorState& s) { s.insertGraphBlock(); }},
        {QStringLiteral("Chart"), QStringLiteral("bar_chart"), QString(),
         [](NotesEditorState& s) { s.insertChartBlock(); }},
        {QStringLiteral("New page"), QStringLiteral("note_add"), QStringLiteral("Ctrl+Shift+L"),
         [](NotesEditorState& s) { s.addPage(); }},
    };
}

IconButton* barButton(const QString& icon, const QString& tooltip, QWidget* parent)
{
    auto* button = new IconButton(icon, tooltip, parent);
    button->setGlyphSize(22);
    return button;
}

QLabel* titleLabel(QWidget* parent, int pixelSize)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText); // titles come from documents
    QFont f = label->font();
    f.setBold(true);
    f.setPixelSize(pixelSize);
    label->setFont(f);
    label->setMinimumWidth(40);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// The canvas of the page shown renders a block for the navigator's thumbnails; a block of
// another page (or a canvas gone) gives nothing.
QCoro::Task<std::optional<QByteArray>> captureOn(QPointer<canvas::CanvasArea> canvas,
                                                 QString blockId)
{
    if (!canvas)
        co_return std::nullopt;
    co_return canvas->captureBlock(blockId);
}

} // namespace

NotesEditorPage::NotesEditorPage(NotesEditorState* state, Options options, QWidget* parent)
    : QWidget(parent), m_state(state), m_options(std::move(options)),
      m_controller(new canvas::CanvasController(this)),
      m_thumbnails(std::make_unique<ThumbnailCache>())
{
    setObjectName(QStringLiteral("notesEditorPage"));
    m_state->setParent(nullptr); // deleted by hand, after the canvas
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    NotesEditorState& s = *m_state;
    m_tabBar = new DocumentTabBar(
        DocumentTabActions{
            .onSwitchDocument =
                [&s](const QString& id) {
                    detach(s.switchDocument(id), QStringLiteral("[Library] switch document"));
                    s.setGalleryShown(false);
                },
            .onCloseTab =
                [&s](const QString& id) {
                    detach(s.closeTab(id), QStringLiteral("[Library] close tab"));
                },
            .onShowDocuments = [&s] { s.setGalleryShown(true); },
        },
        this);
    m_tabBar->hide();
    column->addWidget(m_tabBar);
    m_gallery = new DocumentGallery(
        DocumentGalleryActions{
            .onOpenDocument =
                [this](const QString& id) {
                    detach(openFromGallery(id), QStringLiteral("[Library] open document"));
                },
            .onCreateDocument =
                [this] { detach(createFromGallery(), QStringLiteral("[Library] new document")); },
            .onRename =
                [&s](const QString& id, const QString& name) {
                    detach(s.renameDocument(id, name), QStringLiteral("[Library] rename"));
                },
            .onDelete =
                [&s](const QString& id) {
                    detach(s.deleteDocument(id), QStringLiteral("[Library] delete"));
                },
            .onImportDocument = {},
            .onOpenTutorial = m_options.tutorial && !isSmallScreen()
                                  ? std::function<void()>([this] { openTutorial(); })
                                  : std::function<void()>(),
        },
        this);
    m_gallery->hide();
    column->addWidget(m_gallery, 1);
    buildToolbar();
    buildMobileBar();
    column->addWidget(m_toolbar);
    column->addWidget(m_mobileBar);
    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("editingArea"));
    auto* areaRow = new QHBoxLayout(m_area);
    areaRow->setContentsMargins(0, 0, 0, 0);
    areaRow->setSpacing(0);
    m_frame = new CanvasFrame(m_area);
    m_frame->setOnZoom([this](double scale) { m_state->setCanvasScale(scale); });
    areaRow->addWidget(m_frame, 1);
    m_area->installEventFilter(this);
    column->addWidget(m_area, 1);
    buildNavigator();
    buildInspector();
    // Above the inspector, in this order: the action column, then the pen toolbar.
    m_inkActions = new InkActionColumn(*m_state, m_area);
    m_penToolbar = new PenToolbar(*m_state, m_area);
    m_penInspector = new PenInspector(
        *m_state, [this] { setInspectorShown(false); },
        [this] {
            m_inspectorDocked = !m_inspectorDocked;
            placeInspector();
            refreshPanels();
            m_penInspector->refresh(m_inspectorDocked);
        },
        m_area);
    m_penInspector->setObjectName(QStringLiteral("penInspector"));
    m_penInspector->setFixedWidth(InspectorPanel::kWidth);
    m_penInspector->hide();
    buildFormattingBar();
    column->addWidget(m_formattingBar);
    bindKeys();

    connect(m_state, &NotesEditorState::changed, this, &NotesEditorPage::rebuild);
    connect(m_state, &NotesEditorState::selectionStylesChanged, this,
            &NotesEditorPage::refreshPanels);
    connect(m_state, &NotesEditorState::savingChanged, this, &NotesEditorPage::refreshBars);
    connect(m_state, &NotesEditorState::focusRequested, this, [this](const QString& blockId) {
        // After the canvas has caught up with the change that asked for it.
        QTimer::singleShot(0, this, [this, blockId] {
            if (m_canvas)
                m_canvas->focusBlock(blockId);
        });
    });
    // Queued like the focus: a style change may have rebuilt the block's view.
    connect(m_state, &NotesEditorState::selectionRestoreRequested, this,
            [this](const TextSelection& selection) {
                QTimer::singleShot(0, this, [this, selection] {
                    if (m_canvas)
                        m_canvas->restoreSelection(
                            selection.blockId, canvas::DocumentSelection{
                                                   selection.baseNodeId, selection.baseOffset,
                                                   selection.extentNodeId, selection.extentOffset});
                });
            });
    connect(m_state, &NotesEditorState::textBoxColorsRequested, this, [this] {
        openTextBoxSheet(
            this,
            [this](const NotesEditorState::TextBoxSwatch& swatch) {
                m_state->applyTextBoxColor(swatch.fill, swatch.accent);
            },
            [this] { m_state->closeTextBoxColors(); });
    });
    connect(m_state, &NotesEditorState::pendingStylesChanged, this, [this](const QString& blockId) {
        QTimer::singleShot(0, this, [this, blockId] {
            if (m_canvas && m_state->activeBlockId() == blockId)
                m_canvas->setTypingStyle(blockId, m_state->pendingStyles());
        });
    });
    // A find match is shown selected while the keyboard stays in the find bar.
    connect(m_state, &NotesEditorState::findMatchSelected, this,
            [this](const TextSelection& selection) {
                QTimer::singleShot(0, this, [this, selection] {
                    if (m_canvas)
                        m_canvas->restoreSelection(
                            selection.blockId,
                            canvas::DocumentSelection{selection.baseNodeId, selection.baseOffset,
                                                      selection.extentNodeId,
                                                      selection.extentOffset},
                            false);
                });
            });
    connect(m_state, &NotesEditorState::blockThumbnailStale, this,
            [this](const QString& blockId) { m_thumbnails->invalidate(blockId); });
    connect(m_state, &NotesEditorState::scrollToBlockRequested, this,
            [this](const QString& blockId) { m_controller->setTargetBlockId(blockId); });
    connect(m_state, &NotesEditorState::snackRequested, this, [this](const QString& text) {
        if (!isVisible())
            return;
        if (auto* host = SnackBarHost::of(this))
            host->showMessage(text);
    });

    buildTour();
    m_compact = width() < kCompactWidth;
    rebuild();
    detach(load(m_options.createNew), QStringLiteral("[Library] open note"));
}

bool NotesEditorPage::isSmallScreen() const
{
    if (m_options.smallScreen)
        return m_options.smallScreen();
    const QScreen* shown = screen();
    if (!shown)
        return false;
    const QSize size = shown->size();
    return std::min(size.width(), size.height()) < 600;
}

void NotesEditorPage::buildTour()
{
    onboarding::AppTutorialService* service = m_options.tutorial;
    if (!service)
        return;
    EditorTour::Hooks hooks;
    hooks.smallScreen = [this] { return isSmallScreen(); };
    hooks.confirm = [this]() -> QCoro::Task<bool> {
        return confirm(this, ConfirmOptions{
                                 .title = QString::fromUtf8(EditorTour::kConfirmTitle),
                                 .message = QString::fromUtf8(EditorTour::kConfirmText),
                                 .confirmLabel = QString::fromUtf8(EditorTour::kConfirmLabel),
                             });
    };
    hooks.snack = [this](const QString& text) { emit m_state->snackRequested(text); };
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    hooks.touchPlatform = true;
#endif
    hooks.keyboardTip = [this] {
        if (auto* host = SnackBarHost::of(this); host && isVisible())
            host->showMessage(SnackBarMessage{
                .text = QString::fromUtf8(EditorTour::kKeyboardTipText),
                .actionLabel = QString::fromUtf8(EditorTour::kKeyboardTipAction),
                .duration = std::chrono::seconds(10),
            });
    };
    m_tour = new EditorTour(*m_state, *service, std::move(hooks), this);
    m_tourOverlay =
        new onboarding::AppTutorialOverlay(*service, this, [service] { service->end(); });
    service->setTarget(QStringLiteral("canvas"), m_frame);
    service->setTarget(QStringLiteral("toolbar"), m_toolbar);
    service->setTarget(QStringLiteral("penFab"), m_inkActions->penButton());
    service->setTarget(QStringLiteral("equationFab"), m_inkActions->symbolsButton());
    if (QWidget* navigator = m_toolbar->button(QStringLiteral("navigator")))
        service->setTarget(QStringLiteral("navigatorBtn"), navigator);
}

void NotesEditorPage::raiseTour()
{
    if (m_tourOverlay)
        m_tourOverlay->rebuild();
}

void NotesEditorPage::openTutorial()
{
    if (m_tour)
        detach(m_tour->openTutorial(true), QStringLiteral("[Library] open tutorial"));
}

NotesEditorPage::~NotesEditorPage()
{
    // The canvas's views edit the state's pages: they go first.
    m_frame->followVerticalBar(nullptr);
    m_frame->setCanvas(nullptr);
    m_canvas = nullptr;
    m_thumbnails->setCapture({});
    m_state->disconnect(this);
    m_state->dispose();
    delete m_state;
}

QCoro::Task<> NotesEditorPage::openFromGallery(QString documentId)
{
    const ObjectGuard alive(this);
    auto switching = m_state->switchDocument(documentId);
    co_await switching;
    if (alive)
        m_state->setGalleryShown(false);
}

QCoro::Task<> NotesEditorPage::createFromGallery()
{
    const ObjectGuard alive(this);
    auto creating = m_state->createDocument();
    co_await creating;
    if (alive)
        m_state->setGalleryShown(false);
}

void NotesEditorPage::buildNavigator()
{
    NotesEditorState& s = *m_state;
    PageSidebarActions docked;
    docked.onJumpToBlock = [&s](int page, const QString& blockId) { s.jumpToBlock(page, blockId); };
    docked.onSelectPage = [&s](int page) { s.selectPage(page); };
    docked.onAddPage = [&s] { s.addPage(); };
    docked.onClose = [&s] { s.setNavigatorShown(false); };
    docked.onToggleDock = [this] {
        m_navigatorDocked = !m_navigatorDocked;
        placeNavigator();
    };
    PageSidebarActions floating = docked;
    // Choosing a place from the floating card puts the card away.
    floating.onJumpToBlock = [&s](int page, const QString& blockId) {
        s.jumpToBlock(page, blockId);
        s.setNavigatorShown(false);
    };
    floating.onSelectPage = [&s](int page) {
        s.selectPage(page);
        s.setNavigatorShown(false);
    };
    docked.onSwitchDocument = [&s](const QString& id) {
        detach(s.switchDocument(id), QStringLiteral("[Library] switch document"));
    };
    docked.onCreateDocument = [&s] {
        detach(s.createDocument(), QStringLiteral("[Library] new document"));
    };
    docked.onRename = [&s](const QString& id, const QString& name) {
        detach(s.renameDocument(id, name), QStringLiteral("[Library] rename"));
    };
    docked.onDelete = [&s](const QString& id) {
        detach(s.deleteDocument(id), QStringLiteral("[Library] delete"));
    };
    m_dockedNav = new PageSidebar(*m_thumbnails, std::move(docked), m_area);
    m_dockedNav->setFixedWidth(PageSidebar::kDockedWidth);
    m_dockedNav->hide();
    static_cast<QHBoxLayout*>(m_area->layout())->insertWidget(0, m_dockedNav);
    m_navCard = new QFrame(m_area);
    m_navCard->setObjectName(QStringLiteral("floatingNavigatorCard"));
    styleFloatingCard(m_navCard);
    auto* inside = new QVBoxLayout(m_navCard);
    inside->setContentsMargins(0, 6, 0, 6);
    m_floatingNav = new PageSidebar(*m_thumbnails, std::move(floating), m_navCard);
    inside->addWidget(m_floatingNav);
    m_navCard->hide();
}

bool NotesEditorPage::navigatorIsDocked() const
{
    return m_state->navigatorShown() && m_navigatorDocked && m_area->width() > kNavigatorDockAbove;
}

void NotesEditorPage::placeNavigator()
{
    const bool shown = m_state->navigatorShown() && !m_state->galleryShown();
    const bool docked = shown && navigatorIsDocked();
    const bool floating = shown && !docked;
    // A form that goes away forgets its open outlines, as a panel shown afresh does.
    if (!docked && m_dockedNav->isVisible())
        m_dockedNav->resetViewState();
    if (!floating && m_navCard->isVisible())
        m_floatingNav->resetViewState();
    m_dockedNav->setVisible(docked);
    if (docked)
        m_dockedNav->setView(PageSidebarView{
            .pages = &m_state->pages(),
            .currentIndex = m_state->currentPageIndex(),
            .docked = true,
            .documents = m_state->documents(),
            .currentDocumentId = m_state->openDocumentId(),
        });
    if (floating) {
        m_floatingNav->setView(PageSidebarView{
            .pages = &m_state->pages(),
            .currentIndex = m_state->currentPageIndex(),
            .docked = m_navigatorDocked,
            .documents = {},
            .currentDocumentId = std::nullopt,
        });
        const QRect area = m_area->rect();
        m_navCard->setGeometry(16, 16, PageSidebar::kFloatingWidth,
                               std::max(0, area.height() - 32));
        m_navCard->show();
        m_navCard->raise();
    } else {
        m_navCard->hide();
    }
}

void NotesEditorPage::refreshDocumentsChrome()
{
    const NotesEditorState& s = *m_state;
    const bool gallery = s.galleryShown();
    m_gallery->setVisible(gallery);
    if (gallery)
        m_gallery->setView(DocumentGalleryView{
            .documents = s.documents(),
            .currentDocumentId = s.openDocumentId(),
            .now = s.clock().now(),
        });
    const bool tabs = !gallery && s.openTabs().size() >= 2;
    m_tabBar->setVisible(tabs);
    if (tabs)
        m_tabBar->setView(tabDocuments(s.openTabs(), s.documents(), s.clock().now()),
                          s.openDocumentId().value_or(QString()));
    m_area->setVisible(!gallery);
}

QCoro::Task<> NotesEditorPage::load(bool createNew)
{
    const ObjectGuard alive(this);
    auto starting = m_state->start(createNew);
    co_await starting;
    if (!alive)
        co_return;
    // An empty folder has no document to save edits to until the new one is made.
    if (createNew && (m_state->isLoaded() || m_state->documents().isEmpty())) {
        auto creating = m_state->createDocument();
        co_await creating;
        if (!alive)
            co_return;
    }
    m_ready = true;
    // The first text block takes the keyboard so that a new user can start typing.
    if (const auto& active = m_state->activeBlockId(); active && m_canvas)
        m_canvas->focusBlock(*active);
    if (m_tour && m_state->isLoaded())
        detach(m_tour->maybeShowFirstRunTutorial(), QStringLiteral("[Library] first tutorial"));
}

QWidget* NotesEditorPage::toolbar() const
{
    return m_toolbar;
}

void NotesEditorPage::buildToolbar()
{
    NotesEditorState& s = *m_state;
    EditorToolbarActions a;
    a.onBack = m_options.onBack;
    a.onUndo = [&s] { s.triggerUndo(); };
    a.onRedo = [&s] { s.triggerRedo(); };
    a.onOpenCommands = [&s] { s.openCommandPalette(); };
    if (m_options.tutorial && !isSmallScreen())
        a.onOpenTutorial = [this] { openTutorial(); };
    a.onToggleFreeLayout = [&s] { s.toggleFreeLayout(); };
    a.onAddPage = [&s] { s.addPage(); };
    a.onInsertSmartArt = [&s] { s.insertSmartArtBlock(); };
    a.onInsertTable = [&s] { s.insertTableInline(); };
    a.onInsertEquation = [&s] { s.insertMathBlock(); };
    a.onInsertFlashcards = [&s] { s.insertFlashcardBlock(); };
    a.onInsertDiagram = [&s] { s.insertDiagramBlock(); };
    a.onInsertTextBox = [&s] { s.showTextBoxColors(); };
    a.onInsertMindmap = [&s](MindmapMode mode) { s.insertMindmapBlock(mode); };
    a.onBulletList = [&s] { s.insertBulletList(); };
    a.onNumberedList = [&s] { s.insertNumberedList(); };
    a.onReminder = [&s] { s.insertReminderFromToolbar(); };
    a.onInsertGraph = [&s] { s.insertGraphBlock(); };
    a.onInsertChart = [&s] { s.insertChartBlock(); };
    if (m_options.imageStore) {
        a.onInsertImage = [this] { pickImages(); };
        a.onAttachFile = [this] { pickFile(); };
    }
    if (s.audioRecorder())
        a.onToggleRecording = [&s] { s.toggleAudioRecording(); };
    if (m_options.ai && m_options.imageStore)
        a.onGenerateImage = [this] { promptAndGenerateImage(); };
    a.onHeading = [&s] { s.changeBlockType(QStringLiteral("h1")); };
    a.onSubheading = [&s] { s.changeBlockType(QStringLiteral("h2")); };
    a.onToggleBold = [&s] { s.toggleBold(); };
    a.onToggleItalic = [&s] { s.toggleItalic(); };
    a.onToggleUnderline = [&s] { s.toggleUnderline(); };
    a.onToggleInspector = [this] { setInspectorShown(!m_inspectorShown); };
    a.onToggleNavigator = [&s] { s.setNavigatorShown(!s.navigatorShown()); };
    a.onShowDocuments = [&s] { s.setGalleryShown(true); };
    m_toolbar = new EditorToolbar(std::move(a), this);
}

void NotesEditorPage::buildInspector()
{
    NotesEditorState& s = *m_state;
    InspectorActions a;
    a.onFontSize = [&s](double size) { s.setFontSize(size); };
    a.onLineHeight = [&s](double factor) { s.setLineHeight(factor); };
    a.onToggleBold = [&s] { s.toggleBold(); };
    a.onToggleItalic = [&s] { s.toggleItalic(); };
    a.onToggleUnderline = [&s] { s.toggleUnderline(); };
    a.onAlign = [&s](TextAlign align) { s.setAlignment(align); };
    a.onTextColor = [&s](Argb color) { s.setTextColor(color); };
    a.onHighlight = [&s](std::optional<Argb> color) { s.setHighlight(color); };
    a.onBackground = [&s](std::optional<Argb> color) { s.setBackground(color); };
    a.onBlockType = [&s](const QString& type) { s.changeBlockType(type); };
    a.onFontFamily = [&s](const QString& family) { s.setFontFamily(family); };
    a.onClose = [this] { setInspectorShown(false); };
    a.onToggleDock = [this] {
        m_inspectorDocked = !m_inspectorDocked;
        placeInspector();
        refreshPanels();
    };
    m_inspector = new InspectorPanel(std::move(a), m_area);
    m_inspector->setObjectName(QStringLiteral("inspectorPanel"));
    m_inspector->hide();
    auto* card = new QFrame(m_area);
    styleFloatingCard(card);
    auto* inside = new QVBoxLayout(card);
    inside->setContentsMargins(10, 10, 10, 10);
    card->hide();
    m_floatingCard = card;
}

void NotesEditorPage::buildFormattingBar()
{
    NotesEditorState& s = *m_state;
    auto active = [&s] { return s.activeBlockId().value_or(QString()); };
    MobileFormattingActions a;
    a.onToggleBold = [&s] { s.toggleBold(); };
    a.onToggleItalic = [&s] { s.toggleItalic(); };
    a.onToggleUnderline = [&s] { s.toggleUnderline(); };
    a.onHeading1 = [&s, active] { s.applyBlockLevel(active(), 1, 22); };
    a.onHeading2 = [&s, active] { s.applyBlockLevel(active(), 2, 18); };
    a.onBodyText = [&s, active] { s.applyBlockLevel(active(), 0, 12, TextBlockType::body); };
    a.onBulletList = [&s] { s.insertBulletList(); };
    a.onNumberedList = [&s] { s.insertNumberedList(); };
    a.onTextColor = [&s](Argb color) { s.setTextColor(color); };
    a.onHighlight = [&s](Argb color) { s.setHighlight(color); };
    a.onInsertBlock = [&s] {
        if (s.activeBlockId())
            s.openInsertPalette();
    };
    m_formattingBar = new MobileFormattingBar(std::move(a), this);
}

bool NotesEditorPage::inspectorIsDocked() const
{
    return m_inspectorShown && m_inspectorDocked && m_area->width() > kInspectorDockAbove;
}

void NotesEditorPage::setInspectorShown(bool shown)
{
    m_inspectorShown = shown;
    placeInspector();
    refreshPanels();
}

void NotesEditorPage::placeInspector()
{
    // A handwritten page shows the pen inspector in the inspector's place.
    const bool pen = m_state->currentPageHandwritten();
    QWidget* panel = pen ? static_cast<QWidget*>(m_penInspector) : m_inspector;
    QWidget* other = pen ? static_cast<QWidget*>(m_inspector) : m_penInspector;
    other->hide();
    if (other->parentWidget() == m_floatingCard)
        m_floatingCard->layout()->removeWidget(other);
    else
        m_area->layout()->removeWidget(other);
    if (!m_inspectorShown) {
        panel->hide();
        m_floatingCard->hide();
        return;
    }
    if (inspectorIsDocked()) {
        m_floatingCard->hide();
        if (panel->parentWidget() != m_area || m_area->layout()->indexOf(panel) < 0) {
            if (panel->parentWidget() == m_floatingCard)
                m_floatingCard->layout()->removeWidget(panel);
            panel->setParent(m_area);
            m_area->layout()->addWidget(panel);
        }
        panel->show();
        return;
    }
    if (panel->parentWidget() != m_floatingCard) {
        m_area->layout()->removeWidget(panel);
        panel->setParent(m_floatingCard);
        m_floatingCard->layout()->addWidget(panel);
    }
    const QRect area = m_area->rect();
    m_floatingCard->setGeometry(area.right() + 1 - 16 - kFloatingInspectorWidth, 16,
                                kFloatingInspectorWidth, std::max(0, area.height() - 32));
    panel->show();
    m_floatingCard->show();
    m_floatingCard->raise();
}

bool NotesEditorPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_area && event->type() == QEvent::Resize) {
        placeNavigator();
        placeInspector();
        placeInk();
        placeSymbolPalette();
    }
    return QWidget::eventFilter(watched, event);
}

void NotesEditorPage::buildMobileBar()
{
    m_mobileBar = new QWidget(this);
    styleEditorTopBar(m_mobileBar);
    m_mobileBar->setAttribute(Qt::WA_StyledBackground);
    m_mobileBar->setFixedHeight(56);
    auto* row = new QHBoxLayout(m_mobileBar);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(2);
    if (m_options.onBack) {
        auto* back = barButton(QStringLiteral("arrow_back"), QStringLiteral("Back"), m_mobileBar);
        connect(back, &QAbstractButton::clicked, this, [this] { m_options.onBack(); });
        row->addWidget(back);
    }
    auto* home =
        barButton(QStringLiteral("grid_view"), QStringLiteral("Documents (home)"), m_mobileBar);
    home->setObjectName(QStringLiteral("editorMobileDocuments"));
    connect(home, &QAbstractButton::clicked, this, [this] { m_state->setGalleryShown(true); });
    row->addWidget(home);
    m_mobileTitle = titleLabel(m_mobileBar, 16);
    m_mobileTitle->setObjectName(QStringLiteral("editorMobileTitle"));
    row->addWidget(m_mobileTitle, 1);
    m_mobileSaving = new QLabel(m_mobileBar);
    m_mobileSaving->setObjectName(QStringLiteral("editorMobileSaving"));
    m_mobileSaving->setFont(iconFont(20));
    row->addWidget(m_mobileSaving);
    auto* commands = barButton(QStringLiteral("add"), QStringLiteral("Commands"), m_mobileBar);
    commands->setObjectName(QStringLiteral("editorMobileCommands"));
    connect(commands, &QAbstractButton::clicked, this,
            [this, commands] { showInsertMenu(commands, false); });
    row->addWidget(commands);
    m_mobileUndo = barButton(QStringLiteral("undo"), QStringLiteral("Undo"), m_mobileBar);
    connect(m_mobileUndo, &QAbstractButton::clicked, this, [this] { m_state->triggerUndo(); });
    row->addWidget(m_mobileUndo);
    m_mobileRedo = barButton(QStringLiteral("redo"), QStringLiteral("Redo"), m_mobileBar);
    connect(m_mobileRedo, &QAbstractButton::clicked, this, [this] { m_state->triggerRedo(); });
    row->addWidget(m_mobileRedo);
    m_mobileNavigator =
        barButton(QStringLiteral("view_sidebar"), QStringLiteral("Show navigator"), m_mobileBar);
    m_mobileNavigator->setObjectName(QStringLiteral("editorMobileNavigator"));
    connect(m_mobileNavigator, &QAbstractButton::clicked, this,
            [this] { m_state->setNavigatorShown(!m_state->navigatorShown()); });
    row->addWidget(m_mobileNavigator);
    commands->setProperty("hiddenWhileReading", true);
    m_mobileUndo->setProperty("hiddenWhileReading", true);
    m_mobileRedo->setProperty("hiddenWhileReading", true);
}

void NotesEditorPage::bindKeys()
{
    for (const EditorKeyBinding& binding : m_state->keyBindings()) {
        // Ctrl+K stays the App's command palette.
        if (binding.keys == QKeySequence(Qt::ControlModifier | Qt::Key_K))
            continue;
        auto* shortcut = new QShortcut(binding.keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        auto run = binding.run;
        if (binding.name == QLatin1String("openFind")) {
            // Find only reads: it works in reading mode too. Pressed again, the field takes
            // the keyboard back.
            connect(shortcut, &QShortcut::activated, this, [this, run] {
                if (m_findBar && m_state->findOpen())
                    m_findBar->focusField();
                else
                    run();
            });
            continue;
        }
        connect(shortcut, &QShortcut::activated, this, [this, run] {
            if (!(m_compact && m_readingMode))
                run();
        });
    }
    if (!m_options.imageStore)
        return;
    const std::pair<QKeySequence, void (NotesEditorPage::*)()> media[] = {
        {QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_P),
         &NotesEditorPage::pickImages},
        {QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_F),
         &NotesEditorPage::pickFile},
    };
    for (const auto& [keys, pick] : media) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, pick] {
            if (!(m_compact && m_readingMode))
                (this->*pick)();
        });
    }
}

void NotesEditorPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeFindBar();
    const bool compact = width() < kCompactWidth;
    if (compact != m_compact) {
        m_compact = compact;
        rebuild();
    }
}

void NotesEditorPage::rebuild()
{
    refreshDocumentsChrome();
    refreshBars();
    refreshCanvas();
    refreshInk();
    refreshSymbolPalette();
    onPaletteState();
    refreshFindBar();
    // Panels raised by the refresh stay under the tour.
    raiseTour();
}

DraggableSymbolPalette* NotesEditorPage::symbolPalette() const
{
    return m_symbolPalette;
}

void NotesEditorPage::refreshSymbolPalette()
{
    const bool shown = m_state->symbolPaletteShown() && !(m_compact && m_readingMode);
    if (!shown) {
        if (m_symbolPalette)
            m_symbolPalette->deleteLater(); // its close control may be what closed it
        m_symbolPalette = nullptr;
        return;
    }
    if (m_symbolPalette) {
        // The floating panels were raised again just before.
        m_symbolPalette->raise();
        m_penToolbar->raise();
        return;
    }
    NotesEditorState* s = m_state;
    m_symbolPalette = new DraggableSymbolPalette(
        [s](const QString& symbol) { s->insertSymbolIntoActiveText(symbol); },
        [s] { s->closeSymbolPalette(); },
        [this](QPoint delta) {
            if (!m_symbolPalette)
                return;
            const QPoint to = clampSymbolPaletteDrag(m_symbolPalette->pos() + delta,
                                                     m_area->width(), m_area->height());
            m_state->setSymbolPaletteOffset(Point{double(to.x()), double(to.y())});
            placeSymbolPalette();
        },
        m_area);
    m_symbolPalette->show();
    placeSymbolPalette();
}

void NotesEditorPage::placeSymbolPalette()
{
    if (!m_symbolPalette)
        return;
    m_symbolPalette->adjustSize();
    QPoint at = symbolPaletteDefaultPosition(m_area->width(), m_area->height());
    if (const std::optional<Point>& offset = m_state->symbolPaletteOffset())
        // Kept reachable when the area has shrunk since.
        at = clampSymbolPaletteDrag(QPoint(int(offset->x), int(offset->y)), m_area->width(),
                                    m_area->height());
    m_symbolPalette->move(at);
    // Over the action buttons, under the pen toolbar.
    m_symbolPalette->raise();
    m_penToolbar->raise();
}

FindBar* NotesEditorPage::findBar() const
{
    return m_findBar;
}

void NotesEditorPage::refreshFindBar()
{
    if (!m_state->findOpen()) {
        if (m_findBar) {
            // The bar's shadow reaches past its geometry, which is all Qt repaints on its own.
            const QRect covered = m_findBar->geometry().adjusted(-24, -24, 24, 24);
            m_findBar->hide();
            m_findBar->deleteLater(); // its own key or button may be what closed it
            update(covered);
        }
        m_findBar = nullptr;
        return;
    }
    if (!m_findBar) {
        NotesEditorState* s = m_state;
        m_findBar = new FindBar(FindBarCallbacks{
                                    .onChanged = [s](const QString& query) { s->runFind(query); },
                                    .onNext = [s] { s->findNext(); },
                                    .onPrevious = [s] { s->findPrevious(); },
                                    .onClose = [s] { s->closeFind(); },
                                },
                                m_state->findQuery(), this);
        m_findBar->show();
    }
    m_findBar->setMatches(int(m_state->findMatches().size()), m_state->findIndex());
    placeFindBar();
}

void NotesEditorPage::placeFindBar()
{
    if (!m_findBar)
        return;
    m_findBar->adjustSize();
    // A window narrower than the bar keeps its left part, the field, in view.
    m_findBar->move(std::max(0, width() - 16 - m_findBar->width()), 12);
    m_findBar->raise();
}

void NotesEditorPage::refreshInk()
{
    m_inkActions->refresh(m_compact && m_readingMode);
    m_penToolbar->setVisible(m_state->penMode() || m_state->currentPageHandwritten());
    m_penToolbar->refresh();
    m_penInspector->refresh(m_inspectorDocked);
    placeNavigator();
    placeInspector();
    placeInk();
}

void NotesEditorPage::placeInk()
{
    const QRect area = m_area->rect();
    m_inkActions->adjustSize();
    m_inkActions->move(16, area.height() - 16 - m_inkActions->height());
    m_inkActions->raise();
    m_penToolbar->adjustSize();
    m_penToolbar->move((area.width() - m_penToolbar->width()) / 2,
                       area.height() - 16 - m_penToolbar->height());
    m_penToolbar->raise();
}

void NotesEditorPage::refreshBars()
{
    const DocumentPageData* page = m_state->currentPage();
    const QString title = page ? page->title : QString();
    const bool gallery = m_state->galleryShown();
    m_toolbar->setVisible(!m_compact && !gallery);
    m_mobileBar->setVisible(m_compact && !gallery);
    const bool navigator = m_state->navigatorShown();
    m_mobileNavigator->setToolTip(navigator ? QStringLiteral("Hide navigator")
                                            : QStringLiteral("Show navigator"));
    m_mobileNavigator->setColor(navigator ? panelPrimary(this) : QColor());
    m_mobileTitle->setText(title.isEmpty() ? QStringLiteral("Untitled") : title);
    // The compact bar: a turning mark while saving, a green tick once saved.
    m_mobileSaving->setText(iconText(m_state->isSaving() ? u"sync" : u"check_circle"));
    styleSavingMark(m_mobileSaving, m_state->isSaving());
    m_mobileSaving->setToolTip(m_state->isSaving() ? QStringLiteral("Saving")
                                                   : QStringLiteral("Saved"));
    m_mobileUndo->setEnabled(m_state->canUndo());
    m_mobileRedo->setEnabled(m_state->canRedo());
    for (QWidget* child : m_mobileBar->findChildren<QWidget*>())
        if (child->property("hiddenWhileReading").toBool())
            child->setVisible(!m_readingMode);
    refreshPanels();
}

void NotesEditorPage::refreshPanels()
{
    const NotesEditorState& s = *m_state;
    const DocumentPageData* page = s.currentPage();
    const BlockNode* block = s.activeBlock();
    const TextContent* text = s.activeText();
    const bool editable = !s.isReadOnly();

    EditorToolbarView bar;
    bar.pageTitle = page ? page->title : QString();
    bar.canUndo = s.canUndo();
    bar.canRedo = s.canRedo();
    bar.recording = s.isRecording();
    bar.recordingSeconds = s.recordingSeconds();
    bar.editable = editable;
    bar.freeLayout = page && page->freeLayout;
    bar.inspectorVisible = m_inspectorShown;
    bar.navigatorVisible = s.navigatorShown();
    bar.hasText = text != nullptr;
    if (text) {
        bar.bold = s.isBold();
        bar.italic = s.isItalic();
        bar.underline = s.isUnderline();
        bar.fontSize = s.currentFontSize();
        bar.blockFontSize = text->fontSize;
    }
    m_toolbar->setView(bar);

    if (m_inspectorShown) {
        const std::optional<TextSelection> selection = s.activeSelection();
        InspectorView view;
        if (block)
            view.blockKind = block->type;
        view.hasText = text != nullptr;
        view.blockTypeValue = inspectorBlockTypeValue(block, selection);
        view.pageCount = int(s.pages().size());
        view.pageTitle = bar.pageTitle;
        view.bold = bar.bold;
        view.italic = bar.italic;
        view.underline = bar.underline;
        view.fontSize = s.currentFontSize();
        view.lineHeight = s.currentLineHeight();
        view.textColor = s.currentTextColor();
        view.highlight = s.currentHighlight();
        view.fontFamily = s.currentFontFamily();
        if (text) {
            view.blockFontSize = text->fontSize;
            view.blockLineHeight = text->lineHeight;
            view.alignment = inspectorSelectionAlignment(*text, selection).value_or(text->align);
        }
        view.background = s.pageBackground();
        // A docked choice in a narrow area still offers "Undock".
        view.docked = inspectorIsDocked() || m_inspectorDocked;
        m_inspector->setView(view);
    }

    m_formattingBar->setVisible(m_compact && !s.galleryShown());
    m_formattingBar->setShown(m_compact && text && !m_readingMode && editable);
    m_formattingBar->setStyles(bar.bold, bar.italic, bar.underline);
}

void NotesEditorPage::refreshCanvas()
{
    const DocumentPageData* current = m_state->currentPage();
    // A new canvas for another page or after the pages were replaced as a whole.
    const QString key =
        current ? QStringLiteral("canvas-%1-%2").arg(current->id).arg(m_state->generation())
                : QString();
    if (key != m_canvasKey) {
        m_frame->followVerticalBar(nullptr);
        m_frame->setCanvas(nullptr);
        m_canvas = nullptr;
        m_canvasKey = key;
    }
    if (!current)
        return;
    if (!m_canvas) {
        m_canvas = new canvas::CanvasArea(m_controller, {});
        m_canvas->setFlashRepository(m_options.flashRepository);
        m_canvas->setObjectName(QStringLiteral("canvas"));
        m_canvas->setImageStore(m_options.imageStore);
        // One typesetter per window, made when the first page is shown.
        if (!m_mathTypesetter)
            m_mathTypesetter = std::make_unique<math::MathTypesetter>();
        m_canvas->setMathTypesetter(m_mathTypesetter.get());
        m_frame->setCanvas(m_canvas);
        m_frame->followVerticalBar(m_canvas->scrollArea()->verticalScrollBar());
        if (m_options.tutorial)
            m_options.tutorial->setTarget(QStringLiteral("handlesChip"), m_canvas->handlesChip());
        m_thumbnails->setCapture(
            [canvas = QPointer<canvas::CanvasArea>(m_canvas)](QString blockId) {
                return captureOn(canvas, std::move(blockId));
            });
    }
    const bool wasScaled = m_frame->isScaled();
    m_frame->setScale(m_state->canvasScale());
    if (wasScaled != m_frame->isScaled()) {
        // Moving the canvas in or out of the scaled view takes the keyboard from it.
        if (const auto& active = m_state->activeBlockId())
            QTimer::singleShot(0, this, [this, id = *active] {
                if (m_canvas)
                    m_canvas->focusBlock(id);
                // Taking the keyboard may have scrolled the view to the block.
                m_frame->centre();
            });
    }
    const bool reading = m_compact && m_readingMode;
    const CanvasCallbacks host = m_state->canvasCallbacks();
    canvas::CanvasCallbacks callbacks;
    callbacks.onBlockMoved = host.onBlockMoved;
    callbacks.onBlockResized = host.onBlockResized;
    callbacks.onDeleteBlock = host.onDeleteBlock;
    callbacks.onSelectBlock = host.onBlockFocused;
    callbacks.onSelectionChanged = [this](const QString& blockId,
                                          const canvas::DocumentSelection& selection) {
        m_state->onSelectionChanged(TextSelection{blockId, selection.baseNodeId,
                                                  selection.baseOffset, selection.extentNodeId,
                                                  selection.extentOffset});
    };
    if (m_options.imageStore)
        callbacks.onImagesDroppedOnText = [this](const QString& blockId, const QStringList& paths,
                                                 int offset) {
            // Dropped files are copied in like picked ones: the note never points at them.
            QStringList stored;
            try {
                for (const QString& path : paths)
                    if (const auto copy = m_options.imageStore->storePicked(std::nullopt, {}, path))
                        stored << *copy;
            } catch (const std::exception& e) {
                emit m_state->snackRequested(QStringLiteral("Adding image failed: ") +
                                             QString::fromUtf8(e.what()));
                return;
            }
            m_state->onImageDroppedOnText(blockId, stored, offset);
        };
    callbacks.onInlineCommand = [this](const QString& blockId, canvas::InlineCommand command) {
        if (command == canvas::InlineCommand::toggleReminder)
            m_state->toggleReminderDone(blockId);
    };
    callbacks.onNavigateToPage = [this](const QString& pageId,
                                        const std::optional<QString>& blockId) {
        m_state->navigateToPage(pageId, blockId);
    };
    callbacks.onBlockTextChanged = host.onBlockTextChanged;
    callbacks.onTableResize = host.onTableResize;
    callbacks.onReorderBlocks = host.onReorderBlocks;
    callbacks.onTitleChanged = [this](const QString& text) { m_state->onTitleChanged(text); };
    if (m_state->canNavigateToParent())
        callbacks.onBack = [this] { m_state->navigateToParent(); };
    callbacks.onTapEmptyArea = host.onTapEmptyArea;
    callbacks.onToggleBlockHandles = host.onToggleBlockHandles;
    callbacks.onInkChanged = [this] { m_state->onInkChanged(); };
    if (m_compact)
        callbacks.onToggleReadingMode = [this] {
            m_readingMode = !m_readingMode;
            rebuild();
        };
    m_canvas->setCallbacks(std::move(callbacks));

    canvas::CanvasState state;
    // The canvas's views edit the page's contents in place, as the state expects.
    state.page = const_cast<DocumentPageData*>(current);
    state.selectedBlockId = m_state->activeBlockId();
    state.showBlockHandles = m_state->showBlockHandles();
    state.readingMode = reading || m_state->isReadOnly();
    state.ink = canvas::InkTools{
        .drawingMode = m_state->penMode(),
        .penColor = m_state->penColor(),
        .penWidth = m_state->penWidth(),
        .highlighter = m_state->highlighter(),
        .eraser = m_state->eraser(),
        .lassoMode = m_state->moveInk(),
        .enabled = !m_state->isReadOnly(),
    };
    m_canvas->refresh(state);
}

void NotesEditorPage::showInsertMenu(QWidget* anchor, bool fromSlash)
{
    if (m_state->isReadOnly())
        return;
    auto* menu = new PopupMenu(window());
    menu->setObjectName(QStringLiteral("insertMenu"));
    auto chosen = std::make_shared<bool>(false);
    for (const InsertEntry& entry : insertEntries()) {
        auto run = entry.run;
        menu->addItem(MenuItem{
            .text = entry.text,
            .iconName = entry.icon,
            .shortcutHint = entry.keys,
            .action =
                [this, run, chosen, fromSlash] {
                    *chosen = true;
                    if (fromSlash)
                        m_state->runPaletteCommand([this, run] { run(*m_state); });
                    else
                        run(*m_state);
                },
        });
    }
    connect(menu, &PopupMenu::closed, this, [this, menu, chosen, fromSlash] {
        menu->deleteLater();
        // The menu closes before its entry runs: only a close without a choice closes the
        // palette (a choice closes it itself, removing the typed slash).
        QTimer::singleShot(0, this, [this, chosen, fromSlash] {
            if (fromSlash && !*chosen && m_state->paletteOpen())
                m_state->closePalette();
        });
    });
    QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height()));
    if (fromSlash && m_canvas && m_state->slashBlockId()) {
        if (auto* view = m_canvas->textViewFor(*m_state->slashBlockId())) {
            const QRect caret = view->editor()->cursorRect();
            at = m_frame->toGlobal(view->editor()->viewport(), caret.bottomLeft() + QPoint(0, 4));
        }
    }
    if (fromSlash)
        m_slashMenu = menu;
    menu->popup(at);
}

void NotesEditorPage::onPaletteState()
{
    // The editor's command palette is not built yet: a typed slash (or the palette's keys)
    // offers the insert menu in its place, and closing it closes the palette.
    if (!m_state->paletteOpen() || m_slashMenu)
        return;
    QTimer::singleShot(0, this, [this] {
        if (!m_state->paletteOpen() || m_slashMenu)
            return;
        QWidget* anchor = m_toolbar->button(QStringLiteral("commands"));
        if (m_compact || !anchor)
            anchor = m_compact ? m_mobileBar : static_cast<QWidget*>(m_toolbar);
        showInsertMenu(anchor, true);
    });
}

} // namespace tavora::notes
