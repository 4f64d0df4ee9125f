#pragma once

// The canvas's own command palette without widgets: the list of canvas commands for the
// present state, followed by the App's open-commands, and the query and highlight over it.

#include <QList>
#include <QString>
#include <functional>

namespace tavora::mindmaps {

struct CanvasPaletteCommand {
    QString label;
    QString shortcut;             // shown only; empty for open-commands
    QString category;             // "create", "view", "format", "history", "edit", "mode", "open"
    std::function<void()> action; // none: disabled now
    bool enabled() const { return bool(action); }
};

// What the palette's commands do; each is given the selected node's id where it needs one.
// An empty mode switch leaves its command disabled (a canvas inside a document).
struct CanvasPaletteActions {
    std::function<void(const QString& id, const QString& side)> addInDirection;
    std::function<void(const QString& id)> duplicate;
    std::function<void(const QString& id)> toggleFold;
    std::function<void()> fitAll;
    std::function<void(double factor)> zoomBy;
    std::function<void(const QString& id)> toggleToolbar;
    std::function<void(const QString& id)> snapToolbar;
    std::function<void(const QString& id, const QString& attr)> applyFormat;
    std::function<void()> toggleFocusMode;
    std::function<void()> toggleTestMode;
    std::function<void()> toggleLinkMode;
    std::function<void()> addFloatingText;
    std::function<void()> undo;
    std::function<void()> redo;
    std::function<void(const QString& id)> enterEdit;
    std::function<void(const QString& id)> deleteNode;
    std::function<void()> copyNode;
};

struct CanvasPaletteState {
    QString selectedNodeId; // empty: none
    bool focusMode = false;
    bool testMode = false;
    bool linkMode = false;
};

struct CanvasOpenCommand {
    QString label;
    std::function<void()> action;
};

// The canvas commands, then one "open" command per entry, fixed for this state.
QList<CanvasPaletteCommand> buildCanvasPaletteCommands(const CanvasPaletteState& state,
                                                       const CanvasPaletteActions& actions,
                                                       const QList<CanvasOpenCommand>& open);

class CanvasPaletteModel {
public:
    explicit CanvasPaletteModel(QList<CanvasPaletteCommand> commands);

    const QList<CanvasPaletteCommand>& filtered() const { return m_filtered; }
    int highlightIndex() const { return m_highlight; }

    // Label, category or shortcut holding the trimmed query, case ignored; the highlight
    // returns to the first row.
    void setQuery(const QString& query);
    // One row down (+1) or up (-1), over disabled rows where it can; no wrap-around.
    void moveHighlight(int delta);
    // The highlighted row's action; none for a disabled row or an empty list.
    std::function<void()> highlightedAction() const;
    void setHighlight(int index);

private:
    QList<CanvasPaletteCommand> m_all;
    QList<CanvasPaletteCommand> m_filtered;
    int m_highlight = 0;
};

} // namespace tavora::mindmaps
