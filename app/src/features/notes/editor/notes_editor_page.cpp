/*
 * Builds the note editor's screen around one NotesEditorState, which the page takes over and
 * deletes by hand. Buttons, keys and canvas callbacks call into the state; its signals come back
 * to the refresh methods, which copy its values into the bars, panels and canvas. rebuild()
 * refreshes everything, while narrower signals refresh only a part. The note is loaded
 * asynchronously: until `m_ready` is set, a loading panel stands where the canvas will be and
 * collects typed keys. An event filter on the application catches the editor's shortcuts before
 * the focused widget sees them.
 */
#include "notes_editor_page.h"
#include "notes_editor_assistant_host.h"
#include "notes_editor_compact_bar.h"
#include "notes_editor_find_host.h"
#include "notes_editor_media_picker.h"
#include "notes_editor_navigator_host.h"
#include "notes_editor_symbols_host.h"
#include "notes_editor_tour_host.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <qcoro/qcorotimer.h>

#include "../canvas/canvas_area.h"
#include "../canvas/text_block_view.h"
#include "canvas_frame.h"
#include "editor_commands.h"
#include "editor_palette_entries.h"
#include "editor_tour.h"
#include "ink_controls.h"
#include "navigator/document_gallery.h"
#include "navigator/document_tabs.h"
#include "navigator/navigator_model.h"
#include "notes_editor_state.h"
#include "panels/command_palette.h"
#include "panels/editor_toolbar.h"
#include "panels/find_bar.h"
#include "panels/inspector_panel.h"
#include "panels/keyboard_shortcuts_sheet.h"
#include "panels/mobile_formatting_bar.h"
#include "panels/panels_look.h"
#include "src/core/async.h"
#include "src/core/log.h"
#include "src/features/mindmaps/block/mindmap_card_preview.h"
#include "src/features/notes/export/document_bundle_import.h"
#include "src/features/notes/import/docx_import_service.h"
#include "src/features/notes/import/pages_import.h"
#include "src/features/notes/import/pdf_import.h"
#include "src/features/notes/library/image_store.h"
#include "src/features/notes/math/math_typesetter.h"
#include "src/features/notes/thumbnails/thumbnail_cache.h"
#include "src/features/onboarding/app_tutorial_service.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/snack_bar.h"
#include "text_box_sheet.h"

namespace tavora::notes {

namespace {

// In pixels of the page's own width: 599 is compact, 600 is not.
constexpr int kCompactWidth = 600;

// The canvas of the page shown renders a block for the navigator's thumbnails; a block of
// another page (or a canvas gone) gives nothing.
QCoro::Task<std::optional<QByteArray>> captureOn(QPointer<canvas::CanvasArea> canvas,
                                                 QString blockId)
{
    // The canvas is tracked by a QPointer and the id is taken by value, since the coroutine's
    // frame can outlive the call that made it.
    if (!canvas)
        co_return std::nullopt;
    co_return canvas->captureBlock(blockId);
}

// Stands in for the page while the note is read, and keeps what is typed meanwhile so that
// it goes into the note once it shows.
class LoadingPanel : public QWidget {
public:
    // As much of a key event as load() needs to build it again; the event itself is valid only
    // during its handler.
    struct Key {
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    // Bounds the list when a key is held down during a long read. Further keys go to the base
    // class.
    static constexpr std::size_t kMostKeys = 10'000;

    explicit LoadingPanel(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("editorLoading"));
        setFocusPolicy(Qt::StrongFocus);
        auto* column = new QVBoxLayout(this);
        // One part of the free height goes above and two below, so the message sits in the upper
        // part: 300 spare pixels split into 100 and 200.
        column->addStretch(1);
        auto* mark = new QLabel(iconText(u"hourglass_empty"), this);
        mark->setFont(iconFont(32));
        mark->setAlignment(Qt::AlignCenter);
        column->addWidget(mark);
        auto* text = new QLabel(QStringLiteral("Opening your note…"), this);
        text->setObjectName(QStringLiteral("editorLoadingText"));
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        column->addStretch(2);
    }

    // Leaves the list empty, so the keys can be replayed only once.
    std::vector<Key> takeKeys() { return std::exchange(m_keys, {}); }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        // Takes the keyboard each time the panel shows, as only the focused widget receives the
        // keys to be kept.
        setFocus(Qt::OtherFocusReason);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Shift and the keypad belong to ordinary typing, so they do not count as held: "A" comes
        // with Shift and is kept. Ctrl+A keeps its Ctrl and is passed on.
        const Qt::KeyboardModifiers held =
            event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        const QString text = event->text();
        // Control characters and delete are not text. Tab falls out here too, while Return and
        // Backspace are let in by name below.
        const bool printable =
            !text.isEmpty() && text.at(0) >= QChar(0x20) && text.at(0) != QChar(0x7f);
        const int key = event->key();
        const bool editing =
            key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Backspace;
        // Keys not kept go to QWidget, which leaves them unaccepted, so they travel on to the
        // parent.
        if (held != Qt::NoModifier || !(printable || editing) || m_keys.size() >= kMostKeys) {
            QWidget::keyPressEvent(event);
            return;
        }
        // The modifiers are stored complete, with the Shift that was masked out for the test.
        m_keys.push_back(Key{key, event->modifiers(), text});
        event->accept();
    }

private:
    std::vector<Key> m_keys;
};

} // namespace

