/*
 * Checks the symbol table, the placement arithmetic and the palette widgets, first alone and then
 * inside an editor page. The widget tests click real chips and keys and observe the callbacks, the
 * geometry and the group. The page tests follow a symbol from a key into the text block and the
 * stored document, and a drag from the grip to the position kept for the next opening.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QSet>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "../../canvas/editor_page_fixture.h"
#include "../../canvas/text_block_view.h"
#include "../ink_controls.h"
#include "../notes_editor_symbols_host.h"
#include "symbol_palette.h"

namespace tavora::notes::symbol_palette_test {
namespace {

using namespace tavora::test;

TEST(SymbolPalette, GroupsHoldTheListedCodePoints)
{
    struct Case {
        QString category;
        int count;
        QList<char16_t> spotChecks; // code points that must be keys of the group
    };
    // Counts and order repeat the table in symbol_palette.cpp, so a symbol added there needs its
    // group's count and the totals below changed as well.
    const std::vector<Case> cases = {
        {"Greek", 32, {0x03B1, 0x03C9, 0x0394, 0x03A9}},
        {"Math", 30, {0x2212, 0x2206, 0x212F, 0x03C0}},
        {"Relations", 34, {0x2260, 0x21A6, 0x2235}},
        {"Sets/Logic", 23, {0x211D, 0x22A8}},
        {"Sci/Units", 32, {0x00B5, 0x03A9, 0x2113, 0x208B}},
        {"Arrows", 23, {0x27F6, 0x2935}},
        {"Misc", 27, {0x2022, 0x2611, 0x2192}},
    };
    const QList<SymbolCategory>& categories = symbolCategories();
    // Stops the test on a mismatch, because the loop uses the case index to read the categories.
    ASSERT_EQ(categories.size(), qsizetype(cases.size()));
    QSet<QString> distinct;
    int keys = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.category.toStdString());
        EXPECT_EQ(categories[qsizetype(i)].name, c.category); // in display order
        EXPECT_EQ(categories[qsizetype(i)].symbols.size(), c.count);
        for (char16_t code : c.spotChecks)
            EXPECT_TRUE(categories[qsizetype(i)].symbols.contains(QString(QChar(code))))
                << std::hex << int(code);
        for (const QString& symbol : categories[qsizetype(i)].symbols) {
            // One UTF-16 unit per key; a surrogate pair would have size 2.
            EXPECT_EQ(symbol.size(), 1);
            distinct.insert(symbol);
        }
        keys += int(categories[qsizetype(i)].symbols.size());
    }
    // The first total counts keys and the second counts different symbols. Pi is a key in both
    // Greek and Math, so it adds 2 to the 201 but 1 to the 174.
    EXPECT_EQ(keys, 201);
    EXPECT_EQ(distinct.size(), 174);
    // Look-alikes that are not in the table.
    EXPECT_FALSE(distinct.contains(QString(QChar(0x2126)))); // ohm sign
}

TEST(SymbolPalette, PlacementStaysReachable)
{
    struct Case {
        const char* name;
        QSize area;
        int keyboard;
        QPoint expected;
    };
    // At 1000 by 700 the left is min(330, 652) and the top min(328, 580); a keyboard of 200 lowers
    // the first top value to 128. In the last two cases the bound of 8 replaces a negative result.
    const std::vector<Case> cases = {
        {"centred near the bottom", {1000, 700}, 0, {330, 328}},
        {"above the on-screen keyboard", {1000, 700}, 200, {330, 128}},
        {"a narrow area keeps 8 from the left", {300, 700}, 0, {8, 328}},
        {"a low area keeps 8 from the top", {1000, 100}, 0, {330, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(symbolPaletteDefaultPosition(c.area.width(), c.area.height(), c.keyboard),
                  c.expected);
    }
    // The limits are 1000 - 60 = 940 and 700 - 60 = 640, and negative coordinates become 0.
    EXPECT_EQ(clampSymbolPaletteDrag({2000, -5}, 1000, 700), QPoint(940, 0));
    EXPECT_EQ(clampSymbolPaletteDrag({-30, 900}, 1000, 700), QPoint(0, 640));
}

TEST(SymbolPalette, KeysInsertAndTheChosenGroupStays)
{
    QStringList inserted;
    int closes = 0;
    SymbolPalette palette([&](const QString& s) { inserted << s; }, [&] { ++closes; });
    palette.show();
    EXPECT_EQ(palette.category(), "Greek");
    ASSERT_EQ(palette.keys().size(), 32);
    // Repeated clicks on the same key show that an insert neither closes the palette nor rebuilds
    // its keys.
    for (int i = 0; i < 3; ++i)
        palette.keys().front()->click();
    EXPECT_EQ(inserted, QStringList({"α", "α", "α"}));
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(palette.keys().front()->focusPolicy(), Qt::NoFocus);

    // The chips scroll sideways with the wheel until the last one is in view.
    QAbstractButton* misc = palette.chip("Misc");
    // Measured in palette coordinates, so the value shrinks as the row scrolls to the left.
    const auto rightEdge = [&] { return misc->mapTo(&palette, QPoint(misc->width(), 0)).x(); };
    EXPECT_GT(rightEdge(), palette.width());
    for (int i = 0; i < 10; ++i) {
        // The chip's parent is the row and the row's parent is the viewport, the object the
        // palette filters. Each step of -120 scrolls by 60, so ten ask for up to 600 and the
        // scroll bar stops at its end.
        QWheelEvent wheel(QPointF(5, 5),
                          misc->parentWidget()->parentWidget()->mapToGlobal(QPointF(5, 5)), {},
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(misc->parentWidget()->parentWidget(), &wheel);
    }
    EXPECT_LE(rightEdge(), palette.width());

    misc->click();
    // The list is read again after the chip's click, since the Greek keys were deleted. Index 5 of
    // Misc is 0x2014, the em dash expected below.
    ASSERT_EQ(palette.keys().size(), 27);
    palette.keys()[5]->click();
    EXPECT_EQ(inserted.last(), "—");
    EXPECT_EQ(palette.category(), "Misc");

    palette.closeButton()->click();
    EXPECT_EQ(closes, 1);
}

TEST(SymbolPalette, RelationsFlowIntoFiveLinesOfSeven)
{
    SymbolPalette palette([](const QString&) {}, [] {});
    palette.show();
    palette.chip("Relations")->click();
    ASSERT_TRUE(runUntil(
        [&] { return palette.keys().size() == 34 && palette.keys().last()->isVisible(); }));
    // Layouts place their widgets while posted events are handled, so these must run before
    // positions are read.
    QCoreApplication::processEvents();
    // Grouping by y counts the keys of each line, and QMap sorts its keys, so the counts come out
    // from top to bottom: 34 keys make four lines of 7 and one of 6.
    QMap<int, int> perLine;
    for (QAbstractButton* key : palette.keys()) {
        EXPECT_EQ(key->size(), QSize(38, 38));
        perLine[key->y()] += 1;
    }
    EXPECT_EQ(perLine.values(), QList<int>({7, 7, 7, 7, 6}));
    const QList<int> tops = perLine.keys();
    // Neighbours are one key plus one gap apart, 44 in both directions.
    EXPECT_EQ(tops[1] - tops[0], 38 + 6);
    EXPECT_EQ(palette.keys()[1]->x() - palette.keys()[0]->x(), 38 + 6);
}

class SymbolPalettePageTest : public canvas::EditorPageFixture {};

TEST_F(SymbolPalettePageTest, TheFloatingButtonOpensThePaletteAndKeysTypeAtTheCaret)
{
    ASSERT_TRUE(openPage(1000, 700));
    canvas::TextBlockView* view = findView<canvas::TextBlockView>();
    ASSERT_NE(view, nullptr);
    view->focusAtEnd();
    QTest::keyClicks(view->editor(), QStringLiteral("E = mc"));
    // The symbol goes to the active text, so the block has to be registered as such before the
    // palette opens.
    ASSERT_TRUE(runUntil([&] { return state->activeText() != nullptr; }));

    CircleButton* button = page->inkActions()->symbolsButton();
    EXPECT_EQ(button->toolTip(), "Insert symbols / equation characters");
    EXPECT_EQ(button->objectName(), "equationFab");
    button->click();
    ASSERT_NE(page->symbols().palette(), nullptr);
    EXPECT_TRUE(button->isActive());
    SymbolPalette* palette = page->symbols().palette()->palette();
    palette->chip("Sci/Units")->click();
    // Index 10 counts from the degree sign at 0 and reaches 0x00B2.
    palette->keys()[10]->click(); // ²
    EXPECT_TRUE(runUntil([&] { return view->editor()->toPlainText() == "E = mc²"; }));
    // The editor must have the keyboard after the click, or the next typed character would not
    // land behind the symbol.
    EXPECT_TRUE(runUntil([&] { return view->editor()->hasFocus(); }));
    // Typing goes on after the symbol.
    QTest::keyClicks(view->editor(), QStringLiteral("!"));
    EXPECT_EQ(view->editor()->toPlainText(), "E = mc²!");
    // Saving comes first, so that the load below reads the text with the symbol in it.
    ASSERT_TRUE(savedNow());
    const auto stored = await(library.load(std::nullopt, *state->document().openDocumentId()));
    ASSERT_TRUE(stored.has_value());
    QString all;
    // Blocks without text content are skipped; only the nodes of the first page are joined.
    for (const BlockNode& node : stored->front().nodes)
        if (TextContent::of(node))
            all += TextContent::of(node)->plainText();
    EXPECT_TRUE(all.contains("E = mc²!")) << all.toStdString();

    palette->closeButton()->click();
    EXPECT_FALSE(state->symbols().shown());
    // The state changes at once, whereas the widget's removal is waited for.
    EXPECT_TRUE(runUntil([&] { return page->symbols().palette() == nullptr; }));
    EXPECT_FALSE(button->isActive());
}

TEST_F(SymbolPalettePageTest, ADraggedPaletteStopsInsideAndReopensWhereLeft)
{
    ASSERT_TRUE(openPage(1000, 700));
    state->symbols().toggle();
    ASSERT_NE(page->symbols().palette(), nullptr);
    QWidget* area = page->editingArea();
    EXPECT_EQ(page->symbols().palette()->pos(),
              symbolPaletteDefaultPosition(area->width(), area->height()));
    QWidget* grip = page->symbols().palette()->grip();
    EXPECT_EQ(grip->height(), 22);
    // The move goes 2000 to the right of the press, far beyond the area, so the palette must stop
    // with 60 still inside. The release position plays no part, as releasing only ends the drag.
    QTest::mousePress(grip, Qt::LeftButton, {}, QPoint(100, 10));
    QTest::mouseMove(grip, QPoint(2100, 10));
    QTest::mouseRelease(grip, Qt::LeftButton, {}, QPoint(2100, 10));
    EXPECT_EQ(page->symbols().palette()->x(), area->width() - 60);

    // Differs from the default position after the drag, so finding it again shows that the place
    // was kept through closing.
    const QPoint left = page->symbols().palette()->pos();
    state->symbols().toggle();
    ASSERT_TRUE(runUntil([&] { return page->symbols().palette() == nullptr; }));
    state->symbols().toggle();
    // Fetched again because the earlier palette and its grip are gone after the first toggle.
    ASSERT_NE(page->symbols().palette(), nullptr);
    EXPECT_EQ(page->symbols().palette()->pos(), left);
}

} // namespace
} // namespace tavora::notes::symbol_palette_test
