/*
 * Turns a list of SmartArt nodes into rectangles, texts and connector lines for one diagram width.
 * buildSmartArt cleans the width, replaces an empty list with one placeholder node and hands both
 * to the layout function for the chosen kind, which returns elements, connectors and the total
 * size. The small element helpers above the layouts fill in the styling, so the layouts mostly do
 * arithmetic. They divide by the node count or take the first node, so they rely on the list never
 * being empty. buildSmartArt does not widen a diagram by itself: a caller that wants crowded
 * timelines, processes or trees to have room passes it the result of smartArtRenderWidth.
 */
#include "src/features/notes/model/smartart/smartart_layout.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "src/features/notes/model/smartart/smartart_parser.h"

namespace tavora::notes::smartart {

namespace {

using Nodes = std::vector<SmartArtNode>;

constexpr std::uint32_t kCardFill = 0xFFFFFFFF;
constexpr std::uint32_t kCardText = 0xFF1E293B;
constexpr std::uint32_t kCardStroke = 0xFFE2E8F0;
constexpr std::uint32_t kBulletText = 0xFF475569;
constexpr std::uint32_t kMutedText = 0xFF64748B;

// Organisation-chart boxes and the gaps between sibling subtrees and levels.
constexpr double kOrgBoxWidth = 148;
// orgChart starts its connectors at the bottom of a box with the literal 70, which is the top
// margin 18 plus this height, so the two numbers have to change together.
constexpr double kOrgBoxHeight = 52;
// Also separates neighbouring top-level trees when there are several roots.
constexpr double kOrgGap = 20;
// Measured from box top to box top, so a 52 high box leaves 44 for the connector to the next
// level.
constexpr double kOrgLevel = 96;

// Narrower, the satellites of a converging relationship would cover the centre and their
// arrows point away from it.
constexpr double kConvergingMinWidth = 360;

// A width from a view may be NaN or infinite (a collapsed or unbounded parent); neither may
// reach the geometry.
double layoutWidth(double width)
{
    // This test has to come before std::max: comparisons with NaN are false, so std::max would
    // return the NaN in its first argument, and infinity would pass through as the larger value.
    if (!std::isfinite(width))
        return kSmartArtMinWidth;
    return std::max(width, kSmartArtMinWidth);
}

int countOf(const Nodes& nodes)
{
    // Clamped before the cast, because the layouts count and index with int and a larger size
    // would not convert to a usable count.
    return int(std::min<std::size_t>(nodes.size(), std::size_t(std::numeric_limits<int>::max())));
}

// Takes the right and bottom edges as coordinates, not as a width and height: corners(18, y, 24, y
// + h) is a strip 6 wide.
QRectF corners(double left, double top, double right, double bottom)
{
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QRectF centredSquare(QPointF centre, double side)
{
    return QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side);
}

// The timelines centre labels on the first and last dots, which sit closer to the edges than
// half a label; the view would cut such a label off, so it moves inwards, a little off the
// block's frame.
double insideWidth(double left, double boxWidth, double w)
{
    constexpr double margin = 6;
    // The first term holds the right edge and the second the left, and the left wins. With w = 360
    // and a box of 140, a label starting at -32 moves to 6 and one starting at 252 moves to 214,
    // ending at 354. If the box is wider than w, it ends flush with the right edge and overhangs
    // on the left.
    return std::max(std::min(left, w - boxWidth - margin), std::min(margin, w - boxWidth));
}

std::uint32_t itemColor(const SmartArtNode& node, const SmartArtTheme& theme, int i)
{
    // The node's own colour wins over the palette. The index is usually the item's position, but
    // orgChart passes the depth so that a level shares one colour.
    return node.colorOverride.value_or(theme.accent(i));
}

// A note of nothing but white space counts as absent here, so it takes no heading room in
// bulletList and draws no pill in snakeTimeline.
bool hasVisibleText(const std::optional<QString>& text)
{
    return text && !text->trimmed().isEmpty();
}

// A card carries no text of its own. The layouts append it before the elements that lie on it,
// which keeps the list in back-to-front order.
SaElement cardElement(const QRectF& rect)
{
    SaElement e;
    e.rect = rect;
    e.shape = SaShapeKind::roundedRect;
    e.fill = kCardFill;
    e.textColor = kCardText;
    e.fontSize = 13;
    e.bold = true;
    e.align = SaAlign::centre;
    e.stroke = kCardStroke;
    return e;
}

// Text and note travel in the same element, so the layouts using it add no separate element for
// the note. The fill is passed in because the node alone does not know its palette index.
SaElement accentElement(const QRectF& rect, SaShapeKind shape, const SmartArtNode& node,
                        std::uint32_t fill, const SmartArtTheme& theme, double fontSize)
{
    SaElement e;
    e.rect = rect;
    e.shape = shape;
    e.text = node.text;
    e.note = node.note;
    e.fill = fill;
    e.textColor = theme.onAccent;
    e.fontSize = fontSize;
    e.bold = true;
    e.align = SaAlign::centre;
    return e;
}

// Uses only the child's text: its note, colour override and own children do not appear in the two
// list layouts.
SaElement bulletElement(const QRectF& rect, const SmartArtNode& child)
{
    SaElement e;
    e.rect = rect;
    e.shape = SaShapeKind::none;
    e.text = QStringLiteral("\u2022  ") + child.text;
    e.fill = 0;
    e.textColor = kBulletText;
    e.fontSize = 12.5;
    e.bold = false;
    e.align = SaAlign::left;
    return e;
}

SaElement textElement(const QRectF& rect, const QString& text, std::uint32_t color, double fontSize,
                      bool bold, SaAlign align)
{
    SaElement e;
    e.rect = rect;
    e.shape = SaShapeKind::none;
    e.text = text;
    e.fill = 0;
    e.textColor = color;
    e.fontSize = fontSize;
    e.bold = bold;
    e.align = align;
    return e;
}

// A filled shape without text: dots, avatars, picture tiles, bars.
SaElement badgeElement(const QRectF& rect, SaShapeKind shape, std::uint32_t fill,
                       std::uint32_t textColor)
{
    SaElement e;
    e.rect = rect;
    e.shape = shape;
    e.fill = fill;
    e.textColor = textColor;
    e.fontSize = 13;
    e.bold = true;
    e.align = SaAlign::centre;
    return e;
}

// Labels and pills of the timelines and satellites: text in a box.
SaElement boxedText(const QRectF& rect, SaShapeKind shape, const QString& text, std::uint32_t fill,
                    std::uint32_t textColor, double fontSize, bool bold)
{
    SaElement e;
    e.rect = rect;
    e.shape = shape;
    e.text = text;
    e.fill = fill;
    e.textColor = textColor;
    e.fontSize = fontSize;
    e.bold = bold;
    e.align = SaAlign::centre;
    return e;
}

SaConnector connector(QPointF from, QPointF to, SaConnectorKind kind, std::uint32_t color,
                      double width)
{
    SaConnector c;
    c.from = from;
    c.to = to;
    c.kind = kind;
    c.color = color;
    c.width = width;
    return c;
}

SaLayoutResult verticalList(const Nodes& nodes, const SmartArtTheme& theme, double w)
{
    SaLayoutResult result;
    double y = 18;
    for (int i = 0; i < countOf(nodes); ++i) {
        const SmartArtNode& node = nodes[std::size_t(i)];
        const int k = countOf(node.children);
        // A plain card is 46 high and bullets add 22 apiece plus 8. Two bullets without a note
        // give 98, and the last bullet ends at 86, leaving 12 below it.
        double h = 46;
        if (k > 0)
            h += 22.0 * k + 8;
        if (node.note)
            h += 18;
        result.elements.append(cardElement(corners(18, y, w - 18, y + h)));
        // A strip 6 wide along the card's left edge is the only part that shows the item colour.
        SaElement bar = badgeElement(corners(18, y, 24, y + h), SaShapeKind::roundedRect,
                                     itemColor(node, theme, i), kCardText);
        result.elements.append(bar);
        SaElement title = textElement(corners(38, y + 12, w - 30, y + 36), node.text,
                                      theme.textDark, 14, true, SaAlign::left);
        // The note stays attached to the title element, and the card only reserves 18 more height
        // for it.
        title.note = node.note;
        result.elements.append(title);
        for (int j = 0; j < k; ++j) {
            result.elements.append(bulletElement(
                corners(46, y + 44 + 22.0 * j, w - 30, y + 64 + 22.0 * j), node.children[j]));
        }
        y += h + 12;
    }
    // The loop leaves y one gap of 12 past the last card, so that is taken back before the bottom
    // margin is added. One plain card gives 76 - 12 + 18 = 82, which is 18 + 46 + 18.
    result.size = QSizeF(w, y - 12 + 18);
    return result;
}

SaLayoutResult bulletList(const Nodes& nodes, const SmartArtTheme& theme, double w)
{
    SaLayoutResult result;
    const int n = countOf(nodes);
    // The count caps the columns so that a few items still fill the width, and at least one item
    // keeps the divisor below above zero. With w = 500 and five items there are two columns, each
    // (500 - 36 - 14) / 2 = 225 wide.
    const int columns = w > 720 ? std::min(3, n) : w > 460 ? std::min(2, n) : 1;
    const double cw = (w - 36 - (columns - 1) * 14.0) / columns;
    double rowTop = 18;
    double rowHeight = 0;
    for (int i = 0; i < n; ++i) {
        const SmartArtNode& node = nodes[std::size_t(i)];
        const int col = i % columns;
        // A row's height is known only after its last card, so the previous row is closed here,
        // when the next one begins. Cards of one row keep their own heights; the tallest sets
        // where the next row starts.
        if (col == 0 && i > 0) {
            rowTop += rowHeight + 14;
            rowHeight = 0;
        }
        // The taller heading makes room for the note, which accentElement puts in the same box as
        // the text.
        const double g = hasVisibleText(node.note) ? 50 : 34;
        const int k = countOf(node.children);
        // Reserves one bullet row even without children, so a bare item is 34 + 6 + 22 + 14 = 76
        // high and not just a heading.
        const double o = g + 6 + 22.0 * std::max(k, 1) + 14;
        const double left = 18 + col * (cw + 14);
        result.elements.append(cardElement(QRectF(left, rowTop, cw, o)));
        result.elements.append(accentElement(QRectF(left, rowTop, cw, g), SaShapeKind::roundedRect,
                                             node, itemColor(node, theme, i), theme, 13.5));
        for (int j = 0; j < k; ++j) {
            result.elements.append(bulletElement(corners(left + 12, rowTop + g + 8 + 22.0 * j,
                                                         left + cw - 8, rowTop + g + 28 + 22.0 * j),
                                                 node.children[j]));
        }
        rowHeight = std::max(rowHeight, o);
    }
    // The last row is never closed by the loop, so its height is added here.
    result.size = QSizeF(w, rowTop + rowHeight + 18);
    return result;
}

SaLayoutResult basicProcess(const Nodes& nodes, const SmartArtTheme& theme, double w, bool vertical)
{
    SaLayoutResult result;
    const int n = countOf(nodes);
    const double a = w - 36;
    // The n boxes share what is left after n - 1 gaps of 30.
    double bw = (a - (n - 1) * 30.0) / n;
    // A row is used only while the boxes stay at least 110 wide; otherwise the code falls through
    // to the column below. Four items at w = 720 get 148.5 and stay in a row, while at w = 400
    // they would get 68.5 and are stacked.
    if (!vertical && bw >= 110) {
        for (int i = 0; i < n; ++i) {
            const double left = 18 + i * (bw + 30);
            result.elements.append(accentElement(
                QRectF(left, 18, bw, 64), SaShapeKind::roundedRect, nodes[std::size_t(i)],
                itemColor(nodes[std::size_t(i)], theme, i), theme, 13));
            if (i + 1 < n) {
                // The arrow bridges the whole gap at half the box height, 18 + 32 = 50.
                result.connectors.append(connector(QPointF(left + bw, 50),
                                                   QPointF(left + bw + 30, 50),
                                                   SaConnectorKind::arrow, theme.connector, 2.5));
            }
        }
        result.size = QSizeF(w, 100);
        return result;
    }
    // In the column the width no longer depends on the count, so it is recomputed: the full inner
    // width, but at most 360, centred.
    bw = std::min(a, 360.0);
    const double left = (w - bw) / 2;
    for (int i = 0; i < n; ++i) {
        const double top = 18 + 94.0 * i;
        result.elements.append(accentElement(
            QRectF(left, top, bw, 64), SaShapeKind::roundedRect, nodes[std::size_t(i)],
            itemColor(nodes[std::size_t(i)], theme, i), theme, 13));
        if (i + 1 < n) {
            result.connectors.append(connector(QPointF(w / 2, top + 64),
                                               QPointF(w / 2, top + 64 + 30),
                                               SaConnectorKind::arrow, theme.connector, 2.5));
        }
    }
    // Boxes of 64 and gaps of 30 make a pitch of 94. The last box has no gap after it, so the
    // height is 18 + 94n - 30 + 18.
    result.size = QSizeF(w, 94.0 * n + 6);
    return result;
}

SaLayoutResult chevronProcess(const Nodes& nodes, const SmartArtTheme& theme, double w)
{
    SaLayoutResult result;
    const int n = countOf(nodes);
    // Neighbouring chevrons overlap by 22, so the overlaps are added to the width that is shared
    // out. Three items at w = 376 are 128 wide and 106 apart, and the last ends at 18 + 212 + 128
    // = 358, exactly at the right margin.
    const double cw = (w - 36 + (n - 1) * 22.0) / n;
    const double step = cw - 22;
    for (int i = 0; i < n; ++i) {
        const SmartArtNode& node = nodes[std::size_t(i)];
        result.elements.append(accentElement(QRectF(18 + i * step, 18, cw, 66),
                                             SaShapeKind::chevron, node, itemColor(node, theme, i),
                                             theme, 13));
    }
    result.size = QSizeF(w, 102);
    return result;
}

SaLayoutResult basicCycle(const Nodes& nodes, const SmartArtTheme& theme, double w)
{
    SaLayoutResult result;
    const int n = countOf(nodes);
    const double a = std::min(w, 460.0);
    const double half = a / 2;
    // The inset of 70 leaves room for the circles, whose radius is at most 58, so they stay inside
    // the square of side a.
    const double ringRadius = half - 70;
    const double r = std::min(0.7 * ringRadius, 58.0);
    std::vector<QPointF> centres;
    centres.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        // Subtracting a quarter turn puts the first item at the top. As y grows downwards, the
        // rising angle runs clockwise.
        const double theta = 2 * std::numbers::pi * i / n - std::numbers::pi / 2;
        centres.emplace_back(w / 2 + ringRadius * std::cos(theta),
                             18 + half + ringRadius * std::sin(theta));
    }
    if (n > 1) {
        for (int i = 0; i < n; ++i) {
            const QPointF from = centres[std::size_t(i)];
            // The modulo closes the ring by leading the last item back to the first. With two
            // items this gives two arrows in opposite directions.
            const QPointF to = centres[std::size_t((i + 1) % n)];
            const QPointF delta = to - from;
            const double d = std::hypot(delta.x(), delta.y());
            // Crowded circles leave no gap; an arrow there would point backwards.
            if (d < 1 || d <= 2 * r + 16)
                continue;
            // Divides by d, which the check above keeps from being near zero. The arrow starts 6
            // outside one circle and stops 10 short of the next, the same 16 as in that check. At
            // full size the ring radius is 160 and r is 58: four items are about 226 apart and get
            // arrows about 94 long, while eight are only about 122 apart, below the 132 needed,
            // and get none.
            const QPointF u = delta / d;
            result.connectors.append(connector(from + u * (r + 6), to - u * (r + 10),
                                               SaConnectorKind::arrow, theme.connector, 2.5));
        }
    }
    for (int i = 0; i < n; ++i) {
        const SmartArtNode& node = nodes[std::size_t(i)];
        result.elements.append(accentElement(centredSquare(centres[std::size_t(i)], 2 * r),
                                             SaShapeKind::circle, node, itemColor(node, theme, i),
                                             theme, 12.5));
    }
    result.size = QSizeF(w, a + 36);
    return result;
}

SaLayoutResult matrix(const Nodes& nodes, const SmartArtTheme& theme, double w)
{
    SaLayoutResult result;
    const double a = std::min(w - 36, 440.0);
    // Each tile gives up 8 towards the middle, which makes a gap of 16. With a = 440 the tiles are
    // 212 wide and start 228 apart.
    const double q = a / 2 - 8;
    const double lefts[2] = {(w - a) / 2, (w - a) / 2 + a / 2 + 8};
    const double tops[2] = {18, a / 2 + 26};
    // Stands in for absent nodes, so that the matrix keeps its four tiles with blank ones in
    // palette colours.
    const SmartArtNode missing{QString()};
    // The grid has exactly four places, so nodes after the fourth are not drawn.
    for (int i = 0; i < 4; ++i) {
        const QRectF rect(lefts[i % 2], tops[i / 2], q, q);
        if (std::size_t(i) < nodes.size()) {
            const SmartArtNode& node = nodes[std::size_t(i)];
            result.elements.append(accentElement(rect, SaShapeKind::roundedRect, node,
                                                 itemColor(node, theme, i), theme, 13.5));
        } else {
            result.elements.append(accentElement(rect, SaShapeKind::roundedRect, missing,
                                                 theme.accent(i), theme, 13.5));
        }
    }
    result.size = QSizeF(w, a + 36);
    return result;
}

SaLayoutResult pyramid(const Nodes& nodes, const SmartArtTheme& theme, double w, bool inverted)
{
    SaLayoutResult result;
    const int n = countOf(nodes);
    const double a = std::min(w - 36, 460.0);
    const double apex = 0.32 * a;
    for (int i = 0; i < n; ++i) {
        const SmartArtNode& node = nodes[std::size_t(i)];
        // Runs from 0 at the top layer to 1 at the bottom. A single layer is set to 1 to avoid
        // dividing by zero, which makes it full width upright and the narrowest width inverted.
        const double t = n == 1 ? 1.0 : double(i) / (n - 1);
        // With a = 460 the narrow end is 147.2, so three upright layers are 147.2, 303.6 and 460
        // wide. Inverted, the same widths come in reverse.
        const double bw = inverted ? a - t * (a - apex) : apex + t * (a - apex);
        result.elements.append(
            accentElement(QRectF(w / 2 - bw / 2, 18 + 60.0 * i, bw, 56),
                          inverted ? SaShapeKind::trapezoidUp : SaShapeKind::trapezoidDown, node,
                          itemColor(node, theme, i), theme, 13));
    }
    result.size = QSizeF(w, 60.0 * n + 32);
    return result;
}

// The organisation chart's working tree, flattened in pre-order so that measuring (children
// before parents: backwards) and placing (parents before children: forwards) need no recursion.
struct TNode {
    // Points into the caller's nodes without owning them, so the content must outlive the tree.
    const SmartArtNode* node = nullptr;
    int depth = 0;
    std::vector<int> children; // indices into the flat list
    // Horizontal centre of the box itself, which need not be the middle of its subtree.
    double x = 0;
    // Width of the whole subtree, not of the box.
    double width = 0;
    // Left edge of the space reserved for the subtree.
    double left = 0;
};

struct OrgTree {
    std::vector<TNode> nodes; // pre-order
    std::vector<int> roots;
    // Width of all top-level trees with the gaps between them, without the outer margins.
    double total = 0;
};

// Levels past the reader's depth cap are not drawn: hand-made content may be deeper than any
// file, and the chart's height grows with every level.
OrgTree measureOrgTree(const Nodes& topLevel)
{
    OrgTree tree;
    struct Pending {
        const SmartArtNode* node;
        int depth;
        int parent;
    };
    // The last entry pushed is popped first, so siblings are pushed in reverse to come out from
    // left to right.
    std::vector<Pending> stack;
    for (auto it = topLevel.rbegin(); it != topLevel.rend(); ++it)
        stack.push_back({&*it, 0, -1});
    while (!stack.empty()) {
        // Copied rather than referenced, because the pushes below may reallocate the stack.
        const Pending next = stack.back();
        stack.pop_back();
        // Links between nodes are indices because the vector may move its contents as it grows. A
        // parent is appended before its children, so its index is always the smaller one; the
        // backward and forward passes depend on that.
        const int index = int(tree.nodes.size());
        tree.nodes.push_back({next.node, next.depth, {}, 0, 0, 0});
        if (next.parent < 0)
            tree.roots.push_back(index);
        else
            tree.nodes[std::size_t(next.parent)].children.push_back(index);
        // Nodes on the last permitted level are kept but their children are not queued, so they
        // are measured and drawn as leaves.
        if (next.depth + 1 >= SmartArtParser::kMaxDepth)
            continue;
        const auto& children = next.node->children;
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back({&*it, next.depth + 1, index});
    }

    // Adds one gap fewer than there are widths. An empty list would give -20, so both uses check
    // for that first.
    auto spanOf = [&tree](const std::vector<int>& indices) {
        double span = 0;
        for (int index : indices)
            span += tree.nodes[std::size_t(index)].width;
        return span + kOrgGap * (double(indices.size()) - 1);
    };
    // Going backwards, a node is reached only after its children have their widths. Three leaves
    // under one parent give 3 * 148 + 2 * 20 = 484.
    for (auto it = tree.nodes.rbegin(); it != tree.nodes.rend(); ++it) {
        it->width =
            it->children.empty() ? kOrgBoxWidth : std::max(kOrgBoxWidth, spanOf(it->children));
    }
    tree.total = tree.roots.empty() ? 0 : spanOf(tree.roots);
    return tree;
}

SaLayoutResult orgChart(const Nodes& nodes, const SmartArtTheme& theme, double w)
{
    SaLayoutResult result;
    OrgTree tree = measureOrgTree(nodes);

    // Centres the trees but never starts left of the margin; a chart too wide for w runs out to
    // the right. At the width from smartArtRenderWidth both choices give at least 18, and a total
    // of 484 in 520 starts at exactly 18.
    double left = std::max(18.0, (w - tree.total) / 2);
    for (int root : tree.roots) {
        TNode& t = tree.nodes[std::size_t(root)];
        t.left = left;
        left += t.width + kOrgGap;
    }
    int deepest = 0;
    // Runs forwards because a node's left edge must be set before its children are placed from it.
    for (TNode& t : tree.nodes) {
        deepest = std::max(deepest, t.depth);
        if (t.children.empty())
            continue;
        // Starting one gap below zero cancels the extra gap that the loop adds.
        double span = -kOrgGap;
        for (int child : t.children)
            span += tree.nodes[std::size_t(child)].width + kOrgGap;
        double childLeft = t.left + (t.width - span) / 2;
        for (int child : t.children) {
            TNode& c = tree.nodes[std::size_t(child)];
            c.left = childLeft;
            childLeft += c.width + kOrgGap;
        }
    }
    // Runs backwards because a parent's centre is taken from its children. It lies midway between
    // the first and last child's boxes: with child subtrees of 484 and 148 whose own boxes are
    // centred, the children sit at 242 and 578 and the parent at 410, not at the subtree's middle,
    // 326.
    for (auto it = tree.nodes.rbegin(); it != tree.nodes.rend(); ++it) {
        if (it->children.empty()) {
            it->x = it->left + it->width / 2;
        } else {
            it->x = (tree.nodes[std::size_t(it->children.front())].x +
                     tree.nodes[std::size_t(it->children.back())].x) /
                    2;
        }
    }

    for (const TNode& t : tree.nodes) {
        for (int child : t.children) {
            const TNode& c = tree.nodes[std::size_t(child)];
            // Runs from the bottom of the parent's box to the top of the child's, for example from
            // 70 to 114 between the first two levels.
            SaConnector link = connector(QPointF(t.x, t.depth * kOrgLevel + 70),
                                         QPointF(c.x, c.depth * kOrgLevel + 18),
                                         SaConnectorKind::line, theme.connector, 2);
            link.elbow = true;
            result.connectors.append(link);
        }
    }
    for (const TNode& t : tree.nodes) {
        result.elements.append(accentElement(
            QRectF(t.x - kOrgBoxWidth / 2, t.depth * kOrgLevel + 18, kOrgBoxWidth, kOrgBoxHeight),
            SaShapeKind::roundedRect, *t.node, itemColor(*t.node, theme, t.depth), theme, 12.5));
    }
    // The last level adds its box of 52 and both margins of 18 to the levels above it, so three
    // levels need 2 * 96 + 88 = 280.
    result.size = QSizeF(w, deepest * kOrgLevel + 88);
    return result;
}

// The first node becomes the centre and the others circle it clockwise from the top. A single node
// gives m = 0, and only the centre is drawn.
SaLayoutResult converging(const Nodes& nodes, const SmartArtTheme& theme, double w)
{
    SaLayoutResult result;
    const int m = countOf(nodes) - 1;
    const double a = std::min(w, 480.0);
    const QPointF centre(w / 2, 18 + a / 2);
    // The satellites have a radius of 44, so 50 keeps them 6 inside the square of side a.
    const double radius = a / 2 - 50;
    for (int k = 0; k < m; ++k) {
        const SmartArtNode& node = nodes[std::size_t(k + 1)];
        const double theta = 2 * std::numbers::pi * k / std::max(m, 1) - std::numbers::pi / 2;
        const QPointF satellite = centre + radius * QPointF(std::cos(theta), std::sin(theta));
        const QPointF delta = centre - satellite;
        const QPointF u = delta / std::hypot(delta.x(), delta.y());
        // An arrow leaves the satellite's rim at 44 and stops 72 from the middle, 8 short of the
        // centre circle's radius of 64, so a distance of 116 or less leaves it no length. At the
        // minimum render width of 360 the radius is 130 and the arrow is 14 long; at the full 480
        // it is 74.
        if (radius > 44 + 72) {
            result.connectors.append(connector(satellite + 44 * u, centre - 72 * u,
                                               SaConnectorKind::arrow, theme.connector, 2.5));
        }
        SaElement circle = boxedText(centredSquare(satellite, 88), SaShapeKind::circle, node.text,
                                     theme.surface, theme.textDark, 11.5, false);
        circle.note = node.note;
        // Satellites show their colour on the outline only, which sets them apart from the filled
        // centre.
        circle.stroke = itemColor(node, theme, k + 1);
        result.elements.append(circle);
    }
    const SmartArtNode& first = nodes.front();
    // Appended after the satellites, so in a tight diagram the centre comes last in the list.
    result.elements.append(accentElement(centredSquare(centre, 128), SaShapeKind::circle, first,
                                         itemColor(first, theme, 0), theme, 13));
    result.size = QSizeF(w, a + 36);
    return result;
}

SaLayoutResult pictureCaptionList(const Nodes& nodes, const SmartArtTheme& theme, double w)
{
    SaLayoutResult result;
    const int n = countOf(nodes);
    for (int i = 0; i < n; ++i) {
        const SmartArtNode& node = nodes[std::size_t(i)];
        // Rows are 84 high with 12 between them.
        const double y = 18 + 96.0 * i;
        result.elements.append(cardElement(corners(18, y, w - 18, y + 84)));
        // The tile keeps the palette colour so that a row's picture frame never follows an
        // override meant for the text.
        SaElement tile = badgeElement(QRectF(28, y + 10, 64, 64), SaShapeKind::roundedRect,
                                      theme.accent(i), theme.onAccent);
        tile.initials = smartArtInitials(node.text);
        // The index is the node's position in the list, which ties the picture to its row; the
        // initials are set as well.
        tile.imageIndex = i;
        result.elements.append(tile);
        result.elements.append(textElement(corners(108, y + 16, w - 36, y + 40), node.text,
                                           theme.textDark, 14.5, true, SaAlign::left));
        if (node.note) {
            result.elements.append(textElement(corners(108, y + 44, w - 36, y + 72), *node.note,
                                               kMutedText, 12.5, false, SaAlign::left));
        }
    }
    result.size = QSizeF(w, 96.0 * n + 24);
    return result;
}

SaLayoutResult timeline(const Nodes& nodes, const SmartArtTheme& theme, double w)
{
    SaLayoutResult result;
    const int n = countOf(nodes);
    constexpr double axisY = 128;
    result.connectors.append(connector(QPointF(38, axisY), QPointF(w - 38, axisY),
                                       SaConnectorKind::line, theme.connector, 3));
    for (int i = 0; i < n; ++i) {
        const SmartArtNode& node = nodes[std::size_t(i)];
        // The dots spread from margin to margin: three items at w = 476 sit at 38, 238 and 438. A
        // single item goes to the middle, since n - 1 would be a zero divisor.
        const double x = n == 1 ? w / 2 : 38 + i * (w - 76) / (n - 1);
        // Labels alternate between the two sides of the axis so that neighbours do not compete for
        // the same width. The note pill takes the side opposite its label.
        const bool above = i % 2 == 0;
        const std::uint32_t color = itemColor(node, theme, i);
        result.elements.append(badgeElement(centredSquare(QPointF(x, axisY), 18),
                                            SaShapeKind::circle, color, theme.onAccent));
        if (node.note) {
            result.elements.append(
                boxedText(QRectF(insideWidth(x - 44, 88, w), above ? 140 : 90, 88, 24),
                          SaShapeKind::roundedRect, *node.note, color, theme.onAccent, 11.5, true));
        }
        SaElement label = boxedText(QRectF(insideWidth(x - 70, 140, w), above ? 36 : 172, 140, 56),
                                    SaShapeKind::roundedRect, node.text, theme.surface,
                                    theme.textDark, 12, false);
        label.stroke = color;
        result.elements.append(label);
        // The stem ends at the label's near edge, 36 + 56 = 92 above the axis or 172 below it. It
        // stays on the dot's x even where insideWidth has moved the label.
        result.connectors.append(connector(QPointF(x, axisY), QPointF(x, above ? 92 : 172),
                                           SaConnectorKind::line, theme.connector, 1.5));
    }
    // The height is fixed because this layout never wraps; the lower labels end at 228. Crowding
    // is handled by the wider width from smartArtRenderWidth.
    result.size = QSizeF(w, 238);
    return result;
}

SaLayoutResult snakeTimeline(const Nodes& nodes, const SmartArtTheme& theme, double w)
{
    SaLayoutResult result;
    const int n = countOf(nodes);
    const int perRow = w >= 900 ? 5 : w >= 680 ? 4 : w >= 460 ? 3 : 2;
    // Rounds up, so seven items with three per row take three rows.
    const int rows = (n + perRow - 1) / perRow;
    constexpr double xL = 56;
    const double xR = w - 56;
    for (int r = 0; r < rows; ++r) {
        const int first = r * perRow;
        // Only the last row can be short; its items are spread over the full width again.
        const int c = std::min(perRow, n - first);
        const double y = 96 + 166.0 * r;
        const bool leftToRight = r % 2 == 0;
        if (c > 1) {
            result.connectors.append(connector(QPointF(xL, y), QPointF(xR, y),
                                               SaConnectorKind::line, theme.connector, 3));
        }
        // A lone item has no neighbour, so the step is 0 and the label width below starts from
        // 160. The cap of (w - 26) / 2 leaves 14 between two end labels held 6 from the edges: at
        // w = 300 they are 137 wide.
        const double step = c > 1 ? (xR - xL) / (c - 1) : 0;
        // Two end labels kept inside a narrow diagram would otherwise overlap.
        const double lw =
            std::min(std::clamp((c > 1 ? step : 160.0) - 14, 112.0, 150.0), (w - 26) / 2);
        for (int j = 0; j < c; ++j) {
            const SmartArtNode& node = nodes[std::size_t(first + j)];
            // A lone item stays on the side where the turn from the previous row arrives. With
            // several items, an odd row counts its columns from the right, so reading continues
            // beneath the end of the row above.
            double x = leftToRight ? xL : xR;
            if (c > 1)
                x = xL + (leftToRight ? j : c - 1 - j) * step;
            const std::uint32_t color = itemColor(node, theme, first + j);
            result.elements.append(badgeElement(centredSquare(QPointF(x, y), 16),
                                                SaShapeKind::circle, color, theme.onAccent));
            SaElement label = boxedText(QRectF(insideWidth(x - lw / 2, lw, w), y - 66, lw, 52),
                                        SaShapeKind::roundedRect, node.text, theme.surface,
                                        theme.textDark, 11.5, false);
            label.stroke = color;
            result.elements.append(label);
            if (hasVisibleText(node.note)) {
                // No clamping is needed here: the dots keep 56 from both edges and the pill
                // reaches only 42 to either side.
                result.elements.append(boxedText(QRectF(x - 42, y + 12, 84, 24),
                                                 SaShapeKind::roundedRect, *node.note, color,
                                                 theme.onAccent, 11, true));
            }
        }
        // The turn drops on the side where this row ends, which is where the next one begins. Its
        // 166 must match the row pitch used for y.
        if (r + 1 < rows) {
            const double x = leftToRight ? xR : xL;
            SaConnector turn = connector(QPointF(x, y), QPointF(x, y + 166), SaConnectorKind::line,
                                         theme.connector, 3);
            turn.curved = true;
            result.connectors.append(turn);
        }
    }
    result.size = QSizeF(w, rows * 166.0 + 26);
    return result;
}

SaLayoutResult teamGrid(const Nodes& nodes, const SmartArtTheme& theme, double w)
{
    SaLayoutResult result;
    const int n = countOf(nodes);
    // Unlike bulletList, the count does not cap the columns, so a small team keeps normal card
    // widths and leaves places empty.
    const int columns = w > 760 ? 4 : w > 540 ? 3 : 2;
    const double cw = (w - 36 - (columns - 1) * 14.0) / columns;
    for (int i = 0; i < n; ++i) {
        const SmartArtNode& node = nodes[std::size_t(i)];
        // The parentheses keep i / columns an integer division, which gives the row number; cards
        // of 150 plus gaps of 14 make the pitch.
        const double y = 18 + 164.0 * (i / columns);
        const double left = 18 + (i % columns) * (cw + 14);
        result.elements.append(cardElement(QRectF(left, y, cw, 150)));
        SaElement avatar =
            badgeElement(centredSquare(QPointF(left + cw / 2, y + 46), 60), SaShapeKind::circle,
                         itemColor(node, theme, i), theme.onAccent);
        avatar.initials = smartArtInitials(node.text);
        avatar.imageIndex = i;
        result.elements.append(avatar);
        result.elements.append(textElement(corners(left + 6, y + 86, left + cw - 6, y + 108),
                                           node.text, theme.textDark, 13.5, true, SaAlign::centre));
        if (node.note) {
            result.elements.append(textElement(corners(left + 6, y + 108, left + cw - 6, y + 128),
                                               *node.note, kMutedText, 11.5, false,
                                               SaAlign::centre));
        }
    }
    const int rows = (n + columns - 1) / columns;
    // The last row has no gap after it, so the height is 18 + 164 * rows - 14 + 18. Five people in
    // four columns take two rows and 350.
    result.size = QSizeF(w, rows * 164.0 + 22);
    return result;
}

// Where the grapheme cluster that starts at `from` ends.
qsizetype graphemeEnd(QTextBoundaryFinder& finder, qsizetype from)
{
    finder.setPosition(from);
    const qsizetype next = finder.toNextBoundary();
    // The finder reports -1 when no boundary follows; returning the start keeps the caller's end
    // index valid.
    return next < 0 ? from : next;
}

} // namespace