// Takes over `state`. `options` is moved from at once, so the rest of the list and the body read
// `m_options`; the media picker also keeps a reference to that member. The order in the body
// matters: siblings made later lie on top, and the tour needs parts that are made before it.
NotesEditorPage::NotesEditorPage(NotesEditorState* state, Options options, QWidget* parent)
    : QWidget(parent), m_state(state), m_options(std::move(options)),
      m_controller(new canvas::CanvasController(this)),
      m_thumbnails(std::make_unique<ThumbnailCache>()),
      m_tour(std::make_unique<EditorTourHost>(this, *state, m_options.tutorial,
                                              [this] { return isSmallScreen(); })),
      m_find(std::make_unique<EditorFindHost>(this, *state)),
      m_assistant(std::make_unique<EditorAssistantHost>(
          *state, m_options.agentContext, m_options.openScreen, m_options.imageStore, nullptr)),
      m_media(std::make_unique<EditorMediaPicker>(this, *state, m_options))
{
    setObjectName(QStringLiteral("notesEditorPage"));
    m_state->setParent(nullptr); // deleted by hand, after the canvas
    // The note is read and decoded on the file thread while the screen is built; what follows
    // the read runs from the event loop, once the screen stands.
    detach(load(m_options.createNew), QStringLiteral("[Library] open note"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    NotesEditorState& s = *m_state;
    m_tabBar = new DocumentTabBar(
        DocumentTabActions{
            .onSwitchDocument =
                [&s](const QString& id) {
                    // The gallery is closed without waiting for the switch, unlike
                    // openFromGallery().
                    detach(s.document().switchDocument(id),
                           QStringLiteral("[Library] switch document"));
                    s.document().setGalleryShown(false);
                },
            .onCloseTab =
                [&s](const QString& id) {
                    detach(s.document().closeTab(id), QStringLiteral("[Library] close tab"));
                },
            .onShowDocuments = [&s] { s.document().setGalleryShown(true); },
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
                    detach(s.document().renameDocument(id, name),
                           QStringLiteral("[Library] rename"));
                },
            .onDelete =
                [&s](const QString& id) {
                    detach(s.document().deleteDocument(id), QStringLiteral("[Library] delete"));
                },
            .onImportDocument = {},
            .onOpenTutorial = m_options.tutorial && !isSmallScreen()
                                  ? std::function<void()>([this] { m_tour->openTutorial(); })
                                  : std::function<void()>(),
        },
        this);
    m_gallery->hide();
    // The gallery and the editing area both stretch in this column, and refreshDocumentsChrome()
    // shows only one of them.
    column->addWidget(m_gallery, 1);
    // A copy, so the default importers are added for this page without changing its options.
    EditorExportHooks exportHooks = m_options.exports;
    // The defaults come in only when the caller gave no importers at all; a list with one entry is
    // taken as complete. All four, the PDF one included, need an image store here.
    if (exportHooks.importers.isEmpty() && m_options.imageStore) {
        // Word files bring pictures: they go into this window's image store.
        using Imported = EditorExportHooks::Imported;
        exportHooks.importers.append(
            {QStringLiteral(".docx"),
             [state = m_state, images = m_options.imageStore](
                 QByteArray bytes, QString name,
                 std::shared_ptr<ReadControl> control) -> QCoro::Task<Imported> {
                 // The service is a local of the coroutine, so it lives in the coroutine's frame
                 // until the awaited read is done.
                 importing::DocxImportService service(state->library(), *images, state->clock());
                 auto reading = service.importWithRefusal(std::move(bytes), std::move(name),
                                                          std::move(control));
                 importing::DocxImportResult result = co_await std::move(reading);
                 // The document made and the reason for a refusal travel back together.
                 co_return Imported{std::move(result.meta), std::move(result.refusal)};
             }});
        exportHooks.importers.append(
            {QStringLiteral(".vidazurero"),
             [state = m_state, images = m_options.imageStore](
                 QByteArray bytes, QString name,
                 std::shared_ptr<ReadControl> control) -> QCoro::Task<Imported> {
                 // The folder is asked for when the import runs, not when the importer is listed.
                 auto reading = exporting::DocumentBundleService::importWithRefusal(
                     &state->library(), images, state->folderId(), std::move(bytes),
                     std::move(name), std::move(control));
                 exporting::BundleImportResult result = co_await std::move(reading);
                 co_return Imported{std::move(result.meta), std::move(result.refusal)};
             }});
        exportHooks.importers.append(
            {QStringLiteral(".pages"),
             [state = m_state, images = m_options.imageStore](
                 QByteArray bytes, QString name,
                 std::shared_ptr<ReadControl> control) -> QCoro::Task<Imported> {
                 importing::PagesImportService service(state->library(), *images, state->clock());
                 auto reading = service.importWithRefusal(std::move(bytes), std::move(name),
                                                          std::move(control));
                 importing::PagesImportResult result = co_await std::move(reading);
                 co_return Imported{std::move(result.meta), std::move(result.refusal)};
             }});
        exportHooks.importers.append({QStringLiteral(".pdf"), pdfImporter(*m_state)});
    }
    // The sources are put together when an export asks for them, so the typesetter need not exist
    // yet. It is the same one the canvas uses, whichever of the two needs it first.
    m_exports = new NotesEditorExports(*m_state, this, std::move(exportHooks), [this] {
        exporting::PdfRasterSources sources;
        sources.imageStore = m_options.imageStore;
        // An export before any page was shown still typesets its formulas.
        if (!m_mathTypesetter)
            m_mathTypesetter = std::make_unique<math::MathTypesetter>();
        sources.typesetter = m_mathTypesetter.get();
        sources.paintMindMap = &mindmaps::MindMapPreview::paintOnWhite;
        return sources;
    });
    buildToolbar();
    m_compactBar = std::make_unique<EditorCompactBar>(this, *m_state, m_options.onBack);
    column->addWidget(m_toolbar);
    column->addWidget(m_compactBar->widget());
    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("editingArea"));
    auto* areaRow = new QHBoxLayout(m_area);
    areaRow->setContentsMargins(0, 0, 0, 0);
    areaRow->setSpacing(0);
    m_frame = new CanvasFrame(m_area);
    // A zoom goes to the state only. The frame gets its scale back through refreshCanvas(), so the
    // state stays the one source of it.
    m_frame->setOnZoom([this](double scale) { m_state->setCanvasScale(scale); });
    areaRow->addWidget(m_frame, 1);
    // Until the note has been read: never the starter pages, which are not the note.
    m_loading = new LoadingPanel(m_area);
    // The frame and the loading panel have the same stretch, so whichever is visible fills the
    // area.
    areaRow->addWidget(m_loading, 1);
    m_frame->hide();
    // Watches for resizes, because the floating cards, ink tools and symbols are placed by hand
    // and no layout moves them.
    m_area->installEventFilter(this);
    column->addWidget(m_area, 1);
    // Puts its docked sidebar first in the row, left of the canvas in a left-to-right layout.
    m_navigator = std::make_unique<EditorNavigatorHost>(m_area, *m_state, *m_thumbnails);
    buildInspector();
    // Above the inspector, in this order: the action column, then the pen toolbar.
    m_inkActions = new InkActionColumn(*m_state, m_area);
    connect(m_inkActions->askMirelButton(), &QAbstractButton::clicked, m_assistant.get(),
            &EditorAssistantHost::openMirel);
    m_penToolbar = new PenToolbar(*m_state, m_area);
    m_symbols = std::make_unique<EditorSymbolsHost>(m_area, m_penToolbar, *m_state);
    // The pen inspector shares the shown and docked flags with the ordinary one, so changing to a
    // handwritten page keeps the user's choice.
    m_penInspector = new PenInspector(
        *m_state, [this] { setInspectorShown(false); },
        [this] {
            m_inspectorDocked = !m_inspectorDocked;
            // Placed before the refresh, as the panels ask inspectorIsDocked() for what they show.
            placeInspector();
            refreshPanels();
            m_penInspector->refresh(m_inspectorDocked);
        },
        m_area);
    m_penInspector->setObjectName(QStringLiteral("penInspector"));
    // As wide as the other inspector's constant says, since it stands in the same place.
    m_penInspector->setFixedWidth(InspectorPanel::kWidth);
    m_penInspector->hide();
    bindKeys();

    // From here on the signals are matched to the least work they need: `changed` rebuilds
    // everything, while the others touch the bars, the panels or single blocks.
    connect(m_state, &NotesEditorState::changed, this, &NotesEditorPage::rebuild);
    connect(m_state, &NotesEditorState::selectionChanged, this, &NotesEditorPage::refreshPanels);
    connect(&m_state->formatting(), &EditorFormatting::stylesChanged, this,
            &NotesEditorPage::refreshPanels);
    connect(&m_state->document(), &EditorDocument::saveStateChanged, this,
            &NotesEditorPage::refreshBars);
    connect(m_state, &NotesEditorState::pageChanged, this, [this](const QString& pageId) {
        const DocumentPageData* shown = m_state->currentPage();
        // A change to a page that is not shown needs no redrawing here.
        if (!shown || shown->id != pageId)
            return;
        refreshBars();
        refreshCanvas();
        refreshInk();
        // The refreshes above raise panels, so the tour is lifted over them again.
        m_tour->raise();
    });
    connect(m_state, &NotesEditorState::blocksChanged, this,
            [this](const QString& pageId, const QStringList& blockIds) {
                const DocumentPageData* shown = m_state->currentPage();
                if (!shown || shown->id != pageId)
                    return;
                // Only the named blocks' views are updated, which keeps typing from going through
                // a whole canvas refresh.
                refreshBlocks(blockIds);
                refreshPanels();
            });
    connect(m_state, &NotesEditorState::focusRequested, this, [this](const QString& blockId) {
        // After the canvas has caught up with the change that asked for it.
        QTimer::singleShot(0, this, [this, blockId] {
            // When the queued call runs, the canvas may have been dropped for another page, hence
            // the check.
            if (m_canvas)
                m_canvas->focusBlock(blockId);
        });
    });
    // Queued like the focus: a style change may have rebuilt the block's view.
    connect(m_state, &NotesEditorState::selectionRestoreRequested, this,
            [this](const TextSelection& selection) {
                QTimer::singleShot(0, this, [this, selection] {
                    // A selection the block no longer holds still gives it the keyboard.
                    if (m_canvas &&
                        !m_canvas->restoreSelection(
                            selection.blockId, canvas::DocumentSelection{
                                                   selection.baseNodeId, selection.baseOffset,
                                                   selection.extentNodeId, selection.extentOffset}))
                        m_canvas->focusBlock(selection.blockId);
                });
            });
    connect(&m_state->formatting(), &EditorFormatting::textBoxColorsRequested, this, [this] {
        // Both outcomes go back to the formatting: a chosen swatch is applied, and closing the
        // sheet is reported so that the request ends.
        openTextBoxSheet(
            this,
            [this](const EditorFormatting::TextBoxSwatch& swatch) {
                m_state->formatting().applyTextBoxColor(swatch.fill, swatch.accent);
            },
            [this] { m_state->formatting().closeTextBoxColors(); });
    });
    connect(&m_state->formatting(), &EditorFormatting::pendingStylesChanged, this,
            [this](const QString& blockId) {
                QTimer::singleShot(0, this, [this, blockId] {
                    // The active block is compared again, because it may have changed before the
                    // queued call runs; the pending styles belong to `blockId` alone.
                    if (m_canvas && m_state->activeBlockId() == blockId)
                        m_canvas->setTypingStyle(blockId, m_state->formatting().pendingStyles());
                });
            });
    // A find match is shown selected while the keyboard stays in the find bar.
    connect(&m_state->find(), &EditorFind::changed, this, [this] {
        m_find->refresh();
        m_tour->raise();
    });
    connect(&m_state->symbols(), &EditorSymbols::changed, this, [this] {
        // Both flags are needed: a wide window keeps the reading choice but does not act on it.
        m_inkActions->refresh(m_compact && m_readingMode);
        m_symbols->refresh(m_compact && m_readingMode);
        m_tour->raise();
    });
    connect(&m_state->palette(), &EditorPalette::changed, this, [this] {
        onPaletteState();
        m_tour->raise();
    });
    // The record buttons live in the bars.
    connect(&m_state->media(), &EditorMedia::recordingChanged, this, &NotesEditorPage::refreshBars);
    // The canvas takes the pen settings; the blocks stay as they are.
    connect(&m_state->ink(), &EditorInk::toolsChanged, this, [this] {
        refreshCanvas();
        refreshInk();
        m_tour->raise();
    });
    connect(
        &m_state->find(), &EditorFind::matchSelected, this, [this](const TextSelection& selection) {
            QTimer::singleShot(0, this, [this, selection] {
                if (m_canvas)
                    m_canvas->restoreSelection(
                        selection.blockId,
                        canvas::DocumentSelection{selection.baseNodeId, selection.baseOffset,
                                                  selection.extentNodeId, selection.extentOffset},
                        false);
            });
        });
    connect(m_state, &NotesEditorState::blockThumbnailStale, this,
            [this](const QString& blockId) { m_thumbnails->invalidate(blockId); });
    // The target is set on the controller, which outlives the canvases made with it, and not on a
    // canvas that may be about to be replaced.
    connect(m_state, &NotesEditorState::scrollToBlockRequested, this,
            [this](const QString& blockId) { m_controller->setTargetBlockId(blockId); });
    connect(m_state, &NotesEditorState::snackRequested, this, [this](const QString& text) {
        // A page that is not visible drops its messages, as nobody would see what they refer to.
        if (!isVisible())
            return;
        if (auto* host = SnackBarHost::of(this))
            host->showMessage(text);
    });

    // Needs the frame, the toolbar and the ink actions, so it follows them; it precedes the first
    // rebuild(), which raises the tour.
    m_tour->build(m_frame, *m_toolbar, *m_inkActions);
    // A page not sized yet (a child is 100 pixels wide) learns its width when first resized.
    m_compact = testAttribute(Qt::WA_Resized) && width() < kCompactWidth;
    // `m_ready` is still false, so this fills the bars and panels but makes no canvas. load()
    // calls rebuild() again when the note is there.
    rebuild();
}

