/*
 * These tests run the silenceable warning against a real preferences file in a temporary
 * directory. Each one starts a warning through the fixture, finds the dialog among the window's
 * children, acts on it, and then checks both the returned answer and whether the key was stored.
 * Only confirming with the box ticked may store the key. Events must be drained after a warning
 * ends, or its dialog would still be found beside the next one.
 */
#include "dismissible_warning_dialog.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "ai_feature.h"
#include "src/core/preferences.h"
#include "src/shared/widgets/theme.h"
#include "tests/support/test_support.h"

namespace tavora::ai {
namespace {

const QString kRemoveKey = QStringLiteral("tv_warn_remove_access");
const QString kShareKey = QStringLiteral("tv_warn_share_link");

struct WarningTest : ::testing::Test {
    WarningTest() : preferences(dir.filePath(QStringLiteral("prefs.ini")))
    {
        Theme::light().applyTo(&window);
        window.resize(700, 500);
        window.show();
    }

    // Starts the warning over `anchor`; `answer` is set once it gives its result.
    void warn(QWidget* anchor, const QString& key, WarningOptions options = {})
    {
        // Cleared before the task starts, since a silenced warning gives its answer during the
        // call below and a later reset would wipe it.
        answer.reset();
        // The coroutine outlives this temporary lambda, so its state is passed as parameters,
        // which the coroutine keeps, and not captured.
        auto task = [](QWidget* w, Preferences& prefs, QString prefKey, WarningOptions o,
                       std::optional<bool>& out) -> QCoro::Task<> {
            out = co_await showDismissibleWarning(
                w, prefs, QStringLiteral("Anyone with it can view."), prefKey,
                QStringLiteral("About this share link"), std::move(o));
        }(anchor, preferences, key, std::move(options), answer);
        test::drainEvents(); // lays the dialog out
    }
    DismissibleWarningDialog* shown()
    {
        // Null stands for no dialog and also for several, so a finished dialog that lingers makes
        // the tests that expect a new one fail.
        const auto dialogs = window.findChildren<DismissibleWarningDialog*>();
        return dialogs.size() == 1 ? dialogs[0] : nullptr;
    }
    static WarningOptions removeAccess()
    {
        return {.cancelLabel = QStringLiteral("Cancel"),
                .confirmLabel = QStringLiteral("Remove"),
                .destructive = true};
    }

    // Declared before the preferences, whose constructor already needs the directory's path.
    QTemporaryDir dir;
    Preferences preferences;
    QWidget window;
    std::optional<bool> answer;
};

TEST_F(WarningTest, TheDefaultWarningHasOneButtonAndADismissalIsNoConsent)
{
    warn(&window, kShareKey);
    DismissibleWarningDialog* dialog = shown();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(answer.has_value());
    // Without a cancel label no cancel button is made. The checkbox is not a QPushButton and so is
    // not counted.
    EXPECT_EQ(dialog->findChildren<QPushButton*>().size(), 1);
    EXPECT_EQ(dialog->confirmButton()->text(), "Got it");
    EXPECT_EQ(dialog->dontShowAgain()->text(), "Don't show this again");
    EXPECT_FALSE(dialog->dontShowAgain()->isChecked());
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(answer, true);
    test::drainEvents();

    // A tap outside, with the box ticked, gives false and silences nothing.
    warn(&window, kShareKey);
    dialog = shown();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->dontShowAgain(), Qt::LeftButton);
    EXPECT_TRUE(dialog->dontShowAgain()->isChecked());
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(answer, false);
    // Checks that the key is absent altogether, which is stricter than reading it as false.
    EXPECT_FALSE(preferences.contains(kShareKey));
}

TEST_F(WarningTest, ACancelledWarningComesBackEvenWhenTicked)
{
    warn(&window, kRemoveKey, removeAccess());
    DismissibleWarningDialog* dialog = shown();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog->cancelButton());
    EXPECT_TRUE(dialog->confirmButton()->property("destructive").toBool());
    dialog->dontShowAgain()->setChecked(true);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(answer, false);
    EXPECT_FALSE(preferences.contains(kRemoveKey));
    test::drainEvents();

    warn(&window, kRemoveKey, removeAccess());
    ASSERT_TRUE(shown());
    // The tick belonged to the earlier dialog and was not stored, so a new dialog starts unticked.
    EXPECT_FALSE(shown()->dontShowAgain()->isChecked());
}

TEST_F(WarningTest, AConfirmedAndTickedWarningIsNotShownAgain)
{
    warn(&window, kRemoveKey, removeAccess());
    DismissibleWarningDialog* dialog = shown();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->dontShowAgain(), Qt::LeftButton);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(answer, true);
    EXPECT_EQ(preferences.getBool(kRemoveKey), true);
    test::drainEvents();

    warn(&window, kRemoveKey, removeAccess());
    // No event is needed for this answer: the stored key ends the task before any dialog is built.
    EXPECT_EQ(answer, true);
    EXPECT_FALSE(shown());
    // The other warning has a key of its own.
    warn(&window, kShareKey);
    EXPECT_TRUE(shown());
}

TEST_F(WarningTest, AScreenThatIsGoneDoesNotGoAhead)
{
    QPointer<QWidget> page = new QWidget(&window);
    // Deleting the page clears the QPointer, so the call below passes a null anchor.
    delete page.data();
    warn(page, kRemoveKey, removeAccess());
    EXPECT_EQ(answer, false);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(preferences.contains(kRemoveKey));

    // Closing the window under an open warning is no confirmation either.
    auto* other = new QWidget;
    other->resize(400, 300);
    other->show();
    warn(other, kRemoveKey, removeAccess());
    EXPECT_FALSE(answer.has_value());
    // The dialog goes down with its window while the task is still waiting on it. The task must
    // resume with no confirmation, and it reads the checkbox through a QPointer because the box
    // may be gone by then.
    delete other;
    EXPECT_EQ(answer, false);
}

} // namespace
} // namespace tavora::ai
