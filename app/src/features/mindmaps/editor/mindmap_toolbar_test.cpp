/*
 * Works the toolbar without showing it, using entries() and signal spies to check the order of the
 * row, that a switch changes only through setFlags, and that a disabled button sends nothing.
 */
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "mindmap_toolbar.h"

namespace tavora::mindmaps {
namespace {

TEST(MindMapToolbar, VerifyShowsOnlyInTestModeBetweenTestAndItsDivider)
{
    MindMapToolbar toolbar;
    const QStringList off = {"Add Node", "Add Text", "Delete", "|",        "Connect",   "|",
                             "Export",   "Select",   "Amend",  "Link",     "Lines",     "|",
                             "Focus",    "Test",     "|",      "Organise", "Properties"};
    EXPECT_EQ(toolbar.entries(), off);
    toolbar.setFlags({.isTestMode = true});
    QStringList on = off;
    // "Test" is at index 13, so "Verify" goes in at 14 and pushes the divider to 15.
    on.insert(off.indexOf("Test") + 1, "Verify");
    EXPECT_EQ(toolbar.entries(), on);
}

TEST(MindMapToolbar, SwitchesShowThePagesFlagsAndOnlyAsk)
{
    MindMapToolbar toolbar;
    QSignalSpy focus(&toolbar, &MindMapToolbar::focusModeToggleRequested);
    QAbstractButton* button = toolbar.button("Focus");
    EXPECT_EQ(button->toolTip(), "Focus (Off)");
    // The click checks the button inside Qt for a moment; the toolbar has to set it back, as
    // nobody answers the request here.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(focus.count(), 1);
    // The page has not changed its flag yet.
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(button->toolTip(), "Focus (Off)");
    toolbar.setFlags({.isFocusMode = true});
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(button->toolTip(), "Focus (On)");
}

TEST(MindMapToolbar, ButtonsWithoutAnActionAreGreyedAndSilent)
{
    MindMapToolbar toolbar;
    QSignalSpy link(&toolbar, &MindMapToolbar::linkModeToggleRequested);
    QSignalSpy del(&toolbar, &MindMapToolbar::deleteRequested);
    toolbar.setAvailable(kToolDelete, false);
    toolbar.setAvailable(kToolConnect, false);
    // A switch is never disabled.
    toolbar.setAvailable(kToolLink, false);
    // Qt does not turn a mouse press on a disabled button into clicked, so the spies stay at zero.
    QTest::mouseClick(toolbar.button(kToolDelete), Qt::LeftButton);
    QTest::mouseClick(toolbar.button(kToolConnect), Qt::LeftButton);
    EXPECT_EQ(del.count(), 0);
    EXPECT_EQ(link.count(), 0);
    QTest::mouseClick(toolbar.button(kToolLink), Qt::LeftButton);
    EXPECT_EQ(link.count(), 1);
    toolbar.setAvailable(kToolConnect, true);
    // Link and Connect share one signal, so this click brings the same spy to 2.
    QTest::mouseClick(toolbar.button(kToolConnect), Qt::LeftButton);
    EXPECT_EQ(link.count(), 2);
}

} // namespace
} // namespace tavora::mindmaps