// Judges the screen, not the window, so narrowing a window on a desktop changes `m_compact` but
// not this. The shorter side decides, so turning a device makes no difference: 900 by 500 is small
// either way.
bool NotesEditorPage::isSmallScreen() const
{
    // The caller's own answer comes before the measured one.
    if (m_options.smallScreen)
        return m_options.smallScreen();
    const QScreen* shown = screen();
    if (!shown)
        return false;
    const QSize size = shown->size();
    return std::min(size.width(), size.height()) < 600;
}

// The order counts: whatever works on the state goes first, then signals are cut, then the state
// is disposed of and deleted.
NotesEditorPage::~NotesEditorPage()
{
    m_assistant.reset();
    // The application outlives the page, so the filter is taken off before the parts that
    // handleKey() uses are torn down.
    qApp->removeEventFilter(this);
    delete m_palette;
    // The canvas's views edit the state's pages: they go first.
    m_frame->followVerticalBar(nullptr);
    m_frame->deleteCanvas();
    m_canvas = nullptr;
    // Clears the capture function that was made for the canvas just deleted.
    m_thumbnails->setCapture({});
    // dispose() can still change the state, for instance by ending a recording in a new block.
    // Without this, its signals would call refresh methods on a half-destroyed page.
    m_state->disconnect(this);
    // Stops a running recording and lets the last changes be saved, so it must come before the
    // delete.
    m_state->dispose();
    delete m_state;
}

// Keeps the gallery up until the switch is done, so the old document does not flash by. If the
// switch throws, the last line is skipped and the gallery stays. The id is taken by value because
// the coroutine outlives the caller's argument.
QCoro::Task<> NotesEditorPage::openFromGallery(QString documentId)
{
    // Tells after the wait whether the page still exists; no member may be touched before asking
    // it.
    const ObjectGuard alive(this);
    auto switching = m_state->document().switchDocument(documentId);
    co_await switching;
    if (alive)
        m_state->document().setGalleryShown(false);
}

// Waits as openFromGallery() does, so the gallery gives way only once the new document is there.
QCoro::Task<> NotesEditorPage::createFromGallery()
{
    const ObjectGuard alive(this);
    auto creating = m_state->document().createDocument();
    co_await creating;
    if (alive)
        m_state->document().setGalleryShown(false);
}

// Decides between the gallery and the editing area, and fills only what it shows.
void NotesEditorPage::refreshDocumentsChrome()
{
    const NotesEditorState& s = *m_state;
    const bool gallery = s.document().galleryShown();
    m_gallery->setVisible(gallery);
    if (gallery)
        m_gallery->setView(DocumentGalleryView{
            .documents = s.document().documents(),
            .currentDocumentId = s.document().openDocumentId(),
            .now = s.clock().now(),
        });
    // Tabs appear from the second open document on; with one there is nothing to switch to.
    const bool tabs = !gallery && s.document().openTabs().size() >= 2;
    m_tabBar->setVisible(tabs);
    if (tabs)
        m_tabBar->setView(
            tabDocuments(s.document().openTabs(), s.document().documents(), s.clock().now()),
            s.document().openDocumentId().value_or(QString()));
    m_area->setVisible(!gallery);
}

