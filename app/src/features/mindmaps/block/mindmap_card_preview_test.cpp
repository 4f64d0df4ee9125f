// The map's static picture, its card and the title fields, on small fixed maps.

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include "mindmap_card_preview.h"
#include "mindmap_title_field.h"
#include "mindmap_widget.h"
#include "src/features/mindmaps/model/mindmap_service.h"
#include "tests/support/test_support.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::mindmaps {
namespace {

using mindmap::MindMapData;
using mindmap::MindMapService;

// Adds a child under `parent` and returns its id.
QString child(MindMapService& s, const QString& parent, const QString& label)
{
    return s.addNode(label, parent, QString())->id;
}

// Searches the drawn chips in order and returns null for a node that was left out, which is how a
// test can show absence. The pointer leads into l.chips, so the layout must stay alive and
// unchanged while it is used.
const PreviewChip* chipOf(const PreviewLayout& l, const QString& id)
{
    for (const PreviewChip& c : l.chips)
        if (c.nodeId == id)
            return &c;
    return nullptr;
}

TEST(MindMapPreviewTest, DrawsThreeLevelsAndThreeChildrenInOrder)
{
    MindMapService s(MindMapData::withTitle(u"Cells"_s));
    QStringList kids;
    // kids[0] to kids[4] become A to E, and the expectations below pick chips by these indexes.
    for (const QString& label : {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s})
        kids << child(s, u"root"_s, label);
    // B: a grandchild with four children of its own; C: folded with one child.
    const QString deep = child(s, kids[1], u"deep"_s);
    // "deep" sits at depth 2, so none of these four is drawn. They only show up in its count line,
    // 4 - 3 = 1.
    for (int i = 0; i < 4; ++i)
        child(s, deep, u"far"_s);
    const QString hidden = child(s, kids[2], u"hidden"_s);
    // A copy is changed from here on, so the fold and the unknown child id go straight into the
    // data without passing through the service.
    MindMapData map = s.data();
    map.node(kids[2])->isFolded = true;
    // A child id that names no node leaves no trace.
    map.rootNode().childrenIds.insert(1, u"ghost"_s);

    // The inserted ghost shifts the root's list to A, ghost, B, C, D, E. The ghost still uses up
    // one of the three places, so C is not drawn.
    const PreviewLayout l = MindMapPreview::layout(map);
    QStringList drawn;
    for (const PreviewChip& c : l.chips)
        drawn << c.nodeId;
    // Root, its first three ids (ghost, A, B), B's child "deep"; nothing under the folded or
    // beyond depth 2.
    EXPECT_EQ(drawn, (QStringList{u"root"_s, kids[0], kids[1], deep}));
    EXPECT_EQ(chipOf(l, hidden), nullptr);

    // The order of the lines is part of the check: the one under the deeper node comes before the
    // root's.
    QStringList more;
    for (const PreviewMoreLine& m : l.moreLines)
        more << m.text;
    // Root has six ids (ghost included): +3; "deep" at depth 2 has four: +1.
    EXPECT_EQ(more, (QStringList{u"+1 more"_s, u"+3 more"_s}));

    // These lookups are dereferenced directly, so they rely on the four ids compared above being
    // drawn.
    const PreviewChip& root = *chipOf(l, u"root"_s);
    const PreviewChip& a = *chipOf(l, kids[0]);
    const PreviewChip& b = *chipOf(l, kids[1]);
    const PreviewChip& d = *chipOf(l, deep);
    // Children stand 8 below their parent's chip, left to right in order, 8 apart (4 + 4).
    EXPECT_LT(a.rect.right(), b.rect.left());
    EXPECT_GE(b.rect.left() - a.rect.right(), 8.0 - 1e-9);
    EXPECT_GE(a.rect.top() - root.rect.bottom(), 8.0 - 1e-9);
    // An only child stands centred under its parent, so the two middles must agree apart from
    // rounding.
    EXPECT_NEAR(d.rect.center().x(), b.rect.center().x(), 1e-6);
    // Everything lies inside the tree's size, the root centred across it.
    EXPECT_NEAR(root.rect.center().x(), l.size.width() / 2, 1e-6);
    // The layout's origin is its top-left corner, so a chip with a negative coordinate fails here
    // just as one beyond the right or bottom edge does.
    for (const PreviewChip& c : l.chips)
        EXPECT_TRUE(QRectF(QPointF(), l.size).contains(c.rect)) << c.nodeId.toStdString();
}

// The limit follows from the depth and child limits: 1 root + 3 children + 3 * 3 grandchildren =
// 13, however large the map is.
TEST(MindMapPreviewTest, NeverBuildsMoreThanThirteenChips)
{
    MindMapService s(MindMapData::withTitle(u"Big"_s));
    for (int i = 0; i < 10; ++i) {
        const QString id = child(s, u"root"_s, u"n"_s);
        // Each "m" gets an "o" at depth 3, so the map exceeds the depth limit as well as the limit
        // on children.
        for (int j = 0; j < 10; ++j)
            child(s, child(s, id, u"m"_s), u"o"_s);
    }
    EXPECT_EQ(MindMapPreview::layout(s.data()).chips.size(), 13);
}

// Two nodes share the label "Done", so the difference in width between their chips can only come
// from the emoji and the check mark.
TEST(MindMapPreviewTest, ChipContentAndPadding)
{
    MindMapService s(MindMapData::withTitle(u"R"_s));
    const QString id = child(s, u"root"_s, u"Done"_s);
    s.updateNode(id, {.emoji = u"🌱"_s, .isCompleted = true});
    const QString plain = child(s, u"root"_s, u"Done"_s);
    const PreviewLayout l = MindMapPreview::layout(s.data());
    // The known extras add up to 4 + 4 + 14 = 22. The emoji's own width depends on the font, so
    // the check below asks for more than 22 instead of an exact width.
    const PreviewChip& withExtras = *chipOf(l, id);
    const PreviewChip& bare = *chipOf(l, plain);
    EXPECT_EQ(withExtras.emoji, u"🌱"_s);
    EXPECT_TRUE(withExtras.completed);
    // The emoji with its gap and the check with its gap widen the chip.
    EXPECT_GT(withExtras.rect.width(), bare.rect.width() + 4 + 4 + 14 - 1e-6);
    EXPECT_EQ(bare.label, u"Done"_s);
}

TEST(MindMapPreviewTest, ParsesColourTexts)
{
    struct Case {
        QString text;
        QRgb expected;
    };
    // The last two texts have the right length but one bad character each, and a single bad
    // character turns the whole colour white. The plus sign has a case of its own because number
    // parsers often accept a leading sign.
    const QList<Case> cases{
        {u"#FF0000"_s, 0xFFFF0000}, {u"#00ff00"_s, 0xFF00FF00}, {u"#00FF00AA"_s, 0xFF00FF00},
        {u"#F00"_s, 0xFFFFFFFF},    {u"red"_s, 0xFFFFFFFF},     {QString(), 0xFFFFFFFF},
        {u"#12G456"_s, 0xFFFFFFFF}, {u"#+12345"_s, 0xFFFFFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MindMapPreview::parseColor(c.text), c.expected) << c.text.toStdString();
}

TEST(MindMapPreviewTest, CutsLabelsAtTwentyUnits)
{
    struct Case {
        QString label;
        QString shown;
    };
    // The first label has 25 units and loses five, while the second has exactly 20 and stays
    // whole, without dots. In the last, 19 letters are followed by an emoji of two units, so a cut
    // at 20 would fall inside the pair and only the 19 letters remain.
    const QList<Case> cases{
        {u"abcdefghijklmnopqrstuvwxy"_s, u"abcdefghijklmnopqrst..."_s},
        {u"abcdefghijklmnopqrst"_s, u"abcdefghijklmnopqrst"_s},
        {u"bold"_s + QChar(0) + uR"(SPANS:[{"s":0,"e":4,"attrs":["b"]}])"_s, u"bold"_s},
        {u"two\nlines"_s, u"two lines"_s},
        // A pair cut in half would show a box: the half is dropped.
        {u"abcdefghijklmnopqrs😀z"_s, u"abcdefghijklmnopqrs..."_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MindMapPreview::chipLabel(c.label), c.shown) << c.label.toStdString();
}

TEST(MindMapPreviewTest, PaintsCentredOnWhite)
{
    MindMapService s(MindMapData::withTitle(u"Paint"_s));
    s.updateNode(u"root"_s, {.style = [] {
                     mindmap::NodeStyle st;
                     st.backgroundColor = u"#0000FF"_s;
                     return st;
                 }()});
    // The area is 760 by 460 logical units with three device pixels to each, so painting uses
    // logical coordinates while the pixel reads below need device ones.
    QImage image(760 * 3, 460 * 3, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(3);
    // Starting from transparent lets the corner check prove that the white ground was really
    // painted.
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is read.
        QPainter painter(&image);
        MindMapPreview::paintOnWhite(painter, s.data(), QSizeF(760, 460));
    }
    EXPECT_EQ(image.pixel(2, 2), 0xFFFFFFFF);
    // The lone root chip sits in the middle, in its own colour (inside its left padding).
    const PreviewLayout l = MindMapPreview::layout(s.data());
    // An assertion that stops the test, because chips[0] is read further down.
    ASSERT_EQ(l.chips.size(), 1);
    const QRectF at = MindMapPreview::placement(l.size, QSizeF(760, 460));
    EXPECT_NEAR(at.center().x(), 380, 1e-6);
    EXPECT_NEAR(at.center().y(), 230, 1e-6);
    // Six units in from the chip's left edge at half its height, where no glyph of the label
    // covers the fill.
    const QPointF inPadding = at.topLeft() + QPointF(6, l.chips[0].rect.height() / 2);
    // pixel() counts device pixels, hence the factor 3 on the logical point.
    const QRgb fill = image.pixel((inPadding * 3).toPoint());
    // Bounds instead of an exact blue leave room for small differences from blending.
    EXPECT_GT(qBlue(fill), 200);
    EXPECT_LT(qRed(fill), 60);
}

TEST(MindMapPreviewTest, ShrinksATreeLargerThanItsArea)
{
    // The width is the tighter side: 200 / 400 = 0.5, so the tree becomes 200 by 50 and its top
    // lies at (200 - 50) / 2 = 75.
    const QRectF at = MindMapPreview::placement(QSizeF(400, 100), QSizeF(200, 200));
    EXPECT_DOUBLE_EQ(at.width(), 200);
    EXPECT_DOUBLE_EQ(at.height(), 50);
    EXPECT_DOUBLE_EQ(at.top(), 75);
    // This tree would fit five times over but keeps its size, so its corner is at (200 - 40) / 2 =
    // 80 and (200 - 20) / 2 = 90.
    const QRectF small = MindMapPreview::placement(QSizeF(40, 20), QSizeF(200, 200));
    EXPECT_EQ(small, QRectF(80, 90, 40, 20));
}

TEST(MindMapWidgetTest, CountsNodesLinksAndCompletion)
{
    MindMapService s(MindMapData::withTitle(u"Card"_s));
    // Empty callbacks are allowed here: the card tests each one before calling it.
    MindMapWidget card(s, 300, {}, {});
    EXPECT_EQ(card.statTexts(), (QStringList{u"1 nodes"_s, u"0 links"_s, u"0%"_s}));
    const QString a = child(s, u"root"_s, u"a"_s);
    const QString b = child(s, u"root"_s, u"b"_s);
    child(s, u"root"_s, u"c"_s);
    // The root counts as a node too, so three completed out of four give 75%.
    for (const QString& id : {u"root"_s, a, b})
        s.updateNode(id, {.isCompleted = true});
    s.createConnection(a, b);
    // The counts are label texts written by rebuild(), so changes in the service do not show in
    // them until it runs again.
    card.rebuild();
    EXPECT_EQ(card.statTexts(), (QStringList{u"4 nodes"_s, u"1 links"_s, u"75%"_s}));
    EXPECT_EQ(card.height(), 300);
    EXPECT_EQ(card.openButton()->toolTip(), u"Open in full editor"_s);
}

TEST(MindMapWidgetTest, TitleFieldKeepsTypingAndFollowsTheMapOtherwise)
{
    QWidget window;
    QStringList edits;
    auto* field = new EditableMindMapTitle(
        u"Old"_s, [&](const QString& t) { edits << t; }, &window);
    // A second widget that accepts focus, so that the field can lose it later. A plain QLabel
    // would not take it without the policy.
    auto* other = new QLabel(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 60000));
    // With the old title selected, the first key replaces it. Each of the five keys then reports
    // the whole text so far, ending with "Cells".
    field->selectAll();
    QTest::keyClicks(field, u"Cells"_s);
    EXPECT_EQ(edits.size(), 5);
    EXPECT_EQ(edits.last(), u"Cells"_s);
    // While the field has focus, a title from outside must not overwrite what was typed.
    field->setTitle(u"From outside"_s);
    EXPECT_EQ(field->text(), u"Cells"_s);
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !field->hasFocus(); }, 60000));
    // The same call takes effect once the focus is gone.
    field->setTitle(u"From outside"_s);
    EXPECT_EQ(field->text(), u"From outside"_s);
    EXPECT_EQ(edits.size(), 5); // a title from outside is no edit
    EXPECT_EQ(field->placeholderText(), u"Untitled mind map"_s);
}

} // namespace
} // namespace tavora::mindmaps
