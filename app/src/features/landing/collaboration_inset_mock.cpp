/*
 * Paints a fixed picture of three overlapping app windows: a mind map, a sharing panel and a focus
 * session. paintCollaborationInset sets up the painter and calls one function per window, back to
 * front. Each window function gets its rectangle and places the contents by fixed offsets from its
 * edges, so a window can be moved freely but its contents do not scale. The texts and numbers are
 * constants, and the only state passed along is the painter, whose pen, brush and transform are
 * saved wherever this code changes them directly.
 */
#include <QLinearGradient>
#include <QPainterPath>
#include <array>

#include "landing_mocks.h"
#include "mock_paint.h"

namespace tavora::landing {

using namespace mock;

namespace {

// The label is centred in the same rectangle as the box, so the box must be wide enough for it.
// The root differs by edge colour, a slightly thinner edge and a bolder font.
void mindNode(QPainter& p, const QRectF& r, const QString& label, bool root)
{
    roundRect(p, r, kPaper, 7, root ? kTreeRoot : kSky, root ? 1.2 : 1.4);
    text(p, r, label, 8, kNavy, root ? QFont::Bold : QFont::DemiBold, Qt::AlignCenter);
}

// Each connector leaves the root horizontally and meets its node horizontally.
void mindMapLines(QPainter& p, const QRectF& canvas)
{
    // Points are relative to the canvas and must agree with the node rectangles in mindMapWindow.
    // A left node spans x 8 to 78 and y 13 to 36, so its connector ends at (78, 24.5), the middle
    // of its right edge. The right nodes begin at w - 78.
    const double w = canvas.width();
    const QPointF from(w / 2, 50.5);
    const std::array<QPointF, 4> targets{QPointF(78, 24.5), QPointF(78, 80.5),
                                         QPointF(w - 78, 24.5), QPointF(w - 78, 80.5)};
    p.save();
    p.translate(canvas.topLeft());
    p.setPen(QPen(kConnector, 1.2));
    p.setBrush(Qt::NoBrush);
    for (const QPointF& to : targets) {
        // Both control points share the x halfway between the ends, which makes the curve level at
        // each end. With a canvas 244 wide, the root point is x 122 and a left target x 78, so cx
        // is 100.
        const double cx = (from.x() + to.x()) / 2;
        QPainterPath path(from);
        path.cubicTo(QPointF(cx, from.y()), QPointF(cx, to.y()), to);
        p.drawPath(path);
    }
    p.restore();
}

void mindMapWindow(QPainter& p, const QRectF& r)
{
    window(p, r, kPaper, 14);
    icon(p, QRectF(r.left() + 8, r.top() + 6, 16, 16), "arrow_back", 12, kNavy);
    text(p, QRectF(r.left() + 28, r.top() + 6, 110, 16), QStringLiteral("Cardiac Cycle"), 9.5,
         kNavy, QFont::Bold);
    const std::array<std::pair<const char*, QColor>, 3> tools{
        {{"undo", kGrey}, {"redo", kGrey}, {"auto_awesome", kPurple}}};
    for (int i = 0; i < 3; ++i)
        icon(p, QRectF(r.right() - 62 + i * 18, r.top() + 6, 16, 16), tools[i].first, 11,
             tools[i].second);
    const std::array labels{"Node", "Text", "Connect", "Export", "Organise"};
    // Five cells share the width left by 8 on each side, and each gives up 3 as a gap. A window
    // 252 wide yields steps of 47.2 and cells of 44.2.
    const double tw = (r.width() - 16) / 5;
    for (int i = 0; i < 5; ++i) {
        const QRectF cell(r.left() + 8 + i * tw, r.top() + 26, tw - 3, 18);
        roundRect(p, cell, kCell, 5);
        text(p, cell, QString::fromLatin1(labels[i]), 7, kNavy, QFont::DemiBold, Qt::AlignCenter);
    }
    const QRectF canvas(r.left() + 4, r.top() + 48, r.width() - 8, 106);
    // The lines go first because they start inside the root's rectangle; the filled nodes painted
    // afterwards cover that part.
    mindMapLines(p, canvas);
    const double w = canvas.width();
    mindNode(p, QRectF(canvas.left() + 86, canvas.top() + 39, 78, 23),
             QStringLiteral("Cardiac Cycle"), true);
    mindNode(p, QRectF(canvas.left() + 8, canvas.top() + 13, 70, 23), QStringLiteral("Filling"),
             false);
    mindNode(p, QRectF(canvas.left() + 8, canvas.top() + 69, 70, 23), QStringLiteral("Contraction"),
             false);
    mindNode(p, QRectF(canvas.left() + w - 78, canvas.top() + 13, 70, 23),
             QStringLiteral("Ejection"), false);
    mindNode(p, QRectF(canvas.left() + w - 78, canvas.top() + 69, 70, 23),
             QStringLiteral("Relaxation"), false);
    // The footer hangs from the bottom edge while the canvas hangs from the top. At height 178 the
    // canvas ends at 154 and this rule lies at 158, so a window less than 174 high would make them
    // meet.
    p.fillRect(QRectF(r.left() + 1, r.bottom() - 20, r.width() - 2, 1), kHairline);
    text(p, QRectF(r.left() + 10, r.bottom() - 19, r.width() - 20, 18),
         QStringLiteral("Nodes: 7   Connections: 6"), 7.5, kGrey);
}

void shareRow(QPainter& p, const QRectF& r, const char* name, const QString& title,
              const QString& subtitle, bool selected)
{
    roundRect(p, r, selected ? tint(kBlue, 0.08) : kRow, 9, selected ? kBlue : kHairline,
              selected ? 1.3 : 1);
    icon(p, QRectF(r.left() + 6, r.top() + 7, 20, 20), name, 14, selected ? kBlue : kGrey);
    // The text width leaves 30 on the left for the icon and 26 on the right, so it ends 4 before
    // the info icon, which starts 22 from the right edge.
    text(p, QRectF(r.left() + 30, r.top() + 4, r.width() - 56, 14), title, 9, kNavy, QFont::Bold);
    text(p, QRectF(r.left() + 30, r.top() + 18, r.width() - 56, 12), subtitle, 7.5, kGrey);
    icon(p, QRectF(r.right() - 22, r.top() + 9, 16, 16), "info", 11, kGrey);
}

void sharedSetWindow(QPainter& p, const QRectF& r)
{
    window(p, r, kPaper, 14);
    text(p, QRectF(r.left() + 12, r.top() + 10, 120, 18), QStringLiteral("Cardiac Cycle"), 11,
         kNavy, QFont::Bold);
    const QRectF badge(r.right() - 94, r.top() + 10, 82, 18);
    roundRect(p, badge, tint(kSky, 0.18), 9);
    text(p, badge, QStringLiteral("Collaborating"), 8, kCollaborating, QFont::Bold,
         Qt::AlignCenter);
    const std::array<std::pair<const char*, const char*>, 2> actions{
        {{"sync", "Sync with Cloud"}, {"school", "Learn set"}}};
    // The 30 is a margin of 12 on both sides plus the gap of 6 between the buttons. A window 268
    // wide gives buttons of 119, starting at 12 and 137 and ending at 256.
    const double aw = (r.width() - 30) / 2;
    for (int i = 0; i < 2; ++i) {
        const QRectF a(r.left() + 12 + i * (aw + 6), r.top() + 36, aw, 26);
        roundRect(p, a, kCell, 8);
        icon(p, QRectF(a.left() + 6, a.top() + 5, 16, 16), actions[i].first, 12, kBlue);
        text(p, a.adjusted(24, 0, -4, 0), QString::fromLatin1(actions[i].second), 8.5, kNavy,
             QFont::DemiBold);
    }
    text(p, QRectF(r.left() + 12, r.top() + 68, 100, 16), QStringLiteral("Share set"), 9, kGrey,
         QFont::Bold);
    // Rows are 34 high and start 40 apart, leaving gaps of 6. Just the first one is drawn as
    // selected.
    shareRow(p, QRectF(r.left() + 12, r.top() + 88, r.width() - 24, 34), "groups",
             QStringLiteral("Collaborate"), QStringLiteral("Changes sync both ways"), true);
    shareRow(p, QRectF(r.left() + 12, r.top() + 128, r.width() - 24, 34), "share",
             QStringLiteral("Share"), QStringLiteral("Friends see your updates"), false);
    shareRow(p, QRectF(r.left() + 12, r.top() + 168, r.width() - 24, 34), "public",
             QStringLiteral("Publish"), QStringLiteral("Make the deck discoverable"), false);
}

void focusWindow(QPainter& p, const QRectF& r)
{
    window(p, r, kPaper, 14);
    icon(p, QRectF(r.left() + 8, r.top() + 7, 16, 16), "close", 12, kNavy);
    text(p, QRectF(r.left() + 28, r.top() + 7, 120, 16), QStringLiteral("Focus session"), 9.5,
         kNavy, QFont::Bold);
    icon(p, QRectF(r.right() - 44, r.top() + 7, 16, 16), "music_note", 12, kGrey);
    icon(p, QRectF(r.right() - 24, r.top() + 7, 16, 16), "settings", 12, kGrey);

    const QRectF ring(r.left() + 16, r.top() + 36, 72, 72);
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(tint(kPurple, 0.15), 6));
    // The inset is half of the pen's width of 6, so the stroke's outer edge touches the ring
    // rectangle instead of passing it.
    p.drawEllipse(ring.adjusted(3, 3, -3, -3));
    p.setPen(QPen(kPurple, 6, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The arc
    // therefore starts at twelve o'clock, and the negative span runs clockwise over 28 percent of
    // the circle, about 100 degrees.
    p.drawArc(ring.adjusted(3, 3, -3, -3), 90 * 16, int(-0.28 * 360 * 16));
    p.restore();
    text(p, QRectF(ring.left(), ring.top() + 20, ring.width(), 12), QStringLiteral("FOCUS"), 7,
         kGrey, QFont::Bold, Qt::AlignCenter);
    text(p, QRectF(ring.left(), ring.top() + 32, ring.width(), 20), QStringLiteral("24:18"), 14,
         kNavy, QFont::Bold, Qt::AlignCenter);

    const double x = ring.right() + 14;
    text(p, QRectF(x, r.top() + 38, 120, 14), QStringLiteral("Due today"), 9, kNavy, QFont::Bold);
    const std::array<std::pair<const char*, const char*>, 2> due{
        {{"Cardiac Cycle", "5"}, {"ECG Patterns", "3"}}};
    for (int i = 0; i < 2; ++i) {
        const QRectF row(x, r.top() + 58 + i * 24, r.right() - 12 - x, 20);
        icon(p, QRectF(row.left(), row.top() + 2, 16, 16), "style", 11, kPurple);
        // The name is cut by 20 on both sides, for the icon on the left and the count that is
        // right-aligned in the full row.
        text(p, row.adjusted(20, 0, -20, 0), QString::fromUtf8(due[i].first), 8.5, kNavy);
        text(p, row, QString::fromLatin1(due[i].second), 8.5, kNavy, QFont::Bold,
             Qt::AlignRight | Qt::AlignVCenter);
    }
    const QRectF bar(r.left() + 12, r.bottom() - 12 - 25, r.width() - 24, 25);
    QLinearGradient g(bar.topLeft(), bar.topRight());
    g.setColorAt(0, kPurple);
    g.setColorAt(1, kBlue);
    // A radius of half the bar's height of 25 gives fully round ends.
    roundRect(p, bar, g, 12.5);
    icon(p, bar, "pause", 14, kOnAccent);
}

} // namespace

void paintCollaborationInset(QPainter& p)
{
    // Restoring at the end also takes back the antialiasing hint, so the caller's painter comes
    // back as it was.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double w = kCollaborationInsetSize.width();
    const double h = kCollaborationInsetSize.height();
    mindMapWindow(p, QRectF(0, 18, 252, 178));
    sharedSetWindow(p, QRectF(w - 268, 0, 268, 226));
    // Painted last so that it lies over the other two windows wherever they overlap. It is tied to
    // the bottom edge, the sharing panel to the right edge.
    focusWindow(p, QRectF(141, h - 166, 238, 166));
    p.restore();
}

} // namespace tavora::landing