// Runs inside the constructor up to its first wait, so nothing before that may use widgets.
// Afterwards each wait can outlast the page, hence the repeated `alive` checks. A failure is
// logged and the screen still opens.
QCoro::Task<> NotesEditorPage::load(bool createNew)
{
    const ObjectGuard alive(this);
    try {
        // The task starts running at the call, so the read goes on while the constructor builds
        // the widgets.
        auto starting = m_state->start(createNew);
        // Called from the constructor: the read is under way, and what follows it waits for
        // the screen to stand, however soon the read ends.
        auto built = QCoro::sleepFor(std::chrono::milliseconds(0));
        // Without this pass through the event loop, a read that is already finished would continue
        // inside the constructor, before `m_loading` and `m_frame` exist.
        co_await built;
        // A failed read throws here and lands in the catch below.
        co_await starting;
        if (!alive)
            co_return;
        // An empty folder has no document to save edits to until the new one is made.
        if (createNew &&
            (m_state->document().isLoaded() || m_state->document().documents().isEmpty())) {
            // If the folder lists documents but none could be loaded, the condition is false and
            // no new one is made.
            auto creating = m_state->document().createDocument();
            co_await creating;
        }
    } catch (...) {
        // The page shows what it has, read-only: nothing is written over the note.
        logTagged(u"Library", QStringLiteral("opening the note failed: ") +
                                  describeException(std::current_exception()));
    }
    // Asked again, because creating a document waits too, and an exception may arrive after the
    // page has closed.
    if (!alive)
        co_return;
    // Set before rebuild(), because refreshCanvas() returns early without it.
    m_ready = true;
    auto* loading = static_cast<LoadingPanel*>(m_loading);
    // Taken before the panel is hidden, then replayed once the canvas has the keyboard.
    const std::vector<LoadingPanel::Key> typed = loading->takeKeys();
    loading->hide();
    m_frame->show();
    // Makes the canvas, which has to exist before a block can be focused.
    rebuild();
    // The first text block takes the keyboard so that a new user can start typing.
    if (const auto& active = m_state->activeBlockId(); active && m_canvas)
        m_canvas->focusBlock(*active);
    // What was typed while the note was read goes in at the caret, key by key as typed.
    for (const LoadingPanel::Key& key : typed) {
        // Looked up again for each key, since Return may have moved the keyboard to another block.
        // The window is asked rather than the application, so this also works while the window is
        // not the active one. Focus outside the page ends the replay, and the text goes nowhere
        // else.
        QPointer<QWidget> target = window()->focusWidget();
        if (!alive || !target || !isAncestorOf(target))
            break;
        // sendEvent() delivers at once, so each key is fully handled before the next is sent and
        // the typed order holds.
        QKeyEvent press(QEvent::KeyPress, key.key, key.modifiers, key.text);
        QCoreApplication::sendEvent(target, &press);
    }
    if (!alive)
        co_return;
    // The first-run tutorial waits for a note that has really loaded, and comes after the replay
    // so that it cannot take those keys.
    if (m_tour->tour() && m_state->document().isLoaded())
        detach(m_tour->tour()->maybeShowFirstRunTutorial(),
               QStringLiteral("[Library] first tutorial"));
}

QWidget* NotesEditorPage::toolbar() const
{
    return m_toolbar;
}

QWidget* NotesEditorPage::mobileBar() const
{
    return m_compactBar->widget();
}

// Fills in one action per button. Those whose service is missing stay unset, and this is decided
// once, while the page is being built.
void NotesEditorPage::buildToolbar()
{
    NotesEditorState& s = *m_state;
    EditorToolbarActions a;
    a.onBack = m_options.onBack;
    a.onUndo = [&s] { s.document().triggerUndo(); };
    a.onRedo = [&s] { s.document().triggerRedo(); };
    a.onOpenCommands = [&s] { s.palette().openCommands(); };
    if (m_options.tutorial && !isSmallScreen())
        a.onOpenTutorial = [this] { m_tour->openTutorial(); };
    a.onToggleFreeLayout = [&s] { s.blocks().toggleFreeLayout(); };
    a.onAddPage = [&s] { s.navigation().addPage(); };
    a.onInsertSmartArt = [&s] { s.inserting().insertSmartArtBlock(); };
    a.onInsertTable = [&s] { s.inserting().insertTableInline(); };
    a.onInsertEquation = [&s] { s.inserting().insertMathBlock(); };
    a.onInsertFlashcards = [&s] { s.inserting().insertFlashcardBlock(); };
    a.onInsertDiagram = [&s] { s.inserting().insertDiagramBlock(); };
    a.onInsertTextBox = [&s] { s.formatting().showTextBoxColors(); };
    a.onInsertMindmap = [&s](MindmapMode mode) { s.inserting().insertMindmapBlock(mode); };
    a.onBulletList = [&s] { s.inserting().insertBulletList(); };
    a.onNumberedList = [&s] { s.inserting().insertNumberedList(); };
    a.onReminder = [&s] { s.inserting().insertReminderFromToolbar(); };
    a.onInsertGraph = [&s] { s.inserting().insertGraphBlock(); };
    a.onInsertChart = [&s] { s.inserting().insertChartBlock(); };
    // Pictures and files are copied into the image store, so neither action is offered without
    // one.
    if (m_options.imageStore) {
        a.onInsertImage = [this] {
            detach(m_media->pickImages(), QStringLiteral("inserting pictures"));
        };
        a.onAttachFile = [this] {
            detach(m_media->pickFile(), QStringLiteral("attaching a file"));
        };
    }
    // The recorder is looked up only here, so it must be set on the state before the page is made.
    if (s.media().audioRecorder())
        a.onToggleRecording = [&s] { s.media().toggleAudioRecording(); };
    // Needs both: the AI service to make the picture and the store to keep it.
    if (m_options.ai && m_options.imageStore)
        a.onGenerateImage = [this] {
            detach(m_media->promptAndGenerateImage(), QStringLiteral("generating a picture"));
        };
    a.onHeading = [&s] { s.blocks().changeBlockType(QStringLiteral("h1")); };
    a.onSubheading = [&s] { s.blocks().changeBlockType(QStringLiteral("h2")); };
    a.onToggleBold = [&s] { s.formatting().toggleBold(); };
    a.onToggleItalic = [&s] { s.formatting().toggleItalic(); };
    a.onToggleUnderline = [&s] { s.formatting().toggleUnderline(); };
    // Reads the flag at the click, so the one button both opens and closes.
    a.onToggleInspector = [this] { setInspectorShown(!m_inspectorShown); };
    a.onToggleNavigator = [&s] { s.setNavigatorShown(!s.navigatorShown()); };
    a.onShowDocuments = [&s] { s.document().setGalleryShown(true); };
    a.onShowExportSheet = [this] { m_exports->showExportSheet(); };
    a.onDesignStudySite = [this] { m_assistant->openStudySiteDesigner(); };
    m_toolbar = new EditorToolbar(std::move(a), this);
}

// Makes only the empty floating card. inspector() makes the panel itself later, and
// placeInspector() moves it in and out.
void NotesEditorPage::buildInspector()
{
    auto* card = new QFrame(m_area);
    styleFloatingCard(card);
    auto* inside = new QVBoxLayout(card);
    inside->setContentsMargins(10, 10, 10, 10);
    card->hide();
    m_floatingCard = card;
}

