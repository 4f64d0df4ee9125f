/*
 * Turns key presses into commands and carries them out on the mind map. keyCommandFor is a plain
 * mapping with no side effects; CanvasCommands::run takes its result and acts through m_ops, which
 * gives access to the map service and to the selection, or through optional hooks for the
 * clipboard, messages and mode toggles. Copy and cut build a clip from the selected branches, and
 * the paste methods read one back, choose a parent and a position, and meet in pasteClip. A copied
 * style stays in m_copiedStyle, apart from the clipboard.
 */
#include "canvas_commands.h"

#include <QSet>
#include <algorithm>

#include "keyboard_navigation.h"
#include "node_box_geometry.h"
#include "src/core/log.h"

namespace tavora::mindmaps {

using mindmap::MindMapNode;
using mindmap::NodeStyle;

namespace {

// Step names handed to the tutorial hook after nodes are copied and after a paste has succeeded.
const QString kTutorialNodeCopied = QStringLiteral("nodeCopied");
const QString kTutorialNodePasted = QStringLiteral("nodePasted");
constexpr int kShortMessageMs = 1000;
constexpr int kDefaultMessageMs = 4000;
// A paste under a selected node starts this far from it, on its side of the map.
constexpr double kPasteGap = 200.0;
// Space between the lowest node already on a side and the top of a branch pasted below it.
constexpr double kPasteRowGap = 40.0;

} // namespace

// Two results do nothing but differ for the caller: consumeOnly makes run return true, so the key
// counts as handled, while none makes it return false. With nothing selected, Ctrl+Right gives
// consumeOnly but a plain Right gives none. The order of the blocks matters, as the first one that
// returns wins.
KeyCommand keyCommandFor(int key, Qt::KeyboardModifiers modifiers, bool selected,
                         bool hasToolbarNode)
{
    // Either modifier counts, because Qt by default reports the Command key on macOS as
    // ControlModifier and the Control key there as MetaModifier.
    const bool command = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool alt = modifiers & Qt::AltModifier;
    const auto ifSelected = [selected](KeyCommand c) {
        return selected ? c : KeyCommand::consumeOnly;
    };
    // Without a selection the three format keys give none, not consumeOnly. Copy, paste and undo
    // are returned whatever the selection, and the methods behind copy and paste check it
    // themselves.
    if (command) {
        switch (key) {
        case Qt::Key_C:
            return alt ? KeyCommand::copyStyle : KeyCommand::copy;
        case Qt::Key_V:
            return alt ? KeyCommand::pasteStyle : KeyCommand::paste;
        case Qt::Key_Z:
            return shift ? KeyCommand::redo : KeyCommand::undo;
        case Qt::Key_B:
            return selected ? KeyCommand::bold : KeyCommand::none;
        case Qt::Key_I:
            return selected ? KeyCommand::italic : KeyCommand::none;
        case Qt::Key_U:
            return selected ? KeyCommand::underline : KeyCommand::none;
        default:
            break;
        }
    }
    // Escape, Delete and Backspace act with whatever modifiers are held. Space, Tab and Return
    // give way when Ctrl or Meta is down and then end as none in the command block.
    switch (key) {
    case Qt::Key_Escape:
        return KeyCommand::clearSelection;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        return KeyCommand::deleteSelection;
    case Qt::Key_Space:
        if (!command)
            return ifSelected(KeyCommand::toggleFold);
        break;
    case Qt::Key_Tab:
    // Qt sends Backtab for Shift+Tab, so both forms add a node.
    case Qt::Key_Backtab:
        if (!command)
            return ifSelected(KeyCommand::addOnOwnSide);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!command)
            return ifSelected(KeyCommand::edit);
        break;
    default:
        break;
    }
    if (command) {
        // With Shift held the arrows match nothing further down either, so Ctrl+Shift+Right ends
        // as none.
        if (!shift) {
            switch (key) {
            case Qt::Key_Right:
                return ifSelected(KeyCommand::addRight);
            case Qt::Key_Left:
                return ifSelected(KeyCommand::addLeft);
            case Qt::Key_Up:
                return ifSelected(KeyCommand::addTop);
            case Qt::Key_Down:
                return ifSelected(KeyCommand::addBottom);
            default:
                break;
            }
        }
        switch (key) {
        case Qt::Key_D:
            return ifSelected(KeyCommand::duplicate);
        case Qt::Key_0:
            return KeyCommand::fitAll;
        case Qt::Key_Equal:
        // Shift is not tested here, so a plus sign typed as Shift and the equals key zooms in as
        // well.
        case Qt::Key_Plus:
            return KeyCommand::zoomIn;
        case Qt::Key_Minus:
            return KeyCommand::zoomOut;
        case Qt::Key_E:
            return ifSelected(KeyCommand::toggleToolbar);
        case Qt::Key_S:
            // The toolbar's node is enough here even if nothing is selected; run makes the same
            // choice when it picks the node to snap. Without Shift the key is left as none.
            if (shift)
                return selected || hasToolbarNode ? KeyCommand::snapToolbar
                                                  : KeyCommand::consumeOnly;
            break;
        case Qt::Key_L:
            return KeyCommand::toggleLinkMode;
        case Qt::Key_F:
            return KeyCommand::toggleFocusMode;
        case Qt::Key_T:
            if (shift)
                return KeyCommand::toggleTestMode;
            break;
        case Qt::Key_N:
            if (shift)
                return KeyCommand::addFloatingText;
            break;
        case Qt::Key_K:
            return KeyCommand::palette;
        case Qt::Key_X:
            return ifSelected(KeyCommand::cut);
        default:
            break;
        }
        return KeyCommand::none;
    }
    // Keys with Ctrl or Meta have returned by now, so this leaves the bare arrows, which navigate
    // only from a selected node.
    if (shift || alt || !selected)
        return KeyCommand::none;
    switch (key) {
    case Qt::Key_Right:
        return KeyCommand::navigateRight;
    case Qt::Key_Left:
        return KeyCommand::navigateLeft;
    case Qt::Key_Up:
        return KeyCommand::navigateUp;
    case Qt::Key_Down:
        return KeyCommand::navigateDown;
    default:
        return KeyCommand::none;
    }
}

