/*
 * Pins down the geometry, colours and paint order that buildSmartArt produces, the widths
 * smartArtRenderWidth asks for and the badge texts of smartArtInitials. Small builders make node
 * lists and wrap them in blue-themed content; a test then lays that content out at a chosen width
 * and compares elements and connectors by their index in the result. Because of that indexing, a
 * change in paint order breaks tests even when no coordinate moves. Some tests sweep a table of
 * layouts for shared rules such as staying inside the box, while the others check one layout
 * against numbers worked out by hand. Nothing is shared between tests but constants, so they can
 * run in any order.
 */
#include "src/features/notes/model/smartart/smartart_layout.h"

#include <QStringList>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <vector>

#include "src/features/notes/model/smartart/smartart_parser.h"

// Readable failure messages for points.
static void PrintTo(const QPointF& p, std::ostream* os)
{
    *os << "QPointF(" << p.x() << ", " << p.y() << ")";
}

namespace tavora::notes::smartart {
namespace {

using L = SmartArtLayout;
using Nodes = std::vector<SmartArtNode>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Must equal the border colour the layouts give their cards, because several tests pick the cards
// out of a result by this stroke alone. If the two drift apart, those tests find no cards and fail
// on their counts.
constexpr std::uint32_t kCardStroke = 0xFFE2E8F0;
constexpr std::uint32_t kRed = 0xFFFF0000;

// The sweeping tests loop over this hand-written list, so a new layout gets none of their checks
// until it is added here.
const std::vector<L> kAllLayouts = {
    L::verticalList,    L::bulletList,    L::basicProcess,    L::chevronProcess,
    L::verticalProcess, L::basicCycle,    L::orgChart,        L::convergingRelationship,
    L::basicMatrix,     L::basicPyramid,  L::invertedPyramid, L::pictureCaptionList,
    L::basicTimeline,   L::snakeTimeline, L::teamGrid,
};

// The expected colours come from the same theme id that contentOf() sets, so the two must change
// together.
const SmartArtTheme& blue()
{
    return smartArtTheme(u"blue");
}

SmartArtNode item(const QString& text, Nodes children = {},
                  std::optional<QString> note = std::nullopt,
                  std::optional<std::uint32_t> color = std::nullopt)
{
    return SmartArtNode(text, std::move(children), std::move(note), color);
}

// Texts count from 1 while indices and accents count from 0: the node at index 3 reads "Item 4"
// and is compared with accent(3).
Nodes numbered(int n)
{
    Nodes nodes;
    for (int i = 1; i <= n; ++i)
        nodes.push_back(item(QStringLiteral("Item %1").arg(i)));
    return nodes;
}

SmartArtContent contentOf(L layout, Nodes nodes)
{
    return SmartArtContent(QStringLiteral("sa"), layout, QStringLiteral("blue"), std::move(nodes));
}

// Three items, two with children and one child with a child of its own.
Nodes smallTree()
{
    // Only the first item has a note, and "Detail" sits on a third level, so layouts that show
    // just one level of children are exercised too.
    return {
        item("Plan", {item("Goals", {item("Detail")}), item("Budget")}, QString("Q1")),
        item("Build", {item("Code")}),
        item("Ship"),
    };
}

// Uses EXPECT rather than ASSERT, so one wrong rectangle reports each side that is off. Failures
// point at the lines in here, which is why callers pass `what` to name the element.
void expectRect(const QRectF& actual, double left, double top, double width, double height,
                const char* what = "")
{
    EXPECT_NEAR(actual.left(), left, 1e-6) << what;
    EXPECT_NEAR(actual.top(), top, 1e-6) << what;
    EXPECT_NEAR(actual.width(), width, 1e-6) << what;
    EXPECT_NEAR(actual.height(), height, 1e-6) << what;
}

std::vector<SaElement> withStroke(const SaLayoutResult& result, std::uint32_t stroke)
{
    // An element without a stroke holds an empty optional, which never equals a colour, so it is
    // skipped without a separate check. The matches are copies and may outlive `result`.
    std::vector<SaElement> found;
    for (const auto& e : result.elements) {
        if (e.stroke == stroke)
            found.push_back(e);
    }
    return found;
}

// Returns the first match in paint order, or null when there is none. The pointer leads into
// `result.elements`, so `result` must be a named object that stays alive and unchanged; with a
// temporary it would dangle after the call.
const SaElement* withText(const SaLayoutResult& result, const QString& text)
{
    for (const auto& e : result.elements) {
        if (e.text == text)
            return &e;
    }
    return nullptr;
}

bool finite(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Everything lies inside the result's box and no number is NaN or infinite.
void expectInsideResult(const SaLayoutResult& result, const std::string& what)
{
    const double w = result.size.width();
    const double h = result.size.height();
    // Finiteness comes first because an infinite width or height would let the upper-bound checks
    // below pass for any element. A failing ASSERT leaves only this helper, and the calling test
    // carries on with its next case.
    ASSERT_TRUE(std::isfinite(w) && std::isfinite(h)) << what;
    for (const auto& e : result.elements) {
        ASSERT_TRUE(finite(e.rect.topLeft()) && finite(e.rect.bottomRight())) << what;
        // Rectangles get a tolerance of 1e-6 for rounding in sums of widths and gaps. The
        // connector ends further down get none, so they have to lie strictly within 0 and the
        // size.
        EXPECT_GE(e.rect.left(), -1e-6) << what << " " << e.text.toStdString();
        EXPECT_LE(e.rect.right(), w + 1e-6) << what << " " << e.text.toStdString();
        EXPECT_GE(e.rect.top(), -1e-6) << what << " " << e.text.toStdString();
        EXPECT_LE(e.rect.bottom(), h + 1e-6) << what << " " << e.text.toStdString();
    }
    for (const auto& c : result.connectors) {
        ASSERT_TRUE(finite(c.from) && finite(c.to)) << what;
        for (QPointF p : {c.from, c.to}) {
            EXPECT_GE(p.x(), 0) << what;
            EXPECT_LE(p.x(), w) << what;
            EXPECT_GE(p.y(), 0) << what;
            EXPECT_LE(p.y(), h) << what;
        }
    }
}

TEST(SmartArtLayout, EveryLayoutStaysInsideItsBoxAtItsRenderWidth)
{
    for (L layout : kAllLayouts) {
        for (double available : {280.0, 600.0, 1000.0}) {
            for (const Nodes& nodes : {smallTree(), numbered(1), numbered(7)}) {
                const auto content = contentOf(layout, nodes);
                // The render width has to be asked for first. Layouts that need room, such as a
                // wide organisation chart, keep their box sizes and would run past the edge if
                // they were built at 280 directly.
                const double w = smartArtRenderWidth(content, available);
                const auto result = buildSmartArt(content, w);
                const std::string what = smartArtLayoutName(layout).toStdString() + " at " +
                                         std::to_string(available) + " with " +
                                         std::to_string(nodes.size());
                // The render width is already at or above the minimum, so buildSmartArt must take
                // it over unchanged instead of adjusting it a second time.
                EXPECT_EQ(result.size.width(), w) << what;
                EXPECT_FALSE(result.elements.isEmpty()) << what;
                expectInsideResult(result, what);
            }
        }
    }
}

TEST(SmartArtLayout, ShapesThatStandSideBySideNeverOverlap)
{
    // Chevrons overlap by design, and the list layouts draw their texts on their cards.
    auto all = [](const SaElement&) { return true; };
    // Each predicate picks the elements that must keep apart in its layouts. Titles and bullets
    // lie on their cards on purpose, so for card layouts only the card rectangles are compared.
    auto cards = [](const SaElement& e) { return e.stroke == kCardStroke; };
    // On the timelines the label boxes carry a stroke, so this compares labels with one another.
    auto framed = [](const SaElement& e) { return e.stroke.has_value(); };
    struct Case {
        L layout;
        std::function<bool(const SaElement&)> frames;
        bool crowded; // rings hold only a few items side by side
    };
    const std::vector<Case> cases = {
        {L::verticalList, cards, true},
        {L::bulletList, cards, true},
        {L::basicProcess, all, true},
        {L::verticalProcess, all, true},
        {L::basicCycle, all, false},
        {L::orgChart, all, true},
        {L::convergingRelationship, all, false},
        {L::basicMatrix, all, true},
        {L::basicPyramid, all, true},
        {L::invertedPyramid, all, true},
        {L::pictureCaptionList, cards, true},
        {L::basicTimeline, framed, true},
        {L::snakeTimeline, framed, true},
        {L::teamGrid, cards, true},
    };
    for (const Case& c : cases) {
        for (double available : {280.0, 600.0, 1000.0}) {
            auto tree = smallTree();
            if (c.crowded) {
                // Eight top-level items force the grids and rows to wrap or widen, where three
                // might fit without trouble. The rings stay at three.
                auto more = numbered(5);
                tree.insert(tree.end(), more.begin(), more.end());
            }
            const auto content = contentOf(c.layout, tree);
            const auto result = buildSmartArt(content, smartArtRenderWidth(content, available));
            std::vector<QRectF> frames;
            for (const auto& e : result.elements) {
                if (c.frames(e))
                    frames.push_back(e.rect);
            }
            // With fewer than two frames the pair loop would compare nothing and the test would
            // pass without checking anything, for example after a change of the card stroke.
            ASSERT_GE(frames.size(), 2u) << smartArtLayoutName(c.layout).toStdString();
            for (std::size_t i = 0; i < frames.size(); ++i) {
                // Starting at i + 1 visits each pair once and never compares a frame with itself;
                // eight frames give 28 pairs. Frames that merely share an edge do not count as
                // intersecting, and circles are judged by their bounding squares, which is
                // stricter than the circles themselves.
                for (std::size_t j = i + 1; j < frames.size(); ++j) {
                    EXPECT_FALSE(frames[i].intersects(frames[j]))
                        << smartArtLayoutName(c.layout).toStdString() << " at " << available
                        << ": frames " << i << " and " << j;
                }
            }
        }
    }
}

TEST(SmartArtLayout, WidthsBelowTheMinimumOrNotFiniteLayOutAtTheMinimum)
{
    for (L layout : kAllLayouts) {
        const auto content = contentOf(layout, smallTree());
        const auto atMinimum = buildSmartArt(content, kSmartArtMinWidth);
        // Infinity falls back to 280 just as NaN and negative widths do; it does not mean "as wide
        // as possible". The replacement has to happen before any arithmetic, because a NaN that
        // reached a rectangle would compare unequal even to itself.
        for (double width : {100.0, 0.0, -50.0, kNaN, kInf, -kInf}) {
            const auto result = buildSmartArt(content, width);
            const std::string what =
                smartArtLayoutName(layout).toStdString() + " at " + std::to_string(width);
            EXPECT_EQ(result.size, atMinimum.size) << what;
            EXPECT_EQ(result.elements, atMinimum.elements) << what;
            EXPECT_EQ(result.connectors, atMinimum.connectors) << what;
        }
    }
}

TEST(SmartArtLayout, AnEmptyNodeListShowsOneEmptyItem)
{
    for (L layout : kAllLayouts) {
        const auto result = buildSmartArt(contentOf(layout, {}), 600);
        const auto expected = buildSmartArt(contentOf(layout, {item("Empty")}), 600);
        EXPECT_EQ(result.elements, expected.elements) << smartArtLayoutName(layout).toStdString();
        EXPECT_EQ(result.size, expected.size);
        // Comparing the two results is not enough: if a layout dropped the text in both, they
        // would still be equal. This makes sure the word is really drawn.
        EXPECT_NE(withText(result, "Empty"), nullptr) << smartArtLayoutName(layout).toStdString();
    }
}

TEST(SmartArtLayout, ColoursComeFromTheContentTheme)
{
    auto themed = [](const QString& themeId) {
        return buildSmartArt(
            SmartArtContent(QStringLiteral("sa"), L::basicProcess, themeId, numbered(2)), 600);
    };
    const auto green = themed("green");
    EXPECT_EQ(green.elements[1].fill, smartArtTheme(u"green").accent(1));
    EXPECT_EQ(green.elements[1].textColor, smartArtTheme(u"green").onAccent);
    // Guards the checks above: if both themes had the same second accent, they could pass with the
    // theme id ignored.
    EXPECT_NE(green.elements[1].fill, blue().accent(1));
    // An unknown theme id falls back to the blue theme, so content with a bad id still gets
    // colours.
    EXPECT_EQ(themed("no such theme").elements, themed("blue").elements);
}

TEST(SmartArtLayout, RenderWidthGrowsOnlyForWideLayouts)
{
    // Each "Lead" has two leaves of 148 with a gap of 20 between them, which makes its subtree 316
    // wide.
    Nodes wideTree;
    for (int i = 0; i < 3; ++i)
        wideTree.push_back(item("Lead", {item("A"), item("B")}));
    struct Case {
        L layout;
        Nodes nodes;
        double available;
        double expected;
    };
    // The result is the larger of the offered width and what the layout needs. Five process boxes
    // of 146 with four gaps of 30 take 850, and two margins of 18 make 886, so an offer of 600
    // becomes 886. An infinite offer counts as the minimum, which leaves the timeline at its own
    // 564. Layouts that wrap or stack, such as the snake with 30 items, keep the offered width.
    const std::vector<Case> cases = {
        {L::basicTimeline, numbered(3), 300, 564},
        {L::basicTimeline, numbered(3), 900, 900},
        {L::chevronProcess, {}, 300, 300},
        {L::chevronProcess, numbered(4), 300, 716},
        {L::basicProcess, numbered(5), 600, 886},
        {L::basicMatrix, numbered(4), 300, 300},
        {L::basicMatrix, numbered(4), 100, 280},
        {L::basicMatrix, numbered(4), kNaN, 280},
        {L::basicTimeline, numbered(3), kInf, 564},
        {L::snakeTimeline, numbered(30), 300, 300},
        {L::verticalProcess, numbered(30), 300, 300},
        // Three subtrees of 316 with gaps of 20: 988, plus the margins.
        {L::orgChart, wideTree, 600, 1024},
        {L::orgChart, wideTree, 1200, 1200},
        {L::orgChart, {item("Root", {item("A"), item("B"), item("C")})}, 600, 600},
        {L::orgChart, {}, -1, 280},
        {L::convergingRelationship, numbered(5), 280, 360},
        {L::convergingRelationship, numbered(5), 361, 361},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(smartArtRenderWidth(contentOf(c.layout, c.nodes), c.available), c.expected)
            << smartArtLayoutName(c.layout).toStdString() << " " << c.nodes.size() << " at "
            << c.available;
    }
}

TEST(SmartArtLayout, VerticalListCardsGrowWithChildrenAndNotes)
{
    const Nodes nodes = {
        item("Plan", {item("Goals", {item("Detail")}), item("Budget")}, QString(""), kRed),
        item("Ship"),
    };
    // Children add rows of 22 to a card, but a grandchild adds nothing, so "Detail" must change
    // neither the height nor the element count.
    const auto result = buildSmartArt(contentOf(L::verticalList, nodes), 600);
    // Plan: card, bar, title, two bullets (the grandchild is not shown); Ship: card, bar, title.
    ASSERT_EQ(result.elements.size(), 8);
    EXPECT_TRUE(result.connectors.isEmpty());
    // Comes to 116: 46 for the title, two bullet rows of 22, 8 of padding and 18 for the note. The
    // note counts as soon as it is present, even when empty, unlike in the bullet list, where a
    // blank note takes no room.
    const double planHeight = 46 + 22 * 2 + 8 + 18; // an empty note still reserves its line
    expectRect(result.elements[0].rect, 18, 18, 564, planHeight, "card");
    EXPECT_EQ(result.elements[0].stroke, kCardStroke);
    expectRect(result.elements[1].rect, 18, 18, 6, planHeight, "bar");
    EXPECT_EQ(result.elements[1].fill, kRed);
    expectRect(result.elements[2].rect, 38, 30, 532, 24, "title");
    EXPECT_EQ(result.elements[2].note, QString(""));
    EXPECT_EQ(result.elements[2].align, SaAlign::left);
    EXPECT_EQ(result.elements[3].text, QString::fromUtf8("\u2022  Goals"));
    expectRect(result.elements[3].rect, 46, 62, 524, 20, "first bullet");
    expectRect(result.elements[4].rect, 46, 84, 524, 20, "second bullet");
    // The second card starts at 18 + 116 + 12 = 146 and falls back to the bare 46, as it has
    // neither children nor a note.
    expectRect(result.elements[5].rect, 18, 18 + planHeight + 12, 564, 46, "second card");
    // Without an override the bar takes the accent of the item's index; the first bar took the red
    // of its node instead.
    EXPECT_EQ(result.elements[6].fill, blue().accent(1));
    EXPECT_DOUBLE_EQ(result.size.height(), 18 + planHeight + 12 + 46 + 18);
}

TEST(SmartArtLayout, BulletListColumnsFollowWidthAndItemCount)
{
    struct Case {
        int items;
        double width;
        int columns;
    };
    // Each width pair straddles a limit: a second column needs more than 460, a third more than
    // 720. The item count caps the columns as well, so two items at 800 get two wide cards rather
    // than three narrow ones with a hole, and one item at 1000 fills the row.
    const std::vector<Case> cases = {
        {2, 800, 2}, {2, 461, 2}, {2, 460, 1}, {5, 800, 3}, {5, 720, 2}, {1, 1000, 1},
    };
    for (const Case& c : cases) {
        const auto result = buildSmartArt(contentOf(L::bulletList, numbered(c.items)), c.width);
        // For five items at 800 this is (800 - 36 - 28) / 3, about 245.3: margins and gaps come
        // off first and the rest is split evenly.
        const double cw = (c.width - 36 - (c.columns - 1) * 14.0) / c.columns;
        const auto cards = withStroke(result, kCardStroke);
        ASSERT_EQ(int(cards.size()), c.items);
        for (int i = 0; i < c.items; ++i) {
            EXPECT_NEAR(cards[i].rect.width(), cw, 1e-9) << c.items << " at " << c.width;
            // The remainder wraps the row: with three columns the fourth card, i = 3, is back at
            // the left margin of 18.
            EXPECT_NEAR(cards[i].rect.left(), 18 + (i % c.columns) * (cw + 14), 1e-9);
        }
    }
}

TEST(SmartArtLayout, BulletListHeadersGrowOnlyForVisibleNotes)
{
    const Nodes nodes = {
        item("Spaces", {}, QString("   ")),
        item("Noted", {item("a"), item("b"), item("c")}, QString(" why ")),
    };
    const auto result = buildSmartArt(contentOf(L::bulletList, nodes), 600);
    // Spaces: card, header, no bullets; Noted: card, header, three bullets.
    ASSERT_EQ(result.elements.size(), 7);
    // Two columns at 600 are (564 - 14) / 2 = 275 wide. A card without children still keeps one
    // row of 22, so it is 76 high and does not shrink to its header.
    expectRect(result.elements[0].rect, 18, 18, 275, 34 + 6 + 22 + 14, "card of one row");
    expectRect(result.elements[1].rect, 18, 18, 275, 34, "header without note");
    // The blank note stays on the element as it was given; only the extra header height is
    // withheld.
    EXPECT_EQ(result.elements[1].note, QString("   "));
    const double noted = 50 + 6 + 22 * 3 + 14;
    expectRect(result.elements[2].rect, 307, 18, 275, noted, "card of three rows");
    expectRect(result.elements[3].rect, 307, 18, 275, 50, "header with note");
    EXPECT_EQ(result.elements[3].note, QString(" why "));
    EXPECT_DOUBLE_EQ(result.elements[3].fontSize, 13.5);
    expectRect(result.elements[6].rect, 319, 18 + 50 + 8 + 44, 275 - 20, 20, "third bullet");
    // The row is as high as its tallest card, here 136 against 76, which gives 172 with the
    // margins.
    EXPECT_DOUBLE_EQ(result.size.height(), 18 + noted + 18);
}

TEST(SmartArtLayout, BasicProcessFallsBackToVerticalWhenBoxesAreNarrow)
{
    // Side by side at 600 the five boxes would get only (564 - 120) / 5 = 88.8 each, so they are
    // stacked. Each stacked box takes 64 plus a gap of 30, so five need 5 * 94 - 30 = 440, or 476
    // with the margins.
    const auto vertical = buildSmartArt(contentOf(L::basicProcess, numbered(5)), 600);
    ASSERT_EQ(vertical.elements.size(), 5);
    EXPECT_DOUBLE_EQ(vertical.size.height(), 476);
    for (int i = 0; i < 5; ++i)
        expectRect(vertical.elements[i].rect, 120, 18 + 94 * i, 360, 64, "vertical box");
    ASSERT_EQ(vertical.connectors.size(), 4);
    EXPECT_EQ(vertical.connectors[0].from, QPointF(300, 82));
    EXPECT_EQ(vertical.connectors[0].to, QPointF(300, 112));
    EXPECT_EQ(vertical.connectors[0].kind, SaConnectorKind::arrow);

    // 886 is the width smartArtRenderWidth asks for with five items. There the boxes are 146 wide
    // and stand in one row, so the stacked form appears only when a caller lays the diagram out
    // narrower than that.
    const auto horizontal = buildSmartArt(contentOf(L::basicProcess, numbered(5)), 886);
    ASSERT_EQ(horizontal.elements.size(), 5);
    EXPECT_DOUBLE_EQ(horizontal.size.height(), 100);
    for (int i = 0; i < 5; ++i)
        expectRect(horizontal.elements[i].rect, 18 + 176 * i, 18, 146, 64, "horizontal box");
    ASSERT_EQ(horizontal.connectors.size(), 4);
    // Arrows span the gap exactly, from the right edge of one box at 692 to the left edge of the
    // next at 722, at half the box height.
    EXPECT_EQ(horizontal.connectors[3].from, QPointF(18 + 176 * 3 + 146, 50));
    EXPECT_EQ(horizontal.connectors[3].to, QPointF(18 + 176 * 4, 50));
    EXPECT_DOUBLE_EQ(horizontal.connectors[3].width, 2.5);
    EXPECT_EQ(horizontal.connectors[3].color, blue().connector);

    // At 2000 two boxes would easily fit in a row, yet verticalProcess stacks them and keeps them
    // 360 wide, centred at (2000 - 360) / 2 = 820.
    const auto forced = buildSmartArt(contentOf(L::verticalProcess, numbered(2)), 2000);
    expectRect(forced.elements[1].rect, 820, 112, 360, 64, "vertical process");
    EXPECT_DOUBLE_EQ(forced.size.height(), 194);
}

TEST(SmartArtLayout, ChevronsOverlapAndFillTheWidth)
{
    const auto result = buildSmartArt(contentOf(L::chevronProcess, numbered(3)), 600);
    ASSERT_EQ(result.elements.size(), 3);
    // Neighbours overlap by 22, so three chevrons share the inner width plus two overlaps: 608 /
    // 3, about 202.7. Each starts 180.7 after the one before, and the last ends on the right
    // margin at 582.
    const double cw = (564 + 44) / 3.0;
    for (int i = 0; i < 3; ++i) {
        expectRect(result.elements[i].rect, 18 + i * (cw - 22), 18, cw, 66, "chevron");
        EXPECT_EQ(result.elements[i].shape, SaShapeKind::chevron);
    }
    EXPECT_NEAR(result.elements[2].rect.right(), 582, 1e-9);
    EXPECT_DOUBLE_EQ(result.size.height(), 102);
    EXPECT_TRUE(result.connectors.isEmpty());
}

TEST(SmartArtLayout, CycleRunsClockwiseFromTheTop)
{
    // A lone item sits at the top of the ring, not in its middle, and the height stays that of a
    // full ring. An arrow would have to point back at its own circle, so there is none.
    const auto one = buildSmartArt(contentOf(L::basicCycle, numbered(1)), 600);
    EXPECT_TRUE(one.connectors.isEmpty());
    ASSERT_EQ(one.elements.size(), 1);
    EXPECT_NEAR(one.elements[0].rect.center().x(), 300, 1e-9);
    EXPECT_NEAR(one.elements[0].rect.center().y(), 88, 1e-9);
    EXPECT_DOUBLE_EQ(one.size.height(), 496);

    // At 600: ring radius 160, circles of radius 58.
    const auto four = buildSmartArt(contentOf(L::basicCycle, numbered(4)), 600);
    ASSERT_EQ(four.elements.size(), 4);
    // The ring's centre is (300, 248), so a radius of 160 puts the first item at y = 88 and the
    // rest follow at quarter turns, clockwise because y grows downwards.
    const QPointF centres[4] = {{300, 88}, {460, 248}, {300, 408}, {140, 248}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(four.elements[i].rect.center().x(), centres[i].x(), 1e-9);
        EXPECT_NEAR(four.elements[i].rect.center().y(), centres[i].y(), 1e-9);
        EXPECT_DOUBLE_EQ(four.elements[i].rect.width(), 116);
        EXPECT_EQ(four.elements[i].shape, SaShapeKind::circle);
    }
    ASSERT_EQ(four.connectors.size(), 4);
    // The step from the top item to the right one runs at 45 degrees, so both parts of the offset
    // scale by this. Arrows leave 6 outside the first circle (58 + 6 = 64) and stop 10 short of
    // the next (58 + 10 = 68), which leaves room for the head.
    const double s = std::sqrt(0.5);
    const auto& first = four.connectors[0];
    EXPECT_NEAR(first.from.x(), 300 + 64 * s, 1e-9);
    EXPECT_NEAR(first.from.y(), 88 + 64 * s, 1e-9);
    EXPECT_NEAR(first.to.x(), 460 - 68 * s, 1e-9);
    EXPECT_NEAR(first.to.y(), 248 - 68 * s, 1e-9);
    EXPECT_NEAR(four.connectors[3].to.x(), 300 - 68 * s, 1e-9); // back to the first
    EXPECT_NEAR(four.connectors[3].to.y(), 88 + 68 * s, 1e-9);

    // Circles that touch get no arrow rather than one pointing backwards.
    struct Case {
        int items;
        double width;
        int arrows;
    };
    // At 600 an arrow uses up 64 + 68 = 132 of the distance between neighbouring centres. Seven
    // items are about 138.8 apart and keep a short arrow; eight are about 122.5 apart, where the
    // end would fall behind the start.
    for (const Case& c : std::vector<Case>{{8, 600, 0}, {7, 600, 7}, {4, 280, 0}, {3, 280, 3}}) {
        const auto ring = buildSmartArt(contentOf(L::basicCycle, numbered(c.items)), c.width);
        EXPECT_EQ(ring.connectors.size(), c.arrows) << c.items << " at " << c.width;
        for (int i = 0; i < ring.connectors.size(); ++i) {
            // A positive dot product means the arrow points towards the next circle. The modulo
            // pairs the last arrow with the first item, which closes the ring.
            const QPointF along = ring.connectors[i].to - ring.connectors[i].from;
            const QPointF ahead =
                ring.elements[(i + 1) % c.items].rect.center() - ring.elements[i].rect.center();
            EXPECT_GT(QPointF::dotProduct(along, ahead), 0) << c.items << " at " << c.width;
        }
    }
}

TEST(SmartArtLayout, MatrixShowsFourQuadrants)
{
    // Items past the fourth are left out without any mark. Two quadrants of 212 and a gap of 16
    // make the 440, centred at (600 - 440) / 2 = 80.
    const auto six = buildSmartArt(contentOf(L::basicMatrix, numbered(6)), 600);
    ASSERT_EQ(six.elements.size(), 4);
    EXPECT_EQ(six.elements[3].text, "Item 4");
    // a = 440, quadrants of 212 at columns 80 and 308, rows 18 and 246.
    expectRect(six.elements[0].rect, 80, 18, 212, 212, "top left");
    expectRect(six.elements[1].rect, 308, 18, 212, 212, "top right");
    expectRect(six.elements[2].rect, 80, 246, 212, 212, "bottom left");
    expectRect(six.elements[3].rect, 308, 246, 212, 212, "bottom right");
    EXPECT_DOUBLE_EQ(six.size.height(), 476);

    // The matrix always paints four quadrants. Missing items become blank ones that keep the
    // accent of their own position, so a single item still shows the full grid.
    const auto one = buildSmartArt(contentOf(L::basicMatrix, {item("Only", {}, {}, kRed)}), 600);
    ASSERT_EQ(one.elements.size(), 4);
    EXPECT_EQ(one.elements[0].fill, kRed);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(one.elements[i].text, "");
        EXPECT_EQ(one.elements[i].note, std::nullopt);
        EXPECT_EQ(one.elements[i].fill, blue().accent(i));
    }
}

TEST(SmartArtLayout, PyramidBandWidths)
{
    struct Case {
        L layout;
        int items;
        double width;
        std::vector<double> bands;
    };
    // The narrowest band is 0.32 of the widest, and the bands between change in equal steps: 128,
    // 264, 400. At 536 the margins would leave 500, but the widest band stops at 460, hence 147.2.
    // A lone band takes the bottom place of its shape, which is the wide end of a basic pyramid
    // and the narrow end of an inverted one.
    const std::vector<Case> cases = {
        {L::invertedPyramid, 3, 436, {400, 264, 128}},
        {L::basicPyramid, 3, 436, {128, 264, 400}},
        {L::basicPyramid, 3, 536, {147.2, 303.6, 460}},
        {L::basicPyramid, 1, 436, {400}},
        {L::invertedPyramid, 1, 436, {128}},
    };
    for (const Case& c : cases) {
        const auto result = buildSmartArt(contentOf(c.layout, numbered(c.items)), c.width);
        ASSERT_EQ(result.elements.size(), qsizetype(c.bands.size()));
        for (std::size_t i = 0; i < c.bands.size(); ++i) {
            const auto& band = result.elements[qsizetype(i)];
            expectRect(band.rect, c.width / 2 - c.bands[i] / 2, 18 + 60.0 * i, c.bands[i], 56,
                       "band");
            EXPECT_EQ(band.shape, c.layout == L::basicPyramid ? SaShapeKind::trapezoidDown
                                                              : SaShapeKind::trapezoidUp);
        }
        // Bands are 56 high and start 60 apart. The last one has no gap of 4 after it, so two
        // margins of 18 add 32 and not 36; three bands give 212.
        EXPECT_DOUBLE_EQ(result.size.height(), 60.0 * c.items + 32);
    }
}

TEST(SmartArtLayout, OrgChartCentresParentsOverTheirChildren)
{
    const auto result = buildSmartArt(
        contentOf(L::orgChart, {item("Root", {item("A"), item("B"), item("C")})}), 600);
    ASSERT_EQ(result.elements.size(), 4);
    // Three leaves of 148 and two gaps of 20 span 484, which starts at 58 when centred in 600.
    // That puts the leaf centres at 132, 300 and 468, with the root over the middle one.
    const double centres[4] = {300, 132, 300, 468};
    const char* texts[4] = {"Root", "A", "B", "C"};
    for (int i = 0; i < 4; ++i) {
        const auto& box = result.elements[i];
        EXPECT_EQ(box.text, texts[i]);
        expectRect(box.rect, centres[i] - 74, i == 0 ? 18 : 114, 148, 52, texts[i]);
        EXPECT_EQ(box.fill, blue().accent(i == 0 ? 0 : 1)) << texts[i];
        EXPECT_DOUBLE_EQ(box.fontSize, 12.5);
    }
    EXPECT_DOUBLE_EQ(result.size.height(), 184);
    ASSERT_EQ(result.connectors.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const auto& link = result.connectors[i];
        // Links share the bottom middle of the parent, 18 + 52 = 70, and end on the top edge of
        // each child one level of 96 further down.
        EXPECT_EQ(link.from, QPointF(300, 70));
        EXPECT_EQ(link.to, QPointF(centres[i + 1], 114));
        EXPECT_TRUE(link.elbow);
        EXPECT_EQ(link.kind, SaConnectorKind::line);
        EXPECT_DOUBLE_EQ(link.width, 2);
    }
}

TEST(SmartArtLayout, OrgChartListsNodesInPreOrderAndColoursByLevel)
{
    const Nodes nodes = {
        item("R1", {item("A", {item("A1"), item("A2")}), item("B", {}, {}, kRed)}),
        item("R2"),
    };
    const auto result = buildSmartArt(contentOf(L::orgChart, nodes), 900);
    QStringList order;
    for (const auto& e : result.elements)
        order << e.text;
    EXPECT_EQ(order, QStringList({"R1", "A", "A1", "A2", "B", "R2"}));
    EXPECT_EQ(result.elements[2].fill, blue().accent(2));
    // An override beats the colour of the level; "B" would otherwise get accent(1).
    EXPECT_EQ(result.elements[4].fill, kRed);
    EXPECT_EQ(result.elements[5].fill, blue().accent(0));
    // A spans 316, B 148: R1 spans 484; with R2, 652 centred in 900.
    EXPECT_NEAR(result.elements[0].rect.center().x(), (282 + 534) / 2.0, 1e-9);
    EXPECT_NEAR(result.elements[1].rect.center().x(), 124 + 158, 1e-9);
    EXPECT_NEAR(result.elements[5].rect.center().x(), 124 + 484 + 20 + 74, 1e-9);
    EXPECT_DOUBLE_EQ(result.size.height(), 2 * 96 + 88);
}

TEST(SmartArtLayout, WideOrgChartWidensTheViewInsteadOfRunningPastIt)
{
    Nodes leaves = numbered(8); // 8 × 148 + 7 × 20 = 1324
    const auto content = contentOf(L::orgChart, {item("Root", std::move(leaves))});
    const double w = smartArtRenderWidth(content, 600);
    EXPECT_DOUBLE_EQ(w, 1360);
    const auto fitted = buildSmartArt(content, w);
    EXPECT_DOUBLE_EQ(fitted.size.width(), 1360);
    // Elements come in pre-order, so index 1 is the first leaf and the last element is the last
    // leaf. Together they must touch both margins exactly.
    EXPECT_DOUBLE_EQ(fitted.elements[1].rect.left(), 18);
    EXPECT_DOUBLE_EQ(fitted.elements.back().rect.right(), 1342);

    // Called narrower than its tree, the chart still starts at 18 and keeps the given width.
    const auto narrow = buildSmartArt(content, 600);
    EXPECT_DOUBLE_EQ(narrow.size.width(), 600);
    EXPECT_DOUBLE_EQ(narrow.elements[1].rect.left(), 18);
    EXPECT_GT(narrow.elements.back().rect.right(), 600);
}

TEST(SmartArtLayout, OrgChartStopsAtTheReaderDepthCap)
{
    SmartArtNode node("deepest");
    // Each pass wraps the chain so far as an only child, giving 201 levels with "deepest" at the
    // bottom. One box per level makes the element count equal to the depth drawn. The limit is the
    // parser's constant, so changing it moves these expectations too.
    for (int level = 0; level < 200; ++level)
        node = SmartArtNode(QStringLiteral("level"), {std::move(node)});
    const auto result = buildSmartArt(contentOf(L::orgChart, {std::move(node)}), 600);
    EXPECT_EQ(result.elements.size(), SmartArtParser::kMaxDepth);
    EXPECT_EQ(result.connectors.size(), SmartArtParser::kMaxDepth - 1);
    EXPECT_DOUBLE_EQ(result.size.height(), (SmartArtParser::kMaxDepth - 1) * 96 + 88);
}

TEST(SmartArtLayout, ConvergingSatellitesPointAtTheCentre)
{
    // The first node is the centre and the remaining ones are its satellites, so a lone item has
    // nothing to point from. The height stays 516, as if satellites were there.
    const auto one = buildSmartArt(contentOf(L::convergingRelationship, numbered(1)), 600);
    ASSERT_EQ(one.elements.size(), 1);
    EXPECT_TRUE(one.connectors.isEmpty());
    expectRect(one.elements[0].rect, 236, 194, 128, 128, "centre alone");
    EXPECT_DOUBLE_EQ(one.size.height(), 516);

    Nodes nodes = numbered(5);
    // Satellites skip the first node, so the node at index 2 is element 1. Changing the nodes by
    // their own index and reading the result one lower checks that shift.
    nodes[2].colorOverride = kRed;
    nodes[1].note = QString("why");
    const auto result = buildSmartArt(contentOf(L::convergingRelationship, nodes), 600);
    ASSERT_EQ(result.elements.size(), 5);
    ASSERT_EQ(result.connectors.size(), 4);
    // a = 480: centre (300, 258), satellites 190 away, the first straight above it.
    const auto& top = result.elements[0];
    expectRect(top.rect, 256, 24, 88, 88, "first satellite");
    EXPECT_EQ(top.text, "Item 2");
    EXPECT_EQ(top.note, QString("why"));
    EXPECT_EQ(top.fill, blue().surface);
    EXPECT_EQ(top.textColor, blue().textDark);
    EXPECT_FALSE(top.bold);
    // Satellites have a light fill, so the item colour goes into the stroke. The accent still
    // follows the node's index in the content: the first satellite is node 1 and gets accent(1).
    EXPECT_EQ(top.stroke, blue().accent(1));
    EXPECT_EQ(result.elements[1].stroke, kRed);
    EXPECT_EQ(result.elements[3].stroke, blue().accent(4));
    EXPECT_NEAR(result.elements[1].rect.center().x(), 490, 1e-9); // then clockwise
    EXPECT_NEAR(result.elements[1].rect.center().y(), 258, 1e-9);
    EXPECT_EQ(result.elements[4].text, "Item 1"); // centre painted last
    expectRect(result.elements[4].rect, 236, 194, 128, 128, "centre");
    EXPECT_EQ(result.elements[4].fill, blue().accent(0));
    // The arrow starts on the satellite's edge at 112 and stops at 186, which is 8 short of the
    // centre circle with its radius of 64.
    EXPECT_NEAR(result.connectors[0].from.y(), 68 + 44, 1e-9);
    EXPECT_NEAR(result.connectors[0].to.y(), 258 - 72, 1e-9);
    EXPECT_NEAR(result.connectors[0].from.x(), 300, 1e-9);

    // Laid out narrower than its render width, satellites crowd the centre: no backward arrows.
    const auto narrow = buildSmartArt(contentOf(L::convergingRelationship, numbered(3)), 280);
    EXPECT_EQ(narrow.elements.size(), 3);
    EXPECT_TRUE(narrow.connectors.isEmpty());
}

TEST(SmartArtLayout, PictureRowsKeepThePaletteColourOfTheirTiles)
{
    const Nodes nodes = {item("ada lovelace", {}, QString("Analyst"), kRed), item("Grace")};
    const auto result = buildSmartArt(contentOf(L::pictureCaptionList, nodes), 600);
    // Row 0: card, tile, title, caption; row 1 has no caption.
    ASSERT_EQ(result.elements.size(), 7);
    expectRect(result.elements[0].rect, 18, 18, 564, 84, "card");
    const auto& tile = result.elements[1];
    expectRect(tile.rect, 28, 28, 64, 64, "tile");
    // The tile ignores the node's red override and keeps the accent of its row; the avatars of the
    // team grid do take the override. The initials wait in their own field because the painter
    // draws them only when `text` is empty.
    EXPECT_EQ(tile.fill, blue().accent(0));
    EXPECT_EQ(tile.text, "");
    EXPECT_EQ(tile.initials, QString("AL"));
    EXPECT_EQ(tile.imageIndex, 0);
    expectRect(result.elements[2].rect, 108, 34, 456, 24, "title");
    EXPECT_EQ(result.elements[3].text, "Analyst");
    expectRect(result.elements[3].rect, 108, 62, 456, 28, "caption");
    // The first row uses four elements, so the second begins at index 4 and its tile is at 5. The
    // image index counts top-level nodes, not elements.
    EXPECT_EQ(result.elements[5].imageIndex, 1);
    EXPECT_EQ(result.elements[5].initials, QString("GR"));
    EXPECT_EQ(result.elements[6].text, "Grace");
    EXPECT_DOUBLE_EQ(result.size.height(), 216);
}

TEST(SmartArtLayout, TimelineAlternatesLabelsAroundTheAxis)
{
    const auto one = buildSmartArt(contentOf(L::basicTimeline, numbered(1)), 600);
    ASSERT_EQ(one.elements.size(), 2); // dot, label
    // The dot's centre gives the axis height, 119 + 9 = 128. Labels of items at even indices end
    // 36 above it.
    expectRect(one.elements[0].rect, 291, 119, 18, 18, "dot");
    expectRect(one.elements[1].rect, 230, 36, 140, 56, "label above");
    EXPECT_DOUBLE_EQ(one.size.height(), 238);

    Nodes nodes = numbered(3);
    nodes[1].note = QString("  ");
    const auto result = buildSmartArt(contentOf(L::basicTimeline, nodes), 600);
    // Dots at 38, 300 and 562; the blank note of the middle one is still drawn.
    ASSERT_EQ(result.elements.size(), 7);
    QStringList order;
    for (const auto& e : result.elements)
        order << e.text;
    // Items come one after the other as dot, note if there is one, then label. The note goes on
    // the side of the axis opposite its label, so the middle item has its label below and its note
    // above.
    EXPECT_EQ(order, QStringList({"", "Item 1", "", "  ", "Item 2", "", "Item 3"}));
    expectRect(result.elements[3].rect, 256, 90, 88, 24, "note above the axis");
    expectRect(result.elements[4].rect, 230, 172, 140, 56, "label below");
    EXPECT_EQ(result.elements[4].stroke, blue().accent(1));
    // One axis line and three stems. The axis comes first, so the stem of item i is connector i +
    // 1.
    ASSERT_EQ(result.connectors.size(), 4);
    EXPECT_EQ(result.connectors[0].from, QPointF(38, 128));
    EXPECT_EQ(result.connectors[0].to, QPointF(562, 128));
    EXPECT_DOUBLE_EQ(result.connectors[0].width, 3);
    EXPECT_EQ(result.connectors[2].to, QPointF(300, 172));
    EXPECT_DOUBLE_EQ(result.connectors[2].width, 1.5);
    // The end labels move inwards rather than past the edges, clear of the frame.
    expectRect(result.elements[1].rect, 6, 36, 140, 56, "first label");
    // Centred on its dot at 562, this label would reach 632. It is pushed back to end at 594,
    // which keeps 6 clear of the edge at 600.
    expectRect(result.elements[6].rect, 454, 36, 140, 56, "last label");
}

TEST(SmartArtLayout, SnakeTimelineTurnsAtTheEndOfEachRow)
{
    Nodes nodes = numbered(7);
    nodes[0].note = QString("   ");
    nodes[5].note = QString(" late ");
    const auto result = buildSmartArt(contentOf(L::snakeTimeline, nodes), 700);
    EXPECT_DOUBLE_EQ(result.size.height(), 358);
    // At 700 a row holds four items, so seven take two rows 166 apart, joined by one turn. A row's
    // line is a single connector, however many dots lie on it.
    ASSERT_EQ(result.connectors.size(), 3); // row line, turn, row line
    EXPECT_EQ(result.connectors[0].from, QPointF(56, 96));
    EXPECT_EQ(result.connectors[0].to, QPointF(644, 96));
    const auto& turn = result.connectors[1];
    EXPECT_EQ(turn.from, QPointF(644, 96));
    EXPECT_EQ(turn.to, QPointF(644, 262));
    EXPECT_TRUE(turn.curved);
    EXPECT_EQ(result.connectors[2].from, QPointF(56, 262));

    // 7 dots, 7 labels, one note (the blank one is left out).
    ASSERT_EQ(result.elements.size(), 15);
    std::vector<double> dotCentres;
    for (const auto& e : result.elements) {
        if (e.shape == SaShapeKind::circle)
            dotCentres.push_back(e.rect.center().x());
    }
    // The second row runs right to left. Its three items spread over the full row in steps of 294,
    // where the four above stand 196 apart, so they need not line up with the dots over them.
    const std::vector<double> expected = {56, 252, 448, 644, 644, 350, 56};
    ASSERT_EQ(dotCentres.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(dotCentres[i], expected[i], 1e-9) << i;
    // The search uses the untrimmed text: blank notes are dropped, but those that are drawn keep
    // their spaces.
    const SaElement* note = withText(result, " late ");
    ASSERT_NE(note, nullptr);
    expectRect(note->rect, 308, 274, 84, 24, "note");
    EXPECT_EQ(note->fill, blue().accent(5));
    const SaElement* label = withText(result, "Item 6");
    ASSERT_NE(label, nullptr);
    expectRect(label->rect, 275, 196, 150, 52, "label");
}

TEST(SmartArtLayout, SnakeTimelineItemsPerRowFollowWidth)
{
    struct Case {
        double width;
        int rows; // of 10 items
    };
    // A row takes five items from 900 up, four from 680, three from 460 and two below that. Ten
    // items round up to whole rows, so 899 needs three rows where 900 needs two.
    const std::vector<Case> cases = {{900, 2}, {899, 3}, {680, 3}, {679, 4}, {460, 4}, {459, 5}};
    for (const Case& c : cases) {
        const auto result = buildSmartArt(contentOf(L::snakeTimeline, numbered(10)), c.width);
        EXPECT_DOUBLE_EQ(result.size.height(), c.rows * 166.0 + 26) << c.width;
    }
    // A lone item on a right-to-left row stands where the turn arrives; in a narrow diagram
    // labels shrink so that two of them fit side by side.
    const auto lone = buildSmartArt(contentOf(L::snakeTimeline, numbered(3)), 300);
    ASSERT_EQ(lone.elements.size(), 6);
    EXPECT_NEAR(lone.elements[4].rect.center().x(), 244, 1e-9);
    EXPECT_EQ(lone.connectors.back().to, QPointF(244, 262));
    // Two labels, a gap of 14 and 6 at each edge fill the width: 6 + 137 + 14 + 137 + 6 = 300.
    EXPECT_DOUBLE_EQ(lone.elements[5].rect.width(), 137);
    expectRect(lone.elements[1].rect, 6, 30, 137, 52, "first label");
    expectRect(lone.elements[3].rect, 157, 30, 137, 52, "second label");
}

TEST(SmartArtLayout, TeamGridCardsCarryAvatarsNamesAndRoles)
{
    const Nodes nodes = {item("Mary Ann Smith", {}, QString("Lead"), kRed), item("  ")};
    // The columns are (598 - 36 - 28) / 3 = 178 wide although only two cards exist: unlike the
    // bullet list, the grid does not drop columns when there are few items.
    const auto result = buildSmartArt(contentOf(L::teamGrid, nodes), 598);
    // 3 columns of 178.
    ASSERT_EQ(result.elements.size(), 7);
    expectRect(result.elements[0].rect, 18, 18, 178, 150, "card");
    const auto& avatar = result.elements[1];
    expectRect(avatar.rect, 77, 34, 60, 60, "avatar");
    EXPECT_EQ(avatar.fill, kRed);
    EXPECT_EQ(avatar.initials, QString("MA"));
    EXPECT_EQ(avatar.imageIndex, 0);
    expectRect(result.elements[2].rect, 24, 104, 166, 22, "name");
    expectRect(result.elements[3].rect, 24, 126, 166, 20, "role");
    expectRect(result.elements[4].rect, 210, 18, 178, 150, "second card");
    // A name of spaces counts as empty and gets the question mark. This card has no role element
    // either, so the two cards make four and three elements.
    EXPECT_EQ(result.elements[5].initials, QString("?"));
    EXPECT_DOUBLE_EQ(result.size.height(), 186);

    struct Case {
        double width;
        int columns;
    };
    for (const Case& c : std::vector<Case>{{761, 4}, {760, 3}, {541, 3}, {540, 2}, {280, 2}}) {
        const auto grid = buildSmartArt(contentOf(L::teamGrid, numbered(9)), c.width);
        // Integer division rounded up, so a partly filled last row counts in full: nine cards in
        // two columns need five rows, 5 * 164 + 22 = 842 high.
        const int rows = (9 + c.columns - 1) / c.columns;
        EXPECT_DOUBLE_EQ(grid.size.height(), rows * 164.0 + 22) << c.width;
        EXPECT_NEAR(grid.elements[0].rect.width(),
                    (c.width - 36 - (c.columns - 1) * 14.0) / c.columns, 1e-9);
    }
}

TEST(SmartArtLayout, InitialsOfNames)
{
    struct Case {
        QString name;
        QString initials;
    };
    // More than two words use the first two, a single word gives its first two characters, and a
    // one-letter name gives one. Here "character" means what a reader sees: the accented e and the
    // emoji each take two UTF-16 units, so cutting by unit would split them.
    const std::vector<Case> cases = {
        {"Ada Lovelace", "AL"},
        {"grace", "GR"},
        {"  mary \t ann  smith ", "MA"},
        {"", "?"},
        {" \n\t ", "?"},
        {"x", "X"},
        {QString::fromUtf8("\u00e9mile zola"), QString::fromUtf8("\u00c9Z")},
        // A base letter with a combining accent is one character.
        {QString::fromUtf8("e\u0301lan"), QString::fromUtf8("E\u0301L")},
        // Emoji outside the basic plane are never cut in half.
        {QString::fromUtf8("\U0001F600 smile"), QString::fromUtf8("\U0001F600S")},
        {QString::fromUtf8("\U0001F600\U0001F601\U0001F602"),
         QString::fromUtf8("\U0001F600\U0001F601")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(smartArtInitials(c.name), c.initials) << c.name.toStdString();
}

TEST(SmartArtLayout, TenThousandNodesLayOutInEveryLayout)
{
    Nodes many;
    many.reserve(10000);
    for (int i = 0; i < 10000; ++i)
        many.push_back(item(QStringLiteral("n%1").arg(i), {}, QString("note")));
    // The same nodes once as top-level items and once as children of a single root, so both long
    // item lists and long child lists are covered. item() takes its children by value, so `many`
    // keeps its nodes for the first case.
    Nodes oneRoot = {item("root", many)};
    for (L layout : kAllLayouts) {
        for (const Nodes* nodes : {&many, &oneRoot}) {
            const auto content = contentOf(layout, *nodes);
            // The organisation chart grows to 10000 * 148 + 9999 * 20 + 36 = 1,680,016 wide here.
            // Rounding over that many boxes must still stay within the tolerance of
            // expectInsideResult().
            const auto result = buildSmartArt(content, smartArtRenderWidth(content, 600));
            expectInsideResult(result, smartArtLayoutName(layout).toStdString());
        }
    }
}

} // namespace
} // namespace tavora::notes::smartart
