/*
 * Checks which palette commands buildCanvasPaletteCommands offers for a given selection and mode
 * state, and how CanvasPaletteModel filters them and moves the highlight. A recorder supplies the
 * callbacks and writes what ran into one list of texts, so a test can run a row's action and
 * compare the calls afterwards. The tests compare exact labels, row counts and a few fixed row
 * numbers, so a command added, renamed or moved has to be followed here.
 */
#include <gtest/gtest.h>

#include "canvas_palette_model.h"

namespace tavora::mindmaps {
namespace {

// Every action records what ran.
struct Ran {
    // The callbacks from actions() append here through a captured pointer, so a Ran has to stay in
    // place and outlive the command lists and models built from it.
    QStringList calls;
    CanvasPaletteActions actions()
    {
        CanvasPaletteActions a;
        // Makes a callback for the commands that take a node id. The inner lambda copies the name
        // pointer, which stays valid after this factory is gone because the names passed in are
        // string literals; deleteNode on "n1" records "delete:n1".
        const auto one = [this](const char* name) {
            return [this, name](const QString& id) {
                calls.append(QString::fromLatin1(name) + ":" + id);
            };
        };
        const auto none = [this](const char* name) {
            return [this, name] { calls.append(QString::fromLatin1(name)); };
        };
        a.addInDirection = [this](const QString& id, const QString& side) {
            calls.append("add:" + id + ":" + side);
        };
        a.duplicate = one("duplicate");
        a.toggleFold = one("fold");
        a.fitAll = none("fit");
        a.zoomBy = [this](double f) { calls.append("zoom:" + QString::number(f)); };
        a.toggleToolbar = one("toolbar");
        a.snapToolbar = one("snap");
        a.applyFormat = [this](const QString& id, const QString& attr) {
            calls.append("format:" + id + ":" + attr);
        };
        a.toggleFocusMode = none("focus");
        a.toggleTestMode = none("test");
        a.toggleLinkMode = none("link");
        a.addFloatingText = none("floating");
        a.undo = none("undo");
        a.redo = none("redo");
        a.enterEdit = one("edit");
        a.deleteNode = one("delete");
        a.copyNode = none("copy");
        return a;
    }
};

QStringList enabledLabels(const QList<CanvasPaletteCommand>& list)
{
    QStringList out;
    for (const auto& c : list)
        if (c.enabled())
            out.append(c.label);
    return out;
}

QStringList labels(const QList<CanvasPaletteCommand>& list)
{
    QStringList out;
    for (const auto& c : list)
        out.append(c.label);
    return out;
}

TEST(CanvasPalette, EnabledCommandsFollowTheSelection)
{
    Ran ran;
    const QList<CanvasOpenCommand> open = {
        {"Open set: Spanish", [&] { ran.calls.append("open"); }}};
    // These do not depend on a selected node and stay enabled in each case below. They complete
    // the 24 rows expected: 9 canvas commands here, 14 for a node and 1 open entry.
    const QStringList always = {"Fit all / recenter",
                                "Zoom in",
                                "Zoom out",
                                "Enable focus mode",
                                "Enable test mode",
                                "Link nodes",
                                "Add floating text",
                                "Undo",
                                "Redo",
                                "Open set: Spanish"};
    struct Case {
        const char* selected;
        QStringList disabled;
    };
    const QStringList nodeCommands = {"Add right child",
                                      "Add left child",
                                      "Add top child",
                                      "Add bottom child",
                                      "Duplicate node",
                                      "Fold / Unfold children",
                                      "Toggle format toolbar",
                                      "Snap toolbar to corner",
                                      "Bold",
                                      "Italic",
                                      "Underline",
                                      "Enter edit mode",
                                      "Delete node",
                                      "Copy node"};
    // With nothing selected the node commands are all off; the root can be neither duplicated nor
    // deleted; an ordinary node turns everything on.
    const std::vector<Case> cases = {
        {"", nodeCommands},
        {"root", {"Duplicate node", "Delete node"}},
        {"n1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        const auto list =
            buildCanvasPaletteCommands({.selectedNodeId = c.selected}, ran.actions(), open);
        ASSERT_EQ(list.size(), 24);
        EXPECT_EQ(list.last().category, "open");
        EXPECT_EQ(list.last().shortcut, "");
        QStringList expected;
        for (const auto& cmd : list)
            if (!c.disabled.contains(cmd.label))
                expected.append(cmd.label);
        EXPECT_EQ(enabledLabels(list), expected);
        // The expected labels were taken from the list, so a command missing altogether would go
        // unseen above; this loop catches it for the labels that must be there.
        for (const QString& label : always)
            EXPECT_TRUE(expected.contains(label)) << label.toStdString();
    }
    // Mode labels follow the modes; a missing switch disables its command.
    CanvasPaletteActions embedded = ran.actions();
    embedded.toggleLinkMode = nullptr;
    const auto modes = buildCanvasPaletteCommands(
        {.focusMode = true, .testMode = true, .linkMode = true}, embedded, {});
    EXPECT_EQ(modes.size(), 23);
    EXPECT_EQ(modes[14].label, "Disable focus mode");
    EXPECT_EQ(modes[15].label, "Disable test mode");
    EXPECT_EQ(modes[16].label, "Stop linking");
    // The label still tells the mode although the command can't run: the missing callback removes
    // the action, not the row.
    EXPECT_FALSE(modes[16].enabled());
}

TEST(CanvasPalette, QueriesFilterAndRowsRunTheirCommand)
{
    Ran ran;
    const QList<CanvasOpenCommand> open = {
        {"Open set: Spanish", [&] { ran.calls.append("open set"); }},
        {"Open mind map: create ideas", [&] { ran.calls.append("open map"); }}};
    const auto list = buildCanvasPaletteCommands({.selectedNodeId = "n1"}, ran.actions(), open);
    struct Case {
        const char* query;
        QStringList labels;
    };
    // The first query is trimmed and matched without case: it finds six rows by their category
    // "create" and the last one by its label. The second is found in the shortcuts, the third in
    // the open entries.
    const std::vector<Case> cases = {
        {"  CREATE ",
         {"Add right child", "Add left child", "Add top child", "Add bottom child",
          "Duplicate node", "Add floating text", "Open mind map: create ideas"}},
        {"ctrl+shift", {"Snap toolbar to corner", "Enable test mode", "Add floating text", "Redo"}},
        {"open", {"Open set: Spanish", "Open mind map: create ideas"}},
        {"zzz", {}},
    };
    CanvasPaletteModel model(list);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        // Moves off the first row, so that the check for 0 below shows setQuery resetting the
        // highlight.
        model.moveHighlight(+1);
        model.setQuery(QString::fromUtf8(c.query));
        EXPECT_EQ(labels(model.filtered()), c.labels);
        EXPECT_EQ(model.highlightIndex(), 0);
    }
    EXPECT_FALSE(model.highlightedAction()); // nothing matches: Enter runs nothing
    // From here the highlight rests on the first match after each query, and its action is called
    // without a test; an empty std::function would throw std::bad_function_call.
    model.setQuery("undo");
    model.highlightedAction()();
    model.setQuery("bold");
    model.highlightedAction()();
    model.setQuery("right");
    model.highlightedAction()();
    model.setQuery("spanish");
    model.highlightedAction()();
    EXPECT_EQ(ran.calls, (QStringList{"undo", "format:n1:b", "add:n1:right", "open set"}));
}

TEST(CanvasPalette, TheHighlightSkipsDisabledRowsWithoutWrapping)
{
    Ran ran;
    CanvasPaletteModel model(buildCanvasPaletteCommands({}, ran.actions(), {}));
    EXPECT_EQ(model.highlightIndex(), 0); // on a disabled row
    EXPECT_FALSE(model.highlightedAction());
    // Nothing is selected, so the rows before "Fit all / recenter" have no action, and one step
    // passes over all of them.
    model.moveHighlight(+1);
    EXPECT_EQ(model.filtered()[model.highlightIndex()].label, "Fit all / recenter");
    model.moveHighlight(-1);
    EXPECT_EQ(model.highlightIndex(), 0); // back over the disabled rows to the first
    model.moveHighlight(-1);
    EXPECT_EQ(model.highlightIndex(), 0);
    for (int i = 0; i < 40; ++i)
        model.moveHighlight(+1);
    EXPECT_EQ(model.highlightIndex(), 22); // the last row, disabled, and no wrap
    // Nothing enabled: the highlight stays.
    model.setQuery("bold");
    model.moveHighlight(+1);
    EXPECT_EQ(model.highlightIndex(), 0);
}

} // namespace
} // namespace tavora::mindmaps
