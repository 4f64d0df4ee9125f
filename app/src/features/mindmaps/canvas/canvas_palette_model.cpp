/*
 * Builds the rows of the command palette and keeps the filtered list with its highlighted row.
 * buildCanvasPaletteCommands ties each row to an action for the current selection, leaving the
 * action empty where it cannot run. CanvasPaletteModel then narrows the rows by query, moves the
 * highlight over them and hands out the highlighted action for the caller to run.
 */
#include "canvas_palette_model.h"

#include <algorithm>

namespace tavora::mindmaps {

namespace {

const QString kCategoryCreate = QStringLiteral("create");
const QString kCategoryView = QStringLiteral("view");
const QString kCategoryFormat = QStringLiteral("format");
const QString kCategoryHistory = QStringLiteral("history");
const QString kCategoryEdit = QStringLiteral("edit");
const QString kCategoryMode = QStringLiteral("mode");
const QString kCategoryOpen = QStringLiteral("open");

} // namespace

// The selection and modes are read once, here. The actions carry the selected id by value, so the
// list has to be built again after the selection or a mode changes.
QList<CanvasPaletteCommand> buildCanvasPaletteCommands(const CanvasPaletteState& state,
                                                       const CanvasPaletteActions& a,
                                                       const QList<CanvasOpenCommand>& open)
{
    const QString sel = state.selectedNodeId;
    const bool selected = !sel.isEmpty();
    // The root can be folded, formatted and copied, but not duplicated or deleted.
    const bool notRoot = selected && sel != QStringLiteral("root");
    // The action bound to the selected node, or none when the condition fails.
    const auto when = [](bool condition, std::function<void()> run) {
        return condition ? std::move(run) : std::function<void()>();
    };
    const auto onSel = [&](const std::function<void(const QString&)>& f, bool condition) {
        // Testing f as well keeps a missing callback from being wrapped in a lambda that looks
        // runnable and throws when called.
        return when(condition && bool(f), [f, sel] { f(sel); });
    };
    const auto add = [&](const QString& side) {
        return when(selected && bool(a.addInDirection),
                    [f = a.addInDirection, sel, side] { f(sel, side); });
    };
    const auto format = [&](const QString& attr) {
        return when(selected && bool(a.applyFormat),
                    [f = a.applyFormat, sel, attr] { f(sel, attr); });
    };
    const auto zoom = [&](double factor) {
        return when(bool(a.zoomBy), [f = a.zoomBy, factor] { f(factor); });
    };
    // Zooming in and then out returns to the same zoom, as 1.25 * 0.8 = 1. Shortcuts are written
    // with key symbols and rewritten below, so "⌘ ⇧ S" ends as "Ctrl+Shift+S"; the space after a
    // modifier is part of the replaced text.
    QList<CanvasPaletteCommand> list = {
        {"Add right child", "⌘ →", kCategoryCreate, add(QStringLiteral("right"))},
        {"Add left child", "⌘ ←", kCategoryCreate, add(QStringLiteral("left"))},
        {"Add top child", "⌘ ↑", kCategoryCreate, add(QStringLiteral("top"))},
        {"Add bottom child", "⌘ ↓", kCategoryCreate, add(QStringLiteral("bottom"))},
        {"Duplicate node", "⌘ D", kCategoryCreate, onSel(a.duplicate, notRoot)},
        {"Fold / Unfold children", "Space", kCategoryView, onSel(a.toggleFold, selected)},
        {"Fit all / recenter", "⌘ 0", kCategoryView, a.fitAll},
        {"Zoom in", "⌘ =", kCategoryView, zoom(1.25)},
        {"Zoom out", "⌘ −", kCategoryView, zoom(0.8)},
        {"Toggle format toolbar", "⌘ E", kCategoryFormat, onSel(a.toggleToolbar, selected)},
        {"Snap toolbar to corner", "⌘ ⇧ S", kCategoryFormat, onSel(a.snapToolbar, selected)},
        {"Bold", "⌘ B", kCategoryFormat, format(QStringLiteral("b"))},
        {"Italic", "⌘ I", kCategoryFormat, format(QStringLiteral("i"))},
        {"Underline", "⌘ U", kCategoryFormat, format(QStringLiteral("u"))},
        {state.focusMode ? "Disable focus mode" : "Enable focus mode", "⌘ F", kCategoryMode,
         a.toggleFocusMode},
        {state.testMode ? "Disable test mode" : "Enable test mode", "⌘ ⇧ T", kCategoryMode,
         a.toggleTestMode},
        {state.linkMode ? "Stop linking" : "Link nodes", "⌘ L", kCategoryMode, a.toggleLinkMode},
        {"Add floating text", "⌘ ⇧ N", kCategoryCreate, a.addFloatingText},
        {"Undo", "⌘ Z", kCategoryHistory, a.undo},
        {"Redo", "⌘ ⇧ Z", kCategoryHistory, a.redo},
        {"Enter edit mode", "Enter", kCategoryEdit, onSel(a.enterEdit, selected)},
        {"Delete node", "⌫", kCategoryEdit, onSel(a.deleteNode, notRoot)},
        {"Copy node", "⌘ C", kCategoryEdit, when(selected, a.copyNode)},
    };
    // The keys as this platform names them: Ctrl stands in for the Command key.
    for (CanvasPaletteCommand& c : list)
        c.shortcut.replace(QStringLiteral("⌘ "), QStringLiteral("Ctrl+"))
            .replace(QStringLiteral("⇧ "), QStringLiteral("Shift+"))
            .replace(QStringLiteral("⌫"), QStringLiteral("Delete"));
    // Added after the rewriting, as these rows have no shortcut.
    for (const CanvasOpenCommand& each : open)
        list.append({each.label, QString(), kCategoryOpen, each.action});
    return list;
}

// The filtered list copies m_all, not the parameter, which has been moved from by then; m_all must
// therefore be declared before m_filtered.
CanvasPaletteModel::CanvasPaletteModel(QList<CanvasPaletteCommand> commands)
    : m_all(std::move(commands)), m_filtered(m_all)
{
}

// Matches anywhere in the label, category or shortcut, ignoring case and outer spaces. "ctrl+z"
// finds Undo but not Redo, whose shortcut reads "Ctrl+Shift+Z". An empty query brings back the
// full list in its order.
void CanvasPaletteModel::setQuery(const QString& query)
{
    const QString q = query.trimmed().toLower();
    m_filtered.clear();
    for (const CanvasPaletteCommand& c : m_all)
        if (q.isEmpty() || c.label.toLower().contains(q) || c.category.toLower().contains(q) ||
            c.shortcut.toLower().contains(q))
            m_filtered.append(c);
    // The old index may lie beyond the new list, so the highlight starts again at the top.
    m_highlight = 0;
}

void CanvasPaletteModel::moveHighlight(int delta)
{
    // Also returns for an empty list, where the clamp below would get an upper bound of -1.
    if (std::none_of(m_filtered.begin(), m_filtered.end(),
                     [](const CanvasPaletteCommand& c) { return c.enabled(); }))
        return;
    const int n = int(m_filtered.size());
    // Stops at the ends instead of wrapping, then walks on past disabled rows in the direction of
    // travel. With rows 1 and 2 disabled, moving down from row 0 lands on 1 and goes on to 3.
    int i = std::clamp(m_highlight + delta, 0, n - 1);
    if (delta > 0)
        while (!m_filtered[i].enabled() && i < n - 1)
            ++i;
    else
        while (!m_filtered[i].enabled() && i > 0)
            --i;
    m_highlight = i;
}

// Returns a copy, so the action can still run after the list has changed. The result is empty when
// the filter left no rows, so test it before calling.
std::function<void()> CanvasPaletteModel::highlightedAction() const
{
    if (m_highlight < 0 || m_highlight >= m_filtered.size())
        return {};
    return m_filtered[m_highlight].action;
}

// An index outside the filtered list leaves the highlight where it was.
void CanvasPaletteModel::setHighlight(int index)
{
    if (index >= 0 && index < m_filtered.size())
        m_highlight = index;
}

} // namespace tavora::mindmaps
