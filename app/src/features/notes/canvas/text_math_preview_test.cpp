/*
 * Checks the view that an unselected text block shows in place of its editor when its text holds
 * "$...$" formulas. Every test starts from the fixture's `show`, which builds a block, gets its
 * view from `makeBlockView` and waits until the window is on screen. The tests then switch the
 * selection, click, type or edit the content, and compare what the preview draws with what the
 * editor and the content hold. The written text must survive in the content, while the preview's
 * document carries one object character for each typeset formula.
 */
#include <QImage>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "block_renderer.h"
#include "inline_math_preview.h"
#include "table_math_look.h"
#include "tests/support/test_support.h"
#include "text_block_view.h"

namespace tavora::notes::canvas {
namespace {

using namespace tavora::test;

// Stands for one typeset formula in the preview's plain text: an inline object takes a single
// position, however long its source was.
const QString kObject = QString(QChar::ObjectReplacementCharacter);

class TextMathPreviewFixture : public ::testing::Test {
protected:
    // Keeps one block and its view alive for a test. Members are destroyed in reverse order, so
    // `widget` goes before `block`, whose content the view still points to; `view` and `content`
    // only borrow.
    struct Shown {
        std::unique_ptr<BlockNode> block;
        std::unique_ptr<QWidget> widget;
        TextBlockView* view = nullptr;
        TextContent* content = nullptr;
        InlineMathPreview* preview() const { return view->formulaPreview(); }
    };

    Shown show(std::vector<DocNode> nodes, bool selected, double fontSize = 12)
    {
        TextContent::Style style;
        style.fontSize = fontSize;
        Shown shown;
        shown.block = std::make_unique<BlockNode>(
            QStringLiteral("t1"),
            std::make_unique<TextContent>(QStringLiteral("t1-data"), std::move(nodes), style),
            BlockType::text);
        shown.content = TextContent::of(*shown.block);
        BlockViewInputs in;
        in.isSelected = selected;
        in.mathTypesetter = &typesetter;
        // Counts the view's requests to be selected; nothing here answers them by calling
        // `setSelected`.
        in.onSelect = [this] { ++selects; };
        shown.widget.reset(makeBlockView(*shown.block, std::move(in), nullptr));
        shown.view = qobject_cast<TextBlockView*>(shown.widget.get());
        EXPECT_TRUE(shown.view);
        // With a view of another type `view` stays null; callers must check it before use.
        if (!shown.view)
            return shown;
        shown.view->resize(600, 200);
        shown.view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(shown.view, 60000));
        // As the canvas does after each change of the page: a shown window may have handed
        // the editor the keyboard, which alone does not make the block the selected one.
        shown.view->setSelected(selected);
        // Showing the window may already have asked for the selection, and only what the test does
        // afterwards should count.
        selects = 0;
        return shown;
    }

    Shown show(const QStringList& paragraphs, bool selected, double fontSize = 12)
    {
        std::vector<DocNode> nodes;
        for (const QString& text : paragraphs)
            nodes.push_back(
                DocNode::paragraph(QStringLiteral("n%1").arg(nodes.size()), AttributedText(text)));
        return show(std::move(nodes), selected, fontSize);
    }

    // Pixels inside `rect` (in the view's coordinates) that pass `test`.
    static int countPixels(QWidget* view, QRectF rect, const std::function<bool(QColor)>& test)
    {
        const QImage image = view->grab().toImage();
        // The grabbed image is in device pixels: at a ratio of 2 a rect 10 wide covers 20 pixels.
        // Rounding goes outwards, and the cut to the image's bounds keeps `pixelColor` on existing
        // pixels; a rect wholly outside counts 0.
        const qreal scale = image.devicePixelRatio();
        const QRect area = QRectF(rect.topLeft() * scale, rect.size() * scale)
                               .toAlignedRect()
                               .intersected(image.rect());
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += test(image.pixelColor(x, y)) ? 1 : 0;
        return count;
    }
    // A fully transparent pixel can read as black, so alpha is checked before darkness.
    static bool isInk(QColor c) { return c.alpha() > 0 && qGray(c.rgb()) < 110; }
    static bool isRed(QColor c) { return c.red() > 180 && c.green() < 140 && c.blue() < 140; }