InspectorPanel* NotesEditorPage::inspector()
{
    // Made when first wanted: most openings never show it, and it is a good part of the
    // screen's own widgets.
    if (m_inspector)
        return m_inspector;
    NotesEditorState& s = *m_state;
    InspectorActions a;
    a.onFontSize = [&s](double size) { s.formatting().setFontSize(size); };
    a.onLineHeight = [&s](double factor) { s.formatting().setLineHeight(factor); };
    a.onToggleBold = [&s] { s.formatting().toggleBold(); };
    a.onToggleItalic = [&s] { s.formatting().toggleItalic(); };
    a.onToggleUnderline = [&s] { s.formatting().toggleUnderline(); };
    a.onAlign = [&s](TextAlign align) { s.formatting().setAlignment(align); };
    a.onTextColor = [&s](Argb color) { s.formatting().setTextColor(color); };
    a.onHighlight = [&s](std::optional<Argb> color) { s.formatting().setHighlight(color); };
    a.onBackground = [&s](std::optional<Argb> color) { s.formatting().setBackground(color); };
    a.onBlockType = [&s](const QString& type) { s.blocks().changeBlockType(type); };
    a.onFontFamily = [&s](const QString& family) { s.formatting().setFontFamily(family); };
    a.onClose = [this] { setInspectorShown(false); };
    a.onToggleDock = [this] {
        m_inspectorDocked = !m_inspectorDocked;
        // Place first, refresh second: the refreshed view reports the new docking.
        placeInspector();
        refreshPanels();
    };
    // The area is its parent but no layout holds it yet; placeInspector() sees to that.
    m_inspector = new InspectorPanel(std::move(a), m_area);
    m_inspector->setObjectName(QStringLiteral("inspectorPanel"));
    m_inspector->hide();
    return m_inspector;
}

// Called once, from refreshPanels(), the first time the window is compact.
void NotesEditorPage::buildFormattingBar()
{
    NotesEditorState& s = *m_state;
    // Looked up when a button is pressed, since the active block changes long after the bar is
    // built.
    auto active = [&s] { return s.activeBlockId().value_or(QString()); };
    MobileFormattingActions a;
    a.onToggleBold = [&s] { s.formatting().toggleBold(); };
    a.onToggleItalic = [&s] { s.formatting().toggleItalic(); };
    a.onToggleUnderline = [&s] { s.formatting().toggleUnderline(); };
    a.onHeading1 = [&s, active] { s.blocks().applyBlockLevel(active(), 1, 22); };
    a.onHeading2 = [&s, active] { s.blocks().applyBlockLevel(active(), 2, 18); };
    a.onBodyText = [&s, active] {
        s.blocks().applyBlockLevel(active(), 0, 12, TextBlockType::body);
    };
    a.onBulletList = [&s] { s.inserting().insertBulletList(); };
    a.onNumberedList = [&s] { s.inserting().insertNumberedList(); };
    a.onTextColor = [&s](Argb color) { s.formatting().setTextColor(color); };
    a.onHighlight = [&s](Argb color) { s.formatting().setHighlight(color); };
    a.onInsertBlock = [&s] {
        if (s.activeBlockId())
            s.palette().openInsert();
    };
    m_formattingBar = new MobileFormattingBar(std::move(a), this);
    // Under everything else in the column.
    static_cast<QVBoxLayout*>(layout())->addWidget(m_formattingBar);
}

// Tells what is really the case, while `m_inspectorDocked` is only the wish. The wish survives a
// narrow area and comes true again when the area is wide enough.
bool NotesEditorPage::inspectorIsDocked() const
{
    return m_inspectorShown && m_inspectorDocked && m_area->width() > kInspectorDockAbove;
}

// placeInspector() makes the panel on its first showing, and refreshPanels() then fills it with
// values.
void NotesEditorPage::setInspectorShown(bool shown)
{
    m_inspectorShown = shown;
    placeInspector();
    refreshPanels();
}

// Picks the panel for the current page, then hides it, docks it in the row or floats it in the
// card. It runs again on each resize of the area, so it must cope with a panel already in place.
void NotesEditorPage::placeInspector()
{
    // A handwritten page shows the pen inspector in the inspector's place.
    const bool pen = m_state->ink().currentPageHandwritten();
    // inspector() is called only when the panel is to be shown. In the hidden case the plain
    // pointer is used, which may be null, so that hiding does not create what was never wanted.
    QWidget* panel = pen                ? static_cast<QWidget*>(m_penInspector)
                     : m_inspectorShown ? inspector()
                                        : m_inspector;
    QWidget* other = pen ? static_cast<QWidget*>(m_inspector) : m_penInspector;
    if (other) {
        other->hide();
        if (other->parentWidget() == m_floatingCard)
            m_floatingCard->layout()->removeWidget(other);
        else
            m_area->layout()->removeWidget(other);
    }
    if (!m_inspectorShown) {
        if (panel)
            panel->hide();
        m_floatingCard->hide();
        return;
    }
    if (inspectorIsDocked()) {
        m_floatingCard->hide();
        // Both tests are needed: a new inspector already has the area as its parent without being
        // in its layout.
        if (panel->parentWidget() != m_area || m_area->layout()->indexOf(panel) < 0) {
            if (panel->parentWidget() == m_floatingCard)
                m_floatingCard->layout()->removeWidget(panel);
            panel->setParent(m_area);
            m_area->layout()->addWidget(panel);
        }
        // Changing a widget's parent hides it, so it has to be shown again.
        panel->show();
        return;
    }
    if (panel->parentWidget() != m_floatingCard) {
        m_area->layout()->removeWidget(panel);
        panel->setParent(m_floatingCard);
        m_floatingCard->layout()->addWidget(panel);
    }
    // QRect::right() is one less than left plus width, hence the + 1. In an area 1000 wide, the
    // card's right edge comes to 1000 - 16 = 984. The height leaves 16 pixels above and below and
    // never goes negative.
    const QRect area = m_area->rect();
    m_floatingCard->setGeometry(area.right() + 1 - 16 - kFloatingInspectorWidth, 16,
                                kFloatingInspectorWidth, std::max(0, area.height() - 32));
    panel->show();
    m_floatingCard->show();
    m_floatingCard->raise();
}

// Installed on the whole application and on the editing area, so it sees the events of widgets
// that have nothing to do with this page; handleKey() sorts out the keys.
bool NotesEditorPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
        return handleKey(watched, static_cast<QKeyEvent*>(event));
    if (watched == m_area && event->type() == QEvent::Resize) {
        // These parts float over the area, so each is placed again for the new size. The ink tools
        // come after the navigator and inspector because placing raises them.
        m_navigator->place();
        placeInspector();
        placeInk();
        m_symbols->place();
    }
    return QWidget::eventFilter(watched, event);
}

// Pairs with the removal in the destructor.
void NotesEditorPage::bindKeys()
{
    // The editor's keys come before those of the window around it (Ctrl+K opens this
    // palette, not the App's), and before the focused text's own use of them.
    qApp->installEventFilter(this);
}

// Built afresh for each key command and each palette, so the hooks hold no state of their own.
// Without an image store the picture and file hooks stay unset.
EditorCommandHooks NotesEditorPage::commandHooks()
{
    EditorCommandHooks hooks;
    hooks.toggleInspector = [this] { setInspectorShown(!m_inspectorShown); };
    if (m_options.imageStore) {
        hooks.insertImage = [this] {
            detach(m_media->pickImages(), QStringLiteral("inserting pictures"));
        };
        hooks.insertFile = [this] {
            detach(m_media->pickFile(), QStringLiteral("attaching a file"));
        };
    }
    return hooks;
}

