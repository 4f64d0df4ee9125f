/*
 * Checks that a wait on a dialog ends however the dialog ends, and not before control is back in
 * the event loop. started() runs the coroutine detached and hands back a shared slot, which the
 * tests watch with runUntil() while events are processed.
 */
#include "src/shared/widgets/dialog_answer.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include "src/core/async.h"
#include "tests/support/test_support.h"

namespace tavora {
namespace {

// Started and left running: a dialog that is gone must still end the wait, which an await
// here would hang on.
template <typename T>
std::shared_ptr<std::optional<T>> started(QCoro::Task<T> task)
{
    auto result = std::make_shared<std::optional<T>>();
    // Task and slot are passed as arguments, which the coroutine keeps in its own frame; captures
    // would be gone with the temporary lambda after the first suspension.
    detach(
        [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> r) -> QCoro::Task<> {
            r->emplace(co_await std::move(t));
        }(std::move(task), result),
        QStringLiteral("dialog answer test"));
    return result;
}

// One way for a dialog to end and the result the wait must give. The window comes by reference so
// that an ending that deletes it can also null the caller's pointer.
struct Ending {
    const char* what;
    std::function<void(QWidget*& window, QDialog* dialog)> end;
    int result;
};

const Ending kEndings[] = {
    {"accepted", [](QWidget*&, QDialog* dialog) { dialog->accept(); }, QDialog::Accepted},
    {"rejected", [](QWidget*&, QDialog* dialog) { dialog->reject(); }, QDialog::Rejected},
    {"deleted before an answer", [](QWidget*&, QDialog* dialog) { delete dialog; },
     QDialog::Rejected},
    {"gone with its window",
     [](QWidget*& window, QDialog*) {
         delete window;
         window = nullptr;
     },
     QDialog::Rejected},
};

TEST(DialogAnswer, EveryEndingOfTheDialogEndsTheWaitInATurnOfItsOwn)
{
    for (const Ending& ending : kEndings) {
        SCOPED_TRACE(ending.what);
        auto* window = new QWidget;
        window->show();
        auto* dialog = new QDialog(window);
        const auto result = started(dialogResult(dialog));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        ending.end(window, dialog);
        EXPECT_FALSE(result->has_value()) << "resumed inside the dialog's signal or deletion";
        ASSERT_TRUE(test::runUntil([&] { return result->has_value(); }));
        EXPECT_EQ(**result, ending.result);
        // Null after the ending that took the window, where delete does nothing; otherwise it
        // takes any remaining dialog with it.
        delete window;
    }
}

TEST(DialogAnswer, AnAcceptedDialogIsTrueAndDeletedOnceItAnswered)
{
    QWidget window;
    window.show();
    for (const bool accept : {true, false}) {
        QPointer<QDialog> dialog = new QDialog(&window);
        const auto accepted = started(dialogAccepted(dialog));
        accept ? dialog->accept() : dialog->reject();
        // The answer and the deletion may arrive in different turns, so both are awaited.
        ASSERT_TRUE(test::runUntil([&] { return accepted->has_value() && !dialog; }));
        EXPECT_EQ(**accepted, accept);
    }
    // Deleted before it answered: counts as not accepted.
    auto* gone = new QDialog(&window);
    const auto accepted = started(dialogAccepted(gone));
    delete gone;
    ASSERT_TRUE(test::runUntil([&] { return accepted->has_value(); }));
    EXPECT_FALSE(**accepted);
}

} // namespace
} // namespace tavora
