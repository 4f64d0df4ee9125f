// The mind-map editor page's behaviour without its widgets.

#include <gtest/gtest.h>

#include "mindmap_editor_state.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::mindmaps {
namespace {

using mindmap::MindMapData;

// Root "Cells" with children "Nucleus" (completed) and "Wall".
struct SmallMap {
    MindMapEditorState state{MindMapData::withTitle(u"Cells"_s)};
    QString nucleus;
    QString wall;

    SmallMap()
    {
        // The nodes are added through the state's own service after the state exists, so every
        // test that uses this map starts with steps to undo and changes to save.
        auto& service = state.service();
        // Only the ids are kept, not the returned nodes, so a test looks the node up afresh after
        // a delete or an undo.
        nucleus = service.addNode(u"Nucleus"_s, mindmap::kRootId, QString())->id;
        wall = service.addNode(u"Wall"_s, mindmap::kRootId, QString())->id;
        // One completed node out of three, the root included, is what the status bar test expects
        // to read as 33.3%.
        service.updateNode(nucleus, {.isCompleted = true});
    }
};

TEST(MindMapEditorState, OneSelectedNodeAndAMultiSelectionExcludeEachOther)
{
    // The last two operations differ only in the second argument of nodeAdded, and that argument
    // decides whether a multi-selection survives.
    enum class Op { select, selectNone, multi, emptyMulti, added, addedText };
    struct Case {
        const char* what;
        QList<Op> ops;
        bool selected;  // "Nucleus" is the selected node
        int multiCount; // size of the multi-selection
    };
    // There is one exception to the exclusion: a node added with false becomes the selected node
    // while the two multi-selected ones stay, which gives true and 2 together.
    const std::vector<Case> cases = {
        {"select", {Op::select}, true, 0},
        {"multi after select", {Op::select, Op::multi}, false, 2},
        {"select after multi", {Op::multi, Op::select}, true, 0},
        {"empty id clears both", {Op::multi, Op::selectNone}, false, 0},
        {"empty multi keeps the node", {Op::select, Op::emptyMulti}, true, 0},
        {"added node keeps the multi-selection", {Op::multi, Op::added}, true, 2},
        {"added text box clears it", {Op::multi, Op::addedText}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new map for each case, so that no selection carries over from the case before.
        SmallMap m;
        for (Op op : c.ops) {
            switch (op) {
            case Op::select:
                m.state.selectNode(m.nucleus);
                break;
            case Op::selectNone:
                m.state.selectNode(QString());
                break;
            case Op::multi:
                m.state.setMultiSelection({m.nucleus, m.wall});
                break;
            case Op::emptyMulti:
                m.state.setMultiSelection({});
                break;
            case Op::added:
                // The id is that of a node already in the map, as only the effect on the
                // selections is checked here.
                m.state.nodeAdded(m.nucleus, false);
                break;
            case Op::addedText:
                m.state.nodeAdded(m.nucleus, true);
                break;
            }
        }
        EXPECT_EQ(m.state.selectedNodeId(),
                  c.selected ? std::optional<QString>(m.nucleus) : std::nullopt);
        EXPECT_EQ(m.state.multiSelection().size(), c.multiCount);
        // Delete acts on either kind of selection, but connecting needs one selected node. After
        // "multi after select" the first is therefore enabled and the second is not.
        EXPECT_EQ(m.state.deleteEnabled(), c.selected || c.multiCount > 0);
        EXPECT_EQ(m.state.connectEnabled(), c.selected);
    }
}

TEST(MindMapEditorState, StatusBarShowsCountsCompletionAndTheVisibleLabel)
{
    SmallMap m;
    // The root counts as a node, so two added children make three.
    EXPECT_EQ(m.state.nodesText(), u"Nodes: 3"_s);
    EXPECT_EQ(m.state.connectionsText(), u"Connections: 0"_s);
    EXPECT_EQ(m.state.completionText(), u"Completion: 33.3%"_s);
    // With nothing selected there is no text at all, which differs from the bare "Selected: "
    // expected further down for a missing node.
    EXPECT_EQ(m.state.selectedText(), std::nullopt);

    m.state.service().createConnection(m.nucleus, m.wall);
    // This is how a styled label is stored: the visible text, a NUL, the marker SPANS: and then
    // the styling. Only the part before the NUL may reach the status bar.
    const QString rich = u"Wall"_s + QChar(u'\0') + u"SPANS:[{\"b\":1}]"_s;
    m.state.service().updateNode(m.wall, {.label = rich});
    m.state.selectNode(m.wall);
    EXPECT_EQ(m.state.connectionsText(), u"Connections: 1"_s);
    EXPECT_EQ(m.state.selectedText(), u"Selected: Wall"_s);

    // A selected node that is gone (undone) shows an empty label and no properties.
    m.state.toggleProperties();
    // Checked while an existing node is selected, so that the false below can only come from the
    // missing node and not from the toggle.
    EXPECT_TRUE(m.state.propertiesPanelVisible());
    m.state.selectNode(u"gone"_s);
    EXPECT_EQ(m.state.selectedText(), u"Selected: "_s);
    EXPECT_FALSE(m.state.propertiesPanelVisible());

    struct Label {
        QString stored;
        QString shown;
    };
    // The label is cut at the first NUL that the marker follows, so the second case keeps just "A"
    // although the marker comes twice. A NUL without the marker belongs to the text, and a marker
    // at the very start leaves nothing to show.
    const std::vector<Label> labels = {
        {u"Plain"_s, u"Plain"_s},
        {u"A"_s + QChar(u'\0') + u"SPANS:x"_s + QChar(u'\0') + u"SPANS:y"_s, u"A"_s},
        {u"NUL"_s + QChar(u'\0') + u"alone"_s, u"NUL"_s + QChar(u'\0') + u"alone"_s},
        {QChar(u'\0') + u"SPANS:"_s, QString()},
    };
    // The stored length tells which case failed: the four are 5, 17, 9 and 7 characters long.
    for (const Label& l : labels)
        EXPECT_EQ(MindMapEditorState::displayLabel(l.stored), l.shown) << l.stored.size();
}

TEST(MindMapEditorState, RenameTrimsAndAddNodeTakesAnyNonEmptyText)
{
    struct Case {
        QString typed;
        std::optional<QString> title; // none: unchanged, nothing to save
    };
    const std::vector<Case> cases = {
        {u"  Cell parts \t"_s, u"Cell parts"_s},
        {u"   "_s, std::nullopt},
        {QString(), std::nullopt},
        {u"Organelles"_s, u"Organelles"_s},
    };
    for (const Case& c : cases) {
        MindMapEditorState state(MindMapData::withTitle(u"Cells"_s));
        // The return value, the title and the unsaved flag have to agree: a refused name returns
        // false, leaves "Cells" in place and gives nothing to save.
        EXPECT_EQ(state.rename(c.typed), c.title.has_value());
        EXPECT_EQ(state.map().title, c.title.value_or(u"Cells"_s));
        EXPECT_EQ(state.hasUnsavedChanges(), c.title.has_value());
    }
    // Unlike rename, this check does not trim: a single space is enough to add a node, while a
    // title of spaces is refused.
    EXPECT_FALSE(MindMapEditorState::addsNode(QString()));
    EXPECT_TRUE(MindMapEditorState::addsNode(u" "_s));
}

TEST(MindMapEditorState, DeleteTakesTheSelectionButNeverTheRoot)
{
    SmallMap m;
    // The root: nothing changes, it stays selected.
    m.state.selectNode(mindmap::kRootId);
    // The canvas callback is left empty because deleting a single selected node goes through the
    // service and does not need it.
    EXPECT_FALSE(m.state.deleteSelection({}));
    EXPECT_EQ(m.state.selectedNodeId(), mindmap::kRootId);
    EXPECT_EQ(m.state.service().totalNodeCount(), 3);

    m.state.selectNode(m.wall);
    EXPECT_TRUE(m.state.deleteSelection({}));
    // The selection goes together with the node, so no id of a deleted node stays behind.
    EXPECT_EQ(m.state.selectedNodeId(), std::nullopt);
    EXPECT_EQ(m.state.service().getNode(m.wall), nullptr);

    // A multi-selection goes to the canvas, which records its own undo step.
    int canvasDeletes = 0;
    // Even a multi-selection of one node takes the canvas path, not the single-node path.
    m.state.setMultiSelection({m.nucleus});
    EXPECT_TRUE(m.state.deleteSelection([&] { ++canvasDeletes; }));
    EXPECT_EQ(canvasDeletes, 1);
    // The callback only counts, so it is the state itself that empties the multi-selection.
    EXPECT_TRUE(m.state.multiSelection().isEmpty());
    EXPECT_FALSE(m.state.deleteEnabled());
    EXPECT_FALSE(m.state.deleteSelection({}));
}

TEST(MindMapEditorState, UndoAndRedoFollowTheService)
{
    SmallMap m;
    EXPECT_TRUE(m.state.canUndo());
    EXPECT_FALSE(m.state.canRedo());
    // Takes back all that the fixture did, which leaves the root alone.
    while (m.state.canUndo())
        m.state.undo();
    EXPECT_EQ(m.state.service().totalNodeCount(), 1);
    EXPECT_TRUE(m.state.canRedo());
    EXPECT_FALSE(m.state.undo()); // nothing left: no change
    // One redo replays one step, the first added node, so the count goes from 1 to 2.
    EXPECT_TRUE(m.state.redo());
    EXPECT_EQ(m.state.service().totalNodeCount(), 2);
}

TEST(MindMapEditorState, CleanModeIsReadFromTheMapAndWrittenBack)
{
    struct Case {
        const char* what;
        Json metadata;
        bool on;
    };
    // Only a JSON true inside an object switches the mode on. The text "true" and metadata that is
    // an array both read as off, without an error.
    const std::vector<Case> cases = {
        {"flag on", Json{{"cleanMode", true}}, true},
        {"flag off", Json{{"cleanMode", false}}, false},
        {"missing", Json::object(), false},
        {"not a flag", Json{{"cleanMode", "true"}}, false},
        {"not an object", Json::array(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MindMapData map = MindMapData::withTitle(u"Cells"_s);
        // Set before the state is made, so it belongs to the map as read and does not count as a
        // change.
        map.metadata = c.metadata;
        MindMapEditorState state(std::move(map));
        EXPECT_EQ(state.cleanMode(), c.on);
        EXPECT_FALSE(state.hasUnsavedChanges());
        const int undoSteps = state.service().undoCount();
        state.toggleCleanMode();
        EXPECT_EQ(state.cleanMode(), !c.on);
        // In the array case this also shows that the toggle leaves an object behind, because the
        // key could not be read back from an array.
        EXPECT_EQ(state.map().metadata.value("cleanMode", Json()), Json(!c.on));
        EXPECT_EQ(state.service().undoCount(), undoSteps); // no undo step
        // The change has to be saved although it adds no undo step, so unsaved changes cannot be
        // told from the undo count alone.
        EXPECT_TRUE(state.hasUnsavedChanges());
    }
}

TEST(MindMapEditorState, TheTutorialNeedsAShortestSideOf600)
{
    struct Case {
        std::optional<QSizeF> screen;
        bool room;
    };
    // The shorter side decides and 600 itself is enough: 599 x 1200 fails on its width and 1200 x
    // 599 on its height. An unknown screen and a default QSizeF, which is -1 x -1, have no room
    // either.
    const std::vector<Case> cases = {
        {QSizeF(599, 1200), false}, {QSizeF(1200, 599), false}, {QSizeF(600, 600), true},
        {QSizeF(1920, 1080), true}, {std::nullopt, false},      {QSizeF(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MindMapEditorState::hasRoomForInteractiveTutorial(c.screen), c.room);
}

TEST(MindMapEditorState, SavesAreDueOnlyAfterChangesAndStopWhenTheStoredMapIsNewer)
{
    SmallMap m;
    MindMapEditorState& s = m.state;
    // The edits made before opening count as the map as read.
    MindMapEditorState fresh(MindMapData::withTitle(u"Idle"_s));
    EXPECT_FALSE(fresh.autosaveDue());

    const Timestamp t1 = Timestamp::fromParts(2026, 3, 1, 10, 0);
    // The fixture made its edits after the state was created, so they are due at once.
    EXPECT_TRUE(s.autosaveDue());
    // The returned point marks what this save covers and has to be handed back to finishSave.
    // Beginning a save also stamps the map with the given time.
    auto point = s.beginSave(t1);
    EXPECT_EQ(s.map().modifiedAt, t1);
    EXPECT_FALSE(s.autosaveDue()); // one save at a time
    // An edit made while the save is in flight stays to be saved.
    s.service().addNode(u"Late"_s, mindmap::kRootId, QString());
    s.finishSave(point, MindmapSaveOutcome::saved);
    EXPECT_TRUE(s.autosaveDue());
    point = s.beginSave(t1);
    s.finishSave(point, MindmapSaveOutcome::saved);
    EXPECT_FALSE(s.autosaveDue());

    // A failed save is tried again at the next tick.
    s.rename(u"Cell parts"_s);
    point = s.beginSave(t1);
    s.finishSave(point, MindmapSaveOutcome::failed);
    EXPECT_TRUE(s.autosaveDue());

    // Newer elsewhere: no more automatic saves until the user keeps this map.
    point = s.beginSave(t1);
    s.finishSave(point, MindmapSaveOutcome::newerElsewhere);
    EXPECT_TRUE(s.hasConflict());
    EXPECT_FALSE(s.autosaveDue());
    EXPECT_FALSE(s.overwriteNext());
    // Keeping this map does two things: it lets automatic saves run again and it marks the next
    // save as one that overwrites the newer stored map.
    s.keepMine();
    EXPECT_TRUE(s.autosaveDue());
    EXPECT_TRUE(s.overwriteNext());
    point = s.beginSave(t1);
    s.finishSave(point, MindmapSaveOutcome::saved);
    EXPECT_FALSE(s.overwriteNext()); // once written, later saves are checked again

    // Loading theirs starts over from the stored map; a save of the old one in flight then
    // says nothing about it.
    s.toggleCleanMode();
    point = s.beginSave(t1);
    MindMapData theirs = MindMapData::withTitle(u"Theirs"_s);
    theirs.metadata = Json{{"cleanMode", true}};
    // Selected only to show that replacing the map drops a selection made in the old one.
    s.selectNode(m.wall);
    s.replaceMap(std::move(theirs));
    EXPECT_EQ(s.map().title, u"Theirs"_s);
    EXPECT_TRUE(s.cleanMode());
    EXPECT_EQ(s.selectedNodeId(), std::nullopt);
    EXPECT_FALSE(s.hasUnsavedChanges());
    // The point belongs to the replaced map, so its late result is ignored. Otherwise the map just
    // loaded would be reported as in conflict.
    s.finishSave(point, MindmapSaveOutcome::newerElsewhere);
    EXPECT_FALSE(s.hasConflict());
    EXPECT_FALSE(s.autosaveDue());
}

} // namespace
} // namespace tavora::mindmaps