SaLayoutResult buildSmartArt(const SmartArtContent& content, double width)
{
    const double w = layoutWidth(width);
    const SmartArtTheme& theme = content.theme();
    // Declared outside the if because nodes may point to it until the layout function returns.
    Nodes placeholder;
    const Nodes* nodes = &content.nodes;
    // One visible item also protects the layouts, which would otherwise divide by a zero count or
    // take the front of an empty vector.
    if (nodes->empty()) {
        placeholder.emplace_back(QStringLiteral("Empty"));
        nodes = &placeholder;
    }
    using L = SmartArtLayout;
    switch (content.layout) {
    case L::verticalList:
        return verticalList(*nodes, theme, w);
    case L::bulletList:
        return bulletList(*nodes, theme, w);
    case L::basicProcess:
        return basicProcess(*nodes, theme, w, false);
    case L::chevronProcess:
        return chevronProcess(*nodes, theme, w);
    case L::verticalProcess:
        return basicProcess(*nodes, theme, w, true);
    case L::basicCycle:
        return basicCycle(*nodes, theme, w);
    case L::orgChart:
        return orgChart(*nodes, theme, w);
    case L::convergingRelationship:
        return converging(*nodes, theme, w);
    case L::basicMatrix:
        return matrix(*nodes, theme, w);
    case L::basicPyramid:
        return pyramid(*nodes, theme, w, false);
    case L::invertedPyramid:
        return pyramid(*nodes, theme, w, true);
    case L::pictureCaptionList:
        return pictureCaptionList(*nodes, theme, w);
    case L::basicTimeline:
        return timeline(*nodes, theme, w);
    case L::snakeTimeline:
        return snakeTimeline(*nodes, theme, w);
    case L::teamGrid:
        return teamGrid(*nodes, theme, w);
    }
    // Reached only when the layout holds a value outside the cases above. Leaving out a default
    // case lets compilers warn when a new enumerator has no case.
    return basicProcess(*nodes, theme, w, false);
}

