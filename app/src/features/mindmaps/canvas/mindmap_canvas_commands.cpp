// The canvas's keyboard commands, node clipboard, amend-mode dialogs and command palette.

#include <QClipboard>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QMimeData>

#include "amend_dialogs.h"
#include "canvas_command_palette.h"
#include "canvas_commands.h"
#include "mindmap_canvas.h"
#include "src/shared/widgets/snack_bar.h"

namespace tavora::mindmaps {

namespace {

// Other programs may offer anything; more than this is not read as node data.
ClipboardContent readSystemClipboard()
{
    // Starts out empty, so a missing clipboard or one without mime data reads as no nodes and no
    // text.
    ClipboardContent content;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data)
        return content;
    const QString ours = QString::fromLatin1(kNodesMimeType);
    if (data->hasFormat(ours))
        content.nodes = data->data(ours);
    // An oversized payload is emptied rather than ending the read, so the text below still gets
    // through. Both formats are read independently, and either may be absent.
    if (content.nodes.size() > kMaxClipBytes)
        content.nodes.clear();
    if (data->hasText())
        content.text = data->text();
    return content;
}

void writeSystemClipboard(const ClipboardContent& content)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    // Both formats go into one object because setMimeData replaces the whole clipboard; a second
    // call would wipe out the first format. The clipboard takes ownership of the object, so it is
    // not deleted here.
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kNodesMimeType), content.nodes);
    data->setText(content.text);
    clipboard->setMimeData(data);
}

} // namespace

void MindMapCanvas::setOpenCommands(std::function<QList<CanvasOpenCommand>()> source)
{
    // The source is kept and asked anew at each palette opening, so whatever it captures must stay
    // valid for as long as the palette can be opened.
    m_openCommands = std::move(source);
}

void MindMapCanvas::setUpCommands()
{
    // Must run before openPalette or an amend tap, since both dereference m_commands without a
    // check. A second call would connect the amend signals again, and each tap would then be
    // handled twice.
    m_commands = std::make_unique<CanvasCommands>(m_ops);
    CanvasCommands::Hooks hooks;
    // The hooks may hold a plain this because m_commands belongs to the canvas. A message is
    // dropped when no snack bar host is found for the canvas.
    hooks.message = [this](const QString& text, int ms) {
        if (SnackBarHost* snacks = SnackBarHost::of(this))
            snacks->showMessage(
                SnackBarMessage{.text = text, .duration = std::chrono::milliseconds(ms)});
    };
    hooks.error = [this](const QString& text) { emit errorShown(text); };
    hooks.writeClipboard = writeSystemClipboard;
    hooks.readClipboard = readSystemClipboard;
    hooks.tutorial = [this](const QString& action) { emit tutorialAction(action, std::nullopt); };
    hooks.showPalette = [this] { showShortcutPalette(); };
    hooks.toggleLinkMode = [this] { emit toggleLinkModeRequested(); };
    hooks.toggleFocusMode = [this] { emit toggleFocusModeRequested(); };
    hooks.toggleTestMode = [this] { emit toggleTestModeRequested(); };
    hooks.snapToolbar = [this](const QString& id) {
        // An empty id names no node, so no signal goes out.
        if (!id.isEmpty())
            emit toolbarSnapRequested(id);
    };
    hooks.enterEdit = [this](const QString& id) { enterEditMode(id); };
    // The local hooks are moved away here, so a hook assigned after this line would not reach
    // m_commands.
    m_commands->setHooks(std::move(hooks));

    // With this as the context object the connection ends with the canvas. m_commands is
    // dereferenced at the tap, not when connecting.
    connect(this, &MindMapCanvas::amendNodeTapped, this,
            [this](const QString& id) { openAmendNodeDialog(this, *m_commands, m_ops, id); });
    connect(this, &MindMapCanvas::amendEmptySpaceTapped, this,
            [this] { handleAmendEmptySpace(this, *m_commands); });
}

