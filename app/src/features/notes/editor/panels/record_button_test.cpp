#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "editor_toolbar.h"
#include "tests/support/test_support.h"

namespace tavora::notes {
namespace {

TEST(EditorToolbarRecordTest, TheRecordButtonFollowsTheRecording)
{
    EditorToolbar without{EditorToolbarActions{}};
    EXPECT_EQ(without.button(QStringLiteral("record")), nullptr);

    int toggles = 0;
    EditorToolbarActions actions;
    actions.onToggleRecording = [&toggles] { ++toggles; };
    EditorToolbar bar(std::move(actions));
    bar.resize(2400, EditorToolbar::kHeight);
    bar.show();
    QToolButton* record = bar.button(QStringLiteral("record"));
    ASSERT_NE(record, nullptr);

    EditorToolbarView view;
    bar.setView(view);
    EXPECT_EQ(record->toolTip(), "Record audio");
    EXPECT_FALSE(record->property("active").toBool());
    QTest::mouseClick(record, Qt::LeftButton);
    EXPECT_EQ(toggles, 1);

    view.recording = true;
    view.recordingSeconds = 75;
    bar.setView(view);
    EXPECT_EQ(record->toolTip(), "Stop recording (1:15)");
    EXPECT_TRUE(record->property("active").toBool());

    // A read-only note cannot start one, but a running one can always be stopped.
    view.editable = false;
    bar.setView(view);
    EXPECT_TRUE(record->isEnabled());
    view.recording = false;
    bar.setView(view);
    EXPECT_FALSE(record->isEnabled());
}

} // namespace
} // namespace tavora::notes