double smartArtRenderWidth(const SmartArtContent& content, double width)
{
    const double w = layoutWidth(width);
    // At least 1, to match the placeholder that buildSmartArt draws for an empty list. As a
    // double, the product with the item width cannot overflow an int.
    const double n = std::max<double>(double(content.nodes.size()), 1);
    switch (content.layout) {
    case SmartArtLayout::basicTimeline:
        // Gives the dots more than 176 between them, so labels of 140 on the same side stay clear
        // of each other. Ten items ask for 1796.
        return std::max(w, 176 * n + 36);
    case SmartArtLayout::basicProcess:
    case SmartArtLayout::chevronProcess:
        // Leaves more than the 110 per box that basicProcess needs, so at this width it stays a
        // row: four items ask for 716 and get boxes of 147.5.
        return std::max(w, 170 * n + 36);
    case SmartArtLayout::convergingRelationship:
        return std::max(w, kConvergingMinWidth);
    case SmartArtLayout::orgChart: {
        // A wide tree widens the view, which then scrolls, rather than running past its edge.
        const double total =
            content.nodes.empty() ? kOrgBoxWidth : measureOrgTree(content.nodes).total;
        // Adds the margin of 18 on both sides, which makes orgChart start exactly at its left
        // margin when the tree sets the width.
        return std::max(w, total + 36);
    }
    // The remaining layouts fit themselves to the given width by stacking, wrapping or scaling.
    default:
        return w;
    }
}

