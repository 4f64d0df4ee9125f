/*
 * Drives the editor toolbar, the inspector panel and the compact formatting bar as real widgets,
 * and runs two inspector reader functions on a hand-built block. Recording helpers fill an action
 * struct with callbacks that append a name, and where useful an argument, to a QStringList. A test
 * pushes state in through setView or setStyles, works a control, and compares the list. The
 * callbacks hold that list by reference, so it is declared before the widget and outlives it.
 * Changing a view struct does nothing until it is passed to setView again.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "../notes_editor_state.h"
#include "editor_toolbar.h"
#include "inspector_panel.h"
#include "mobile_formatting_bar.h"
#include "panels_look.h"
#include "src/shared/widgets/menu.h"
#include "tests/support/test_support.h"

namespace tavora::notes {
namespace {

using namespace tavora::test;

// Every action records its name, so a test can tell which one a control reached.
EditorToolbarActions recordingToolbar(QStringList& log, bool optional)
{
    // The inner lambda keeps the bare pointer, so names must be string literals or other storage
    // that outlives the widget. It refers to the caller's list, not to this local, so the
    // callbacks stay valid after the function returns.
    auto note = [&log](const char* name) {
        return [&log, name] { log << QString::fromLatin1(name); };
    };
    EditorToolbarActions a;
    // An action left empty removes its control from the bar, so this flag decides whether the
    // back, documents and image controls exist.
    if (optional) {
        a.onBack = note("back");
        a.onShowDocuments = note("documents");
        a.onInsertImage = note("image");
    }
    a.onUndo = note("undo");
    a.onRedo = note("redo");
    a.onOpenCommands = note("commands");
    a.onToggleFreeLayout = note("freeLayout");
    a.onAddPage = note("addPage");
    a.onInsertSmartArt = note("smartArt");
    a.onInsertTable = note("table");
    a.onInsertEquation = note("equation");
    a.onInsertFlashcards = note("flashcards");
    a.onInsertDiagram = note("diagram");
    a.onInsertTextBox = note("textBox");
    // Records the mode as well as the call, so a menu entry that passes the wrong mode shows up in
    // the log.
    a.onInsertMindmap = [&log](MindmapMode mode) {
        log << (mode == MindmapMode::diagram ? QStringLiteral("mindmap diagram")
                                             : QStringLiteral("mindmap embedded"));
    };
    a.onBulletList = note("bullets");
    a.onNumberedList = note("numbers");
    a.onReminder = note("reminder");
    a.onInsertGraph = note("graph");
    a.onInsertChart = note("chart");
    a.onHeading = note("heading");
    a.onSubheading = note("subheading");
    a.onToggleBold = note("bold");
    a.onToggleItalic = note("italic");
    a.onToggleUnderline = note("underline");
    a.onToggleInspector = note("inspector");
    return a;
}

// A property that was never set reads as an invalid QVariant, which converts to false, so a button
// without any active state counts as inactive. The pointer is not checked: a name the bar does not
// know would crash here.
bool isActive(const QWidget* button)
{
    return button->property("active").toBool();
}

TEST(EditorToolbarTest, EveryButtonCallsItsOwnActionAndUndoRedoFollowTheirStates)
{
    QStringList log;
    EditorToolbar bar(recordingToolbar(log, true));
    bar.resize(2400, EditorToolbar::kHeight);
    bar.show();
    EditorToolbarView view;
    // Without an active text block the format group is disabled, and the isEnabled check below
    // would stop the test at bold.
    view.hasText = true;
    bar.setView(view);

    // Each string serves twice, as the key for button() and as the text its action logs, so a
    // control belongs here only if both agree. Undo and redo need their own flags and are handled
    // below.
    const QStringList plain = {"back",   "documents", "commands", "freeLayout", "addPage",
                               "graph",  "chart",     "heading",  "subheading", "bold",
                               "italic", "underline", "inspector"};
    for (const QString& name : plain) {
        // Clearing before each click makes the comparison cover that one button, so a click that
        // reached two actions would fail as well.
        log.clear();
        QToolButton* button = bar.button(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        ASSERT_TRUE(button->isEnabled()) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(log, QStringList{name});
    }

    // Disabled undo and redo take no taps; enabled ones call their action.
    log.clear();
    // The view has left canUndo and canRedo at their defaults, which keep both buttons off while
    // the rest of the bar is usable.
    EXPECT_FALSE(bar.button(QStringLiteral("undo"))->isEnabled());
    EXPECT_FALSE(bar.button(QStringLiteral("redo"))->isEnabled());
    QTest::mouseClick(bar.button(QStringLiteral("undo")), Qt::LeftButton);
    QTest::mouseClick(bar.button(QStringLiteral("redo")), Qt::LeftButton);
    EXPECT_TRUE(log.isEmpty());
    view.canUndo = true;
    // Setting one flag must enable one button: redo is still off after this call, which shows that
    // the two states are not tied together.
    bar.setView(view);
    EXPECT_TRUE(bar.button(QStringLiteral("undo"))->isEnabled());
    EXPECT_FALSE(bar.button(QStringLiteral("redo"))->isEnabled());
    QTest::mouseClick(bar.button(QStringLiteral("undo")), Qt::LeftButton);
    view.canRedo = true;
    bar.setView(view);
    QTest::mouseClick(bar.button(QStringLiteral("redo")), Qt::LeftButton);
    // The log was last cleared before the clicks on the disabled buttons, so this also confirms
    // that those clicks left nothing behind.
    EXPECT_EQ(log, (QStringList{"undo", "redo"}));

    // A read-only note: inserting and formatting are off, the panel toggle still works.
    view.editable = false;
    bar.setView(view);
    EXPECT_FALSE(bar.button(QStringLiteral("addPage"))->isEnabled());
    EXPECT_FALSE(bar.button(QStringLiteral("bold"))->isEnabled());
    EXPECT_FALSE(bar.button(QStringLiteral("menu.insert"))->isEnabled());
    EXPECT_TRUE(bar.button(QStringLiteral("inspector"))->isEnabled());
}

// A missing action gives a null button, not a disabled one. Back and documents are absent because
// the flag is false; attachFile is absent because the helper never sets it.
TEST(EditorToolbarTest, ControlsWithoutAnActionAreLeftOut)
{
    QStringList log;
    EditorToolbar bar(recordingToolbar(log, false));
    for (const char* name : {"back", "documents", "attachFile"})
        EXPECT_EQ(bar.button(QString::fromLatin1(name)), nullptr) << name;
    // The image section goes with its entries, header and divider included.
    QStringList texts;
    // An empty item stands for a divider and is written as two dashes, so the comparison covers
    // the position of dividers as well as the texts.
    for (const auto& item : bar.menuEntries(EditorToolbar::Menu::insert))
        texts << (item ? item->text : QStringLiteral("--"));
    // With the image action set, an IMAGE header and its entry would sit between Flashcards and
    // DIAGRAM. Exactly one divider is left here, so removing the section leaves no doubled
    // divider.
    EXPECT_EQ(texts, (QStringList{"SMARTART", "SmartArt diagram", "Table", "Equation", "Flashcards",
                                  "--", "DIAGRAM", "Shapes canvas", "Text box"}));
    // Without any mind-map action there is no mind-map menu at all.
    EditorToolbarActions none;
    // Even undo is missing when its action is, although it is usually present and merely disabled.
    EditorToolbar empty(none);
    EXPECT_EQ(empty.button(QStringLiteral("menu.mindmap")), nullptr);
    EXPECT_EQ(empty.button(QStringLiteral("undo")), nullptr);
}

TEST(EditorToolbarTest, MenuHeadersCannotBeChosenAndEntriesCallTheirActions)
{
    QStringList log;
    EditorToolbar bar(recordingToolbar(log, true));
    const auto insert = bar.menuEntries(EditorToolbar::Menu::insert);
    QStringList headers;
    for (const auto& item : insert) {
        // The null test has to come first, since dividers are empty items. A disabled entry is
        // taken to be a header, and it must hold an empty action so that nothing can be run
        // through it.
        if (item && !item->enabled) {
            headers << item->text;
            EXPECT_FALSE(static_cast<bool>(item->action)) << item->text.toStdString();
        }
    }
    EXPECT_EQ(headers, (QStringList{"SMARTART", "IMAGE", "DIAGRAM"}));
    // Runs the actions directly, without opening a popup. The log therefore lists the entries in
    // menu order, with image between flashcards and diagram.
    for (const auto& item : insert)
        if (item && item->enabled)
            item->action();
    EXPECT_EQ(log, (QStringList{"smartArt", "table", "equation", "flashcards", "image", "diagram",
                                "textBox"}));
    log.clear();
    // Items are used here without a null or enabled check, so this loop depends on the lists menu
    // having neither dividers nor headers. Adding one means adding the guards used above.
    for (const auto& item : bar.menuEntries(EditorToolbar::Menu::lists))
        item->action();
    EXPECT_EQ(log, (QStringList{"bullets", "numbers", "reminder"}));
}

TEST(EditorToolbarTest, TheMindMapMenuOpensUnderItsButtonAndPassesTheMode)
{
    QStringList log;
    EditorToolbar bar(recordingToolbar(log, true));
    bar.resize(2400, EditorToolbar::kHeight);
    bar.show();
    // The 60000 milliseconds are an upper limit; the wait ends as soon as the window is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar, 60000));
    // Each pair holds the number of Down presses and the text expected in the log. One press
    // reaches the diagram entry and two reach the embedded one, so the pair shows that the mode
    // follows the highlighted entry.
    for (const auto& [downs, expected] :
         std::vector<std::pair<int, QString>>{{1, "mindmap diagram"}, {2, "mindmap embedded"}}) {
        log.clear();
        QTest::mouseClick(bar.button(QStringLiteral("menu.mindmap")), Qt::LeftButton);
        // Fetched again in each round, because the click just made opens the menu and a pointer
        // from the round before may no longer be valid.
        PopupMenu* menu = bar.openMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(runUntil([&] { return menu->isVisible(); }));
        EXPECT_EQ(menu->count(), 2);
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        // Waits for the entry instead of reading the log at once, so the test does not depend on
        // the action running inside the key press.
        ASSERT_TRUE(runUntil([&] { return log.size() == 1; }));
        EXPECT_EQ(log.first(), expected);
    }
    // Closing without a choice calls nothing.
    log.clear();
    QTest::mouseClick(bar.button(QStringLiteral("menu.lists")), Qt::LeftButton);
    // A QPointer turns null when its object is deleted. The wait below can therefore accept a menu
    // that was destroyed as well as one that was only hidden, where a raw pointer could dangle.
    QPointer<PopupMenu> menu = bar.openMenu();
    ASSERT_TRUE(menu);
    QTest::keyClick(menu, Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return !menu || !menu->isVisible(); }));
    // Lets events still in the queue run first; otherwise an action that arrives late would go
    // unnoticed by the check for an empty log.
    drainEvents();
    EXPECT_TRUE(log.isEmpty());
}

TEST(EditorToolbarTest, ItShowsTheLayoutPanelAndSelectionStates)
{
    QStringList log;
    EditorToolbar bar(recordingToolbar(log, false));
    EditorToolbarView view;
    // A title that looks like markup: a QLabel left on automatic detection would render it as bold
    // text. The plain text format makes the user's characters appear as typed.
    view.pageTitle = QStringLiteral("<b>Cells</b>");
    bar.setView(view);
    EXPECT_EQ(bar.titleLabel()->text(), QStringLiteral("<b>Cells</b>"));
    EXPECT_EQ(bar.titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_FALSE(isActive(bar.button(QStringLiteral("inspector"))));
    EXPECT_EQ(bar.button(QStringLiteral("inspector"))->toolTip(), QStringLiteral("Show inspector"));
    EXPECT_EQ(bar.button(QStringLiteral("freeLayout"))->toolTip(),
              QStringLiteral("Free layout: off"));
    // Without an active text block the format group is off and shows no size.
    EXPECT_FALSE(bar.button(QStringLiteral("bold"))->isEnabled());
    // A dash takes the place of the number, so the label never shows a size that belongs to no
    // text.
    EXPECT_EQ(bar.fontSizeLabel()->text(), QStringLiteral("–"));

    view.inspectorVisible = true;
    view.freeLayout = true;
    view.hasText = true;
    view.bold = true;
    view.underline = true;
    // No selection size is set yet, so the label falls back to the block's size and reads 12 pt.
    view.blockFontSize = 12;
    bar.setView(view);
    EXPECT_TRUE(isActive(bar.button(QStringLiteral("inspector"))));
    EXPECT_EQ(bar.button(QStringLiteral("inspector"))->toolTip(), QStringLiteral("Hide inspector"));
    EXPECT_TRUE(isActive(bar.button(QStringLiteral("freeLayout"))));
    EXPECT_EQ(bar.button(QStringLiteral("freeLayout"))->toolTip(),
              QStringLiteral("Free layout: on (drag blocks anywhere)"));
    EXPECT_TRUE(isActive(bar.button(QStringLiteral("bold"))));
    EXPECT_FALSE(isActive(bar.button(QStringLiteral("italic"))));
    EXPECT_TRUE(isActive(bar.button(QStringLiteral("underline"))));
    EXPECT_EQ(bar.fontSizeLabel()->text(), QStringLiteral("12 pt"));
    // The selection's own size wins over the block's.
    view.fontSize = 17.6;
    bar.setView(view);
    EXPECT_EQ(bar.fontSizeLabel()->text(), QStringLiteral("18 pt"));
    // Group buttons other than the panels and format ones are never shown active.
    for (const char* name : {"addPage", "graph", "heading", "commands"})
        EXPECT_FALSE(isActive(bar.button(QString::fromLatin1(name)))) << name;
}

// The colour drawn `x` pixels into a button's box at half its height: 0 its border, 5 its
// fill (clear of the icon).
QColor colourIn(EditorToolbar& bar, const char* name, int x = 5)
{
    QToolButton* button = bar.button(QString::fromLatin1(name));
    // Grabs the whole bar, not the button alone, so that a button without a fill shows the bar
    // behind it. The mapped widget position is used as an image position, which holds at a device
    // pixel ratio of 1.
    const QImage shot = bar.grab().toImage();
    return shot.pixelColor(button->mapTo(&bar, QPoint(x, button->height() / 2)));
}

TEST(EditorToolbarTest, BoxesAreDrawnInTheToneOfTheirStateFromTheFirstPaintOn)
{
    QStringList log;
    EditorToolbar bar(recordingToolbar(log, false));
    bar.resize(2400, EditorToolbar::kHeight);
    EditorToolbarView view;
    view.inspectorVisible = true;
    bar.setView(view); // before the bar is ever shown or polished
    bar.show();
    // Gives the widgets a chance to be polished and painted before the first colour is read.
    tavora::test::drainEvents();
    const QColor white(Qt::white);
    const QColor roundGrey(0xF1, 0xF3, 0xF4);
    const QColor lightPurple(0xED, 0xE7, 0xF6);
    // Tests the direction of the tint, not an exact shade: different from white and with more blue
    // than red. The light purple above would pass, with blue 0xF6 over red 0xED.
    auto tinted = [&](const QColor& c) { return c != white && c.blue() > c.red(); };
    // Active: tinted with the primary colour; plain: white; a disabled round button: the bar.
    EXPECT_TRUE(tinted(colourIn(bar, "inspector")));
    EXPECT_EQ(colourIn(bar, "freeLayout"), white);
    EXPECT_EQ(colourIn(bar, "graph"), white);
    EXPECT_FALSE(bar.button(QStringLiteral("undo"))->isEnabled());
    EXPECT_EQ(colourIn(bar, "undo"), white);

    // Every state turned, once the buttons are polished.
    view.inspectorVisible = false;
    view.freeLayout = true;
    view.canUndo = true;
    // A widget that is already polished can keep its old look when only a property changes.
    // Flipping the states after the first paint checks that setView refreshes the drawing too.
    bar.setView(view);
    tavora::test::drainEvents();
    EXPECT_EQ(colourIn(bar, "inspector"), white);
    EXPECT_EQ(colourIn(bar, "freeLayout"), lightPurple);
    EXPECT_TRUE(bar.button(QStringLiteral("undo"))->isEnabled());
    EXPECT_EQ(colourIn(bar, "undo"), roundGrey);
    EXPECT_EQ(colourIn(bar, "graph"), white);

    // A read-only note: the insert boxes lose their border as well.
    EXPECT_EQ(colourIn(bar, "graph", 0), QColor(0xE0, 0xE0, 0xE0));
    view.editable = false;
    bar.setView(view);
    tavora::test::drainEvents();
    EXPECT_FALSE(bar.button(QStringLiteral("graph"))->isEnabled());
    EXPECT_EQ(colourIn(bar, "graph", 0), white);
}

TEST(EditorToolbarTest, ANarrowBarScrollsItsGroupsWhileThePanelsStayInSight)
{
    QStringList log;
    EditorToolbar bar(recordingToolbar(log, true));
    bar.resize(700, EditorToolbar::kHeight);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar, 60000));
    QScrollBar* sideways = bar.scrollingPart()->horizontalScrollBar();
    // A maximum above zero means the groups are wider than the visible part. The range depends on
    // the layout, so it is waited for before anything is measured.
    ASSERT_TRUE(runUntil([&] { return sideways->maximum() > 0; }));
    QWidget* inspector = bar.button(QStringLiteral("inspector"));
    const QRect inBar(inspector->mapTo(&bar, QPoint(0, 0)), inspector->size());
    EXPECT_TRUE(bar.rect().contains(inBar)) << inBar.x() << "," << inBar.width();
    EXPECT_TRUE(inspector->isVisible());
    // Scrolls to the far end and measures the inspector button again. The same rectangle in bar
    // coordinates shows that the button does not move with the scrolled groups.
    sideways->setValue(sideways->maximum());
    EXPECT_EQ(QRect(inspector->mapTo(&bar, QPoint(0, 0)), inspector->size()), inBar);
}

// The editor's window at 1280 pixels leaves the bar too narrow for its groups: the sideways
// scroll bar shows, and it must not cover any button or the font size.
TEST(EditorToolbarTest, EveryControlStaysWhollyInSightAboveTheSidewaysScrollBar)
{
    QStringList log;
    // The helper leaves these six actions empty, and the bar leaves out a control without an
    // action. They are filled so that the bar carries record, export, studySite and navigator,
    // which are looked up below.
    EditorToolbarActions actions = recordingToolbar(log, true);
    actions.onAttachFile = [] {};
    actions.onToggleRecording = [] {};
    actions.onShowExportSheet = [] {};
    actions.onDesignStudySite = [] {};
    actions.onToggleNavigator = [] {};
    actions.onOpenTutorial = [] {};
    for (const int width : {1280, 700, 2400}) {
        EditorToolbar bar(actions);
        // Keeps the height the bar chose for itself and changes the width alone, because that
        // height has to make room for the scroll bar.
        bar.resize(width, bar.height());
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar, 60000));
        QScrollArea* scroll = bar.scrollingPart();
        QWidget* viewport = scroll->viewport();
        ASSERT_TRUE(runUntil([&] { return viewport->height() > 0; }));
        // At 1280 and 700 the groups must overflow, or the check that the scroll bar covers
        // nothing would prove nothing. At 2400 no overflow is demanded.
        if (width < 2400) {
            EXPECT_GT(scroll->horizontalScrollBar()->maximum(), 0) << width;
        }
        std::vector<QWidget*> controls{bar.fontSizeLabel()};
        for (const char* name : {"addPage", "menu.insert", "graph", "record", "heading", "export",
                                 "studySite", "bold", "underline", "undo", "commands"})
            controls.push_back(bar.button(QString::fromLatin1(name)));
        for (QWidget* control : controls) {
            ASSERT_NE(control, nullptr);
            // Measured against the viewport, which excludes the scroll bar's area. Only top and
            // bottom are checked, since a control may rightly be scrolled out sideways.
            const QRect inView(control->mapTo(viewport, QPoint(0, 0)), control->size());
            EXPECT_GE(inView.top(), 0) << width << " " << control->objectName().toStdString();
            // QRect's bottom is the last row inside the rectangle, not the one after it. In a
            // viewport 40 pixels high the lowest allowed bottom is 39, hence the minus one.
            EXPECT_LE(inView.bottom(), viewport->height() - 1)
                << width << " " << control->objectName().toStdString();
        }
        // These two sit outside the scrolled part, so they are measured against the bar and must
        // lie wholly inside it in both directions.
        for (const char* name : {"navigator", "inspector"}) {
            QWidget* panel = bar.button(QString::fromLatin1(name));
            const QRect inBar(panel->mapTo(&bar, QPoint(0, 0)), panel->size());
            EXPECT_TRUE(bar.rect().contains(inBar)) << width << " " << name;
        }
    }
}

// ---- The inspector.

InspectorActions recordingInspector(QStringList& log)
{
    // Writes eight hex digits padded with zeros, so the alpha byte stays readable: 0x000012ab
    // becomes 000012ab. An empty optional becomes none, which is how the fill rows report
    // clearing. A plain Argb converts to the optional, so the text colour callback can share this.
    auto colour = [](std::optional<Argb> c) {
        return c ? QStringLiteral("%1").arg(*c, 8, 16, QLatin1Char('0')) : QStringLiteral("none");
    };
    InspectorActions a;
    a.onFontSize = [&log](double v) { log << QStringLiteral("size %1").arg(v); };
    // Two fixed decimals, so that 1.7 is logged as 1.70 and small floating point errors do not
    // reach the comparison.
    a.onLineHeight = [&log](double v) { log << QStringLiteral("height %1").arg(v, 0, 'f', 2); };
    a.onToggleBold = [&log] { log << QStringLiteral("bold"); };
    a.onToggleItalic = [&log] { log << QStringLiteral("italic"); };
    a.onToggleUnderline = [&log] { log << QStringLiteral("underline"); };
    a.onAlign = [&log](TextAlign align) { log << QStringLiteral("align ") + textAlignName(align); };
    a.onTextColor = [&log, colour](Argb c) { log << QStringLiteral("text ") + colour(c); };
    a.onHighlight = [&log, colour](std::optional<Argb> c) {
        log << QStringLiteral("highlight ") + colour(c);
    };
    a.onBackground = [&log, colour](std::optional<Argb> c) {
        log << QStringLiteral("background ") + colour(c);
    };
    a.onBlockType = [&log](const QString& t) { log << QStringLiteral("type ") + t; };
    a.onFontFamily = [&log](const QString& f) { log << QStringLiteral("family ") + f; };
    a.onClose = [&log] { log << QStringLiteral("close"); };
    a.onToggleDock = [&log] { log << QStringLiteral("dock"); };
    return a;
}

// The starting view for tests that need a text block. It leaves the selection's own values unset,
// so block values apply until a test sets them.
InspectorView textView()
{
    InspectorView view;
    view.blockKind = BlockType::text;
    view.hasText = true;
    view.pageTitle = QStringLiteral("Biology");
    return view;
}

TEST(InspectorPanelTest, WithoutATextBlockItShowsItsHints)
{
    QStringList log;
    InspectorPanel panel(recordingInspector(log));
    // isVisible is false for a child whose window is not shown, so without this the visibility
    // checks below would fail for the hints.
    panel.show();
    InspectorView view;
    panel.setView(view);
    EXPECT_EQ(panel.label(QStringLiteral("selection"))->text(), QStringLiteral("Nothing selected"));
    EXPECT_TRUE(panel.label(QStringLiteral("typographyHint"))->isVisible());
    EXPECT_EQ(panel.label(QStringLiteral("typographyHint"))->text(),
              QStringLiteral("Select a text block to edit styles."));
    EXPECT_TRUE(panel.label(QStringLiteral("layoutHint"))->isVisible());
    EXPECT_EQ(panel.label(QStringLiteral("layoutHint"))->text(),
              QStringLiteral("Select a block to align text."));
    EXPECT_FALSE(panel.fontSizeSlider()->isVisible());
    EXPECT_FALSE(panel.blockTypeBox()->isVisible());

    // A block without text: its type is named, but the typography hint stays, because there is
    // still nothing to style.
    view.blockKind = BlockType::table;
    panel.setView(view);
    EXPECT_EQ(panel.label(QStringLiteral("selection"))->text(), QStringLiteral("Type: table"));
    EXPECT_TRUE(panel.label(QStringLiteral("typographyHint"))->isVisible());

    panel.setView(textView());
    EXPECT_FALSE(panel.label(QStringLiteral("selection"))->isVisible());
    EXPECT_TRUE(panel.blockTypeBox()->isVisible());
    EXPECT_TRUE(panel.fontSizeSlider()->isVisible());
    EXPECT_FALSE(panel.label(QStringLiteral("typographyHint"))->isVisible());
}

// The font size slider starts at 12 points and has one step per point up to position 30. A size of
// 20 gives position 8, while 9 and 48 stop at positions 0 and 30 and the label still tells the
// true size.
TEST(InspectorPanelTest, SlidersClampWhileTheirLabelsTellTheRealValue)
{
    QStringList log;
    InspectorPanel panel(recordingInspector(log));
    // An empty selection means the block's size is used; a set one wins over it. The last two
    // members are the expected slider position and label text.
    struct Case {
        std::optional<double> selection;
        double block;
        int slider;
        const char* text;
    };
    for (const Case& c :
         {Case{48, 12, 30, "48 pt"}, Case{9, 12, 0, "9 pt"}, Case{std::nullopt, 20, 8, "20 pt"},
          Case{std::nullopt, 50, 30, "50 pt"}}) {
        InspectorView view = textView();
        view.fontSize = c.selection;
        view.blockFontSize = c.block;
        panel.setView(view);
        EXPECT_EQ(panel.fontSizeSlider()->value(), c.slider) << c.text;
        EXPECT_EQ(panel.label(QStringLiteral("fontSizeValue"))->text(),
                  QString::fromLatin1(c.text));
    }
    // Position 30 stands for 12 + 30 = 42 points. If setView let its own slider movement through,
    // merely showing 48 pt text would shrink it to 42.
    EXPECT_TRUE(log.isEmpty()); // showing a value calls nothing

    InspectorView view = textView();
    view.blockLineHeight = 1.4;
    panel.setView(view);
    EXPECT_EQ(panel.label(QStringLiteral("lineHeightValue"))->text(), QStringLiteral("x1.40"));
    EXPECT_EQ(panel.lineHeightSlider()->value(), 6);
    // The selection's line height wins over the block's 1.4. At 3.0 it lies beyond the slider,
    // which stops at its last step while the label keeps the real value.
    view.lineHeight = 3.0;
    panel.setView(view);
    EXPECT_EQ(panel.label(QStringLiteral("lineHeightValue"))->text(), QStringLiteral("x3.00"));
    EXPECT_EQ(panel.lineHeightSlider()->value(), InspectorPanel::kLineHeightSteps);

    // Moving a slider from outside setView does call the action: 12 + 20 = 32 points. A slider
    // signals only a real change, so these positions must differ from the ones shown at this
    // moment.
    panel.fontSizeSlider()->setValue(20);
    panel.lineHeightSlider()->setValue(10);
    EXPECT_EQ(log, (QStringList{"size 32", "height 1.70"}));
}

TEST(InspectorPanelTest, DocumentLineAndDropDownsFollowTheView)
{
    QStringList log;
    InspectorPanel panel(recordingInspector(log));
    InspectorView view = textView();
    view.pageCount = 1;
    panel.setView(view);
    EXPECT_EQ(panel.label(QStringLiteral("document"))->text(), QStringLiteral("Biology · 1 page"));
    view.pageCount = 2;
    panel.setView(view);
    EXPECT_EQ(panel.label(QStringLiteral("document"))->text(), QStringLiteral("Biology · 2 pages"));

    EXPECT_EQ(panel.fontFamilyBox()->currentText(), QStringLiteral("Default"));
    // The view carries stored values, not the texts on display: Times is shown as Times New Roman
    // and h2 as Heading 2.
    view.fontFamily = QStringLiteral("Times");
    view.blockTypeValue = QStringLiteral("h2");
    panel.setView(view);
    EXPECT_EQ(panel.fontFamilyBox()->currentText(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(panel.blockTypeBox()->currentText(), QStringLiteral("Heading 2"));
    view.fontFamily = QStringLiteral("Comic");
    panel.setView(view);
    EXPECT_EQ(panel.fontFamilyBox()->currentIndex(), -1); // not among the choices

    QComboBox* type = panel.blockTypeBox();
    // QComboBox sends activated for a user's choice and not for setCurrentIndex, so it is emitted
    // by hand. The box still shows Heading 2, so h1 in the log proves that the value comes from
    // the signal's index.
    emit type->activated(1);
    QComboBox* family = panel.fontFamilyBox();
    emit family->activated(4);
    EXPECT_EQ(log, (QStringList{"type h1", "family Courier"}));
}

TEST(InspectorPanelTest, ColourRowsPassTheirColoursAndOnlyTheFillRowsClear)
{
    QStringList log;
    InspectorPanel panel(recordingInspector(log));
    panel.show();
    InspectorView view = textView();
    // The text row has no clearing dot, so colour 2 is marked at position 2. The fill rows put the
    // clearing dot first, which shifts each colour by one: fill 1 is at position 2 and fill 5 at
    // position 6.
    view.textColor = kInspectorTextColors[2];
    view.background = kInspectorFillColors[1];
    view.highlight = kInspectorFillColors[5];
    panel.setView(view);

    const auto text = panel.dots(QStringLiteral("text"));
    const auto background = panel.dots(QStringLiteral("background"));
    const auto highlight = panel.dots(QStringLiteral("highlight"));
    // The sizes are asserted because the clicks below index up to 6 without a further check.
    ASSERT_EQ(text.size(), 7);
    ASSERT_EQ(background.size(), 7);
    ASSERT_EQ(highlight.size(), 7);
    // Collects all marked positions instead of the first one, so a second dot marked by mistake
    // makes the comparison fail.
    auto marked = [](const QList<QAbstractButton*>& dots) {
        QList<int> at;
        for (int i = 0; i < dots.size(); ++i)
            if (dots[i]->property("marked").toBool())
                at << i;
        return at;
    };
    EXPECT_EQ(marked(text), QList<int>{2});
    EXPECT_EQ(marked(background), QList<int>{2}); // after the clearing dot
    EXPECT_EQ(marked(highlight), QList<int>{6});
    QTest::mouseClick(text[0], Qt::LeftButton);
    QTest::mouseClick(text[6], Qt::LeftButton);
    QTest::mouseClick(background[0], Qt::LeftButton);
    QTest::mouseClick(background[2], Qt::LeftButton);
    QTest::mouseClick(highlight[0], Qt::LeftButton);
    QTest::mouseClick(highlight[6], Qt::LeftButton);
    // The first text dot gives a colour, while the first dot of both fill rows gives none: text
    // can be recoloured but not cleared here.
    EXPECT_EQ(log, (QStringList{"text ff1f2933", "text ffdc2626", "background none",
                                "background ffe6f7ff", "highlight none", "highlight fffff1f2"}));
}

TEST(InspectorPanelTest, UsingThePanelLeavesTheKeyboardInTheTextBeingStyled)
{
    QStringList log;
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    column->addWidget(field);
    // The window owns the panel and is declared after the log, so it is destroyed first and the
    // callbacks never outlive the list they write to.
    auto* panel = new InspectorPanel(recordingInspector(log), &window);
    column->addWidget(panel);
    panel->setView(textView());
    window.resize(360, 1400);
    window.show();
    window.activateWindow();
    field->setFocus();
    // Focus must have arrived before the clicks, or the final check could not tell a kept focus
    // from one that was never there.
    ASSERT_TRUE(runUntil([&] { return field->hasFocus(); }));
    for (const char* name : {"bold", "italic", "underline", "alignCenter", "dock", "close"})
        QTest::mouseClick(panel->button(QString::fromLatin1(name)), Qt::LeftButton);
    QTest::mouseClick(panel->dots(QStringLiteral("text"))[1], Qt::LeftButton);
    // This click may move the slider and add a size entry, depending on where the handle is. Hence
    // only the first seven log entries are compared.
    QTest::mouseClick(panel->fontSizeSlider(), Qt::LeftButton);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(log.mid(0, 7), (QStringList{"bold", "italic", "underline", "align center", "dock",
                                          "close", "text ff0f766e"}));
}

TEST(InspectorPanelTest, MiniButtonsAndTheDockButtonShowTheirStates)
{
    QStringList log;
    InspectorPanel panel(recordingInspector(log));
    InspectorView view = textView();
    view.italic = true;
    view.alignment = TextAlign::right;
    panel.setView(view);
    EXPECT_FALSE(isActive(panel.button(QStringLiteral("bold"))));
    EXPECT_TRUE(isActive(panel.button(QStringLiteral("italic"))));
    EXPECT_FALSE(isActive(panel.button(QStringLiteral("alignLeft"))));
    EXPECT_TRUE(isActive(panel.button(QStringLiteral("alignRight"))));
    // The tooltip names what a click would do next, so it offers docking while the panel floats
    // and undocking once it is docked.
    EXPECT_EQ(panel.button(QStringLiteral("dock"))->toolTip(), QStringLiteral("Dock to side"));
    view.docked = true;
    panel.setView(view);
    EXPECT_EQ(panel.button(QStringLiteral("dock"))->toolTip(), QStringLiteral("Undock"));
    EXPECT_EQ(panel.button(QStringLiteral("close"))->toolTip(), QStringLiteral("Close inspector"));
}

// ---- What the inspector reads from a selection.

BlockNode headingBlock(BlockType type = BlockType::text)
{
    // The attribute ranges follow the words: Cells is characters 0 to 4, and is 6 to 8, more is 10
    // to 13. Characters 5 and 9 are spaces without any attribution. The cases below pick their
    // offsets from this layout.
    AttributedText text(QStringLiteral("Cells and more"));
    text.addAttribution(HeadingAttribution{1}, 0, 4);
    text.addAttribution(HeadingAttribution{2}, 6, 8);
    text.addAttribution(AlignmentAttribution{TextAlign::center}, 0, 4);
    text.addAttribution(AlignmentAttribution{TextAlign::end}, 10, 13);
    std::vector<DocNode> nodes;
    nodes.push_back(DocNode::paragraph(QStringLiteral("p1"), text));
    // Holds the same text and attributions under another kind, so a different answer for it can
    // only come from its not being a paragraph.
    DocNode item = DocNode::paragraph(QStringLiteral("li"), text);
    item.kind = DocNode::Kind::listItem;
    nodes.push_back(item);
    return BlockNode(
        QStringLiteral("b1"),
        std::make_unique<TextContent>(QStringLiteral("c1"), std::move(nodes), TextContent::Style{}),
        type);
}

TEST(InspectorReadersTest, BlockTypeAndAlignmentComeFromTheSelectionsStart)
{
    const BlockNode block = headingBlock();
    // Both ends lie in the same node. Base is where the selection began and extent where it ended,
    // so extent may be the smaller one.
    auto sel = [](const char* node, int base, int extent, const char* blockId = "b1") {
        return std::optional<TextSelection>(TextSelection{QString::fromLatin1(blockId),
                                                          QString::fromLatin1(node), base,
                                                          QString::fromLatin1(node), extent});
    };
    struct Case {
        std::optional<TextSelection> selection;
        const char* type;
        std::optional<TextAlign> align;
    };
    // Selection 8 to 6 starts at 6, inside the second heading, hence h2. A caret at 2 gives body
    // yet still reports centre. For a selection in another block the type falls back to body, but
    // the alignment is still found, because that reader gets the text content without a block id.
    const std::vector<Case> cases = {
        {std::nullopt, "body", std::nullopt},
        {sel("p1", 2, 2), "body", TextAlign::center}, // a caret in a heading
        {sel("p1", 1, 3), "h1", TextAlign::center},
        {sel("p1", 8, 6), "h2", std::nullopt}, // extent before base
        {sel("p1", 5, 6), "body", std::nullopt},
        {sel("p1", 11, 12), "body", std::nullopt},             // an alignment it does not offer
        {sel("li", 1, 3), "body", std::nullopt},               // not a paragraph
        {sel("zz", 1, 3), "body", std::nullopt},               // no such node
        {sel("p1", 1, 3, "other"), "body", TextAlign::center}, // another block's selection
        {sel("p1", 99, 120), "body", std::nullopt},            // offsets past the end
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(inspectorBlockTypeValue(&block, cases[i].selection),
                  QString::fromLatin1(cases[i].type))
            << "case " << i;
        // The content is dereferenced unchecked, which relies on headingBlock having built the
        // block with a TextContent.
        EXPECT_EQ(inspectorSelectionAlignment(*TextContent::of(block), cases[i].selection),
                  cases[i].align)
            << "case " << i;
    }
    EXPECT_EQ(inspectorBlockTypeValue(nullptr, sel("p1", 1, 3)), QStringLiteral("body"));
    // The same text and selection gave h1 in a text block; as a reminder it gives body, so the
    // block's type counts as well as its attributions.
    const BlockNode reminder = headingBlock(BlockType::reminder);
    EXPECT_EQ(inspectorBlockTypeValue(&reminder, sel("p1", 1, 3)), QStringLiteral("body"));
}

// ---- The compact formatting bar.

MobileFormattingActions recordingBar(QStringList& log)
{
    auto note = [&log](const char* name) {
        return [&log, name] { log << QString::fromLatin1(name); };
    };
    MobileFormattingActions a;
    a.onToggleBold = note("bold");
    a.onToggleItalic = note("italic");
    a.onToggleUnderline = note("underline");
    a.onHeading1 = note("h1");
    a.onHeading2 = note("h2");
    a.onBodyText = note("body");
    a.onBulletList = note("bullets");
    a.onNumberedList = note("numbers");
    a.onTextColor = [&log](Argb c) {
        log << QStringLiteral("text %1").arg(c, 8, 16, QLatin1Char('0'));
    };
    // Takes a plain colour, unlike the inspector's optional one, so this bar has no way to ask for
    // clearing a highlight.
    a.onHighlight = [&log](Argb c) {
        log << QStringLiteral("highlight %1").arg(c, 8, 16, QLatin1Char('0'));
    };
    a.onInsertBlock = note("insert");
    return a;
}

TEST(MobileFormattingBarTest, ButtonsCallTheirActionsAndOnlyStylesShowActive)
{
    QStringList log;
    MobileFormattingBar bar(recordingBar(log));
    bar.resize(1200, MobileFormattingBar::kHeight);
    bar.show();
    // The first argument is bold. The heading and body buttons have no argument here and must stay
    // inactive.
    bar.setStyles(true, false, false);
    EXPECT_TRUE(isActive(bar.button(QStringLiteral("bold"))));
    for (const char* name : {"italic", "underline", "h1", "h2", "body"})
        EXPECT_FALSE(isActive(bar.button(QString::fromLatin1(name)))) << name;
    for (const char* name :
         {"bold", "italic", "underline", "h1", "h2", "body", "bullets", "numbers", "text0", "text1",
          "text2", "highlight0", "highlight1", "insert"})
        QTest::mouseClick(bar.button(QString::fromLatin1(name)), Qt::LeftButton);
    // The log is not cleared between clicks, so a missing, doubled or swapped action shifts the
    // list and fails the comparison.
    EXPECT_EQ(log, (QStringList{"bold", "italic", "underline", "h1", "h2", "body", "bullets",
                                "numbers", "text fff44336", "text ff2196f3", "text ff4caf50",
                                "highlight ffffeb3b", "highlight ffb2ff59", "insert"}));
    EXPECT_FALSE(isActive(bar.button(QStringLiteral("h2")))); // tapping shows no heading state
}

TEST(MobileFormattingBarTest, HidingSlidesTheRowDownAndFadesItWhileItKeepsItsPlace)
{
    QStringList log;
    MobileFormattingBar bar(recordingBar(log));
    bar.resize(400, MobileFormattingBar::kHeight);
    bar.show();
    EXPECT_DOUBLE_EQ(bar.rowOpacity(), 1.0);
    bar.setShown(false);
    EXPECT_FALSE(bar.isShown());
    // The flag changes at once, but the row moves over time. The end is reached when the row is
    // fully transparent and its top sits at the bar's height, just below the visible area.
    ASSERT_TRUE(
        runUntil([&] { return bar.rowOpacity() == 0.0 && bar.row()->y() == bar.height(); }));
    // The bar itself neither shrinks nor hides, so the layout around it does not jump when the row
    // goes away.
    EXPECT_EQ(bar.height(), MobileFormattingBar::kHeight);
    EXPECT_TRUE(bar.isVisible());
    // Hidden, it takes no taps.
    QTest::mouseClick(bar.button(QStringLiteral("bold")), Qt::LeftButton);
    // QTest hands the click to the button directly, so being moved out of sight would not by
    // itself keep the action from running.
    EXPECT_TRUE(log.isEmpty());
    bar.setShown(true);
    // Waits until the row is fully back before clicking, to show that the same button works again
    // after a round of hiding.
    ASSERT_TRUE(runUntil([&] { return bar.rowOpacity() == 1.0 && bar.row()->y() == 0; }));
    QTest::mouseClick(bar.button(QStringLiteral("bold")), Qt::LeftButton);
    EXPECT_EQ(log, QStringList{"bold"});
}

} // namespace
} // namespace tavora::notes
