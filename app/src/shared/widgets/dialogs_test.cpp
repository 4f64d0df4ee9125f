/*
 * Tests the rules for prompt texts as a table, and the dialogs by clicking and typing in a real
 * window. Most dialog tests start a small coroutine that awaits the answer and writes it to a
 * local variable. The test then finds the open dialog among the window's children, acts on it and
 * reads that variable. Events are drained between dialogs in one window where a lookup must find
 * exactly one.
 */
#include "src/shared/widgets/dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace tavora {
namespace {

// The rows go through the limits of each rule: at and over the maximum, blank with and without
// permission, and a validator that refuses or agrees. Characters made of several code points make
// sure that clusters are counted and not UTF-16 units.
TEST(CheckPromptTextTest, Table)
{
    const PromptValidator noDigits = [](const QString& t) {
        return t.contains(QRegularExpression("[0-9]")) ? QStringLiteral("No digits") : QString();
    };
    struct Row {
        QString text;
        qsizetype max;
        bool allowEmpty;
        // Whether the row is checked with noDigits or with no validator.
        bool validated;
        bool acceptable;
        QString counter;
        QString error;
    };
    const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA"); // one cluster, 4 units
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"); // one
    const Row rows[] = {
        {"abc", 5, false, false, true, "3/5", ""},
        {"abcdef", 5, false, false, false, "6/5", "At most 5 characters"},
        {flag + flag + flag, 3, false, false, true, "3/3", ""},
        {flag + flag + flag + family, 3, false, false, false, "4/3", "At most 3 characters"},
        {"e\u0301", 1, false, false, true, "1/1", ""}, // e + combining accent
        {"", 0, false, false, false, "", ""},
        {"   ", 0, false, false, false, "", ""},
        {"", 0, true, false, true, "", ""},
        {"abc1", 10, false, true, false, "4/10", "No digits"},
        {"abc", 10, false, true, true, "3/10", ""},
    };
    for (const auto& row : rows) {
        // An empty PromptValidator tests as false, so checkPromptText() skips that step.
        const auto check = checkPromptText(row.text, row.max, row.allowEmpty,
                                           row.validated ? noDigits : PromptValidator());
        EXPECT_EQ(check.acceptable, row.acceptable) << row.text.toStdString();
        EXPECT_EQ(check.counter, row.counter) << row.text.toStdString();
        EXPECT_EQ(check.error, row.error) << row.text.toStdString();
    }
}

// Gives each test a shown window of 600 by 500 as the anchor, which leaves a card at most 552 by
// 452.
struct DialogFixture : ::testing::Test {
    DialogFixture()
    {
        window.resize(600, 500);
        window.show();
    }
    // Expects exactly one child of the type, optionally with the object name. With none found it
    // returns null after recording the failure, so callers assert on the pointer before using it.
    template <typename T>
    T* only(const char* name = nullptr)
    {
        const auto found =
            name ? window.findChildren<T*>(QString::fromLatin1(name)) : window.findChildren<T*>();
        EXPECT_EQ(found.size(), 1);
        return found.value(0);
    }
    // Finds a button by its exact label, or returns null when the dialog has none.
    QPushButton* button(QWidget* dialog, const QString& text)
    {
        for (auto* b : dialog->findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    QWidget window;
};

TEST_F(DialogFixture, ConfirmResolvesWithTheChoice)
{
    struct Row {
        int how; // 0 confirm, 1 cancel, 2 escape, 3 scrim
        bool expected;
    };
    for (const Row row : {Row{0, true}, Row{1, false}, Row{2, false}, Row{3, false}}) {
        std::optional<bool> answer;
        // Options are built outside the co_await expression: GCC 12 mishandles temporaries
        // there.
        auto task = [](QWidget* w, std::optional<bool>& out) -> QCoro::Task<> {
            ConfirmOptions options{.title = "Delete?",
                                   .message = "Gone for good.",
                                   .confirmLabel = "Delete",
                                   .destructive = true};
            out = co_await confirm(w, std::move(options));
        }(&window, answer);
        // The coroutine runs up to its first wait as soon as it is called, so the dialog is
        // already there.
        auto* dialog = only<DialogCard>("confirmDialog");
        ASSERT_TRUE(dialog);
        EXPECT_FALSE(answer.has_value());
        auto* ok = button(dialog, "Delete");
        ASSERT_TRUE(ok);
        EXPECT_TRUE(ok->property("destructive").toBool());
        switch (row.how) {
        case 0:
            QTest::mouseClick(ok, Qt::LeftButton);
            break;
        case 1:
            QTest::mouseClick(button(dialog, "Cancel"), Qt::LeftButton);
            break;
        case 2:
            QTest::keyClick(dialog, Qt::Key_Escape);
            break;
        case 3:
            // The card keeps at least 24 pixels from each edge, so (5, 5) always hits the scrim.
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
            break;
        }
        // Checked without running the event loop: the coroutine resumes while the click or key is
        // being handled.
        EXPECT_EQ(answer, row.expected) << row.how;
        // The closed dialog goes in a later turn; the next round's lookup relies on it being gone.
        test::drainEvents();
        EXPECT_TRUE(window.findChildren<DialogCard*>().isEmpty());
    }
}

TEST_F(DialogFixture, PromptValidatesCountsClustersAndReturnsTheText)
{
    // The outer optional tells whether the prompt has answered, the inner one whether it answered
    // with a text or was cancelled.
    std::optional<std::optional<QString>> answer;
    auto task = [](QWidget* w, std::optional<std::optional<QString>>& out) -> QCoro::Task<> {
        PromptOptions options{.title = "Rename",
                              .initialText = "Set",
                              .maxLength = 4,
                              .validate = [](const QString& t) {
                                  return t == "Bad" ? QStringLiteral("Taken") : QString();
                              }};
        out = co_await prompt(w, std::move(options));
    }(&window, answer);
    auto* dialog = only<PromptDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->field()->text(), "Set");
    // The counter and the button state are right before any typing, thanks to the check at the end
    // of the constructor.
    EXPECT_EQ(dialog->counterLabel()->text(), "3/4");
    EXPECT_TRUE(dialog->confirmButton()->isEnabled());

    dialog->field()->setText("Bad");
    EXPECT_FALSE(dialog->confirmButton()->isEnabled());
    EXPECT_EQ(dialog->errorLabel()->text(), "Taken");
    QTest::keyClick(dialog->field(), Qt::Key_Return); // refused: stays open
    EXPECT_FALSE(answer.has_value());

    // Four flags are four characters even though they are sixteen UTF-16 units.
    const QString flag = QStringLiteral("\U0001F1EB\U0001F1F7");
    dialog->field()->setText(flag + flag + flag + flag);
    EXPECT_TRUE(dialog->confirmButton()->isEnabled());
    // Five clusters against a limit of four.
    dialog->field()->setText(flag + flag + flag + flag + "x");
    EXPECT_FALSE(dialog->confirmButton()->isEnabled());
    dialog->field()->setText("Good");
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, QStringLiteral("Good"));
}

TEST_F(DialogFixture, PromptCancelGivesNothing)
{
    std::optional<std::optional<QString>> answer;
    auto task = [](QWidget* w, std::optional<std::optional<QString>>& out) -> QCoro::Task<> {
        PromptOptions options{.title = "Name", .initialText = "x"};
        out = co_await prompt(w, std::move(options));
    }(&window, answer);
    auto* dialog = only<PromptDialog>();
    QTest::mouseClick(button(dialog, "Cancel"), Qt::LeftButton);
    ASSERT_TRUE(answer.has_value());
    // Answered, but with no text: the outer optional is set and the inner one is empty.
    EXPECT_EQ(*answer, std::nullopt);

    // Escape typed into the field reaches the dialog too.
    answer.reset();
    auto again = [](QWidget* w, std::optional<std::optional<QString>>& out) -> QCoro::Task<> {
        PromptOptions options{.title = "Name", .initialText = "y"};
        out = co_await prompt(w, std::move(options));
    }(&window, answer);
    // Lets the first dialog be deleted, or the lookup below would find two.
    test::drainEvents();
    auto* second = only<PromptDialog>();
    ASSERT_TRUE(second);
    QTest::keyClick(second->field(), Qt::Key_Escape);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, std::nullopt);
}

