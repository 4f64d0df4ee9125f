// The editor's link, focus and test modes without widgets.

#include <gtest/gtest.h>

#include "editor_modes_look.h"
#include "mindmap_editor_state.h"
#include "src/features/mindmaps/canvas/rich_label.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::mindmaps {
namespace {

using mindmap::ConnectionArrowStyle;
using mindmap::ConnectionLinePattern;
using mindmap::MindMapData;

// Root "Cell" -> "Organelles" -> {"Nucleus", "Ribosome" -> "rRNA"}, and a leaf "Wall".
struct Branches {
    MindMapEditorState state{MindMapData::withTitle(u"Cell"_s)};
    QString organelles, nucleus, ribosome, rrna, wall;

    Branches()
    {
        // Parents are added before their children because addNode takes the parent's id. The ids
        // are kept in members, so the tests can name nodes without searching for them.
        auto& s = state.service();
        organelles = s.addNode(u"Organelles"_s, mindmap::kRootId, QString())->id;
        nucleus = s.addNode(u"Nucleus"_s, organelles, QString())->id;
        ribosome = s.addNode(u"Ribosome"_s, organelles, QString())->id;
        rrna = s.addNode(u"rRNA"_s, ribosome, QString())->id;
        wall = s.addNode(u"Wall"_s, mindmap::kRootId, QString())->id;
    }
};

TEST(EditorModes, FocusAndTestPickOutTheSelectedBranch)
{
    Branches m;
    struct Case {
        const char* what;
        bool focus, test;
        QString selected; // empty: none
        std::optional<QSet<QString>> focused;
        std::optional<QStringList> tested;
    };
    // Focus and test mode pick the same set of nodes, while the list of nodes to answer exists in
    // test mode only and holds direct children, so "rRNA" is in the set but not in the list. For a
    // node that has gone, the set still holds its id but the list is none.
    const std::vector<Case> cases = {
        {"modes off", false, false, m.organelles, std::nullopt, std::nullopt},
        {"focus without a selection", true, false, {}, std::nullopt, std::nullopt},
        {"focus on a branch", true, false, m.organelles,
         QSet<QString>{m.organelles, m.nucleus, m.ribosome, m.rrna}, std::nullopt},
        {"test on a branch: its children in order", false, true, m.organelles,
         QSet<QString>{m.organelles, m.nucleus, m.ribosome, m.rrna},
         QStringList{m.nucleus, m.ribosome}},
        {"test on a leaf hides nothing", false, true, m.wall, QSet<QString>{m.wall}, QStringList{}},
        {"test without a selection", false, true, {}, std::nullopt, std::nullopt},
        {"a selected node that has gone", true, true, u"gone"_s, QSet<QString>{u"gone"_s},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // link is not named here and keeps its default of false.
        const EditorModes modes{.focus = c.focus, .test = c.test};
        // Turns the table's empty string into a true "nothing selected".
        const std::optional<QString> selected =
            c.selected.isEmpty() ? std::nullopt : std::optional<QString>(c.selected);
        EXPECT_EQ(focusedNodeIds(m.state.map(), selected, modes), c.focused);
        EXPECT_EQ(testNodeIds(m.state.map(), selected, modes), c.tested);
    }
}

TEST(EditorModes, ABranchThatLoopsBackEndsTheWalk)
{
    Branches m;
    MindMapData map = m.state.map();
    // A hostile document: the grandchild lists the branch's top as its child again.
    mindmap::MindMapNode* rrna = map.node(m.rrna);
    ASSERT_TRUE(rrna);
    // The loop is built directly in the local map, so it does not depend on the service accepting
    // such a child.
    rrna->childrenIds.append(m.organelles);
    const auto focused = focusedNodeIds(map, m.organelles, EditorModes{.focus = true});
    ASSERT_TRUE(focused);
    // The walk meets "Organelles" again below "rRNA" and skips it, leaving the four nodes of the
    // branch. Without the visited check this test would not end.
    EXPECT_EQ(focused->size(), 4);
}

TEST(EditorModes, AnswersVerifyTrimmedAndIgnoringCase)
{
    struct Case {
        QString answer, label;
        bool correct;
    };
    // Case and outer white space, line breaks included, are ignored on both sides. The last two
    // cases show that an empty answer is wrong for a named node but matches an empty label.
    const std::vector<Case> cases = {
        {u"Nucleus"_s, u"Nucleus"_s, true},
        {u"  nUCLEUS \n"_s, u"Nucleus"_s, true},
        {u"nucleus"_s, u" Nucleus  "_s, true},
        {u"cell wall"_s, u"Cell Wall"_s, true},
        {u"cell  wall"_s, u"Cell Wall"_s, false}, // inner spaces count
        {u"Nucleolus"_s, u"Nucleus"_s, false},
        {QString(), u"Nucleus"_s, false},
        {QString(), QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString() + " / " + c.label.toStdString());
        EXPECT_EQ(answerMatches(c.answer, c.label), c.correct);
    }
}

TEST(EditorModes, VerifyRowsShowVisibleLabelsAndMissingAnswers)
{
    Branches m;
    // A label with rich-text data after the marker verifies against its visible text only.
    m.state.service().updateNode(m.nucleus,
                                 {.label = u"Nucleus"_s + QChar(0) + u"SPANS:[{\"bold\":true}]"_s});
    // Covers both ways of having no answer: "Ribosome" has an empty one stored, and the id "gone"
    // has no entry at all. Both rows read "(no answer)".
    const QHash<QString, QString> answers{{m.nucleus, u" nucleus"_s}, {m.ribosome, QString()}};
    const QList<VerifyRow> rows =
        verifyRows(m.state.map(), {m.nucleus, m.ribosome, u"gone"_s}, answers);
    // An assertion rather than an expectation, because the lines below index into the list.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].label, u"Nucleus"_s);
    // The row shows the answer as typed, leading space included; trimming happens only in the
    // comparison, which still finds it correct.
    EXPECT_EQ(rows[0].answer, u" nucleus"_s);
    EXPECT_TRUE(rows[0].correct);
    EXPECT_EQ(rows[1].answer, u"(no answer)"_s);
    EXPECT_FALSE(rows[1].correct);
    // With no node to take a label from, the row falls back to the id.
    EXPECT_EQ(rows[2].label, u"gone"_s);
    EXPECT_EQ(rows[2].answer, u"(no answer)"_s);
}

TEST(EditorModes, ColourTexts)
{
    struct Case {
        QString text;
        QRgb colour;
    };
    // Six digits become opaque and eight keep their own alpha. The grey results come from two
    // checks: "#12345" and "##123456" have the wrong length once one "#" is removed, while
    // "#GGGGGG" has the right length but does not parse as hex.
    const std::vector<Case> cases = {
        {u"#F44336"_s, 0xFFF44336},       {u"4CAF50"_s, 0xFF4CAF50},
        {u"#80112233"_s, 0x80112233},     {u"#999999"_s, 0xFF999999},
        {u"#12345"_s, kUnreadableColour}, {u"#GGGGGG"_s, kUnreadableColour},
        {QString(), kUnreadableColour},   {u"##123456"_s, kUnreadableColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(hexToColor(c.text), c.colour);
    }
    // The default must stay out of the swatches, so that it can be told apart from a picked
    // colour.
    EXPECT_FALSE(connectionSwatches().contains(kDefaultConnectionColour));
}

TEST(EditorModes, LinkModeFirstTapPicksTheSourceAndOffForgetsIt)
{
    Branches m;
    MindMapEditorState& s = m.state;
    // With link mode off, a tap is reported as ignored and leaves no source behind for later.
    EXPECT_EQ(s.handleLinkNodeTap(m.nucleus), MindMapEditorState::LinkTap::ignored);
    EXPECT_FALSE(s.linkSource());

    s.toggleLinkMode();
    EXPECT_FALSE(s.linkSource()); // "Connect" does not make the selected node the source
    EXPECT_EQ(s.handleLinkNodeTap(m.nucleus), MindMapEditorState::LinkTap::sourcePicked);
    EXPECT_EQ(s.linkSource(), m.nucleus);
    EXPECT_EQ(s.selectedNodeId(), m.nucleus);
    // Tapping the source again does not link the node to itself, and it does not drop the source,
    // so the next tap on another node is still a target.
    EXPECT_EQ(s.handleLinkNodeTap(m.nucleus), MindMapEditorState::LinkTap::ignored);
    EXPECT_EQ(s.handleLinkNodeTap(m.wall), MindMapEditorState::LinkTap::targetPicked);

    // Switching off halfway, with a source picked and a target tapped but no link made, must clear
    // the source.
    s.toggleLinkMode();
    EXPECT_FALSE(s.linkMode());
    EXPECT_FALSE(s.linkSource());
    s.toggleLinkMode();
    EXPECT_FALSE(s.linkSource()); // on again: no source
}

TEST(EditorModes, CreatingALinkSelectsTheTargetAndEndsLinkMode)
{
    struct Case {
        const char* what;
        bool existsSameWay, existsOtherWay, targetGone;
        int connectionsAfter;
        bool created;
    };
    // Direction matters. The link under test runs from "Nucleus" to "Wall": an equal line is
    // reused, so the count stays 1, while a line from "Wall" to "Nucleus" is a different one and
    // the count becomes 2.
    const std::vector<Case> cases = {
        {"new line", false, false, false, 1, true},
        {"same direction exists: nothing added", true, false, false, 1, true},
        {"reverse direction exists: a second line", false, true, false, 2, true},
        {"target gone: refused, mode stays", false, false, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh fixture for each case, so the connection count starts at zero and no mode
        // carries over.
        Branches m;
        MindMapEditorState& s = m.state;
        if (c.existsSameWay)
            s.service().createConnection(m.nucleus, m.wall);
        if (c.existsOtherWay)
            s.service().createConnection(m.wall, m.nucleus);
        const QString target = c.targetGone ? u"gone"_s : m.wall;
        s.toggleLinkMode();
        // Picks the source; without it createLinkTo returns false before it reaches the service.
        s.handleLinkNodeTap(m.nucleus);
        EXPECT_EQ(s.createLinkTo(target, u"#E91E63"_s, ConnectionArrowStyle::forward,
                                 ConnectionLinePattern::dashed),
                  c.created);
        EXPECT_EQ(s.service().totalConnectionCount(), c.connectionsAfter);
        if (c.created) {
            EXPECT_FALSE(s.linkMode());
            EXPECT_FALSE(s.linkSource());
            EXPECT_EQ(s.selectedNodeId(), target);
        } else {
            // After a refusal the source is still set, so the user can tap another target straight
            // away.
            EXPECT_TRUE(s.linkMode());
            EXPECT_EQ(s.linkSource(), m.nucleus);
        }
    }
    // The table checks counts and modes. This part makes a single line on a new fixture and checks
    // that colour, arrow and pattern reach the stored connection.
    Branches m;
    m.state.toggleLinkMode();
    m.state.handleLinkNodeTap(m.nucleus);
    m.state.createLinkTo(m.wall, u"#E91E63"_s, ConnectionArrowStyle::forward,
                         ConnectionLinePattern::dashed);
    // front() is the new line because the fixture starts without connections.
    const mindmap::NodeConnection& line = m.state.map().connections.front();
    EXPECT_EQ(line.color, u"#E91E63"_s);
    EXPECT_EQ(line.arrowStyle, ConnectionArrowStyle::forward);
    EXPECT_EQ(line.linePattern, ConnectionLinePattern::dashed);
}

TEST(EditorModes, TestAnswersLiveUntilTestModeGoesOff)
{
    Branches m;
    MindMapEditorState& s = m.state;
    // Test mode is off, so the answer is dropped, not kept for when it goes on.
    s.storeTestAnswer(m.nucleus, u"x"_s);
    EXPECT_TRUE(s.testAnswers().isEmpty()); // only while testing

    EXPECT_TRUE(s.toggleTestMode());
    s.selectNode(m.organelles);
    s.storeTestAnswer(m.nucleus, u" Nucleus "_s);
    s.storeTestAnswer(m.ribosome, QString()); // stored as typed, empty too
    EXPECT_EQ(s.testAnswers().value(m.nucleus), u" Nucleus "_s);
    // contains() is needed here: value() returns an empty string for a stored empty answer and for
    // a missing one alike.
    EXPECT_TRUE(s.testAnswers().contains(m.ribosome));
    // Answers are keyed by node id and not tied to the selection, so both remain while the list of
    // nodes to answer moves on to the child of "Ribosome".
    s.selectNode(m.ribosome); // another node keeps the answers
    EXPECT_EQ(s.testAnswers().size(), 2);
    EXPECT_EQ(s.testNodeIds(), QStringList{m.rrna});

    EXPECT_FALSE(s.toggleTestMode());
    EXPECT_TRUE(s.testAnswers().isEmpty());
    // The selection is still there; the list is none because the mode is off.
    EXPECT_FALSE(s.testNodeIds());
    // Switching on again checks that the answers were really cleared, not just hidden while the
    // mode was off.
    EXPECT_TRUE(s.toggleTestMode());
    EXPECT_TRUE(s.testAnswers().isEmpty());
}

} // namespace
} // namespace tavora::mindmaps
