/*
 * Checks the toolbar's record button through a recording's life, and the formatting of elapsed
 * times. The view passed to setView drives the button's tooltip, text, style and enabled state,
 * while a click merely calls the toggle action; the view does not change by itself.
 */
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
    // The pointer is kept across the setView calls below, so the bar must update this button in
    // place, not replace it.
    QToolButton* record = bar.button(QStringLiteral("record"));
    ASSERT_NE(record, nullptr);

    EditorToolbarView view;
    bar.setView(view);
    EXPECT_EQ(record->toolTip(), "Record audio");
    EXPECT_FALSE(record->property("active").toBool());
    QTest::mouseClick(record, Qt::LeftButton);
    EXPECT_EQ(toggles, 1);

    view.recording = true;
    // 75 seconds are 1 minute and 15 seconds, shown as 01:15.
    view.recordingSeconds = 75;
    bar.setView(view);
    // A chip: the stop mark beside the time so far.
    EXPECT_EQ(record->toolTip(), "Stop recording");
    EXPECT_EQ(record->text(), "01:15");
    EXPECT_EQ(record->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_TRUE(record->property("active").toBool());
    view.recordingSeconds = 3600;
    bar.setView(view);
    EXPECT_EQ(record->text(), "1:00:00");
    QTest::mouseClick(record, Qt::LeftButton);
    EXPECT_EQ(toggles, 2);

    // A read-only note cannot start one, but a running one can always be stopped.
    view.editable = false;
    // Editing is off while recording is still on, and the button must stay usable.
    bar.setView(view);
    EXPECT_TRUE(record->isEnabled());
    view.recording = false;
    bar.setView(view);
    EXPECT_FALSE(record->isEnabled());
    EXPECT_EQ(record->toolTip(), "Record audio");
    EXPECT_TRUE(record->text().isEmpty());
    EXPECT_EQ(record->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

TEST(EditorToolbarRecordTest, ElapsedTimesPadMinutesAndSecondsAndAddHoursFromTheFirstHour)
{
    // 3729 is 3600 + 2 * 60 + 9, hence 1:02:09. Hours are not padded, and a negative time counts
    // as zero.
    const std::vector<std::pair<int, const char*>> cases = {
        {0, "00:00"},      {59, "00:59"},     {60, "01:00"},       {307, "05:07"}, {3599, "59:59"},
        {3600, "1:00:00"}, {3729, "1:02:09"}, {36000, "10:00:00"}, {-5, "00:00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(fmtDuration(seconds), QString::fromLatin1(text)) << seconds;
}

} // namespace
} // namespace tavora::notes
