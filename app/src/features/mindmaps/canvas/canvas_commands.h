#pragma once

// The canvas's keyboard and node commands without widgets: which key press is which command,
// and the commands themselves (neighbour navigation, adding, duplicating, folding, deleting,
// the node clipboard and the style clipboard, amend mode's copy, paste and delete).

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "canvas_operations.h"
#include "keyboard_navigation.h"
#include "mindmap_clipboard.h"

namespace tavora::mindmaps {

enum class KeyCommand {
    none, // passed on
    consumeOnly,
    copy,
    copyStyle,
    paste,
    pasteStyle,
    cut,
    undo,
    redo,
    bold,
    italic,
    underline,
    clearSelection,
    deleteSelection,
    toggleFold,
    addOnOwnSide,
    edit,
    addRight,
    addLeft,
    addTop,
    addBottom,
    duplicate,
    fitAll,
    zoomIn,
    zoomOut,
    toggleToolbar,
    snapToolbar,
    toggleLinkMode,
    toggleFocusMode,
    toggleTestMode,
    addFloatingText,
    palette,
    navigateRight,
    navigateLeft,
    navigateUp,
    navigateDown,
};

// A key press outside label editing. Control and Meta are one command key; `selected`: a
// node is selected. Commands that need a selection consume the press without one (as
// consumeOnly), except the format keys and arrows, which are then passed on.
KeyCommand keyCommandFor(int key, Qt::KeyboardModifiers modifiers, bool selected,
                         bool hasToolbarNode);

// What the clipboard holds, as far as the canvas reads it.
struct ClipboardContent {
    QByteArray nodes; // the App's node data; empty: none
    QString text;
};

class CanvasCommands {
public:
    struct Hooks {
        std::function<void(const QString& text, int ms)> message;
        std::function<void(const QString& text)> error; // "Error ...: " notices
        std::function<void(const ClipboardContent&)> writeClipboard;
        std::function<ClipboardContent()> readClipboard;
        std::function<void(const QString& action)> tutorial;
        std::function<void()> showPalette;
        std::function<void()> toggleLinkMode;
        std::function<void()> toggleFocusMode;
        std::function<void()> toggleTestMode;
        std::function<void(const QString& id)> snapToolbar;
        std::function<void(const QString& id)> enterEdit;
        std::function<void(const QString& id)> centerOn;
    };

    explicit CanvasCommands(CanvasOperations& ops) : m_ops(ops) {}
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // Runs the command; false when the press goes on to others.
    bool run(KeyCommand command);

    void navigate(NavDirection direction);
    void duplicate(const QString& id);
    void toggleFoldOf(const QString& id);
    // Delete and Backspace: the multi-selection, else the selected node; never the root.
    void deleteFromKeyboard();

    // The node clipboard. Copy takes the multi-selection, else the selected node, each with
    // its branch. A paste goes under the selected node, or in amend mode or without one
    // under the root at the last tap; it is one undo step and all or nothing.
    void copy();
    void cut();
    void paste();
    // Nodes for the clipboard from given ids; `oneCopied` is the notice for a single node.
    void copyNodes(const QStringList& ids,
                   const QString& oneCopied = QStringLiteral("Node copied (Cmd+C)"), int ms = 1000);
    // Pastes under the root at the last tap (amend mode's empty-space paste).
    bool pasteAtLastTap();
    // What the clipboard would paste now; none when nothing.
    std::optional<NodeClip> clipboardClip() const;

    // The style clipboard (also the format toolbar's).
    void copyStyle();
    void copyStyleOf(const QString& id, const QString& message);
    void pasteStyle();
    // The copied style onto the multi-selection, else onto `id`.
    void
    pasteStyleOnto(const QString& id,
                   const QString& onePasted = QStringLiteral("Node style pasted (Cmd+Option+V)"));
    const std::optional<mindmap::NodeStyle>& copiedStyle() const { return m_copiedStyle; }
    void setCopiedStyle(std::optional<mindmap::NodeStyle> style)
    {
        m_copiedStyle = std::move(style);
    }

    // Amend mode's "Delete": refused for the root with the service's reason as an error.
    bool deleteNode(const QString& id);

    // The map point of a paste under the root: the last tap, else the plane's centre.
    QPointF lastTapMapPoint() const;

private:
    QString selected() const;
    void select(const QString& id);
    void message(const QString& text, int ms);
    void error(const QString& text);
    // Where a branch pasted under a node starts: beside it, below what already grows there.
    QPointF pastePointUnder(const QString& parentId, bool leftwards, const NodeClip& clip) const;
    bool pasteClip(const NodeClip& clip, const QString& parentId, QPointF at);

    CanvasOperations& m_ops;
    Hooks m_hooks;
    std::optional<mindmap::NodeStyle> m_copiedStyle;
};

} // namespace tavora::mindmaps
