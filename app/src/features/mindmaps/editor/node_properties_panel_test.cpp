/*
 * Drives the real widgets with simulated keys, clicks and slider values, then checks what reached
 * the map service and what the panel shows afterwards. The panel is never shown on screen, and the
 * checks follow each action directly, with no wait between an edit or undo and the refreshed
 * widget.
 */
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include "node_properties_panel.h"

namespace tavora::mindmaps {
namespace {

using mindmap::MindMapData;
using mindmap::MindMapNode;
using mindmap::MindMapService;

MindMapData panelSampleMap()
{
    MindMapData map = MindMapData::withTitle(QStringLiteral("Plan"));
    MindMapNode a;
    a.id = "a";
    a.parentId = mindmap::kRootId;
    a.label = serializeLabel("Cell wall", {{0, 4, {"b"}}});
    MindMapNode b;
    b.id = "b";
    b.parentId = mindmap::kRootId;
    b.label = "Nucleus";
    b.emoji = "\U0001F9EC";
    for (const MindMapNode& n : {a, b}) {
        map.rootNode().childrenIds.append(n.id);
        map.insertNode(n);
    }
    return map;
}

TEST(NodePropertiesPanel, TypingAWordIsOneUndoStepAndKeepsTheBoldWord)
{
    MindMapService service(panelSampleMap());
    NodePropertiesPanel panel(&service, "a");
    QSignalSpy edited(&panel, &NodePropertiesPanel::edited);
    EXPECT_EQ(panel.labelField()->text(), "Cell wall"); // no marker, no JSON

    // Position 9 is the end of "Cell wall". The bold range covers 0 to 4, so text added here lies
    // outside it and the span stays as it was.
    panel.labelField()->setCursorPosition(9);
    QTest::keyClicks(panel.labelField(), "s too");
    EXPECT_EQ(service.undoCount(), 0);
    QTest::keyClick(panel.labelField(), Qt::Key_Return);
    EXPECT_EQ(service.undoCount(), 1);
    EXPECT_EQ(edited.count(), 1);
    EXPECT_EQ(service.getNode("a")->label, serializeLabel("Cell walls too", {{0, 4, {"b"}}}));

    // Enter again with nothing new writes nothing.
    QTest::keyClick(panel.labelField(), Qt::Key_Return);
    EXPECT_EQ(service.undoCount(), 1);

    // A skin-toned thumb and a flag are two characters: both fit.
    panel.emojiField()->clear();
    // Typed as a keyboard would send them, one character at a time; a third one is held back.
    for (const QString& typed :
         {QStringLiteral("\U0001F44D"), QStringLiteral("\U0001F3FD"), QStringLiteral("\U0001F1EF"),
          QStringLiteral("\U0001F1F5"), QStringLiteral("x")}) {
        // keyClicks handles only Latin-1 characters, so the emoji are sent as key events carrying
        // their text. The skin tone joins the thumb as one grapheme, the two regional letters form
        // the second, and "x" would be a third.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, typed);
        QApplication::sendEvent(panel.emojiField(), &press);
    }
    QTest::keyClick(panel.emojiField(), Qt::Key_Return);
    EXPECT_EQ(service.getNode("a")->emoji,
              QStringLiteral("\U0001F44D\U0001F3FD\U0001F1EF\U0001F1F5"));
    // One step for the label and one for the emoji, although the emoji took five key presses.
    EXPECT_EQ(service.undoCount(), 2);
}

TEST(NodePropertiesPanel, FollowsTheSelectedNodeAndItsRemoval)
{
    MindMapService service(panelSampleMap());
    NodePropertiesPanel panel(&service, "a");
    QTest::keyClicks(panel.labelField(), "!");
    panel.setNodeId("b");
    // The typing went to the node it was typed for.
    EXPECT_EQ(displayTextOf(service.getNode("a")->label), "Cell wall!");
    EXPECT_EQ(panel.labelField()->text(), "Nucleus");
    EXPECT_EQ(panel.emojiField()->text(), "\U0001F9EC");

    panel.completedBox()->click();
    EXPECT_TRUE(service.getNode("b")->isCompleted);
    // Undo shows the map's value again.
    ASSERT_TRUE(service.undo());
    EXPECT_FALSE(panel.completedBox()->isChecked());

    service.deleteNode("b");
    // isVisibleTo asks whether the label would be visible if the panel were; plain isVisible would
    // be false because the panel is not shown.
    EXPECT_TRUE(panel.notFoundLabel()->isVisibleTo(&panel));
    EXPECT_EQ(panel.notFoundLabel()->text(), "Node not found");
}

TEST(NodePropertiesPanel, AStoredFontSizeOutsideTheSliderChangesOnlyWhenMoved)
{
    MindMapData map = panelSampleMap();
    map.node("a")->style.fontSize = 28;
    MindMapService service(map);
    NodePropertiesPanel panel(&service, "a");
    EXPECT_EQ(panel.fontSizeSlider()->value(), 24);
    EXPECT_EQ(service.getNode("a")->style.fontSize, 28);
    EXPECT_EQ(service.undoCount(), 0);
    // Setting the value from code counts as a step without a drag, since the handle is not held
    // down, so it is written at once.
    panel.fontSizeSlider()->setValue(20);
    EXPECT_EQ(service.getNode("a")->style.fontSize, 20);
    EXPECT_EQ(service.undoCount(), 1);
}

TEST(NodePropertiesPanel, ALongStoredLabelIsEditedWhole)
{
    MindMapData map = panelSampleMap();
    map.node("b")->label = QString(30'000, u'x');
    MindMapService service(map);
    NodePropertiesPanel panel(&service, "b");
    EXPECT_EQ(panel.labelField()->text().size(), 30'000);
    panel.labelField()->setCursorPosition(0);
    // The field's limit equals the stored 30,000 characters, so the "y" is refused, and Backspace
    // at position 0 removes nothing. With a fixed limit of 10,000 the field would already have
    // lost the rest of the label.
    QTest::keyClicks(panel.labelField(), "y");
    QTest::keyClick(panel.labelField(), Qt::Key_Backspace);
    QTest::keyClick(panel.labelField(), Qt::Key_Return);
    EXPECT_EQ(service.getNode("b")->label.size(), 30'000);
}

} // namespace
} // namespace tavora::mindmaps