    // Views keep a pointer to it; as a fixture member it outlives each `Shown` made inside a test.
    math::MathTypesetter typesetter;
    int selects = 0;
};

TEST_F(TextMathPreviewFixture, AFormulaIsTypesetUntilTheBlockIsSelected)
{
    ASSERT_TRUE(typesetter.isReady());
    const QString raw = QStringLiteral("Energy $E = mc^2$ here");
    Shown shown = show({raw}, false);
    TextBlockView* view = shown.view;
    ASSERT_TRUE(view);
    InlineMathPreview* preview = shown.preview();
    ASSERT_TRUE(preview);

    ASSERT_TRUE(view->showsFormulaPreview());
    EXPECT_TRUE(preview->isVisible());
    EXPECT_FALSE(view->editor()->isVisible());
    ASSERT_EQ(preview->formulaCount(), 1);
    EXPECT_EQ(preview->rejectedCount(), 0);
    // The dollar signs and the source are gone: one typeset formula stands in their place.
    EXPECT_EQ(preview->document()->toPlainText(),
              QStringLiteral("Energy ") + kObject + QStringLiteral(" here"));
    // E, =, m, c and 2 make five glyphs, so the whole formula must have been set.
    EXPECT_GT(preview->formula(0).glyphCount(), 4);
    // `formulaRect` is relative to the preview, but `countPixels` wants the view's coordinates.
    const QRectF formula = preview->formulaRect(0).translated(preview->pos());
    ASSERT_GT(formula.width(), 10);
    EXPECT_GT(countPixels(view, formula, isInk), 20);
    // It stands after "Energy ", where its source began.
    EXPECT_GT(formula.left(), 20);

    // Selected, the editor shows the text as written; the document never changed.
    view->setSelected(true);
    EXPECT_FALSE(view->showsFormulaPreview());
    EXPECT_TRUE(view->editor()->isVisible());
    EXPECT_EQ(view->editor()->toPlainText(), raw);
    EXPECT_EQ(shown.content->plainText(), raw);

    view->setSelected(false);
    EXPECT_TRUE(view->showsFormulaPreview());
    EXPECT_EQ(preview->formulaCount(), 1);
}

TEST_F(TextMathPreviewFixture, ATapOnThePreviewSelectsTheBlockAndOpensTheEditor)
{
    Shown shown = show({QStringLiteral("Area $\\pi r^2$")}, false);
    TextBlockView* view = shown.view;
    ASSERT_TRUE(view && view->showsFormulaPreview());
    const QPoint inside = shown.preview()->geometry().center();
    QTest::mouseClick(view, Qt::LeftButton, {}, inside);
    EXPECT_GE(selects, 1);
    // The test never calls `setSelected(true)`: the tap alone must bring the editor up, while
    // `onSelect` merely reports it.
    EXPECT_FALSE(view->showsFormulaPreview());
    EXPECT_TRUE(view->editor()->isVisible());
    EXPECT_EQ(view->editor()->toPlainText(), QStringLiteral("Area $\\pi r^2$"));
    // Let go of, the block shows the formula again.
    view->setSelected(false);
    EXPECT_TRUE(view->showsFormulaPreview());
}

TEST_F(TextMathPreviewFixture, ARejectedFormulaStaysAsWrittenInRedMonospace)
{
    // The second brace group is never closed, so this cannot be typeset, although its dollar signs
    // pair up.
    const QString bad = QStringLiteral("$\\frac{1}{$");
    Shown shown = show({QStringLiteral("Bad ") + bad + QStringLiteral(" and good $x$")}, false);
    ASSERT_TRUE(shown.view && shown.view->showsFormulaPreview());
    InlineMathPreview* preview = shown.preview();
    EXPECT_EQ(preview->formulaCount(), 1);
    EXPECT_EQ(preview->rejectedCount(), 1);
    EXPECT_EQ(preview->document()->toPlainText(),
              QStringLiteral("Bad ") + bad + QStringLiteral(" and good ") + kObject);

    QTextCursor at(const_cast<QTextDocument*>(preview->document()));
    // A cursor reports the format of the character before it: position 5 looks at index 4, the
    // opening dollar sign after "Bad ".
    at.setPosition(5); // inside the rejected source
    EXPECT_EQ(at.charFormat().foreground().color().rgba(), kMathErrorRed);
    EXPECT_TRUE(at.charFormat().fontFixedPitch());
    at.setPosition(2); // the text before it keeps its look
    EXPECT_NE(at.charFormat().foreground().color().rgba(), kMathErrorRed);
    EXPECT_FALSE(at.charFormat().fontFixedPitch());
    EXPECT_GT(countPixels(shown.view, QRectF(shown.view->rect()), isRed), 10);
}

TEST_F(TextMathPreviewFixture, OnlyDollarPairsWithinOneParagraphAreFormulas)
{
    struct Case {
        QStringList paragraphs;
        int formulas;
        QString shown; // the preview's text, when there is one
    };
    // Pairs are taken from left to right within a paragraph: in "a $x$ b $c" the third dollar sign
    // finds no partner and stays as text, and the two in "cost $5" and "and $6" never meet. "$$"
    // encloses nothing and gives no formula, "$a$$b$" gives two side by side, and the spaces in "$
    // y  $" are allowed.
    const std::vector<Case> cases = {
        {{QStringLiteral("Price $5 only")}, 0, {}},
        {{QStringLiteral("$$")}, 0, {}},
        {{QStringLiteral("$")}, 0, {}},
        {{QString()}, 0, {}},
        {{QStringLiteral("cost $5"), QStringLiteral("and $6")}, 0, {}},
        {{QStringLiteral("a $x$ b $c")},
         1,
         QStringLiteral("a ") + kObject + QStringLiteral(" b $c")},
        {{QStringLiteral("$a$$b$")}, 2, kObject + kObject},
        {{QStringLiteral("$  y  $ end")}, 1, kObject + QStringLiteral(" end")},
        {{QStringLiteral("plain"), QStringLiteral("$z$")}, 1, QStringLiteral("plain\n") + kObject},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paragraphs.join(QStringLiteral(" | ")).toStdString());
        Shown shown = show(c.paragraphs, false);
        ASSERT_TRUE(shown.view);
        EXPECT_EQ(shown.view->showsFormulaPreview(), c.formulas > 0);
        EXPECT_EQ(shown.view->editor()->isVisible(), c.formulas == 0);
        if (c.formulas == 0) {
            EXPECT_FALSE(shown.preview()->hasFormulas());
            EXPECT_EQ(shown.view->editor()->toPlainText(), c.paragraphs.join(QLatin1Char('\n')));
            continue;
        }
        EXPECT_EQ(shown.preview()->formulaCount(), c.formulas);
        EXPECT_EQ(shown.preview()->document()->toPlainText(), c.shown);
    }
}

