/*
 * Tests what a line's menu can do, first on the data alone and then through a shown canvas. The
 * data tests build a service from linkedMap(), call ConnectionActions and compare the map and the
 * undo count. The canvas tests send a right click to a map point, wait for the menu or dialog, act
 * on it, wait for the redrawn lines and then read the stored map. So they check both what is
 * stored and what is drawn.
 */
#include "connection_actions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

#include "canvas_viewport.h"
#include "connection_menu.h"
#include "connection_visuals.h"
#include "mindmap_canvas.h"

namespace tavora::mindmaps {
namespace {

using mindmap::ConnectionArrowStyle;
using mindmap::ConnectionLinePattern;
using mindmap::MindMapData;
using mindmap::MindMapNode;
using mindmap::MindMapService;

// Upper limit in milliseconds; a wait ends as soon as its condition holds, so a passing test does
// not spend it.
constexpr int kDeadlineMs = 60'000;

// root (0, 0) with "a" on the right at (300, 0) and "b" below at (0, 300); a dashed free
// connection "k" from "a" to "b".
MindMapData linkedMap()
{
    MindMapData map = MindMapData::withTitle(QStringLiteral("Plan"));
    map.rootNode().xPosition = 0;
    map.rootNode().yPosition = 0;
    // Links the node both ways, by its parentId and in the root's childrenIds, and gives the side
    // as the node's notes. The order of the two calls below makes "a" the first child.
    const auto add = [&](const QString& id, const QString& side, QPointF at) {
        MindMapNode node;
        node.id = id;
        node.parentId = mindmap::kRootId;
        node.label = id;
        node.notes = side;
        node.xPosition = at.x();
        node.yPosition = at.y();
        map.rootNode().childrenIds.append(id);
        map.insertNode(node);
    };
    add("a", "right", {300, 0});
    add("b", "bottom", {0, 300});
    // No colour or label is given, so the tests below see the defaults: "#999999" and an empty
    // label.
    map.connections.append(mindmap::NodeConnection({.id = "k",
                                                    .sourceNodeId = "a",
                                                    .targetNodeId = "b",
                                                    .arrowStyle = ConnectionArrowStyle::backward,
                                                    .linePattern = ConnectionLinePattern::dashed}));
    return map;
}

// A tree line is known by its two ends, a free connection by its own id. The stale line names an
// id that linkedMap() does not have, so usesTreeMenu() holds for it while hasTreeIds() does not,
// and nothing can be changed through it.
const LineRef kTreeLine{.isTree = true, .parentId = mindmap::kRootId, .childId = "a"};
const LineRef kFreeLine{.isTree = false, .connectionId = "k"};
const LineRef kStaleLine{.isTree = false, .connectionId = "gone"};

TEST(ConnectionActions, DialogsStartFromTheLine)
{
    struct Case {
        const char* name;
        std::function<void(MindMapService&)> setup;
        LineRef line;
        std::optional<TransformChoice> transform;
        std::optional<QString> colour;
    };
    const std::vector<Case> cases = {
        {"tree line without a style",
         {},
         kTreeLine,
         TransformChoice{ConnectionArrowStyle::none, ConnectionLinePattern::solid},
         "#999999"},
        {"tree line whose arrow names nothing: the forward head it is drawn with",
         [](MindMapService& s) {
             Json metadata = s.data().metadata;
             metadata["treeLinkStyles"] = {
                 {"root->a", {{"arrowStyle", "up"}, {"color", "#ABCDEF"}}}};
             s.setMetadataValue("treeLinkStyles", metadata["treeLinkStyles"]);
         },
         kTreeLine, TransformChoice{ConnectionArrowStyle::forward, ConnectionLinePattern::solid},
         "#ABCDEF"},
        {"free connection",
         {},
         kFreeLine,
         TransformChoice{ConnectionArrowStyle::backward, ConnectionLinePattern::dashed},
         "#999999"},
        {"connection gone: nothing to transform", {}, kStaleLine, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        MindMapService service(linkedMap());
        if (c.setup)
            c.setup(service);
        ConnectionActions actions(service);
        // TransformChoice compares its label too, so these cases also expect an empty one. Two
        // empty optionals are equal, which is how the stale line passes.
        EXPECT_EQ(actions.transformChoice(c.line), c.transform) << c.name;
        EXPECT_EQ(actions.colourText(c.line), c.colour) << c.name;
    }
}

TEST(ConnectionActions, ChangesAreOneUndoStepEach)
{
    struct Case {
        const char* name;
        std::function<bool(ConnectionActions&)> act;
        std::function<bool(const MindMapService&)> changed;
        // Undo steps the act should record; the label case changes two lines and so sets 2.
        int steps = 1;
    };
    const auto treeStyle = [](const MindMapService& s) { return s.getTreeLinkStyle("root", "a"); };
    const std::vector<Case> cases = {
        {"tree transform stores both names",
         [](ConnectionActions& a) {
             return a.applyTransform(kTreeLine,
                                     {ConnectionArrowStyle::none, ConnectionLinePattern::dotted});
         },
         [&](const MindMapService& s) {
             return treeStyle(s)["arrowStyle"] == "none" && treeStyle(s)["linePattern"] == "dotted";
         }},
        {"tree colour", [](ConnectionActions& a) { return a.applyColour(kTreeLine, "#80112233"); },
         [&](const MindMapService& s) { return treeStyle(s)["color"] == "#80112233"; }},
        {"tree remove hides it", [](ConnectionActions& a) { return a.remove(kTreeLine); },
         [](const MindMapService& s) {
             // Hiding concerns the drawn line only: "a" keeps its parent.
             return s.getHiddenTreeConnections() == QStringList{"root->a"} &&
                    s.getNode("a")->parentId == mindmap::kRootId;
         }},
        {"free transform",
         [](ConnectionActions& a) {
             return a.applyTransform(kFreeLine,
                                     {ConnectionArrowStyle::both, ConnectionLinePattern::solid});
         },
         [](const MindMapService& s) {
             const auto& k = s.data().connections[0];
             return k.arrowStyle == ConnectionArrowStyle::both && !k.isDashed;
         }},
        {"labels: one plain line, on either kind",
         [](ConnectionActions& a) {
             return a.applyTransform(kFreeLine, {ConnectionArrowStyle::forward,
                                                 ConnectionLinePattern::dashed, " causes\n it "}) &&
                    a.applyTransform(kTreeLine, {ConnectionArrowStyle::none,
                                                 ConnectionLinePattern::solid, "part of"});
         },
         [&](const MindMapService& s) {
             return s.data().connections[0].label == "causes it" &&
                    s.data().connections[0].isDashed && treeStyle(s)["label"] == "part of";
         },
         2},
        {"free colour, any case of transparent",
         [](ConnectionActions& a) { return a.applyColour(kFreeLine, "TransParent"); },
         [](const MindMapService& s) { return s.data().connections[0].color == "TransParent"; }},
        {"free remove deletes it", [](ConnectionActions& a) { return a.remove(kFreeLine); },
         [](const MindMapService& s) { return s.data().connections.isEmpty(); }},
    };
    for (const Case& c : cases) {
        MindMapService service(linkedMap());
        // A copy taken before the act, to show that undoing the counted steps restores the whole
        // map and not just the field that was changed.
        const MindMapData before = service.data();
        ConnectionActions actions(service);
        ASSERT_TRUE(c.act(actions)) << c.name;
        EXPECT_TRUE(c.changed(service)) << c.name;
        EXPECT_EQ(service.undoCount(), c.steps) << c.name;
        for (int i = 0; i < c.steps; ++i)
            ASSERT_TRUE(service.undo()) << c.name;
        EXPECT_EQ(service.data(), before) << c.name;
    }
}

TEST(ConnectionActions, OnlyColoursAreStored)
{
    struct Case {
        const char* text;
        bool accepted;
    };
    // Among the refused texts "#12345" and "#1234567" have the wrong length, "#12345G" and
    // "#+12345" the right length but a wrong character, and "#2196F3 " a trailing space, which is
    // not trimmed.
    const std::vector<Case> cases = {
        {"#2196F3", true},      {"#ff2196f3", true}, {"transparent", true}, {"TRANSPARENT", true},
        {"red", false},         {"#12345", false},   {"#1234567", false},   {"#12345G", false},
        {"2196F3", false},      {"#2196F3 ", false}, {"", false},           {"#+12345", false},
        {"<b>#fff</b>", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isAcceptedColourText(QString::fromUtf8(c.text)), c.accepted) << c.text;
        MindMapService service(linkedMap());
        ConnectionActions actions(service);
        EXPECT_EQ(actions.applyColour(kFreeLine, QString::fromUtf8(c.text)), c.accepted) << c.text;
        EXPECT_EQ(actions.applyColour(kTreeLine, QString::fromUtf8(c.text)), c.accepted) << c.text;
        // An accepted text is applied to the free line and to the tree line, one step each; a
        // refused one leaves the history empty.
        EXPECT_EQ(service.undoCount(), c.accepted ? 2 : 0) << c.text;
    }
    LinkColourDialog dialog(QStringLiteral("#999999"), nullptr);
    EXPECT_TRUE(dialog.applyButton()->isEnabled());
    dialog.field()->setText(QStringLiteral("blue"));
    EXPECT_FALSE(dialog.applyButton()->isEnabled());
    dialog.field()->setText(QStringLiteral("#0000FF"));
    EXPECT_TRUE(dialog.applyButton()->isEnabled());
}

TEST(ConnectionActions, StaleLinesChangeNothing)
{
    MindMapService service(linkedMap());
    ConnectionActions actions(service);
    EXPECT_FALSE(actions.applyTransform(kStaleLine, {}));
    EXPECT_FALSE(actions.applyColour(kStaleLine, "#000000"));
    EXPECT_FALSE(actions.remove(kStaleLine));
    EXPECT_EQ(service.undoCount(), 0);
}

TEST(ConnectionActions, ADeletedEndTakesItsConnectionAndUndoBringsItBack)
{
    MindMapService service(linkedMap());
    ConnectionVisuals visuals;
    // The visuals are computed on call and do not follow the service here, so each change to the
    // map needs a rebuild before they are read.
    const auto rebuild = [&] { visuals.rebuild(service, walkDrawnTree(service.data()), {}); };
    rebuild();
    ASSERT_EQ(visuals.connectionVisuals().size(), 1u);
    ASSERT_TRUE(service.deleteNode("b"));
    rebuild();
    EXPECT_TRUE(service.data().connections.isEmpty());
    EXPECT_TRUE(visuals.connectionVisuals().empty());
    // One undo brings back both the node and "k", which ended at it.
    ASSERT_TRUE(service.undo());
    rebuild();
    ASSERT_EQ(visuals.connectionVisuals().size(), 1u);
    EXPECT_EQ(visuals.connectionVisuals()[0].connectionId, "k");
}

// qWaitFor runs the event loop between its tests, which lets the canvas open menus and redraw
// meanwhile. The bool() lets a predicate return a pointer, such as the menu entry it waits for.
template <typename Predicate>
bool waitFor(Predicate holds)
{
    return QTest::qWaitFor([&] { return bool(holds()); }, kDeadlineMs);
}

// The canvas is built on the service, so the service is declared first: members are built in this
// order and destroyed in reverse.
struct MenuFixture {
    MindMapService service{linkedMap()};
    MindMapCanvas canvas{service};
    MenuFixture()
    {
        canvas.resize(900, 700);
        canvas.show();
        // EXPECT and not ASSERT, because a fatal assertion returns from the function in a way that
        // a constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&canvas, 60000));
        canvas.refresh();
    }
    // From map point to canvas point to viewport pixel; toPoint() rounds to whole pixels, so a
    // click may lie a little off the point asked for.
    QPoint at(QPointF map) const { return canvas.viewportPointOf(mapToCanvas(map)).toPoint(); }
    // Sent to the viewport and not to the canvas, since the position is in viewport coordinates;
    // sendEvent delivers it before it returns.
    void rightClick(QPointF map)
    {
        const QPoint pos = at(map);
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, canvas.viewport()->mapToGlobal(pos));
        QApplication::sendEvent(canvas.viewport(), &event);
    }
    // Null while there is no menu or none of its entries has this text, so it can serve as the
    // condition of a wait.
    QAction* entry(const QString& text) const
    {
        QMenu* menu = canvas.connectionMenu()->menu();
        if (!menu)
            return nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
};

TEST(ConnectionMenuOnCanvas, RightClickOnAFreeConnectionAndDelete)
{
    MenuFixture f;
    // The free connection runs from a's bottom-left towards b; its middle lies near (150, 150).
    ASSERT_EQ(f.canvas.connections().connectionVisuals().size(), 1u);
    // The path is in canvas coordinates while rightClick() takes map ones, hence the half plane
    // taken off the midpoint. The middle is measured along the length of the curve.
    const FlatCurve curve(f.canvas.connections().connectionVisuals()[0].path);
    const QPointF middle = curve.pointAt(curve.length() / 2) - QPointF(kCanvasHalf, kCanvasHalf);
    // Four map units below the middle of the line: a near click has to count as a hit.
    f.rightClick(middle + QPointF(0, 4));
    ASSERT_TRUE(waitFor([&] { return f.entry(kDeleteEntry); }));
    EXPECT_TRUE(f.entry(kTransformEntry));
    EXPECT_TRUE(f.entry(kColourEntry));
    f.entry(kDeleteEntry)->trigger();
    ASSERT_TRUE(
        waitFor([&] { return qobject_cast<QMessageBox*>(f.canvas.connectionMenu()->dialog()); }));
    auto* box = qobject_cast<QMessageBox*>(f.canvas.connectionMenu()->dialog());
    EXPECT_EQ(box->windowTitle(), "Remove link?");
    EXPECT_EQ(box->text(), "Do you want to remove this connection?");
    QAbstractButton* remove = nullptr;
    for (QAbstractButton* button : box->buttons())
        if (button->text() == "Remove")
            remove = button;
    ASSERT_TRUE(remove);
    remove->click();
    // Waits for the drawing to lose the line before the stored map is read; after the undo below
    // it waits for the line to come back.
    ASSERT_TRUE(waitFor([&] { return f.canvas.connections().connectionVisuals().empty(); }));
    EXPECT_TRUE(f.service.data().connections.isEmpty());
    ASSERT_TRUE(f.service.undo());
    ASSERT_TRUE(waitFor([&] { return f.canvas.connections().connectionVisuals().size() == 1; }));
}

TEST(ConnectionMenuOnCanvas, TreeLineTransformPreselectsAndSaves)
{
    MenuFixture f;
    // The line root -> a runs level from x 75 to x 225.
    f.rightClick({150, 6});
    ASSERT_TRUE(waitFor([&] { return f.entry(kTransformEntry); }));
    f.entry(kTransformEntry)->trigger();
    ASSERT_TRUE(waitFor(
        [&] { return qobject_cast<TransformLinkDialog*>(f.canvas.connectionMenu()->dialog()); }));
    auto* dialog = qobject_cast<TransformLinkDialog*>(f.canvas.connectionMenu()->dialog());
    EXPECT_EQ(dialog->windowTitle(), "Transform link");
    EXPECT_EQ(dialog->arrowField()->currentText(), "none");
    EXPECT_EQ(dialog->patternField()->currentText(), "solid");
    // Only the pattern is changed; the arrow is saved along with it, as the stored "none" below
    // shows.
    dialog->patternField()->setCurrentIndex(dialog->patternField()->findText("dashed"));
    dialog->accept();
    ASSERT_TRUE(waitFor([&] {
        const auto& lines = f.canvas.connections().treeLineVisuals();
        // The list is tested for being empty first, because reading lines[0] needs at least one
        // line.
        return !lines.empty() && lines[0].linePattern == ConnectionLinePattern::dashed;
    }));
    const Json style = f.service.getTreeLinkStyle("root", "a");
    EXPECT_EQ(style["arrowStyle"], "none");
    EXPECT_EQ(style["linePattern"], "dashed");
    EXPECT_EQ(f.service.undoCount(), 1);
}

TEST(ConnectionMenuOnCanvas, NothingNearOpensNothing)
{
    MenuFixture f;
    f.rightClick({-600, -600});
    // When nothing should happen there is no condition to wait for, so one round of events gives a
    // menu its chance to open.
    QApplication::processEvents();
    EXPECT_FALSE(f.canvas.connectionMenu()->menu());
}

TEST(ConnectionMenuOnCanvas, ColourDialogTakesOnlyColoursAndCancelChangesNothing)
{
    MenuFixture f;
    const FlatCurve curve(f.canvas.connections().connectionVisuals()[0].path);
    const QPointF middle = curve.pointAt(curve.length() / 2) - QPointF(kCanvasHalf, kCanvasHalf);
    // Runs the whole way from the right click to the open dialog, so it can be used again after a
    // cancel. The result is null when another dialog or none is open, which the callers assert;
    // EXPECT is used because a lambda that returns a value can't hold an ASSERT.
    const auto openColour = [&] {
        f.rightClick(middle);
        EXPECT_TRUE(waitFor([&] { return f.entry(kColourEntry); }));
        f.entry(kColourEntry)->trigger();
        EXPECT_TRUE(waitFor(
            [&] { return qobject_cast<LinkColourDialog*>(f.canvas.connectionMenu()->dialog()); }));
        return qobject_cast<LinkColourDialog*>(f.canvas.connectionMenu()->dialog());
    };
    LinkColourDialog* dialog = openColour();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), "Link colour");
    EXPECT_EQ(dialog->field()->text(), "#999999");
    // An x typed into "#999999" leaves no colour text, wherever it lands.
    QTest::keyClicks(dialog->field(), "x");
    EXPECT_FALSE(dialog->applyButton()->isEnabled());
    dialog->reject();
    QApplication::processEvents();
    EXPECT_EQ(f.service.undoCount(), 0);

