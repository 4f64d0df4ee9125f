/*
 * Drives a real NotesEditorPage through synthetic mouse and key events and checks that its side
 * panels and the editor state agree. Control runs from a click on the toolbar, inspector, compact
 * bar or text box sheet into NotesEditorState, and the assertions then read the state and the
 * widgets that mirror it. The fixture supplies the library, settings and clock that a page is
 * built on, and open() yields a page once it reports ready. Panel updates may arrive through the
 * event loop, so checks often follow processEvents() or a runUntil() wait. Window widths are
 * chosen on either side of the layout limits, 599 against 600 and 1100 against 1101.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include "../../canvas/block_chrome.h"
#include "../../canvas/canvas_area.h"
#include "../../canvas/text_block_view.h"
#include "../canvas_frame.h"
#include "../notes_editor_page.h"
#include "../notes_editor_state.h"
#include "../text_box_sheet.h"
#include "command_palette.h"
#include "editor_toolbar.h"
#include "inspector_panel.h"
#include "mobile_formatting_bar.h"
#include "src/core/clock.h"
#include "src/features/notes/library/app_settings.h"
#include "src/features/notes/library/document_library.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "src/shared/widgets/menu.h"
#include "tests/support/test_support.h"

namespace tavora::notes {
namespace {

using namespace tavora::test;

// The editor screen with its panels, over a real library.
class EditorPanelsTest : public ::testing::Test {
protected:
    // The fixture's members, the library among them, are constructed before this runs, so the
    // folder appears after the library object but before a page is opened. A failed ASSERT here
    // keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(docs)); }

    // Builds a page that starts on a new document and shows it at a height of 800, so tests vary
    // the width alone. The caller holds the page as a local, which means it is destroyed before
    // the fixture's library, settings and clock.
    std::unique_ptr<NotesEditorPage> open(int width)
    {
        auto* state = new NotesEditorState(library, settings, clock, std::nullopt, std::nullopt);
        auto page = std::make_unique<NotesEditorPage>(
            state, NotesEditorPage::Options{.onBack = [] {}, .createNew = true});
        page->resize(width, 800);
        page->show();
        // EXPECT is used because ASSERT macros need a function returning void. A page that never
        // becomes ready is therefore reported as a failure here but still returned.
        EXPECT_TRUE(runUntil([&] { return page->isReady(); }));
        QCoreApplication::processEvents();
        return page;
    }
    // Events are processed after the new size is set, so layout work posted by the resize is done
    // before the caller measures widths or parents.
    static void resize(NotesEditorPage& page, int width)
    {
        page.resize(width, 800);
        QCoreApplication::processEvents();
    }
    // Walks the chromes in the canvas's own order and returns the first view that is a text block.
    // The result is null when the page has none, so callers assert on it first.
    static canvas::TextBlockView* firstText(NotesEditorPage& page)
    {
        for (canvas::BlockChrome* chrome : page.canvasArea()->chromes())
            if (auto* view = qobject_cast<canvas::TextBlockView*>(chrome->view()))
                return view;
        return nullptr;
    }
    static QToolButton* toolbarButton(NotesEditorPage& page, const char* name)
    {
        QToolButton* button = page.editorToolbar()->button(QString::fromLatin1(name));
        EXPECT_NE(button, nullptr) << name;
        return button;
    }

    // The order of these members matters: docs is built from dir, and library and settings from
    // the members above them. Destruction runs in reverse, so the temporary folder is removed
    // last.
    QTemporaryDir dir;
    QString docs = dir.path() + QStringLiteral("/documents");
    FakeClock clock;
    LibraryFileHub hub;
    DocumentLibrary library{hub, clock, docs, nullptr};
    AppSettings settings{clock, docs};
};

// Follows the inspector through floating, docked, forced back to floating, docked again and
// closed. The user's choice to dock and the actual docked state are separate: docking needs both
// the choice and an area wider than 1100.
TEST_F(EditorPanelsTest, TheInspectorDocksOnlyInAreasWiderThan1100)
{
    auto page = open(1101);
    EXPECT_FALSE(page->inspector()->isVisible());
    QTest::mouseClick(toolbarButton(*page, "inspector"), Qt::LeftButton);
    ASSERT_TRUE(page->inspectorShown());
    EXPECT_TRUE(
        page->editorToolbar()->button(QStringLiteral("inspector"))->property("active").toBool());
    // Not docked by choice: a floating card at the right edge.
    EXPECT_FALSE(page->inspectorIsDocked());
    // Taken while the inspector floats, because docking gives it another parent. The same pointer
    // is used below to see the card hide and later take the inspector back.
    QWidget* card = page->inspector()->parentWidget();
    ASSERT_NE(card, page->editingArea());
    EXPECT_TRUE(card->isVisible());
    // The card keeps 16 free at the right, top and bottom: its right edge lies at 1101 - 16 =
    // 1085, and its height is the area's less 2 * 16 = 32.
    EXPECT_EQ(card->geometry(),
              QRect(1101 - 16 - NotesEditorPage::kFloatingInspectorWidth, 16,
                    NotesEditorPage::kFloatingInspectorWidth, page->editingArea()->height() - 32));
    EXPECT_EQ(page->inspector()->button(QStringLiteral("dock"))->toolTip(),
              QStringLiteral("Dock to side"));

    QTest::mouseClick(page->inspector()->button(QStringLiteral("dock")), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->inspectorIsDocked());
    // Docked, the inspector is a direct child of the editing area, flush with its right edge, and
    // the canvas gives up exactly the inspector's width.
    EXPECT_EQ(page->inspector()->parentWidget(), page->editingArea());
    EXPECT_EQ(page->inspector()->width(), InspectorPanel::kWidth);
    EXPECT_EQ(page->inspector()->x() + InspectorPanel::kWidth, page->editingArea()->width());
    EXPECT_EQ(page->canvasFrame()->width(), 1101 - InspectorPanel::kWidth);
    EXPECT_FALSE(card->isVisible());

    // At 1100 the docked choice floats, and still offers to undock.
    resize(*page, 1100);
    EXPECT_TRUE(page->inspectorDockChosen());
    EXPECT_FALSE(page->inspectorIsDocked());
    EXPECT_EQ(page->inspector()->parentWidget(), card);
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(page->canvasFrame()->width(), 1100);
    // The tooltip follows the choice, not the present placement, so it offers to undock although
    // the panel is floating at this width.
    EXPECT_EQ(page->inspector()->button(QStringLiteral("dock"))->toolTip(),
              QStringLiteral("Undock"));
    // No click is needed to dock again, since the choice outlived the narrow width.
    resize(*page, 1300);
    EXPECT_TRUE(page->inspectorIsDocked());
    EXPECT_EQ(page->canvasFrame()->width(), 1300 - InspectorPanel::kWidth);

    QTest::mouseClick(page->inspector()->button(QStringLiteral("close")), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->inspectorShown());
    EXPECT_FALSE(page->inspector()->isVisible());
    EXPECT_EQ(page->canvasFrame()->width(), 1300);
    EXPECT_FALSE(
        page->editorToolbar()->button(QStringLiteral("inspector"))->property("active").toBool());
}

// Covers both conditions of the compact bar: a width below 600, and reading mode switched off. In
// reading mode the bar's widget stays visible while isShown() is false and its row is disabled.
TEST_F(EditorPanelsTest, TheCompactBarWorksOnlyOutsideReadingModeOnNarrowWindows)
{
    auto page = open(599);
    MobileFormattingBar* bar = page->formattingBar();
    ASSERT_TRUE(page->readingMode());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(bar->isShown());
    EXPECT_FALSE(bar->row()->isEnabled());
    const size_t blocks = page->state().currentPage()->nodes.size();
    // The click lands on a button in a disabled row, so the block count must stay as it was.
    QTest::mouseClick(bar->button(QStringLiteral("bullets")), Qt::LeftButton);
    EXPECT_EQ(page->state().currentPage()->nodes.size(), blocks);

    page->canvasArea()->readingChip()->click();
    QCoreApplication::processEvents();
    ASSERT_FALSE(page->readingMode());
    ASSERT_TRUE(page->state().activeText());
    EXPECT_TRUE(bar->isShown());
    // The row must reach full opacity before the next click is sent to it.
    ASSERT_TRUE(runUntil([&] { return bar->rowOpacity() == 1.0; }));
    QTest::mouseClick(bar->button(QStringLiteral("bullets")), Qt::LeftButton);
    EXPECT_EQ(page->state().currentPage()->nodes.size(), blocks + 1);
    // "H2" makes the active block a heading of level 2.
    const QString active = page->state().activeBlockId().value_or(QString());
    QTest::mouseClick(bar->button(QStringLiteral("h2")), Qt::LeftButton);
    // Looked up by id after the click, so the checks read the block as the edit left it.
    const BlockNode* block = page->state().findBlockById(active);
    ASSERT_TRUE(block && TextContent::of(*block));
    EXPECT_EQ(TextContent::of(*block)->headingLevel, 2);
    EXPECT_DOUBLE_EQ(TextContent::of(*block)->fontSize, 18);

    resize(*page, 600);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(page->editorToolbar()->isVisible());
}

// Checks both directions: toolbar clicks change the page, and page changes come back as enabled,
// active and title states on the toolbar.
TEST_F(EditorPanelsTest, ToolbarButtonsReachTheEditorAndShowItsState)
{
    auto page = open(1400);
    NotesEditorState& state = page->state();
    const size_t blocks = state.currentPage()->nodes.size();
    EXPECT_FALSE(toolbarButton(*page, "undo")->isEnabled());

    // Each edit is recorded for undo when it is saved.
    auto saved = [&] {
        // Moving the fake clock by the autosave delay makes the save due without real waiting.
        // Both flags are tested because a page whose save has not started yet is dirty but not
        // saving.
        clock.advance(NotesEditorState::kAutosaveDelay);
        return runUntil([&] { return !state.isSaving() && !state.isDirty(); });
    };
    QTest::mouseClick(toolbarButton(*page, "graph"), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(state.currentPage()->nodes.size(), blocks + 1);
    ASSERT_TRUE(saved());
    EXPECT_TRUE(toolbarButton(*page, "undo")->isEnabled());
    EXPECT_TRUE(std::any_of(state.currentPage()->nodes.begin(), state.currentPage()->nodes.end(),
                            [](const BlockNode& n) { return n.type == BlockType::graph; }));

    QTest::mouseClick(toolbarButton(*page, "freeLayout"), Qt::LeftButton);
    EXPECT_TRUE(state.currentPage()->freeLayout);
    EXPECT_TRUE(toolbarButton(*page, "freeLayout")->property("active").toBool());
    // Saving here records the layout change as an undo step apart from the graph, so the single
    // undo below takes back the free layout.
    ASSERT_TRUE(saved());

    QTest::mouseClick(toolbarButton(*page, "undo"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(state.currentPage()->freeLayout);
    EXPECT_FALSE(toolbarButton(*page, "freeLayout")->property("active").toBool());
    EXPECT_TRUE(toolbarButton(*page, "redo")->isEnabled());

    // The mind-map menu inserts an embedded mind map.
    const size_t before = state.currentPage()->nodes.size();
    QTest::mouseClick(toolbarButton(*page, "menu.mindmap"), Qt::LeftButton);
    PopupMenu* menu = page->editorToolbar()->openMenu();
    ASSERT_NE(menu, nullptr);
    // The entry is picked by its position in the menu, so reordering the mind-map menu changes
    // what these keys insert.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(state.currentPage()->nodes.size(), before + 1);
    const BlockNode* mindmap = nullptr;
    for (const BlockNode& n : state.currentPage()->nodes)
        if (n.type == BlockType::mindmap)
            mindmap = &n;
    ASSERT_NE(mindmap, nullptr);

    // The commands button opens the editor's palette; Escape closes it.
    QTest::mouseClick(toolbarButton(*page, "commands"), Qt::LeftButton);
    ASSERT_TRUE(state.palette().isOpen());
    EXPECT_FALSE(state.palette().slashMode());
    CommandPalette* palette = nullptr;
    // The state reports the palette open before its widget is sure to be on screen, so the pointer
    // is fetched anew on each try until it is visible.
    ASSERT_TRUE(runUntil([&] {
        palette = page->commandPalette();
        return palette && palette->isVisible();
    }));
    QTest::keyClick(palette->searchField(), Qt::Key_Escape);
    EXPECT_TRUE(runUntil([&] { return !state.palette().isOpen(); }));

    // The title follows the page's.
    state.onTitleChanged(QStringLiteral("Osmosis"));
    QCoreApplication::processEvents();
    EXPECT_EQ(page->editorToolbar()->titleLabel()->text(), QStringLiteral("Osmosis"));
}

// Typed text is selected in the editor, then styled from the inspector. Each change is checked in
// the state's formatting and in the controls that display it.
TEST_F(EditorPanelsTest, SelectedTextIsStyledFromTheInspectorAndTheToolbarShowsIt)
{
    auto page = open(1400);
    NotesEditorState& state = page->state();
    canvas::TextBlockView* view = firstText(*page);
    ASSERT_NE(view, nullptr);
    view->focusAtEnd();
    QTest::keyClicks(view->editor(), QStringLiteral("Cells divide"));
    // Select "Cells".
    QTextCursor cursor = view->editor()->textCursor();
    // Positions 0 to 5 span the five letters of "Cells"; KeepAnchor holds the start at 0 while the
    // cursor moves.
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    // textCursor() returned a copy, so the selection takes effect in the editor when the cursor is
    // set back.
    view->editor()->setTextCursor(cursor);
    QCoreApplication::processEvents();
    ASSERT_TRUE(state.activeSelection().has_value());
    ASSERT_FALSE(state.activeSelection()->isCollapsed());

    QTest::mouseClick(toolbarButton(*page, "inspector"), Qt::LeftButton);
    InspectorPanel* inspector = page->inspector();
    ASSERT_TRUE(inspector->isVisible());
    EXPECT_FALSE(inspector->button(QStringLiteral("bold"))->property("active").toBool());
    QTest::mouseClick(inspector->button(QStringLiteral("bold")), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return state.formatting().isBold(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(inspector->button(QStringLiteral("bold"))->property("active").toBool());
    EXPECT_TRUE(toolbarButton(*page, "bold")->property("active").toBool());
    // Clicking in the inspector must leave the keyboard focus in the text, so that typing can go
    // on.
    EXPECT_TRUE(view->editor()->hasFocus());

    // A text colour and a size for the selection reach the text and the controls.
    QTest::mouseClick(inspector->dots(QStringLiteral("text"))[2], Qt::LeftButton);
    QCoreApplication::processEvents();
    // Index 2 is the third entry of kInspectorTextColors, 0xFF2563EB.
    EXPECT_EQ(state.formatting().currentTextColor(), std::optional<Argb>(0xFF2563EBu));
    EXPECT_TRUE(inspector->dots(QStringLiteral("text"))[2]->property("marked").toBool());
    // The slider's value is a position and not a point size: 18 gives 30 pt, which the state, the
    // inspector's label and the toolbar's label must all report.
    inspector->fontSizeSlider()->setValue(18); // 30 pt
    QCoreApplication::processEvents();
    EXPECT_EQ(state.formatting().currentFontSize(), std::optional<double>(30));
    EXPECT_EQ(inspector->label(QStringLiteral("fontSizeValue"))->text(), QStringLiteral("30 pt"));
    EXPECT_EQ(page->editorToolbar()->fontSizeLabel()->text(), QStringLiteral("30 pt"));

    // The background row marks the page's background, which it changes.
    QTest::mouseClick(inspector->dots(QStringLiteral("background"))[3], Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(state.formatting().pageBackground().has_value());
    EXPECT_TRUE(inspector->dots(QStringLiteral("background"))[3]->property("marked").toBool());
    // The first dot clears the page background instead of setting a colour, so the value becomes
    // empty and the fourth dot loses its mark.
    QTest::mouseClick(inspector->dots(QStringLiteral("background"))[0], Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(state.formatting().pageBackground().has_value());
    EXPECT_FALSE(inspector->dots(QStringLiteral("background"))[3]->property("marked").toBool());
}

// Runs the insert menu's entry directly, without opening the menu, and picks a swatch in the sheet
// that appears. The active block is recoloured in place, so its id is kept from before the sheet
// opens.
TEST_F(EditorPanelsTest, TheTextBoxEntryColoursTheActiveTextBlock)
{
    auto page = open(1400);
    NotesEditorState& state = page->state();
    ASSERT_TRUE(state.activeText());
    const QString active = *state.activeBlockId();
    const auto entries = page->editorToolbar()->menuEntries(EditorToolbar::Menu::insert);
    // Entries can be null, hence the test of e before its text is read.
    auto textBox = std::find_if(entries.begin(), entries.end(), [](const auto& e) {
        return e && e->text == QStringLiteral("Text box");
    });
    ASSERT_NE(textBox, entries.end());
    (*textBox)->action();
    DialogCard* sheet = nullptr;
    // Cards that are already done are skipped, so the wait ends on a sheet that can still take a
    // click.
    ASSERT_TRUE(runUntil([&] {
        for (DialogCard* card :
             page->window()->findChildren<DialogCard*>(QStringLiteral("textBoxSheet")))
            if (!card->isDone())
                sheet = card;
        return sheet != nullptr;
    }));
    auto* blue = sheet->findChild<TextBoxSwatchButton*>(QStringLiteral("textBoxSwatch-Blue"));
    ASSERT_NE(blue, nullptr);
    blue->click();
    QCoreApplication::processEvents();
    const BlockNode* block = state.findBlockById(active);
    ASSERT_TRUE(block && TextContent::of(*block));
    // One swatch sets two colours on the block, a pale background and a stronger accent.
    EXPECT_EQ(TextContent::of(*block)->background, std::optional<Argb>(0xFFE8EEF9u));
    EXPECT_EQ(TextContent::of(*block)->accentColor, std::optional<Argb>(0xFF3B5BA5u));
    EXPECT_TRUE(runUntil([&] { return !state.formatting().textBoxColorsShown(); }));
}

} // namespace
} // namespace tavora::notes