// Returns true to keep a key from its receiver. A shortcut comes through twice, first as
// ShortcutOverride and then as KeyPress, and only the second runs the command.
bool NotesEditorPage::handleKey(QObject* receiver, QKeyEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(receiver);
    // Only the page and widgets inside it in the same window count, so a dialog over the page
    // keeps its own keys.
    if (!widget || (widget != this && !isAncestorOf(widget)) || !isVisible())
        return false;
    const std::optional<QKeyCombination> keys =
        normalizedEditorKeys(event->key(), event->modifiers());
    if (!keys)
        return false;
    const std::optional<EditorAction> action = editorActionFor(*keys);
    if (!action)
        return false;
    // Only Ctrl+K is kept from the open palette's field (away from the App's palette).
    const bool inPalette = m_palette && (widget == m_palette || m_palette->isAncestorOf(widget));
    if (inPalette && action->command != EditorCommand::openCommandPalette)
        return false;
    // Fields of their own (titles, cells, code) undo their own typing; the text blocks leave
    // undo to the document's history.
    const bool ownUndo =
        (action->command == EditorCommand::undo || action->command == EditorCommand::redo) &&
        (qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget) ||
         (qobject_cast<QTextEdit*>(widget) && !qobject_cast<canvas::BlockTextEdit*>(widget)));
    if (ownUndo)
        return false;
    // Accepting the override tells Qt to deliver the key as an ordinary press instead of firing a
    // matching shortcut. The press then comes back here and runs the command once.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (action->command == EditorCommand::openFind) {
        // Find only reads, so it works in reading mode too; pressed again, the field takes the
        // keyboard back.
        if (inPalette)
            return true;
        // The bar may not exist before find is first opened, hence the null check.
        if (m_find->bar() && m_state->find().isOpen())
            m_find->bar()->focusField();
        else
            m_state->find().open();
        return true;
    }
    // In the palette's field or in reading mode the command does not run, but the key is still
    // swallowed, so it cannot reach the surrounding window.
    if (!inPalette && !(m_compact && m_readingMode))
        runEditorAction(*m_state, *action, commandHooks());
    return true;
}

void NotesEditorPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_find->place();
    const bool compact = width() < kCompactWidth;
    // Rebuilds only when the limit is crossed: from 700 to 650 just moves the find bar, from 610
    // to 590 changes the layout.
    if (compact != m_compact) {
        m_compact = compact;
        rebuild();
    }
}

// Brings the whole screen in line with the state. The canvas comes before the tools that lie over
// it, and the tour is raised at the end.
void NotesEditorPage::rebuild()
{
    refreshDocumentsChrome();
    refreshBars();
    refreshCanvas();
    refreshInk();
    m_symbols->refresh(m_compact && m_readingMode);
    onPaletteState();
    m_find->refresh();
    // Panels raised by the refresh stay under the tour.
    m_tour->raise();
}

void NotesEditorPage::refreshInk()
{
    m_inkActions->refresh(m_compact && m_readingMode);
    // A handwritten page shows the pen toolbar even when pen mode is off.
    m_penToolbar->setVisible(m_state->ink().penMode() || m_state->ink().currentPageHandwritten());
    m_penToolbar->refresh();
    m_penInspector->refresh(m_inspectorDocked);
    // The navigator and inspector raise their cards, so the ink tools are placed and raised after
    // them.
    m_navigator->place();
    placeInspector();
    placeInk();
}

// Puts the action column at the bottom left and the pen toolbar at the bottom centre, each 16
// pixels above the edge.
void NotesEditorPage::placeInk()
{
    const QRect area = m_area->rect();
    // Sized first, because the positions are worked out from the widgets' own width and height.
    m_inkActions->adjustSize();
    m_inkActions->move(16, area.height() - 16 - m_inkActions->height());
    m_inkActions->raise();
    m_penToolbar->adjustSize();
    // In an area 1000 wide, a toolbar of 400 starts at (1000 - 400) / 2 = 300.
    m_penToolbar->move((area.width() - m_penToolbar->width()) / 2,
                       area.height() - 16 - m_penToolbar->height());
    m_penToolbar->raise();
    // The open palette stays above everything in the area.
    if (m_palette)
        m_palette->raise();
}

void NotesEditorPage::refreshBars()
{
    const DocumentPageData* page = m_state->currentPage();
    // The starter pages' titles are not the note's.
    const QString title = !m_ready ? QStringLiteral("Opening…") : page ? page->title : QString();
    const bool gallery = m_state->document().galleryShown();
    // At most one of the two bars is visible, and under the gallery neither is.
    m_toolbar->setVisible(!m_compact && !gallery);
    m_compactBar->widget()->setVisible(m_compact && !gallery);
    // The compact bar is brought up to date when the window narrows (rebuild()); an autosave
    // on a wide one costs it nothing.
    if (!m_compact)
        return refreshPanels();
    // The compact bar gets the title with "Opening…" already put in, so the starter pages' titles
    // do not show there either.
    m_compactBar->refresh(title, m_readingMode);
    refreshPanels();
}

// Reads the state and hands values to the toolbar, the inspector and the formatting bar. It runs
// on each selection change, so it leaves the canvas alone.
void NotesEditorPage::refreshPanels()
{
    const NotesEditorState& s = *m_state;
    const DocumentPageData* page = s.currentPage();
    // Read through a const state here; the inspector's section gets the editable node by looking
    // up this block's id again.
    const BlockNode* block = s.activeBlock();
    const TextContent* text = s.activeText();
    const bool editable = !s.isReadOnly();

    EditorToolbarView bar;
    bar.pageTitle = !m_ready ? QStringLiteral("Opening…") : page ? page->title : QString();
    bar.canUndo = s.document().canUndo();
    bar.canRedo = s.document().canRedo();
    bar.recording = s.media().isRecording();
    bar.recordingSeconds = s.media().recordingSeconds();
    bar.editable = editable;
    bar.freeLayout = page && page->freeLayout;
    bar.inspectorVisible = m_inspectorShown;
    bar.navigatorVisible = s.navigatorShown();
    bar.hasText = text != nullptr;
    // Without an active text block these fields keep the view's defaults.
    if (text) {
        bar.bold = s.formatting().isBold();
        bar.italic = s.formatting().isItalic();
        bar.underline = s.formatting().isUnderline();
        bar.fontSize = s.formatting().currentFontSize();
        bar.blockFontSize = text->fontSize;
    }
    m_toolbar->setView(bar);

    // Also while hidden, so that its section never outlives the block it was made for.
    if (m_inspector)
        m_inspector->setKindWidget(block ? m_state->findBlockById(block->id) : nullptr);
    // The view is gathered only while the inspector is shown, and setInspectorShown() comes
    // through here when that changes.
    if (m_inspectorShown) {
        const std::optional<TextSelection> selection = s.activeSelection();
        InspectorView view;
        if (block)
            view.blockKind = block->type;
        view.hasText = text != nullptr;
        view.blockTypeValue = inspectorBlockTypeValue(block, selection);
        view.pageCount = int(s.pages().size());
        // Takes values already worked out for the toolbar, so both always show the same title and
        // styles.
        view.pageTitle = bar.pageTitle;
        view.bold = bar.bold;
        view.italic = bar.italic;
        view.underline = bar.underline;
        view.fontSize = s.formatting().currentFontSize();
        view.lineHeight = s.formatting().currentLineHeight();
        view.textColor = s.formatting().currentTextColor();
        view.highlight = s.formatting().currentHighlight();
        view.fontFamily = s.formatting().currentFontFamily();
        if (text) {
            view.blockFontSize = text->fontSize;
            view.blockLineHeight = text->lineHeight;
            // The selection's own alignment wins; when it yields none, the block's is shown.
            view.alignment = inspectorSelectionAlignment(*text, selection).value_or(text->align);
        }
        view.background = s.formatting().pageBackground();
        // A docked choice in a narrow area still offers "Undock".
        view.docked = inspectorIsDocked() || m_inspectorDocked;
        inspector()->setView(view);
    }

    // Made when the window is first narrow.
    if (m_compact && !m_formattingBar)
        buildFormattingBar();
    // A window that has never been compact has no formatting bar, and the work ends here.
    if (!m_formattingBar)
        return;
    m_formattingBar->setVisible(m_compact && !s.document().galleryShown());
    if (!m_compact)
        return;
    // Being visible depends on the window, being shown on what can be formatted: an active text
    // block, outside reading mode, in a note that can be edited.
    m_formattingBar->setShown(text && !m_readingMode && editable);
    m_formattingBar->setStyles(bar.bold, bar.italic, bar.underline);
}