TEST_F(TextMathPreviewFixture, TextAroundFormulasKeepsItsStylesAndParagraphsTheirAlignment)
{
    // Both ends of a span count: 0 to 3 is "Bold", 11 to 14 is "then".
    AttributedText first(QStringLiteral("Bold $x^2$ then"));
    first.addAttribution(NamedAttribution{kBold}, 0, 3);
    first.addAttribution(ColorAttribution{0xFF2E7D32}, 11, 14);
    DocNode one = DocNode::paragraph(QStringLiteral("n0"), first);
    AttributedText second(QStringLiteral("Heading line"));
    second.addAttribution(HeadingAttribution{1}, 0, 6);
    DocNode two = DocNode::paragraph(QStringLiteral("n1"), second);
    two.metadata.insert(QStringLiteral("textAlign"), QStringLiteral("center"));
    Shown shown = show(std::vector<DocNode>{one, two}, false);
    ASSERT_TRUE(shown.view && shown.view->showsFormulaPreview());
    auto* document = const_cast<QTextDocument*>(shown.preview()->document());

    QTextCursor at(document);
    at.setPosition(1);
    EXPECT_GE(at.charFormat().fontWeight(), QFont::Bold);
    // The five characters of `$x^2$` became one, so later text moved back by four: the space at 10
    // is now at 6, the character that position 7 reports.
    at.setPosition(7); // " then", after the formula
    EXPECT_LT(at.charFormat().fontWeight(), QFont::Bold);
    // Index 9, the "e" of "then" that stood at 13 in the source.
    at.setPosition(10);
    EXPECT_EQ(at.charFormat().foreground().color().rgba(), 0xFF2E7D32u);

    const QTextBlock heading = document->findBlockByNumber(1);
    EXPECT_EQ(heading.text(), QStringLiteral("Heading line"));
    // Drawn as large as the editor draws a heading.
    at.setPosition(heading.position() + 1);
    // The block's own size is 12, so 20 can only come from the heading attribution.
    EXPECT_EQ(at.charFormat().fontPointSize(), 20);
    EXPECT_EQ(heading.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_NE(document->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    // The document itself keeps its text, spans and metadata.
    EXPECT_EQ(shown.content->document.nodes()[0], one);
    EXPECT_EQ(shown.content->document.nodes()[1], two);
}

TEST_F(TextMathPreviewFixture, AFormulaIsTypesetAtItsParagraphsTextSize)
{
    Shown small = show({QStringLiteral("$x+y$")}, false, 12);
    Shown large = show({QStringLiteral("$x+y$")}, false, 24);
    ASSERT_TRUE(small.view && large.view);
    ASSERT_EQ(small.preview()->formulaCount(), 1);
    ASSERT_EQ(large.preview()->formulaCount(), 1);
    // The same formula at 24 and 12 points should differ in width by a factor of 2; the check
    // accepts 1.8 to 2.2, as widths need not scale exactly.
    const qreal ratio = large.preview()->formula(0).width() / small.preview()->formula(0).width();
    EXPECT_NEAR(ratio, 2.0, 0.2);
}

TEST_F(TextMathPreviewFixture, TheHostsChangesReachThePreviewOfAnUnselectedBlock)
{
    Shown shown = show({QStringLiteral("no formula yet")}, false);
    ASSERT_TRUE(shown.view);
    EXPECT_FALSE(shown.view->showsFormulaPreview());

    // The edit goes to the content, not through the view. The swap may come in a later turn of the
    // event loop, so the test waits for it instead of checking at once.
    shown.content->setText(QStringLiteral("now $y^2$"));
    ASSERT_TRUE(runUntil([&] { return shown.view->showsFormulaPreview(); }));
    EXPECT_EQ(shown.preview()->document()->toPlainText(), QStringLiteral("now ") + kObject);

    shown.content->setText(QStringLiteral("gone again"));
    ASSERT_TRUE(runUntil([&] { return !shown.view->showsFormulaPreview(); }));
    EXPECT_TRUE(shown.view->editor()->isVisible());
    EXPECT_EQ(shown.view->editor()->toPlainText(), QStringLiteral("gone again"));
}

TEST_F(TextMathPreviewFixture, TextTypedWhileSelectedIsTypesetOnceTheBlockIsLetGo)
{
    Shown shown = show({QStringLiteral("sum ")}, true);
    ASSERT_TRUE(shown.view);
    shown.view->focusAtEnd();
    QTest::keyClicks(shown.view->editor(), QStringLiteral("$a+b$"));
    // Each key reaches the content as it is typed, without waiting for the block to be let go.
    EXPECT_EQ(shown.content->plainText(), QStringLiteral("sum $a+b$"));
    EXPECT_FALSE(shown.view->showsFormulaPreview());
    EXPECT_TRUE(shown.view->editor()->isVisible());

    // No wait is needed here: `setSelected` swaps the two before it returns.
    shown.view->setSelected(false);
    EXPECT_TRUE(shown.view->showsFormulaPreview());
    EXPECT_EQ(shown.preview()->formulaCount(), 1);
    // A hidden editor must not keep the keyboard, or further typing could go on changing the block
    // unseen.
    EXPECT_FALSE(shown.view->editor()->hasFocus());
    EXPECT_EQ(shown.content->plainText(), QStringLiteral("sum $a+b$"));
}

} // namespace
} // namespace tavora::notes::canvas