QString CanvasCommands::selected() const
{
    return m_ops.state().selectedNodeId;
}

void CanvasCommands::select(const QString& id)
{
    m_ops.selectNode(id);
}

// Hooks may be unset; the text is then dropped.
void CanvasCommands::message(const QString& text, int ms)
{
    if (m_hooks.message)
        m_hooks.message(text, ms);
}

// Logs first, so the error is recorded even when no hook is there to show it.
void CanvasCommands::error(const QString& text)
{
    logPlain(text);
    if (m_hooks.error)
        m_hooks.error(text);
}

// Returns whether the command was handled, not whether it changed the map: a duplicate of the root
// or a paste from an empty clipboard still returns true. The selected id is held in a local
// string, so it stays the same while a command changes the selection.
bool CanvasCommands::run(KeyCommand command)
{
    const QString sel = selected();
    const auto call = [](const std::function<void()>& f) {
        if (f)
            f();
    };
    const auto callOn = [](const std::function<void(const QString&)>& f, const QString& id) {
        if (f)
            f(id);
    };
    mindmap::MindMapService& service = m_ops.service();
    switch (command) {
    case KeyCommand::none:
        return false;
    case KeyCommand::consumeOnly:
        return true;
    case KeyCommand::copy:
        copy();
        return true;
    case KeyCommand::copyStyle:
        copyStyle();
        return true;
    case KeyCommand::paste:
        paste();
        return true;
    case KeyCommand::pasteStyle:
        pasteStyle();
        return true;
    case KeyCommand::cut:
        cut();
        return true;
    case KeyCommand::undo:
        service.undo();
        // Has to follow the undo, which can remove the node an edit belongs to. Redo and
        // deleteNode do the same.
        m_ops.dropMissingEdit();
        return true;
    case KeyCommand::redo:
        service.redo();
        m_ops.dropMissingEdit();
        return true;
    case KeyCommand::bold:
        m_ops.applyFormat(sel, kSpanBold);
        return true;
    case KeyCommand::italic:
        m_ops.applyFormat(sel, kSpanItalic);
        return true;
    case KeyCommand::underline:
        m_ops.applyFormat(sel, kSpanUnderline);
        return true;
    case KeyCommand::clearSelection:
        m_ops.clearSelection();
        return true;
    case KeyCommand::deleteSelection:
        deleteFromKeyboard();
        return true;
    case KeyCommand::toggleFold:
        toggleFoldOf(sel);
        return true;
    case KeyCommand::addOnOwnSide:
        m_ops.addNodeInDirection(sel, *sideFromWord(sideOfParent(service, sel)));
        return true;
    case KeyCommand::edit:
        // The selected id may belong to a node that no longer exists; editing is then not started,
        // but the key is still consumed.
        if (service.getNode(sel))
            callOn(m_hooks.enterEdit, sel);
        return true;
    case KeyCommand::addRight:
        m_ops.addNodeInDirection(sel, Side::right);
        return true;
    case KeyCommand::addLeft:
        m_ops.addNodeInDirection(sel, Side::left);
        return true;
    case KeyCommand::addTop:
        m_ops.addNodeInDirection(sel, Side::top);
        return true;
    case KeyCommand::addBottom:
        m_ops.addNodeInDirection(sel, Side::bottom);
        return true;
    case KeyCommand::duplicate:
        duplicate(sel);
        return true;
    case KeyCommand::fitAll:
        m_ops.fitAllNodes();
        return true;
    case KeyCommand::zoomIn:
        // 1.25 and 0.8 are reciprocals (1.25 × 0.8 = 1), so the factors of one step in and one
        // step out cancel.
        m_ops.zoomBy(1.25);
        return true;
    case KeyCommand::zoomOut:
        m_ops.zoomBy(0.8);
        return true;
    case KeyCommand::toggleToolbar:
        m_ops.toggleToolbar(sel);
        return true;
    case KeyCommand::snapToolbar:
        callOn(m_hooks.snapToolbar, sel.isEmpty() ? m_ops.state().toolbarNodeId : sel);
        return true;
    case KeyCommand::toggleLinkMode:
        call(m_hooks.toggleLinkMode);
        return true;
    case KeyCommand::toggleFocusMode:
        call(m_hooks.toggleFocusMode);
        return true;
    case KeyCommand::toggleTestMode:
        call(m_hooks.toggleTestMode);
        return true;
    case KeyCommand::addFloatingText:
        m_ops.addFloatingTextAtViewportCenter();
        return true;
    case KeyCommand::palette:
        call(m_hooks.showPalette);
        return true;
    case KeyCommand::navigateRight:
        navigate(NavDirection::right);
        return true;
    case KeyCommand::navigateLeft:
        navigate(NavDirection::left);
        return true;
    case KeyCommand::navigateUp:
        navigate(NavDirection::up);
        return true;
    case KeyCommand::navigateDown:
        navigate(NavDirection::down);
        return true;
    }
    // Reached only by a value that none of the cases covers.
    return false;
}