void NotesEditorPage::refreshBlocks(const QStringList& blockIds)
{
    // A canvas for another page or generation is made by the next whole refresh.
    if (!m_canvas || !m_ready)
        return refreshCanvas();
    // Reached only with a canvas in place, whose views of these blocks are updated without
    // touching callbacks or scale.
    m_canvas->refreshBlocks(blockIds);
}

// Keeps the canvas as long as its key stays the same, else drops it and makes a new one. Then it
// sets the scale, the callbacks and the state, in that order. It runs on every larger change, so
// each step must be repeatable.
void NotesEditorPage::refreshCanvas()
{
    if (!m_ready)
        return; // the loading panel stands in
    const DocumentPageData* current = m_state->currentPage();
    // A new canvas for another page or after the pages were replaced as a whole.
    const QString key =
        current ? QStringLiteral("canvas-%1-%2").arg(current->id).arg(m_state->generation())
                : QString();
    // Page "p1" in generation 3 has the key "canvas-p1-3". Edits leave it alone; another page or a
    // new generation changes it, and views of the old nodes must not live on.
    if (key != m_canvasKey) {
        // The followed scroll bar is part of the old canvas, so the frame lets go of it first.
        m_frame->followVerticalBar(nullptr);
        m_frame->setCanvas(nullptr);
        m_canvas = nullptr;
        m_canvasKey = key;
    }
    // With no current page the old canvas is already gone and none is made.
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
        // Follows the bar of the new canvas, which is what the disconnecting call above undoes at
        // the next change.
        m_frame->followVerticalBar(m_canvas->scrollArea()->verticalScrollBar());
        if (m_options.tutorial)
            m_options.tutorial->setTarget(QStringLiteral("handlesChip"), m_canvas->handlesChip());
        // Replaced with each canvas, so thumbnails are rendered by the one being shown. The
        // QPointer covers a capture that is asked for after it has gone.
        m_thumbnails->setCapture(
            [canvas = QPointer<canvas::CanvasArea>(m_canvas)](QString blockId) {
                return captureOn(canvas, std::move(blockId));
            });
    }
    // Remembered before the scale is set, since only a change between scaled and unscaled moves
    // the canvas; going from one scaled size to another does not.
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
    // Reading mode needs a compact window; the flag by itself has no effect on a wide one.
    const bool reading = m_compact && m_readingMode;
    // The callbacks are made anew on each refresh because some depend on the moment: going back
    // needs a parent page, and the reading switch needs a compact window.
    const CanvasCallbacks host = m_state->blocks().canvasCallbacks();
    canvas::CanvasCallbacks callbacks;
    callbacks.onBlockMoved = host.onBlockMoved;
    callbacks.onBlockResized = host.onBlockResized;
    callbacks.onDeleteBlock = host.onDeleteBlock;
    callbacks.onSelectBlock = host.onBlockFocused;
    callbacks.onSelectionChanged = [this](const QString& blockId,
                                          const canvas::DocumentSelection& selection) {
        // The canvas reports nodes and offsets only; the block's id is added so that the state can
        // tell whose selection it is.
        m_state->onSelectionChanged(TextSelection{blockId, selection.baseNodeId,
                                                  selection.baseOffset, selection.extentNodeId,
                                                  selection.extentOffset});
    };
    if (m_options.imageStore)
        callbacks.onImagesDroppedOnText = [this](const QString& blockId, const QStringList& paths,
                                                 int offset) {
            // Dropped files are copied in like picked ones: the note never points at them.
            QStringList stored;
            // Files the store cannot copy are left out. If none remains, the drop command gets an
            // empty list and inserts nothing. An exception ends the whole drop with a message,
            // even if some files were already copied.
            try {
                for (const QString& path : paths)
                    if (const auto copy = m_options.imageStore->storePicked(std::nullopt, {}, path))
                        stored << *copy;
            } catch (const std::exception& e) {
                emit m_state->snackRequested(QStringLiteral("Adding image failed: ") +
                                             QString::fromUtf8(e.what()));
                return;
            }
            m_state->media().onImageDroppedOnText(blockId, stored, offset);
        };
    // Only the reminder command is handled here; others are ignored.
    callbacks.onInlineCommand = [this](const QString& blockId, canvas::InlineCommand command) {
        if (command == canvas::InlineCommand::toggleReminder)
            m_state->blocks().toggleReminderDone(blockId);
    };
    callbacks.onNavigateToPage = [this](const QString& pageId,
                                        const std::optional<QString>& blockId) {
        m_state->navigation().navigateToPage(pageId, blockId);
    };
    callbacks.onBlockTextChanged = host.onBlockTextChanged;
    callbacks.onTableResize = host.onTableResize;
    callbacks.onReorderBlocks = host.onReorderBlocks;
    callbacks.onTitleChanged = [this](const QString& text) {
        m_state->navigation().onTitleChanged(text);
    };
    // Left unset on a page without a parent, so the canvas gets no way back to offer.
    if (m_state->navigation().canNavigateToParent())
        callbacks.onBack = [this] { m_state->navigation().navigateToParent(); };
    callbacks.onTapEmptyArea = host.onTapEmptyArea;
    callbacks.onToggleBlockHandles = host.onToggleBlockHandles;
    callbacks.onInkChanged = [this] { m_state->ink().onInkChanged(); };
    callbacks.onTextEnter = host.onEnter;
    callbacks.onBackspaceAtEmpty = host.onBackspaceAtEmpty;
    callbacks.onSlash = host.onSlash;
    if (m_compact)
        callbacks.onToggleReadingMode = [this] {
            m_readingMode = !m_readingMode;
            rebuild();
        };
    // Set before the state, so that views built by the refresh below already have them.
    m_canvas->setCallbacks(std::move(callbacks));

    canvas::CanvasState state;
    // The canvas gets the state's own page to edit, not a copy. That is why it must be gone before
    // the pages are.
    state.page = m_state->pageForEditing();
    state.selectedBlockId = m_state->activeBlockId();
    state.showBlockHandles = m_state->blocks().showBlockHandles();
    // A read-only note is in reading mode on a wide window too, whatever the user chose.
    state.readingMode = reading || m_state->isReadOnly();
    state.ink = canvas::InkTools{
        .drawingMode = m_state->ink().penMode(),
        .penColor = m_state->ink().penColor(),
        .penWidth = m_state->ink().penWidth(),
        .highlighter = m_state->ink().highlighter(),
        .eraser = m_state->ink().eraser(),
        .lassoMode = m_state->ink().moveInk(),
        .enabled = !m_state->isReadOnly(),
    };
    m_canvas->refresh(state);
}

