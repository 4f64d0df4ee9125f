/*
 * Drives a real, shown MindMapCanvas with simulated keys and checks the outcome in the palette's
 * model, the map service and the clipboard. Most tests build a Fixture, which owns a service with
 * a small map and the canvas over it, then find the open palette or dialog among the canvas's
 * children. Opening and closing are awaited with waitUntil, since they need not be finished when
 * the key call returns. The clipboard test replaces the contents of the application's clipboard.
 */
#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <QTest>
#include <gtest/gtest.h>

#include "canvas_command_palette.h"
#include "canvas_commands.h"
#include "canvas_test_support.h"
#include "mindmap_canvas.h"
#include "src/shared/widgets/dialogs.h"

namespace tavora::mindmaps {
namespace {

using mindmap::MindMapData;
using mindmap::MindMapNode;
using mindmap::MindMapService;

// Holds the map and the canvas for one test. The service is declared before the canvas because the
// canvas is built from it and must be destroyed first; members go in reverse order of declaration.
struct Fixture {
    MindMapService service{test::mapWithOneChild(300, QStringLiteral("right"))};
    MindMapCanvas canvas{service};
    Fixture()
    {
        canvas.resize(900, 700);
        canvas.show();
        // EXPECT is used because gtest's ASSERT macros contain a return and cannot be used in a
        // constructor. The wait lasts up to 60000 ms, so a slow machine does not fail the test.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&canvas, 60000));
        canvas.refresh();
        canvas.setFocus();
    }
    // Passes over palettes that are done, so one that has closed but is still a child of the
    // canvas counts as gone. The tests wait on null to see a palette close.
    CanvasCommandPalette* palette() const
    {
        for (auto* p : canvas.findChildren<CanvasCommandPalette*>())
            if (!p->isDone())
                return p;
        return nullptr;
    }
    DialogCard* dialog() const
    {
        for (auto* d : canvas.findChildren<DialogCard*>())
            if (!d->isDone())
                return d;
        return nullptr;
    }
    // Call it only while a dialog is open, as dialog() is used without a null check; the tests
    // first wait for dialog() to be non-null.
    QPushButton* button(const QString& text) const
    {
        for (auto* b : dialog()->findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    // Labels come in the order of childrenIds, so a comparison also checks sibling order. The node
    // `id` must exist.
    QStringList childLabels(const QString& id) const
    {
        QStringList out;
        for (const QString& c : service.getNode(id)->childrenIds)
            out.append(service.getNode(c)->label);
        return out;
    }
};

// Puts the canvas in a window with its own Ctrl+K shortcut. Qt offers a key to the focused widget
// before it matches shortcuts, so the canvas can claim it: the counter must stay 0 while the
// canvas's palette opens.
TEST(CanvasCommandPalette, CanvasKeysWinOverTheWindowsShortcuts)
{
    MindMapService service{test::mapWithOneChild(300, QStringLiteral("right"))};
    QWidget window;
    auto* canvas = new MindMapCanvas(service);
    (new QVBoxLayout(&window))->addWidget(canvas);
    int windowPalette = 0;
    auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+K")), &window);
    QObject::connect(shortcut, &QShortcut::activated, [&] { ++windowPalette; });
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
    canvas->refresh();
    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_K, Qt::ControlModifier);
    const auto open = [&] {
        for (auto* p : window.findChildren<CanvasCommandPalette*>())
            if (!p->isDone())
                return true;
        return false;
    };
    EXPECT_EQ(windowPalette, 0);
    ASSERT_TRUE(test::waitUntil(open));
}

// Opens the palette twice, once by key and once by call, to run a canvas command and then an open
// command.
TEST(CanvasCommandPalette, ListsCanvasAndOpenCommandsAndRunsTheChosenOne)
{
    Fixture f;
    int opened = 0;
    f.canvas.setOpenCommands([&] {
        return QList<CanvasOpenCommand>{{"Open set: Spanish", [&] { ++opened; }}};
    });
    // The "bottom" command chosen below adds a child to the selected node, so "a" must be selected
    // before the palette opens.
    f.canvas.setSelectedNodeId("a");
    QTest::keyClick(&f.canvas, Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(test::waitUntil([&] { return f.palette() != nullptr; }));
    CanvasCommandPalette* palette = f.palette();
    // 23 map commands plus the one open command supplied above, which comes last.
    EXPECT_EQ(palette->model().filtered().size(), 24);
    EXPECT_EQ(palette->model().filtered().last().label, "Open set: Spanish");
    ASSERT_TRUE(test::waitUntil([&] { return palette->queryField()->hasFocus(); }));
    QTest::keyClicks(palette->queryField(), "bottom");
    ASSERT_EQ(palette->model().filtered().size(), 1);
    QTest::keyClick(palette->queryField(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return f.palette() == nullptr; }));
    EXPECT_EQ(f.childLabels("a"), QStringList{"New Node"});

    f.canvas.showShortcutPalette();
    ASSERT_TRUE(test::waitUntil([&] { return f.palette() != nullptr; }));
    palette = f.palette();
    palette->queryField()->setText("zzz");
    EXPECT_TRUE(palette->emptyLabel()->isVisibleTo(palette));
    QTest::keyClick(palette->queryField(), Qt::Key_Return); // nothing to run
    // Return with no matching row must leave the very same palette open, not close it or open
    // another.
    EXPECT_EQ(f.palette(), palette);
    palette->queryField()->setText("spanish");
    QTest::keyClick(palette->queryField(), Qt::Key_Enter);
    ASSERT_TRUE(test::waitUntil([&] { return opened == 1; }));
    EXPECT_EQ(f.palette(), nullptr);
}

// The same open command as in the test before is supplied, yet the list has 23 rows, not 24, and
// none is in the "open" category.
TEST(CanvasCommandPalette, ADocumentBlockCanvasListsOnlyTheMapsCommands)
{
    Fixture f;
    f.canvas.setDocumentBlock(true);
    f.canvas.setOpenCommands([] { return QList<CanvasOpenCommand>{{"Open set: Spanish", [] {}}}; });
    f.canvas.showShortcutPalette();
    ASSERT_TRUE(test::waitUntil([&] { return f.palette() != nullptr; }));
    const QList<CanvasPaletteCommand>& shown = f.palette()->model().filtered();
    EXPECT_EQ(shown.size(), 23);
    QStringList dimmedModes;
    for (const CanvasPaletteCommand& c : shown) {
        EXPECT_NE(c.category, "open") << c.label.toStdString();
        if (c.category == "mode" && !c.enabled())
            dimmedModes << c.label;
    }
    // No host toggles connected: the focus, test and link commands cannot be run.
    EXPECT_EQ(dimmedModes.size(), 3) << dimmedModes.join(u", ").toStdString();
}

// Follows a branch of two nodes through copy and paste, then pastes plain text from the clipboard,
// checking the undo count after each paste.
TEST(CanvasCommandPalette, KeysCopyABranchToTheClipboardAndPasteItBack)
{
    Fixture f;
    f.canvas.setSelectedNodeId("a");
    QTest::keyClick(&f.canvas, Qt::Key_Right, Qt::ControlModifier); // a child of "a"
    // Selects "a" again so that the copy starts from it, whichever node the add left selected.
    f.canvas.setSelectedNodeId("a");
    QTest::keyClick(&f.canvas, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->hasFormat(QString::fromLatin1(kNodesMimeType)));
    // The text form is an outline with one line per node, indented two spaces for each level.
    EXPECT_EQ(data->text(), "- Alpha\n  - New Node\n");
    f.canvas.setSelectedNodeId("root");
    const int steps = f.service.undoCount();
    QTest::keyClick(&f.canvas, Qt::Key_V, Qt::ControlModifier);
    // Two nodes arrive, but undo must take them back in one step.
    EXPECT_EQ(f.service.undoCount(), steps + 1);
    EXPECT_EQ(f.childLabels("root"), (QStringList{"Alpha", "Alpha"}));
    EXPECT_EQ(f.childLabels(f.service.getNode("root")->childrenIds.last()),
              QStringList{"New Node"});

    // Another program's huge text: bounded, and one step.
    QString huge;
    for (int i = 0; i < 50'000; ++i)
        huge += QStringLiteral("line\n");
    // Setting plain text replaces the copied nodes, so this paste has to build its nodes from the
    // lines: of 50,000 lines, kMaxClipTextLines become nodes.
    QGuiApplication::clipboard()->setText(huge);
    const int count = f.service.totalNodeCount();
    QTest::keyClick(&f.canvas, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.service.totalNodeCount() - count, kMaxClipTextLines);
    EXPECT_EQ(f.service.undoCount(), steps + 2);
}

// Emits the canvas's signal directly in place of a tap, first for the root, whose Delete button
// must be disabled, then for "a", where it must work.
TEST(CanvasCommandPalette, AmendModeNeverOffersToDeleteTheRoot)
{
    Fixture f;
    emit f.canvas.amendNodeTapped("root");
    ASSERT_TRUE(test::waitUntil([&] { return f.dialog() != nullptr; }));
    ASSERT_TRUE(f.button("Delete"));
    EXPECT_FALSE(f.button("Delete")->isEnabled());
    f.button("Cancel")->click();
    // The first dialog has to be gone before the next opens, or dialog() could return the old one.
    ASSERT_TRUE(test::waitUntil([&] { return f.dialog() == nullptr; }));

    emit f.canvas.amendNodeTapped("a");
    ASSERT_TRUE(test::waitUntil([&] { return f.dialog() != nullptr; }));
    ASSERT_TRUE(f.button("Delete")->isEnabled());
    f.button("Delete")->click();
    ASSERT_TRUE(test::waitUntil([&] { return !f.service.getNode("a"); }));
}

} // namespace
} // namespace tavora::mindmaps
