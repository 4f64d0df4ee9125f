/*
 * Drives the three question dialogs and the snack bar over a real, shown window and checks what
 * each answer turns into. A question is started first and its task kept, the card is then looked
 * up among the window's children by object name, a button or key answers it, and only then is the
 * task awaited. That order works because a QCoro task runs at once up to its first suspension, so
 * the card is already open. The window is held in a QPointer because the test deletes it halfway
 * through.
 */
#include "agent_prompter_dialogs.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "src/shared/widgets/dialogs.h"
#include "tests/support/test_support.h"

namespace tavora::assistant {
namespace {

struct AgentPrompterDialogsTest : ::testing::Test {
    AgentPrompterDialogsTest()
    {
        window->resize(700, 600);
        window->show();
    }
    // The test may have deleted the window itself; the QPointer is null by then, and deleting null
    // does nothing.
    ~AgentPrompterDialogsTest() override { delete window.data(); }

    // Expects exactly one card of that name, so a card left over from an earlier question fails
    // here as well. With no match it returns null after recording the failure, hence the
    // ASSERT_TRUE that follows most lookups.
    DialogCard* openDialog(const char* name)
    {
        const auto found = window->findChildren<DialogCard*>(QString::fromLatin1(name));
        EXPECT_EQ(found.size(), 1) << name;
        return found.value(0);
    }
    // With `name` the list holds just the buttons carrying that object name, which separates the
    // candidates from Cancel.
    static QStringList buttonTexts(QWidget* dialog, const char* name = nullptr)
    {
        QStringList out;
        for (auto* b : dialog->findChildren<QPushButton*>())
            if (!name || b->objectName() == QLatin1String(name))
                out << b->text();
        return out;
    }
    static QPushButton* button(QWidget* dialog, const QString& text)
    {
        for (auto* b : dialog->findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    static bool showsText(QWidget* dialog, const QString& text)
    {
        for (auto* label : dialog->findChildren<QLabel*>())
            if (label->text() == text)
                return true;
        return false;
    }

    // Must stay declared before the prompter, whose initializer reads it.
    QPointer<QWidget> window = new QWidget;
    AgentPrompterDialogs prompter{window};
};

TEST_F(AgentPrompterDialogsTest, EachQuestionIsADialogCardAnsweredByItsButtons)
{
    // The picker: one button per candidate, in order, then Cancel.
    auto picking = prompter.pickCandidate({"Start test: \"Spanish\"", "Start test: \"Spanish 2\""});
    DialogCard* pick = openDialog("agentPickDialog");
    ASSERT_TRUE(pick);
    EXPECT_TRUE(showsText(pick, "Which one did you mean?"));
    EXPECT_EQ(buttonTexts(pick, "agentCandidate"),
              QStringList({"Start test: \"Spanish\"", "Start test: \"Spanish 2\""}));
    QTest::mouseClick(button(pick, "Start test: \"Spanish 2\""), Qt::LeftButton);
    // The answer is the zero-based position in the labels passed in, so the second candidate gives
    // 1.
    EXPECT_EQ(test::await(std::move(picking)), 1);
    // Lets pending events run before the next question, since openDialog accepts a single card of
    // a name.
    test::drainEvents();

    auto cancelling = prompter.pickCandidate({"A", "B"});
    QTest::mouseClick(button(openDialog("agentPickDialog"), "Cancel"), Qt::LeftButton);
    EXPECT_EQ(test::await(std::move(cancelling)), std::nullopt);
    test::drainEvents();

    // Mutate: Cancel, Allow, Always allow; or only Cancel and Allow.
    auto always = prompter.askMutate("Rename \"Bio\" to \"Biology\"", true);
    DialogCard* mutate = openDialog("agentMutateDialog");
    ASSERT_TRUE(mutate);
    EXPECT_TRUE(showsText(mutate, "Mirel wants to:"));
    EXPECT_TRUE(showsText(mutate, "Rename \"Bio\" to \"Biology\""));
    EXPECT_EQ(buttonTexts(mutate), QStringList({"Cancel", "Allow", "Always allow"}));
    QTest::mouseClick(button(mutate, "Always allow"), Qt::LeftButton);
    EXPECT_EQ(test::await(std::move(always)), AgentMutateChoice::always);
    test::drainEvents();

    auto allowOnly = prompter.askMutate("Write a note \"Cells\" in \"Bio\"", false);
    DialogCard* required = openDialog("agentMutateDialog");
    ASSERT_TRUE(required);
    EXPECT_EQ(buttonTexts(required), QStringList({"Cancel", "Allow"}));
    // Escape has to count as declining, the same as the Cancel button.
    QTest::keyClick(required, Qt::Key_Escape);
    EXPECT_EQ(test::await(std::move(allowOnly)), AgentMutateChoice::cancel);
    test::drainEvents();

    // Destructive: Cancel and an emphasised "Do it".
    auto deleting = prompter.askDestructive("Delete \"Bio\" (permanent)");
    DialogCard* destructive = openDialog("agentDestructiveDialog");
    ASSERT_TRUE(destructive);
    EXPECT_EQ(buttonTexts(destructive), QStringList({"Cancel", "Do it"}));
    EXPECT_TRUE(button(destructive, "Do it")->isDefault());
    QTest::mouseClick(button(destructive, "Do it"), Qt::LeftButton);
    EXPECT_TRUE(test::await(std::move(deleting)));
    test::drainEvents();

    // A host that goes while asking declines; afterwards nothing is asked.
    auto pending = prompter.askDestructive("Delete \"Chem\" (permanent)");
    ASSERT_TRUE(openDialog("agentDestructiveDialog"));
    EXPECT_TRUE(prompter.isMounted());
    // The question is still unanswered here; losing its host must finish the task with false
    // instead of leaving it waiting.
    delete window.data();
    EXPECT_FALSE(test::await(std::move(pending)));
    EXPECT_FALSE(prompter.isMounted());
    EXPECT_EQ(test::await(prompter.askMutate("x", true)), AgentMutateChoice::cancel);
    // Passes if the call returns without touching the deleted window.
    prompter.showSnack("nothing to show over");
}

} // namespace
} // namespace tavora::assistant