// An empty id means there is no neighbour that way; selection and view then stay as they are.
void CanvasCommands::navigate(NavDirection direction)
{
    const QString next = adjacentNode(m_ops.service(), selected(), direction);
    if (next.isEmpty())
        return;
    select(next);
    m_ops.centerOnNode(next);
}

// The root is refused here. If the service makes no copy, the selection stays on the original;
// otherwise it moves to the copy, so repeating the command duplicates the newest one.
void CanvasCommands::duplicate(const QString& id)
{
    if (id == mindmap::kRootId)
        return;
    const std::optional<MindMapNode> copy = m_ops.service().duplicateNode(id);
    if (copy)
        select(copy->id);
}

void CanvasCommands::toggleFoldOf(const QString& id)
{
    // No value means there is nothing to toggle, and the node is then not updated at all.
    const std::optional<OrderedMap<QString, bool>> folds = toggledFolds(m_ops.service(), id);
    if (folds)
        m_ops.service().updateNode(id, {.foldedDirections = *folds});
}

// The multiple selection takes precedence, and the single selected node is used only when that is
// empty. Copy and cut choose their nodes in the same way.
void CanvasCommands::deleteFromKeyboard()
{
    QStringList ids = m_ops.state().selectedNodeIds.items();
    if (ids.isEmpty() && !selected().isEmpty())
        ids.append(selected());
    if (ids.isEmpty())
        return;
    // One step for the whole selection; the root is skipped.
    m_ops.service().deleteNodes(ids);
    m_ops.clearSelectionAfterDelete();
}

void CanvasCommands::copy()
{
    // While a node's text is being edited the command leaves the clipboard alone, so it cannot
    // replace copied text with nodes.
    if (!m_ops.state().editingNodeId.isEmpty())
        return;
    QStringList ids = m_ops.state().selectedNodeIds.items();
    if (ids.isEmpty() && !selected().isEmpty())
        ids.append(selected());
    copyNodes(ids);
}

// Writes the clip in two forms at once: the encoded one, which clipboardClip reads back in full,
// and an outline for programs that take text. If no branch results, the clipboard keeps its
// contents and no message appears.
void CanvasCommands::copyNodes(const QStringList& ids, const QString& oneCopied, int ms)
{
    const NodeClip clip = clipOfBranches(m_ops.service(), ids);
    if (clip.nodes.isEmpty())
        return;
    if (m_hooks.writeClipboard)
        m_hooks.writeClipboard({encodeClip(clip), outlineOfClip(clip)});
    if (m_hooks.tutorial)
        m_hooks.tutorial(kTutorialNodeCopied);
    if (clip.topCount() == 1)
        message(oneCopied, ms);
    else
        message(QString::number(clip.topCount()) + QStringLiteral(" nodes copied"), ms);
}

