/*
 * Drives the command palette dialog with synthetic keys, clicks and enter events, then checks the
 * row titles on screen, the model's selection and what ran. Each test owns a PaletteWindow, whose
 * open() shows the palette over one fixed command set. Leaf actions append to `ran` and free-text
 * questions to `asked`, so the outcome can still be read once the dialog is gone. The dialog is
 * destroyed through the event loop, so tests hold it in a QPointer and process events before
 * expecting null.
 */
#include "src/shell/command_palette.h"

#include <QCursor>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace tavora {
namespace {

// The leaf actions and the ask callback capture `this`, so this object must stay in place and
// outlive every dialog it opens.
struct PaletteWindow {
    QWidget window;
    QStringList ran;
    QStringList asked;

    PaletteWindow()
    {
        window.resize(800, 600);
        window.show();
        window.activateWindow();
        // A widget has keyboard focus only in the active window, and the first test checks the
        // query field's focus.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 60000));
    }

    PaletteCommand leaf(const QString& title, bool primary = true)
    {
        PaletteCommand c;
        c.title = title;
        c.icon = QStringLiteral("folder");
        c.primary = primary;
        c.action = [this, title] { ran << title; };
        return c;
    }

    CommandPaletteDialog* open()
    {
        PaletteCommand group;
        group.title = QStringLiteral("Start test");
        group.icon = QStringLiteral("quiz");
        // Both children contain "test" but only one contains "hist", which lets a test narrow from
        // the group to a single child by typing.
        group.children = QList<PaletteCommand>{leaf("Test: Biology"), leaf("Test: History")};
        QList<PaletteCommand> commands{group, leaf("Go to Library", false),
                                       leaf("Start focus session")};
        return openCommandPalette(&window, commands, {}, [this](const QString& q) { asked << q; });
    }
};

// Reads the labels in the row widgets rather than the model, so it checks what is displayed. Each
// row must have a "paletteRowTitle" label, because the lookup is dereferenced unchecked.
QStringList rowTitles(const CommandPaletteDialog* dialog)
{
    QStringList out;
    for (auto* row : dialog->rows())
        out << row->findChild<QLabel*>("paletteRowTitle")->text();
    return out;
}

TEST(PaletteDialog, FiltersAsYouTypeAndRunsTheChosenCommand)
{
    PaletteWindow w;
    QPointer<CommandPaletteDialog> dialog = w.open();
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->queryField()->hasFocus());
    // "Go to Library" is missing because it was made with `primary` false; the toggle row reveals
    // it.
    EXPECT_EQ(rowTitles(dialog), (QStringList{"Start test", "Start focus session"}));
    EXPECT_TRUE(dialog->toggleRow()->isVisibleTo(dialog));

    QTest::keyClicks(dialog->queryField(), "test");
    EXPECT_EQ(rowTitles(dialog), (QStringList{"Start test"}));
    // The keys append, so the query is now "test hist". It reaches a child of the group without
    // the group having been entered.
    QTest::keyClicks(dialog->queryField(), " hist");
    EXPECT_EQ(rowTitles(dialog), (QStringList{"Test: History"}));
    QTest::keyClick(dialog->queryField(), Qt::Key_Return);
    test::drainEvents();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(w.ran, QStringList{"Test: History"});
}

TEST(PaletteDialog, KeysWalkLevelsAndAskMirel)
{
    PaletteWindow w;
    QPointer<CommandPaletteDialog> dialog = w.open();
    auto* field = dialog->queryField();
    QTest::keyClick(field, Qt::Key_Return); // into "Start test"
    EXPECT_EQ(rowTitles(dialog), (QStringList{"Test: Biology", "Test: History"}));
    EXPECT_EQ(field->placeholderText(), QString::fromUtf8("Filter start test…"));
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Down);
    // From row 0 of two, the first Down goes to 1 and the second stays there; wrapping round would
    // give 0.
    EXPECT_EQ(dialog->model().selected(), 1);
    QTest::keyClick(field, Qt::Key_Backspace); // empty query in a level: back
    EXPECT_TRUE(dialog->model().atRoot());
    EXPECT_EQ(field->text(), "");

    QTest::keyClicks(field, "why is the sky blue");
    // No command matches this text, so the only row left is the one that passes the query to
    // `asked`.
    EXPECT_EQ(rowTitles(dialog), QStringList{"Ask Mirel: \"why is the sky blue\""});
    QTest::keyClick(field, Qt::Key_Return);
    test::drainEvents();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(w.asked, QStringList{"why is the sky blue"});
}

TEST(PaletteDialog, PointerSelectsTogglesAndChooses)
{
    PaletteWindow w;
    QPointer<CommandPaletteDialog> dialog = w.open();
    QTest::mouseClick(dialog->toggleRow(), Qt::LeftButton);
    // With the non-primary command shown, the rows follow the order given in open(), which puts
    // "Go to Library" at index 1.
    EXPECT_EQ(rowTitles(dialog).size(), 3);
    QTest::mouseClick(dialog->rows().at(1), Qt::LeftButton);
    ASSERT_TRUE(test::runUntil([&] { return dialog.isNull(); }));
    EXPECT_EQ(w.ran, QStringList{"Go to Library"});

    // Escape at the root closes without running anything.
    dialog = w.open();
    QTest::keyClick(dialog->queryField(), Qt::Key_Escape);
    test::drainEvents();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(w.ran.size(), 1);
}

TEST(PaletteDialog, ARowRebuiltUnderARestingPointerDoesNotTakeTheSelection)
{
    PaletteWindow w;
    QWidget* second = nullptr;
    // Sends the enter event straight to the row, so the real cursor stays where it was and
    // QCursor::pos() does not change.
    const auto enterSecondRow = [&] {
        const QPointF inside(second->width() / 2.0, second->height() / 2.0);
        QEnterEvent event(inside, second->mapTo(&w.window, inside), second->mapToGlobal(inside));
        QCoreApplication::sendEvent(second, &event);
    };
    const auto openTests = [&] {
        QPointer<CommandPaletteDialog> dialog = w.open();
        QTest::keyClick(dialog->queryField(), Qt::Key_Return); // rows rebuilt: the two tests
        // Must be read after Return, since entering the group replaces the row widgets.
        second = dialog->rows().at(1);
        return dialog;
    };

    QPointer<CommandPaletteDialog> dialog = openTests();
    enterSecondRow(); // the pointer has not moved since the palette opened
    EXPECT_EQ(dialog->model().selected(), 0);
    QTest::keyClick(dialog->queryField(), Qt::Key_Return);
    test::drainEvents();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(w.ran, QStringList{"Test: Biology"});

    dialog = openTests();
    // Moves the real cursor, so the same enter event now counts as pointer movement and takes the
    // selection.
    QCursor::setPos(QCursor::pos() + QPoint(5, 5));
    enterSecondRow();
    EXPECT_EQ(dialog->model().selected(), 1);
    QTest::keyClick(dialog->queryField(), Qt::Key_Return);
    test::drainEvents();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(w.ran, (QStringList{"Test: Biology", "Test: History"}));
}

} // namespace
} // namespace tavora