    dialog = openColour();
    ASSERT_TRUE(dialog);
    dialog->field()->setText("#2196F3");
    dialog->applyButton()->click();
    ASSERT_TRUE(waitFor([&] {
        const auto& lines = f.canvas.connections().connectionVisuals();
        // The drawn colour has its alpha first: the six digits of "#2196F3" come out opaque, with
        // FF in front.
        return !lines.empty() && lines[0].color == 0xFF2196F3;
    }));
    EXPECT_EQ(f.service.data().connections[0].color, "#2196F3");
    EXPECT_EQ(f.service.undoCount(), 1);
}

TEST(ConnectionMenuOnCanvas, HostileLinesDrawAndHitQuickly)
{
    MindMapData map = linkedMap();
    map.node("b")->xPosition = 1e300; // as a stored map could hold it before it is read
    // The trip through JSON applies the limits of reading: 1e300 comes back as kMaxCoordinate,
    // which is checked below. The connections added after it do not make that trip and are handed
    // to the service as written here.
    map = MindMapData::fromJson(map.toJson());
    map.connections.append(mindmap::NodeConnection({.id = "self",
                                                    .sourceNodeId = "a",
                                                    .targetNodeId = "a",
                                                    .arrowStyle = ConnectionArrowStyle::both}));
    // Several extremes on one line: a label of over 200,000 characters with a line break and
    // markup, a NaN position and an offset near the largest double.
    map.connections.append(
        mindmap::NodeConnection({.id = "far",
                                 .sourceNodeId = "root",
                                 .targetNodeId = "b",
                                 .label = QString(200'000, u'x') + "\n<b>bold</b>",
                                 .linePattern = ConnectionLinePattern::dotted,
                                 .labelPosition = std::numeric_limits<double>::quiet_NaN(),
                                 .labelOffset = 1e308}));
    // No node has the id "none", so this line has no second end to be drawn to.
    map.connections.append(
        mindmap::NodeConnection({.id = "dangling", .sourceNodeId = "a", .targetNodeId = "none"}));
    MindMapService service(std::move(map));
    EXPECT_EQ(service.getNode("b")->xPosition, mindmap::kMaxCoordinate);
    MindMapCanvas canvas(service);
    canvas.resize(640, 480);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas, 60000));
    canvas.refresh();
    EXPECT_EQ(canvas.connections().connectionVisuals().size(), 3u) << "the dangling one is skipped";
    canvas.fitAllNodes();
    // grab() paints the viewport into an image, so the drawing code runs over these lines whether
    // or not the window was repainted.
    EXPECT_FALSE(canvas.viewport()->grab().toImage().isNull());
    EXPECT_FALSE(canvas.connections().hitTest(mapToCanvas({-5e5, 9e5})));
}

} // namespace
} // namespace tavora::mindmaps