void CanvasCommands::cut()
{
    if (!m_ops.state().editingNodeId.isEmpty())
        return;
    QStringList ids = m_ops.state().selectedNodeIds.items();
    if (ids.isEmpty() && !selected().isEmpty())
        ids.append(selected());
    // With the root and "a" selected, only "a" is cut; with the root alone, nothing happens and
    // the clipboard is kept.
    ids.removeAll(mindmap::kRootId); // the root is copied by Copy only, never cut
    if (ids.isEmpty())
        return;
    // The copy must come before the delete, because the clip is built from nodes still in the map.
    copyNodes(ids);
    m_ops.service().deleteNodes(ids);
    m_ops.clearSelectionAfterDelete();
}

// Prefers the application's own node data and falls back on the text, one form at a time. If the
// node data does not decode, the text is still tried; no value means neither gave a node.
std::optional<NodeClip> CanvasCommands::clipboardClip() const
{
    if (!m_hooks.readClipboard)
        return std::nullopt;
    const ClipboardContent content = m_hooks.readClipboard();
    if (!content.nodes.isEmpty())
        if (std::optional<NodeClip> own = decodeClip(content.nodes))
            return own;
    NodeClip fromText = clipOfText(content.text);
    if (fromText.nodes.isEmpty())
        return std::nullopt;
    return fromText;
}

// The tap is stored in canvas coordinates and converted to map coordinates; before the first tap
// the result is the map point (0, 0).
QPointF CanvasCommands::lastTapMapPoint() const
{
    const std::optional<QPointF> tap = m_ops.state().lastTapPosition;
    return tap ? canvasToMap(*tap) : QPointF();
}

void CanvasCommands::paste()
{
    const std::optional<NodeClip> clip = clipboardClip();
    if (!clip)
        return;
    const QString sel = selected();
    // In amend mode, or without an existing selected node, the branch goes under the root at the
    // last tapped point.
    if (m_ops.state().modes.amend || sel.isEmpty() || !m_ops.service().getNode(sel)) {
        pasteClip(*clip, mindmap::kRootId, lastTapMapPoint());
        return;
    }
    // On the map's left the branch grows leftwards, away from the root, mirrored as it comes.
    const bool leftwards = sideOfParent(m_ops.service(), sel) == QLatin1String("left");
    // Mirroring changes a copy of the clip: an offset of (150, 30) becomes (-150, 30), so children
    // keep their distance and row but grow to the left.
    NodeClip placed = *clip;
    if (leftwards)
        for (mindmap::MindMapService::PasteNode& node : placed.nodes)
            node.offset.setX(-node.offset.x());
    pasteClip(placed, sel, pastePointUnder(sel, leftwards, placed));
}

// Finds the map point for the clip's origin. Example to the right: the parent is at (300, 0), and
// a child on that side is centred at y 0 with height 50, so its bottom is 25. A clip of one node
// of height 50 at offset 0 has its top at -25. The result is (500, 25 + 40 + 25) = (500, 90),
// which puts the pasted top at 65, 40 below the child.
QPointF CanvasCommands::pastePointUnder(const QString& parentId, bool leftwards,
                                        const NodeClip& clip) const
{
    const mindmap::MindMapService& service = m_ops.service();
    const QPointF parentAt = service.getNodeAbsolutePosition(parentId);
    QPointF at = parentAt + QPointF(leftwards ? -kPasteGap : kPasteGap, 0);
    // Below whatever already grows on that side, so that the branch covers nothing.
    std::optional<double> lowest;
    QStringList stack = service.getNode(parentId)->childrenIds;
    // Remembers each id once it is queued, so the walk ends even if an id is listed twice or the
    // links form a loop.
    QSet<QString> seen(stack.cbegin(), stack.cend());
    while (!stack.isEmpty()) {
        const mindmap::MindMapNode* node = service.getNode(stack.takeLast());
        if (!node)
            continue;
        const QPointF p = service.getNodeAbsolutePosition(node->id);
        // The whole subtree is walked, but only nodes strictly on the paste side count; one at the
        // parent's own x is ignored. Positions are box centres, hence half the height is added.
        if (leftwards ? p.x() < parentAt.x() : p.x() > parentAt.x()) {
            const double bottom = p.y() + boxSize(node->style).height() / 2;
            lowest = lowest ? std::max(*lowest, bottom) : bottom;
        }
        for (const QString& child : node->childrenIds)
            if (!seen.contains(child)) {
                seen.insert(child);
                stack.append(child);
            }
    }
    if (!lowest)
        return at;
    // Topmost edge of the clip relative to its origin, zero or negative. A node without a style is
    // measured with the default one.
    double clipTop = 0;
    for (const mindmap::MindMapService::PasteNode& node : clip.nodes) {
        const double height = boxSize(node.style.value_or(mindmap::NodeStyle())).height();
        clipTop = std::min(clipTop, node.offset.y() - height / 2);
    }
    // The maximum keeps the branch from rising above the parent's row: if the lowest bottom is
    // -300 and clipTop is -25, the sum is -235, and a parent at y 0 keeps the paste at 0.
    at.setY(std::max(at.y(), *lowest + kPasteRowGap - clipTop));
    return at;
}