TEST_F(DialogFixture, InfoResolvesOnItsButton)
{
    bool done = false;
    auto task = [](QWidget* w, bool& flag) -> QCoro::Task<> {
        const QString title = QStringLiteral("Synced");
        const QString message = QStringLiteral("All sets are up to date.");
        co_await info(w, title, message);
        // Reached only after info() has resolved, so the flag shows whether the wait has ended.
        flag = true;
    }(&window, done);
    auto* dialog = only<DialogCard>("infoDialog");
    EXPECT_FALSE(done);
    QTest::mouseClick(button(dialog, "OK"), Qt::LeftButton);
    EXPECT_TRUE(done);
}

// Five buttons must get the width their labels ask for, while the card stays within the window's
// bound of 600 - 48 = 552.
TEST_F(DialogFixture, ManyButtonsWidenTheCardInsteadOfCuttingTheirLabels)
{
    auto* dialog = new DialogCard(&window, QStringLiteral("Amend Node"), QStringLiteral("Node"));
    for (const char* label : {"Copy Node", "Copy Style", "Paste", "Delete", "Cancel"})
        dialog->addButton(QString::fromLatin1(label), QString::fromLatin1(label), false);
    dialog->open();
    // Styles applied on showing can change the size hints, so the widths are compared only once
    // the window is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
    EXPECT_LE(dialog->card()->width(), window.width() - 48);
}

TEST_F(DialogFixture, ProgressIsDrivenByTheCallerAndOnlyCancelsWhenAllowed)
{
    auto* plain = new ProgressDialog(&window, "Importing", "Reading cards…");
    plain->open();
    // Without a cancel label the dialog is not dismissible, and Escape leaves it open.
    QTest::keyClick(plain, Qt::Key_Escape);
    EXPECT_FALSE(plain->isDone());
    EXPECT_EQ(plain->bar()->maximum(), 0); // indeterminate
    plain->setProgress(0.25);
    EXPECT_EQ(plain->bar()->value(), 250);
    // Above the range: clamped to a full bar.
    plain->setProgress(7.0);
    EXPECT_EQ(plain->bar()->value(), 1000);
    QSignalSpy plainCancelled(plain, &ProgressDialog::cancelled);
    plain->finish();
    EXPECT_TRUE(plain->isDone());
    // finish() ends the dialog with true, which is not reported as a cancel.
    EXPECT_EQ(plainCancelled.count(), 0);

    auto* cancellable = new ProgressDialog(&window, "Uploading", "", "Stop");
    QSignalSpy cancelled(cancellable, &ProgressDialog::cancelled);
    cancellable->open();
    // The cancel button's result is false, which the dialog turns into one cancelled signal.
    QTest::mouseClick(button(cancellable, "Stop"), Qt::LeftButton);
    EXPECT_EQ(cancelled.count(), 1);
}

} // namespace
} // namespace tavora
