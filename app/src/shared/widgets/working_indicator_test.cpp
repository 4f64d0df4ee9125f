/*
 * Drives the indicator with two extreme delays: an hour, so that the dialog cannot appear, and
 * zero, so that it appears as soon as events run. The fixture's callbacks add to one counter,
 * which tells a cancel by the user apart from a job that simply ended. Destroying the indicator
 * stands for the end of the job, and draining events afterwards lets deferred deletions finish
 * before the window is searched for leftover dialogs.
 */
#include "src/shared/widgets/working_indicator.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "src/shared/widgets/dialogs.h"
#include "tests/support/test_support.h"

namespace tavora {
namespace {

using namespace std::chrono_literals;

struct WorkingIndicatorTest : ::testing::Test {
    WorkingIndicatorTest()
    {
        window.resize(600, 500);
        window.show();
    }
    QPushButton* cancelButton(QWidget* dialog)
    {
        for (auto* b : dialog->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Cancel"))
                return b;
        return nullptr;
    }
    QWidget window;
    int cancels = 0;
};

TEST_F(WorkingIndicatorTest, AJobThatEndsWithinTheMomentShowsNothing)
{
    {
        // The indicator goes out of scope while its timer is still waiting; the timer is its child
        // and dies with it.
        const WorkingIndicator working(
            &window, "Importing", [this] { ++cancels; }, 1h);
        test::drainEvents();
        EXPECT_EQ(working.dialog(), nullptr);
    }
    test::drainEvents();
    EXPECT_TRUE(window.findChildren<ProgressDialog*>().isEmpty());
    EXPECT_EQ(cancels, 0);
}

TEST_F(WorkingIndicatorTest, ALongJobShowsItsMessageAndCancelStopsItOnce)
{
    auto working = std::make_unique<WorkingIndicator>(
        &window, "Importing “Lecture”…", [this] { ++cancels; }, 0ms);
    // Even a zero delay goes through the timer, so the dialog exists only after the event loop has
    // run.
    ASSERT_TRUE(test::runUntil([&] { return working->dialog() != nullptr; }));
    ProgressDialog* dialog = working->dialog();
    bool saidIt = false;
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        saidIt = saidIt || label->text() == QStringLiteral("Importing “Lecture”…");
    EXPECT_TRUE(saidIt);
    QPushButton* cancel = cancelButton(dialog);
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(dialog->isDone());
    // Once stopped, the end of the job closes nothing and cancels nothing again.
    working.reset();
    test::drainEvents();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(window.findChildren<ProgressDialog*>().isEmpty());
}

TEST_F(WorkingIndicatorTest, TheEndOfTheJobClosesTheDialogWithoutACancel)
{
    auto working = std::make_unique<WorkingIndicator>(
        &window, "Reading", [this] { ++cancels; }, 0ms);
    ASSERT_TRUE(test::runUntil([&] { return working->dialog() != nullptr; }));
    // A QPointer, because the dialog may already be deleted once the indicator is gone; the check
    // below accepts a null pointer or a finished dialog.
    const QPointer<ProgressDialog> dialog = working->dialog();
    working.reset();
    EXPECT_TRUE(!dialog || dialog->isDone());
    test::drainEvents();
    EXPECT_TRUE(window.findChildren<ProgressDialog*>().isEmpty());
    EXPECT_EQ(cancels, 0);

    // Escape is a cancel too.
    working = std::make_unique<WorkingIndicator>(
        &window, "Reading", [this] { ++cancels; }, 0ms);
    ASSERT_TRUE(test::runUntil([&] { return working->dialog() != nullptr; }));
    QTest::keyClick(working->dialog(), Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
}

} // namespace
} // namespace tavora