// Two words give one character from each and a single word gives its first two: "design review
// board" becomes "DR", "design" becomes "DE" and a blank name "?".
QString smartArtInitials(const QString& name)
{
    // The first two words, found without splitting the whole (possibly huge) name.
    const QString trimmed = name.trimmed();
    // Views into trimmed, not copies, so trimmed must stay alive and unchanged until the initials
    // are built.
    QStringView parts[2];
    int found = 0;
    qsizetype pos = 0;
    const qsizetype length = trimmed.size();
    // Stops after the second word. The inner loops check the position again before each access,
    // because either can reach the end of the text.
    while (found < 2 && pos < length) {
        while (pos < length && trimmed.at(pos).isSpace())
            ++pos;
        const qsizetype start = pos;
        while (pos < length && !trimmed.at(pos).isSpace())
            ++pos;
        if (pos > start)
            parts[found++] = QStringView(trimmed).mid(start, pos - start);
    }
    if (found == 0)
        return QStringLiteral("?");

    // Whole grapheme clusters, so that a surrogate pair or an accent is never cut in half.
    auto firstGraphemes = [](QStringView part, int count) {
        const QString text = part.toString();
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        qsizetype end = 0;
        // A word shorter than the count ends the loop early, so a one-letter name gives one
        // initial.
        for (int i = 0; i < count && end < text.size(); ++i)
            end = graphemeEnd(finder, end);
        return text.left(end);
    };
    // Upper-casing comes after the cut because it can lengthen the text: "ß" becomes "SS".
    if (found == 1)
        return firstGraphemes(parts[0], 2).toUpper();
    return (firstGraphemes(parts[0], 1) + firstGraphemes(parts[1], 1)).toUpper();
}

} // namespace tavora::notes::smartart