// Ignores the selection and pastes under the root. Returns false if the clipboard holds nothing
// usable or the service refuses the paste.
bool CanvasCommands::pasteAtLastTap()
{
    const std::optional<NodeClip> clip = clipboardClip();
    return clip && pasteClip(*clip, mindmap::kRootId, lastTapMapPoint());
}

// The common end of the paste paths. The clip goes to the service in one call, and if that gives
// no ids, the service's error is reported and neither the tutorial step nor the message follows.
bool CanvasCommands::pasteClip(const NodeClip& clip, const QString& parentId, QPointF at)
{
    const std::optional<QStringList> ids = m_ops.service().pasteNodes(parentId, at, clip.nodes);
    if (!ids) {
        error(QStringLiteral("Error pasting nodes: ") + m_ops.service().lastError());
        return false;
    }
    if (m_hooks.tutorial)
        m_hooks.tutorial(kTutorialNodePasted);
    // Counts every node in the clip, descendants included: a branch of one node and its child
    // reads "2 nodes pasted".
    if (clip.nodes.size() == 1)
        message(QStringLiteral("Node \"") +
                    labelWithoutBraces(mindmap::plainLabelOf(clip.nodes[0].label)) +
                    QStringLiteral("\" pasted"),
                kShortMessageMs);
    else
        message(QString::number(clip.nodes.size()) + QStringLiteral(" nodes pasted"),
                kShortMessageMs);
    return true;
}

void CanvasCommands::copyStyle()
{
    copyStyleOf(selected(), QStringLiteral("Node style copied (Cmd+Option+C)"));
}

void CanvasCommands::copyStyleOf(const QString& id, const QString& text)
{
    const MindMapNode* node = m_ops.service().getNode(id);
    // A missing node leaves the style copied earlier in place.
    if (!node)
        return;
    m_copiedStyle = node->style;
    message(text, kShortMessageMs);
}

void CanvasCommands::pasteStyle()
{
    if (m_ops.state().selectedNodeIds.isEmpty() && selected().isEmpty())
        return;
    pasteStyleOnto(selected());
}

// A multiple selection overrides `id`: each selected node gets the style and `id` is not used.
// Otherwise only `id` is updated, and the message appears only if the service accepts the change.
// Nothing happens until a style has been copied.
void CanvasCommands::pasteStyleOnto(const QString& id, const QString& onePasted)
{
    if (!m_copiedStyle)
        return;
    const QStringList many = m_ops.state().selectedNodeIds.items();
    if (many.isEmpty()) {
        if (m_ops.service().updateNode(id, {.style = *m_copiedStyle}))
            message(onePasted, kShortMessageMs);
        return;
    }
    for (const QString& each : many)
        m_ops.service().updateNode(each, {.style = *m_copiedStyle});
    message(QStringLiteral("Style pasted to ") + QString::number(many.size()) +
                QStringLiteral(" nodes"),
            kDefaultMessageMs);
}

// Returns false if the service refuses, and reports an error only when the service gives a reason.
// On success an edit of a vanished node is dropped before the message is shown.
bool CanvasCommands::deleteNode(const QString& id)
{
    if (!m_ops.service().deleteNode(id)) {
        const QString why = m_ops.service().lastError();
        if (!why.isEmpty())
            error(QStringLiteral("Error: ") + why);
        return false;
    }
    m_ops.dropMissingEdit();
    message(QStringLiteral("Node deleted"), kShortMessageMs);
    return true;
}

} // namespace tavora::mindmaps