// Makes the palette widget follow the state: closes it, refreshes the open one, or builds a new
// one. It is called on each rebuild, so an open palette must come through unharmed when nothing
// about it has changed.
void NotesEditorPage::onPaletteState()
{
    if (!m_state->palette().isOpen()) {
        if (m_palette) {
            // The keyboard goes back to the text it came from; a command that follows may
            // move it on to the block it makes.
            QWidget* focused = QApplication::focusWidget();
            // Asked before hiding, because hiding a widget takes the keyboard away from it.
            const bool hadKeyboard = focused && m_palette->isAncestorOf(focused);
            m_palette->hide();
            // Deleted later, not at once: closing can start in the palette's own callback, which
            // still has to return into it.
            m_palette->deleteLater();
            m_palette = nullptr;
            if (hadKeyboard && m_canvas)
                if (const auto& active = m_state->activeBlockId())
                    m_canvas->focusBlock(*active);
        }
        // Forgets the key, so the next opening builds a new palette even for the same query.
        m_paletteKey.clear();
        return;
    }
    PaletteScreen screen;
    screen.commands = commandHooks();
    // Reading mode shows only on compact windows; the choice is kept for when it does.
    screen.readingMode = m_readingMode;
    screen.toggleReadingMode = [this] {
        m_readingMode = !m_readingMode;
        rebuild();
    };
    screen.showKeyboardShortcuts = [this] { showKeyboardShortcuts(); };
    // Renaming and deleting are offered only when there is an open document for them to work on.
    if (m_state->document().openDocumentId()) {
        screen.renameCurrentDocument = [this] { renameCurrentDocument(); };
        screen.deleteCurrentDocument = [this] { deleteCurrentDocument(); };
    }
    screen.navigationCommands = m_options.navigationCommands;
    // The commands are kept as closures and may run after the page has gone, so each of them
    // checks this pointer first.
    const QPointer<NotesEditorExports> exports(m_exports);
    screen.sharePdf = [exports] {
        if (exports)
            detach(exports->sharePdf(), QStringLiteral("[PDF] share"));
    };
    screen.exportPdf = [exports] {
        if (exports)
            detach(exports->exportPdf(), QStringLiteral("[PDF] export"));
    };
    screen.exportBundle = [exports] {
        if (exports)
            detach(exports->exportBundle(), QStringLiteral("[Bundle] export"));
    };
    screen.exportMarkdown = [exports] {
        if (exports)
            detach(exports->exportMarkdown(), QStringLiteral("[MD] export"));
    };
    screen.exportMarkdownTitle = l10n(this)->exportAsMarkdown();
    screen.exportWord = [exports] {
        if (exports)
            detach(exports->exportWord(), QStringLiteral("[Word] export"));
    };
    screen.importDocument = [exports] {
        if (exports)
            detach(exports->importDocument(), QStringLiteral("[Import]"));
    };
    // Offered under the same small-screen rule as the toolbar's tutorial button.
    if (m_tour->tour() && !isSmallScreen())
        screen.openTutorial = [this] { m_tour->openTutorial(); };
    if (m_options.openScreen)
        screen.designStudySite = [this] { m_assistant->openStudySiteDesigner(); };
    QList<CommandEntry> entries = buildCommandEntries(*m_state, screen);
    // Fixed for this opening: the closures below copy it, so a later change in the state does not
    // alter how a chosen command is reported.
    const bool slash = m_state->palette().slashMode();
    // A palette opened from a slash inserts through the state, which reports the insertion
    // to the guided tour.
    for (CommandEntry& entry : entries)
        entry.action = [this, slash, action = std::move(entry.action)] {
            // The original action is moved into the wrapper and handed on, so the palette widget
            // never calls it directly.
            m_state->palette().runChosenCommand(slash, action);
        };
    // Each opening with another query or origin starts afresh.
    const QString key = QStringLiteral("palette-") + m_state->palette().query() + QLatin1Char('-') +
                        (slash ? QStringLiteral("true") : QStringLiteral("false"));
    // A query "tab" typed after a slash gives "palette-tab-true". While the key stays the same,
    // the widget is kept and only its entries change, which spares the user a palette that closes
    // and reopens on each rebuild.
    if (m_palette && key == m_paletteKey) {
        m_palette->setEntries(std::move(entries));
        return;
    }
    // The key differs, so the old palette is of no more use; it too may be further up the call
    // stack, hence the delayed deletion.
    if (m_palette)
        m_palette->deleteLater();
    m_paletteKey = key;
    CommandPaletteCallbacks callbacks;
    // Closing goes through the state, whose `changed` signal comes back to this method and removes
    // the widget.
    callbacks.onClose = [this] { m_state->palette().close(); };
    callbacks.onWillRun = [this, slash] { m_state->palette().willRun(slash); };
    callbacks.onShowShortcuts = [this] { showKeyboardShortcuts(); };
    // A child of the editing area, so it lies over the canvas but leaves the bars free.
    m_palette = new CommandPalette(std::move(entries), m_state->palette().query(),
                                   std::move(callbacks), m_area);
    m_palette->show();
    m_palette->raise();
}

void NotesEditorPage::showKeyboardShortcuts()
{
    openKeyboardShortcutsSheet(this);
}

void NotesEditorPage::renameCurrentDocument()
{
    // Taken before the prompt opens. If another document is opened meanwhile, the one the user was
    // asked about is still the one renamed.
    const std::optional<QString> id = m_state->document().openDocumentId();
    if (!id)
        return;
    // Captures nothing and gets everything as parameters: a coroutine copies its parameters into
    // its frame, while captures would die with the lambda when this method returns.
    const auto run = [](QPointer<NotesEditorPage> page, QString id, QString name) -> QCoro::Task<> {
        PromptOptions options;
        options.title = QStringLiteral("Rename document");
        options.initialText = name;
        options.confirmLabel = QStringLiteral("Rename");
        options.maxLength = 200;
        auto asking = prompt(page, options);
        const std::optional<QString> typed = co_await asking;
        // Ends quietly when the page has closed or the prompt was cancelled, which gives no text.
        if (!page || !typed)
            co_return;
        auto renaming = page->m_state->document().renameDocument(id, *typed);
        co_await renaming;
    };
    detach(run(this, *id, m_state->document().currentDocName()),
           QStringLiteral("[Library] rename"));
}

// Works like the renaming: the id is fixed first, and the page is watched through a QPointer
// during the question.
void NotesEditorPage::deleteCurrentDocument()
{
    const std::optional<QString> id = m_state->document().openDocumentId();
    if (!id)
        return;
    const auto run = [](QPointer<NotesEditorPage> page, QString id) -> QCoro::Task<> {
        ConfirmOptions options;
        options.title = QStringLiteral("Delete document?");
        options.confirmLabel = QStringLiteral("Delete");
        options.destructive = true;
        auto asking = confirm(page, options);
        // The coroutine waits here without blocking, so the page can close before the answer
        // comes.
        const bool yes = co_await asking;
        // Only a clear yes on a page that still exists goes on to delete.
        if (!page || !yes)
            co_return;
        auto deleting = page->m_state->document().deleteDocument(id);
        co_await deleting;
    };
    detach(run(this, *id), QStringLiteral("[Library] delete"));
}

// Null until the ink action column has been made, so callers have to check.
QAbstractButton* NotesEditorPage::askMirelButton() const
{
    return m_inkActions ? m_inkActions->askMirelButton() : nullptr;
}

} // namespace tavora::notes
