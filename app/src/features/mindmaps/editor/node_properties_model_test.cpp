/*
 * Runs the panel's model against a live MindMapService, without widgets. The editing tests type
 * through the edit calls, commit, and read back both the stored node and the undo count, which
 * tells whether a write happened and in how many steps. They start from the same sample map: "a"
 * has a partly bold label, notes and an emoji, while "b" has only a plain label. The remaining
 * tests are tables of inputs for grapheme counting, stored colours and slider sizes.
 */
#include <gtest/gtest.h>

#include "node_properties_model.h"

namespace tavora::mindmaps {
namespace {

using mindmap::MindMapData;
using mindmap::MindMapNode;
using mindmap::MindMapService;
using mindmap::NodeShape;

// "Hello world" with "world" bold, and a plain sibling.
MindMapData propertiesSampleMap()
{
    MindMapData map = MindMapData::withTitle(QStringLiteral("Plan"));
    MindMapNode a;
    a.id = "a";
    a.parentId = mindmap::kRootId;
    // Spans are half-open: in "Hello world" the w is at 6 and the text ends at 11, so {6, 11}
    // covers exactly "world".
    a.label = serializeLabel("Hello world", {{6, 11, {"b"}}});
    a.notes = "first";
    a.emoji = "\U0001F680";
    MindMapNode b;
    b.id = "b";
    b.parentId = mindmap::kRootId;
    b.label = "Plain";
    for (const MindMapNode& n : {a, b}) {
        // The tree link is stored on both sides, so the root's child list is filled here to match
        // the parentId set above.
        map.rootNode().childrenIds.append(n.id);
        map.insertNode(n);
    }
    return map;
}

TEST(NodePropertiesModel, GraphemesCountAsTheReaderSeesThem)
{
    struct Case {
        const char* name;
        QString text;
        int count;
        QString held; // the text held to two graphemes
    };
    const QString thumbsDark = QStringLiteral("\U0001F44D\U0001F3FF");
    const QString flag = QStringLiteral("\U0001F1EB\U0001F1F7");
    const QString family =
        QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
    const std::vector<Case> cases = {
        {"empty", "", 0, ""},
        {"plain letters", "abc", 3, "ab"},
        {"skin-toned emoji is one", thumbsDark, 1, thumbsDark},
        {"flag is one", flag, 1, flag},
        {"two flags fit", flag + flag, 2, flag + flag},
        {"three flags: the third goes", flag + flag + flag, 3, flag + flag},
        {"joined family is one", family, 1, family},
        {"accent combining mark", QStringLiteral("e\u0301x"), 2, QStringLiteral("e\u0301x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(graphemeCount(c.text), c.count);
        // Holding the emoji to its limit needs neither a service nor a node, so a model without
        // both is enough here.
        NodePropertiesModel model(nullptr, {});
        EXPECT_EQ(model.editEmoji(c.text), c.held);
    }
}

TEST(NodePropertiesModel, AFieldEditIsOneUndoStepAndKeepsTheLabelStyling)
{
    MindMapService service(propertiesSampleMap());
    NodePropertiesModel model(&service, "a");
    EXPECT_EQ(model.labelText(), "Hello world");

    // A typed word: many keystrokes, one step when the field is left.
    for (const char* typed : {"Hello world!", "Hello world!!", "Hello world!!!"})
        model.editLabel(QString::fromUtf8(typed));
    // Typing alone stays in the model. The service sees nothing until the commit, which is what
    // makes three edits a single undo step.
    EXPECT_EQ(service.undoCount(), 0);
    EXPECT_TRUE(model.commitLabel());
    EXPECT_EQ(service.undoCount(), 1);
    const QString stored = service.getNode("a")->label;
    EXPECT_EQ(displayTextOf(stored), "Hello world!!!");
    // As in the canvas's editor, typing at the end of a bold word goes on in bold.
    EXPECT_EQ(parseSpans(stored), (TextSpans{{6, 14, {"b"}}}));

    // Text typed before the bold word moves it along.
    model.editLabel("Oh Hello world!!!");
    EXPECT_TRUE(model.commitLabel());
    // "Oh " adds three characters in front, so the bold range 6 to 14 becomes 9 to 17 with its
    // length unchanged.
    EXPECT_EQ(parseSpans(service.getNode("a")->label), (TextSpans{{9, 17, {"b"}}}));

    // Leaving a field unchanged, or changed back, records nothing.
    const int steps = service.undoCount();
    // A successful commit also moves the field's base to the written value, so a second commit
    // finds no difference and returns false.
    EXPECT_FALSE(model.commitLabel());
    model.editNotes("firsts");
    // What counts is the text at commit time, not whether typing took place: "first" is what the
    // node already holds.
    model.editNotes("first");
    EXPECT_FALSE(model.commitNotes());
    EXPECT_EQ(service.undoCount(), steps);

    // Clearing the emoji stores an empty one.
    model.editEmoji("");
    EXPECT_TRUE(model.commitEmoji());
    EXPECT_EQ(service.getNode("a")->emoji, "");
    ASSERT_TRUE(service.undo());
    EXPECT_EQ(service.getNode("a")->emoji, "\U0001F680");
}

TEST(NodePropertiesModel, AnotherNodeTakesTypingToTheNodeItWasTypedFor)
{
    MindMapService service(propertiesSampleMap());
    NodePropertiesModel model(&service, "a");
    model.editNotes("typed for a");
    model.setNodeId("b");
    EXPECT_EQ(service.getNode("a")->notes, "typed for a");
    EXPECT_EQ(model.labelText(), "Plain");
    EXPECT_EQ(model.notesText(), "");
    model.editLabel("Plainer");
    EXPECT_TRUE(model.commitLabel());
    EXPECT_EQ(service.getNode("b")->label, "Plainer");

    // Undo shows the node's value again in a field without typing; typing stays.
    model.editNotes("half typed");
    // The latest step is the label of "b", so undo turns "Plainer" back into "Plain". The notes
    // written to "a" were an earlier step and stay.
    ASSERT_TRUE(service.undo());
    model.reload();
    EXPECT_EQ(model.labelText(), "Plain");
    EXPECT_EQ(model.notesText(), "half typed");

    service.deleteNode("b");
    model.reload();
    EXPECT_FALSE(model.node());
    // The notes still hold "half typed", but with the node deleted there is nowhere to write them,
    // so the commit reports false.
    EXPECT_FALSE(model.commitNotes());
}

TEST(NodePropertiesModel, ControlsWriteOnlyRealChanges)
{
    struct Case {
        const char* name;
        std::function<bool(NodePropertiesModel&)> act;
        bool writes;
    };
    const std::vector<Case> cases = {
        {"completed on", [](auto& m) { return m.setCompleted(true); }, true},
        {"completed already off", [](auto& m) { return m.setCompleted(false); }, false},
        {"same background", [](auto& m) { return m.setBackgroundColor("#FFFFFF"); }, false},
        {"new background", [](auto& m) { return m.setBackgroundColor("#FFCDD2"); }, true},
        {"new text colour", [](auto& m) { return m.setTextColor("#424242"); }, true},
        {"same font size", [](auto& m) { return m.setFontSize(14); }, false},
        {"shape", [](auto& m) { return m.setShape(NodeShape::cloud); }, true},
        {"empty tag", [](auto& m) { return m.addTag(""); }, false},
        {"spaces tag added as typed", [](auto& m) { return m.addTag("  "); }, true},
        {"missing tag removal", [](auto& m) { return m.removeTag("x"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh service for each case keeps the undo count at 0 or 1, so it can be checked
        // against the setter's return value.
        MindMapService service(propertiesSampleMap());
        NodePropertiesModel model(&service, "a");
        EXPECT_EQ(c.act(model), c.writes);
        EXPECT_EQ(service.undoCount(), c.writes ? 1 : 0);
    }
    MindMapService service(propertiesSampleMap());
    NodePropertiesModel model(&service, "a");
    EXPECT_TRUE(model.addTag("x"));
    EXPECT_FALSE(model.addTag("x"));
    EXPECT_EQ(service.getNode("a")->tags, QStringList{"x"});
    EXPECT_TRUE(model.setFontSize(40));
    // The size is held to the slider's range on writing too: 40 is stored as 24, the upper end.
    EXPECT_EQ(service.getNode("a")->style.fontSize, 24);
}

TEST(NodePropertiesModel, StoredValuesShownSafely)
{
    struct ColourCase {
        QString value;
        QRgb shown;
    };
    // Eight digits lose the last two, and three digits are not expanded but shown white. "#+12345"
    // has the right length with a sign in place of a digit, so a check of length alone would not
    // reject it.
    const std::vector<ColourCase> colours = {
        {"#FFCDD2", 0xFFFFCDD2}, {"#ffcdd2", 0xFFFFCDD2}, {"#FFCDD2AA", 0xFFFFCDD2},
        {"#FFF", 0xFFFFFFFF},    {"red", 0xFFFFFFFF},     {"#+12345", 0xFFFFFFFF},
        {"#GG0000", 0xFFFFFFFF}, {"", 0xFFFFFFFF},
    };
    for (const ColourCase& c : colours)
        EXPECT_EQ(storedColor(c.value), c.shown) << c.value.toStdString();
    // Lower-case text shows its colour but matches no swatch.
    EXPECT_FALSE(propertySwatches().contains("#ffcdd2"));
    EXPECT_EQ(propertySwatches().size(), 18);

    struct SizeCase {
        double stored;
        int slider;
    };
    // NaN and infinity give 14 instead of an end of the range, so infinity does not become 24 as
    // the finite 28 does.
    for (const SizeCase& c :
         std::vector<SizeCase>{{28, 24}, {3, 10}, {14.4, 14}, {std::nan(""), 14}, {INFINITY, 14}})
        EXPECT_EQ(fontSliderValue(c.stored), c.slider) << c.stored;
}

} // namespace
} // namespace tavora::mindmaps
