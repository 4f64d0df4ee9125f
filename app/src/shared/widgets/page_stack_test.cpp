/*
 * Checks the order, visibility, deletion and signals of a page stack, using labels whose object
 * names identify the pages. Most tests set the transition duration to 0 so that a change is
 * complete on return; the animated one keeps the default duration. Deletion is deferred, so tests
 * that look for it drain the event queue first.
 */
#include "src/shared/widgets/page_stack.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace tavora {
namespace {

QWidget* page(const QString& name)
{
    auto* w = new QLabel(name);
    w->setObjectName(name);
    return w;
}

QStringList names(const PageStack& stack)
{
    QStringList out;
    for (auto* p : stack.pages())
        out << p->objectName();
    return out;
}

TEST(PageStackTest, PushPopReplaceKeepOrderAndShowTheTop)
{
    PageStack stack;
    stack.setTransitionDuration(0);
    stack.resize(300, 200);
    stack.show();
    QSignalSpy changed(&stack, &PageStack::pagesChanged);

    stack.push(page("a"));
    stack.push(page("b"));
    stack.push(page("c"));
    EXPECT_EQ(names(stack), QStringList({"a", "b", "c"}));
    EXPECT_TRUE(stack.top()->isVisible());
    EXPECT_FALSE(stack.pages()[0]->isVisible());

    // A QPointer turns null when its object is destroyed, which lets the test see the deletion
    // without touching a dangling pointer.
    QPointer<QWidget> c = stack.top();
    EXPECT_TRUE(stack.pop());
    EXPECT_EQ(names(stack), QStringList({"a", "b"}));
    EXPECT_TRUE(stack.top()->isVisible());
    test::drainEvents();
    EXPECT_TRUE(c.isNull()); // popped pages are deleted

    stack.replace(page("d"));
    EXPECT_EQ(names(stack), QStringList({"a", "d"}));
    // Three pushes, one pop and one replace: a replace counts as a single change.
    EXPECT_EQ(changed.count(), 5);
}

TEST(PageStackTest, TheFirstPageIsNeverPopped)
{
    PageStack stack;
    stack.setTransitionDuration(0);
    // An empty stack refuses a pop just as a stack with one page does.
    EXPECT_FALSE(stack.pop());
    stack.push(page("root"));
    QSignalSpy changed(&stack, &PageStack::pagesChanged);
    EXPECT_FALSE(stack.pop());
    stack.popToFirst();
    EXPECT_EQ(names(stack), QStringList({"root"}));
    EXPECT_EQ(changed.count(), 0);
}

TEST(PageStackTest, PopUntilStopsAtTheFirstMatchOrTheFirstPage)
{
    struct Row {
        QString keep;
        QStringList left;
    };
    const Row rows[] = {
        {"b", {"a", "b"}},
        {"d", {"a", "b", "c", "d"}}, // the top already matches: nothing happens
        {"zzz", {"a"}},
        {"a", {"a"}},
    };
    for (const auto& row : rows) {
        PageStack stack;
        stack.setTransitionDuration(0);
        for (const auto* n : {"a", "b", "c", "d"})
            stack.push(page(n));
        // Attached after the four pushes, so it counts only what popUntil emits.
        QSignalSpy top(&stack, &PageStack::topChanged);
        stack.popUntil([&](QWidget* w) { return w->objectName() == row.keep; });
        EXPECT_EQ(names(stack), row.left) << row.keep.toStdString();
        // Four pages left means nothing was popped and no signal is due. Otherwise there is one
        // signal however many pages went, for example three when "a" is kept.
        EXPECT_EQ(top.count(), row.left.size() == 4 ? 0 : 1);
    }
}

TEST(PageStackTest, AnimatedChangeSwapsAtOnceAndTheOverlayEndsWhenSkipped)
{
    PageStack stack;
    stack.resize(300, 200);
    // With no old page and the stack still hidden, this push does not animate; the next one meets
    // both conditions.
    stack.push(page("a"));
    stack.show();
    stack.push(page("b"), TransitionKind::SlideForward);
    EXPECT_TRUE(stack.isTransitioning());
    EXPECT_EQ(stack.top()->objectName(), "b");
    EXPECT_TRUE(stack.top()->isVisible());

    // A second change ends the first transition before starting its own.
    stack.pop(TransitionKind::SlideBack);
    EXPECT_TRUE(stack.isTransitioning());
    stack.skipTransition();
    test::drainEvents();
    EXPECT_FALSE(stack.isTransitioning());
    EXPECT_EQ(names(stack), QStringList({"a"}));
}

TEST(PageStackTest, APageMayPopItselfFromItsOwnSignal)
{
    PageStack stack;
    stack.setTransitionDuration(0);
    stack.push(page("root"));
    auto* button = new QPushButton("Back");
    stack.push(button);
    QObject::connect(button, &QPushButton::clicked, &stack, [&stack] { stack.pop(); });
    stack.show();
    QTest::mouseClick(button, Qt::LeftButton); // still inside the button's own signal
    EXPECT_EQ(names(stack), QStringList({"root"}));
    test::drainEvents();
    // The popped button stays a child of the stack until its deferred deletion runs, so this holds
    // only after the drain.
    EXPECT_TRUE(stack.findChildren<QPushButton*>().isEmpty());
}

} // namespace
} // namespace tavora