void MindMapCanvas::openPalette()
{
    const MindMapCanvasState& state = m_ops.state();
    // A host that offers no mode switch (a canvas inside a document) gets those disabled.
    const auto offered = [this](auto signal) {
        // Asked while the palette is being built, so a receiver that connects later counts only
        // from the next opening.
        return isSignalConnected(QMetaMethod::fromSignal(signal));
    };
    CanvasPaletteActions a;
    // Becomes null once the canvas is destroyed, which turns a palette action that outlives it
    // into a no-op.
    QPointer<MindMapCanvas> self(this);
    // Wraps the actions that take no arguments; those with arguments test self themselves.
    const auto guarded = [self](std::function<void(MindMapCanvas&)> f) {
        return [self, f] {
            if (self)
                f(*self);
        };
    };
    a.addInDirection = [self](const QString& id, const QString& side) {
        // A word that names no side is ignored.
        if (self && sideFromWord(side))
            self->m_ops.addNodeInDirection(id, *sideFromWord(side));
    };
    a.duplicate = [self](const QString& id) {
        if (self)
            self->m_commands->duplicate(id);
    };
    a.toggleFold = [self](const QString& id) {
        if (self)
            self->m_commands->toggleFoldOf(id);
    };
    a.fitAll = guarded([](MindMapCanvas& c) { c.fitAllNodes(); });
    a.zoomBy = [self](double factor) {
        if (self)
            self->zoomBy(factor);
    };
    a.toggleToolbar = [self](const QString& id) {
        if (self)
            self->m_ops.toggleToolbar(id);
    };
    a.snapToolbar = [self](const QString& id) {
        if (self)
            emit self->toolbarSnapRequested(id);
    };
    a.applyFormat = [self](const QString& id, const QString& attr) {
        if (self)
            self->m_ops.applyFormat(id, attr);
    };
    if (offered(&MindMapCanvas::toggleFocusModeRequested))
        a.toggleFocusMode = guarded([](MindMapCanvas& c) { emit c.toggleFocusModeRequested(); });
    if (offered(&MindMapCanvas::toggleTestModeRequested))
        a.toggleTestMode = guarded([](MindMapCanvas& c) { emit c.toggleTestModeRequested(); });
    if (offered(&MindMapCanvas::toggleLinkModeRequested))
        a.toggleLinkMode = guarded([](MindMapCanvas& c) { emit c.toggleLinkModeRequested(); });
    a.addFloatingText = guarded([](MindMapCanvas& c) { c.addFloatingTextAtViewportCenter(); });
    // Undo and redo go through the key command runner, so any handling there applies to the
    // palette too.
    a.undo = guarded([](MindMapCanvas& c) { c.m_commands->run(KeyCommand::undo); });
    a.redo = guarded([](MindMapCanvas& c) { c.m_commands->run(KeyCommand::redo); });
    a.enterEdit = [self](const QString& id) {
        // The palette holds an id from when it was opened, so the node is looked up again before
        // editing starts.
        if (self && self->m_service.getNode(id))
            self->enterEditMode(id);
    };
    a.deleteNode = [self](const QString& id) {
        // The selection is cleared only when the deletion reports success; otherwise the node
        // stays selected.
        if (self && self->m_commands->deleteNode(id))
            self->m_ops.selectNode(QString());
    };
    a.copyNode = guarded([](MindMapCanvas& c) { c.m_commands->copy(); });

    QList<CanvasOpenCommand> open;
    // A canvas inside a document block gets no open commands, even when a source was set.
    if (m_openCommands && !m_isDocumentBlock)
        open = m_openCommands();
    const CanvasPaletteState paletteState{.selectedNodeId = state.selectedNodeId,
                                          .focusMode = state.modes.focus,
                                          .testMode = state.modes.test,
                                          .linkMode = state.modes.link};
    openCanvasCommandPalette(this, buildCanvasPaletteCommands(paletteState, a, open));
}

} // namespace tavora::mindmaps
