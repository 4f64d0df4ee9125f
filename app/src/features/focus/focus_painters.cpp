/*
 * Paints the focus ring, the break scenes and the growth animations, with the timing helpers that
 * drive them. The pictures are computed from their arguments: progress for the ring, a frame
 * number for the growth scenes, seconds for the break scenes. What is kept between calls is the
 * SceneGround a caller may pass in. paintGrowthFrame turns a frame into growth g from 0 to 1 and
 * calls one scene, which paints from back to front, so the order of the steps inside a scene
 * matters.
 */
#include "focus_painters.h"

#include <QConicalGradient>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <cmath>

#include "focus_look.h"

namespace tavora::focus {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A soft disc: what a blurred disc looks like, without a blur pass.
void softDisc(QPainter& p, QPointF centre, double radius, double blur, const QColor& colour)
{
    // The colour is full up to radius - blur, half at the radius and gone at radius + 2 * blur.
    // With radius 20 and blur 5 the gradient reaches 30, so the stops sit at 0.5, 0.67 and 1. A
    // blur wider than the radius leaves no solid core. The painter keeps the changed pen and brush
    // afterwards.
    const double outer = radius + 2 * blur;
    // Also keeps the divisions by `outer` below away from zero.
    if (outer <= 0)
        return;
    QRadialGradient gradient(centre, outer);
    const double solid = std::max(0.0, (radius - blur) / outer);
    gradient.setColorAt(0, colour);
    gradient.setColorAt(solid, colour);
    gradient.setColorAt(std::min(1.0, radius / outer), withOpacity(colour, 0.5));
    gradient.setColorAt(1, withOpacity(colour, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawEllipse(centre, outer, outer);
}

double fractionalPart(double v)
{
    // floor, unlike a cast to int, rounds down for negative values too, so the result stays within
    // 0 and 1: -0.25 gives 0.75. The sine-based scatter in this code depends on that.
    return v - std::floor(v);
}

// Growth of one part: 0 before `from`, 1 after `to`, eased between.
double growthStage(double g, double from, double to)
{
    // The two early returns mean the division is reached with g strictly between the bounds, so to
    // - from is above zero. For example g = 0.35 between 0.3 and 0.5 is a quarter of the way,
    // which the easing turns into 0.0625.
    if (g <= from)
        return 0;
    if (g >= to)
        return 1;
    return easeInOut((g - from) / (to - from));
}

// Fills the whole box with sky first, because the hill leaves gaps at the sides: its rim starts
// 0.2 of the ground's height below groundTop. The curve's control point lies 0.25 above, which
// brings the middle of the hill about 0.025 above groundTop, so a plant at the centre stands on
// soil. The pen is left off, and scenes that draw right afterwards rely on it.
void paintSky(QPainter& p, const QRectF& box, const GrowthPalette& palette, double groundTop)
{
    QLinearGradient sky(box.topLeft(), box.bottomLeft());
    sky.setColorAt(0, palette.skyTop);
    sky.setColorAt(1, palette.skyBottom);
    p.fillRect(box, sky);
    const QRectF ground(box.left(), groundTop, box.width(), box.bottom() - groundTop);
    QLinearGradient earth(ground.topLeft(), ground.bottomLeft());
    earth.setColorAt(0, palette.ground);
    earth.setColorAt(1, palette.groundEdge);
    p.setPen(Qt::NoPen);
    p.setBrush(earth);
    QPainterPath hill;
    hill.moveTo(ground.left(), groundTop + ground.height() * 0.2);
    hill.quadTo(ground.center().x(), groundTop - ground.height() * 0.25, ground.right(),
                groundTop + ground.height() * 0.2);
    hill.lineTo(ground.bottomRight());
    hill.lineTo(ground.bottomLeft());
    hill.closeSubpath();
    p.drawPath(hill);
}

void stars(QPainter& p, const QRectF& box, int count, const QColor& colour, double twinkle)
{
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const double x = fractionalPart(std::sin(i * 12.9898) * 43758.5453);
        const double y = fractionalPart(std::sin(i * 78.233) * 12345.678) * 0.55;
        const double a = 0.4 + 0.6 * fractionalPart(x * 7 + twinkle);
        p.setBrush(withOpacity(colour, a));
        const double r = 0.6 + 1.2 * fractionalPart(y * 13);
        p.drawEllipse(QPointF(box.left() + x * box.width(), box.top() + y * box.height()), r, r);
    }
}

// `bend` moves the top sideways while the foot stays put, and the top is 0.4 of the foot's width.
// A caller that puts a crown on a bent trunk must add the same bend to the crown's position.
void trunk(QPainter& p, QPointF base, double height, double width, double bend,
           const GrowthPalette& palette)
{
    // Under half a pixel there is nothing to see, which covers the frames before growth starts.
    if (height <= 0.5)
        return;
    QPainterPath path;
    path.moveTo(base.x() - width / 2, base.y());
    path.cubicTo(base.x() - width / 2, base.y() - height * 0.5, base.x() + bend - width * 0.3,
                 base.y() - height * 0.8, base.x() + bend - width * 0.2, base.y() - height);
    path.lineTo(base.x() + bend + width * 0.2, base.y() - height);
    path.cubicTo(base.x() + bend + width * 0.3, base.y() - height * 0.8, base.x() + width / 2,
                 base.y() - height * 0.5, base.x() + width / 2, base.y());
    path.closeSubpath();
    QLinearGradient bark(base.x() - width / 2, 0, base.x() + width / 2, 0);
    bark.setColorAt(0, palette.trunkDark);
    bark.setColorAt(0.5, palette.trunk);
    bark.setColorAt(1, palette.trunkDark);
    p.setPen(Qt::NoPen);
    p.setBrush(bark);
    p.drawPath(path);
}

void leafBlob(QPainter& p, QPointF centre, double radius, const QColor& base, const QColor& light)
{
    if (radius <= 0.3)
        return;
    // The light centre sits up and to the left of the blob's middle, which makes the flat disc
    // look round and lit from that side.
    QRadialGradient gradient(centre - QPointF(radius * 0.35, radius * 0.35), radius * 1.3);
    gradient.setColorAt(0, light);
    gradient.setColorAt(1, base);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawEllipse(centre, radius, radius);
}

void leafPair(QPainter& p, QPointF at, double size, double turn, const QColor& colour)
{
    if (size <= 0.3)
        return;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // A leaf is drawn along the x axis from the origin and then turned. y runs downwards, so
    // negative angles point up. A larger `turn` brings both leaves closer to upright: 16 gives -51
    // and -129, which mirror each other. save and restore undo the translation and rotation, which
    // would otherwise add up for the second leaf.
    for (const int side : {-1, 1}) {
        p.save();
        p.translate(at);
        // One leaf up to the right, one up to the left.
        p.rotate(side > 0 ? -35 - turn : -145 + turn);
        p.drawEllipse(QRectF(0, -size * 0.22, size, size * 0.44));
        p.restore();
    }
}

void sapling(QPainter& p, const QRectF& b, double g)
{
    // The growth windows overlap so that one part hands over to the next: the seed shrinks from
    // 0.05 to 0.2 while the stem rises from 0.05 to 0.85, the stem's leaves wither from 0.7 to 0.9
    // under a crown that grows from 0.55, and the fruit comes after 0.85. Moving one window means
    // looking at its neighbours.
    const GrowthPalette pal = saplingPalette();
    const double s = std::min(b.width(), b.height());
    const double groundY = b.top() + b.height() * 0.78;
    paintSky(p, b, pal, groundY);
    const QPointF base(b.center().x(), groundY + s * 0.02);
    // The seed, then the stem with its leaves, then a crown and at last its fruit.
    const double seed = 1 - growthStage(g, 0.05, 0.2);
    if (seed > 0) {
        // A seed on the ground with the first green tip showing.
        p.setBrush(pal.trunkDark);
        p.drawEllipse(base - QPointF(0, s * 0.03), s * 0.04 * (0.6 + seed / 2),
                      s * 0.028 * (0.6 + seed / 2));
        leafPair(p, base - QPointF(0, s * 0.055), s * 0.035, 0, pal.leaves[1]);
    }
    const double height = s * 0.5 * growthStage(g, 0.05, 0.85);
    trunk(p, base, height, s * (0.015 + 0.05 * growthStage(g, 0.3, 1.0)), s * 0.02 * std::sin(g * 3),
          pal);
    // Leaf i opens over 0.2 of the phase, 0.1 later than the one below it: the last one from 0.5
    // to 0.7. The second factor then shrinks all five together. Their places are shares of the
    // current height, so they ride up with the stem.
    for (int i = 0; i < 5; ++i) {
        const double at = 0.25 + i * 0.15;
        const double leaf = growthStage(g, 0.1 + i * 0.1, 0.3 + i * 0.1) * (1 - growthStage(g, 0.7, 0.9));
        leafPair(p, base - QPointF(0, height * at), s * 0.09 * leaf, i * 4, pal.leaves[1]);
    }
    const double crown = growthStage(g, 0.55, 1.0);
    // Repeats the bend given to trunk above, so the crown stays on the tip of the swaying stem.
    const QPointF top = base - QPointF(-s * 0.02 * std::sin(g * 3), height);
    const double r = s * 0.2 * crown;
    // The two darker side blobs go first, so that the lighter middle one covers their inner edges.
    leafBlob(p, top + QPointF(-r * 0.7, r * 0.2), r * 0.75, pal.leaves[0], pal.leaves[1]);
    leafBlob(p, top + QPointF(r * 0.7, r * 0.25), r * 0.7, pal.leaves[0], pal.leaves[1]);
    leafBlob(p, top, r, pal.leaves[1], pal.leaves[2]);
    const double fruit = growthStage(g, 0.85, 1.0);
    p.setBrush(pal.accent);
    for (int i = 0; i < 5; ++i) {
        const double a = i * 2 * kPi / 5 + 0.4;
        p.drawEllipse(top + QPointF(std::cos(a) * r * 0.6, std::sin(a) * r * 0.5),
                      s * 0.02 * fruit, s * 0.02 * fruit);
    }
}

void funTree(QPainter& p, const QRectF& b, double g)
{
    const GrowthPalette pal = funTreePalette();
    const double s = std::min(b.width(), b.height());
    const double groundY = b.top() + b.height() * 0.8;
    paintSky(p, b, pal, groundY);
    const QPointF base(b.center().x(), groundY + s * 0.02);
    const double height = s * 0.45 * growthStage(g, 0.0, 0.6);
    trunk(p, base, height, s * (0.03 + 0.05 * g), s * 0.06 * std::sin(g * 5), pal);
    // The same bend as in the trunk call, with its sign turned because the point is subtracted.
    const QPointF top = base - QPointF(-s * 0.06 * std::sin(g * 5), height);
    // Round puffs of three colours join one after another.
    for (int i = 0; i < 9; ++i) {
        // The first puff sits in the middle and the other eight lie around it, 2.4 radians apart,
        // so that neighbours in time are not neighbours in place. Puff i starts 0.08 after the one
        // before; the last grows from 0.79 to 0.99 and is thus full just before the phase ends.
        const double puff = growthStage(g, 0.15 + i * 0.08, 0.35 + i * 0.08);
        const double a = i * 2.4;
        const double d = s * 0.13 * (i == 0 ? 0 : 1);
        const QPointF c = top + QPointF(std::cos(a) * d, std::sin(a) * d * 0.7);
        const QColor colour = pal.leaves[std::size_t(i % 3)];
        leafBlob(p, c, s * 0.1 * puff, colour, colour.lighter(135));
    }
    const double sparkle = growthStage(g, 0.8, 1.0);
    p.setBrush(withOpacity(pal.accent, sparkle));
    for (int i = 0; i < 6; ++i) {
        const double x = fractionalPart(std::sin(i * 3.1) * 91.7);
        const double y = fractionalPart(std::sin(i * 5.3) * 17.1);
        p.drawEllipse(QPointF(b.left() + x * b.width(), b.top() + y * b.height() * 0.5),
                      s * 0.012, s * 0.012);
    }
}

void southern(QPainter& p, const QRectF& b, double g)
{
    const GrowthPalette pal = southernPalette();
    const double s = std::min(b.width(), b.height());
    const double groundY = b.top() + b.height() * 0.8;
    paintSky(p, b, pal, groundY);
    const QPointF base(b.center().x(), groundY + s * 0.02);
    const double height = s * 0.38 * growthStage(g, 0.0, 0.7);
    trunk(p, base, height, s * (0.04 + 0.07 * g), 0, pal);
    // Wide boughs of a live oak, then its broad flat crown and the moss that hangs from it.
    const double boughs = growthStage(g, 0.3, 0.8);
    QPen bough(pal.trunk, s * 0.03 * boughs, Qt::SolidLine, Qt::RoundCap);
    p.setPen(bough);
    const QPointF fork = base - QPointF(0, height * 0.75);
    // At zero growth the pen width is 0, which Qt draws as a one-pixel line, so the boughs are
    // left out until they have begun to grow.
    if (boughs > 0) {
        p.drawLine(fork, fork + QPointF(-s * 0.28 * boughs, -s * 0.08 * boughs));
        p.drawLine(fork, fork + QPointF(s * 0.3 * boughs, -s * 0.1 * boughs));
    }
    p.setPen(Qt::NoPen);
    const double crown = growthStage(g, 0.4, 1.0);
    for (int i = 0; i < 7; ++i) {
        // i - 3 runs from -3 to 3, so the seven blobs spread out from the trunk to both sides as
        // `crown` grows. The cosine lifts and lowers them a little, which keeps the flat top from
        // looking ruled.
        const double x = (i - 3) * s * 0.11 * crown;
        const double y = -height - s * 0.03 * std::cos(i * 1.3);
        leafBlob(p, base + QPointF(x, y), s * (0.09 + 0.02 * (i % 2)) * crown, pal.leaves[0],
                 pal.leaves[1]);
    }
    const double moss = growthStage(g, 0.75, 1.0);
    p.setPen(QPen(withOpacity(pal.leaves[2], 0.8), std::max(1.0, s * 0.006)));
    for (int i = 0; i < 8; ++i) {
        // i - 3.5 centres the eight strands, out to 0.245 of s on either side. The remainder by 3
        // gives them full lengths of 0.06, 0.10 and 0.14 of s in turn.
        const double x = (i - 3.5) * s * 0.07;
        const QPointF from = base + QPointF(x, -height + s * 0.04);
        p.drawLine(from, from + QPointF(0, s * (0.06 + 0.04 * (i % 3)) * moss));
    }
}

void norse(QPainter& p, const QRectF& b, double g)
{
    const GrowthPalette pal = norsePalette();
    const double s = std::min(b.width(), b.height());
    const double groundY = b.top() + b.height() * 0.8;
    paintSky(p, b, pal, groundY);
    // Has to follow paintSky, which fills the whole box and would cover the stars. g * 3 takes the
    // twinkle through three rounds over the phase.
    stars(p, b, 24, pal.groundEdge, g * 3);
    // The northern lights rise with the tree.
    const double lights = growthStage(g, 0.5, 1.0);
    if (lights > 0) {
        QPainterPath band;
        band.moveTo(b.left(), b.top() + b.height() * 0.35);
        band.cubicTo(b.left() + b.width() * 0.3, b.top() + b.height() * 0.1,
                     b.left() + b.width() * 0.6, b.top() + b.height() * 0.45, b.right(),
                     b.top() + b.height() * 0.2);
        // Without this the open path would be filled with the brush that the stars left behind.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withOpacity(pal.accent, 0.35 * lights), s * 0.08, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(band);
    }
    const QPointF base(b.center().x(), groundY + s * 0.02);
    const double height = s * 0.6 * growthStage(g, 0.0, 0.9);
    // A quarter of the height is enough, since the lowest tier starts at 0.2 of it and hides the
    // rest.
    trunk(p, base, height * 0.25, s * 0.035, 0, pal);
    // A fir of stacked tiers, the lower ones widest.
    p.setPen(Qt::NoPen);
    const int tiers = 5;
    // Tier i grows from 0.1 + 0.14 * i over 0.2 of the phase, so the last one is done at 0.86.
    // Going upwards, each starts 0.16 of the height higher and is 0.16 narrower, ending at 0.36 of
    // the lowest tier's width. Drawing from the bottom up lets the upper tiers overlap the lower
    // ones.
    for (int i = 0; i < tiers; ++i) {
        const double tier = growthStage(g, 0.1 + i * 0.14, 0.3 + i * 0.14);
        if (tier <= 0)
            continue;
        const double y = base.y() - height * (0.2 + 0.16 * i);
        const double w = s * 0.3 * (1 - i * 0.16) * tier;
        const double h = s * 0.16 * tier;
        QPainterPath tri;
        tri.moveTo(base.x() - w, y);
        tri.lineTo(base.x(), y - h);
        tri.lineTo(base.x() + w, y);
        tri.closeSubpath();
        p.setBrush(pal.leaves[std::size_t(i % 2)]);
        p.drawPath(tri);
        p.setBrush(withOpacity(pal.ground, 0.9));
        p.drawRect(QRectF(base.x() - w * 0.8, y - s * 0.012, w * 1.6, s * 0.012));
    }
}

void owl(QPainter& p, const QRectF& b, double g)
{
    const GrowthPalette pal = owlPalette();
    const double s = std::min(b.width(), b.height());
    // With the ground's top one below the box, the hill falls outside the clip set by
    // paintGrowthFrame, and the sky fills the scene down to its lower edge.
    paintSky(p, b, pal, b.bottom() + 1);
    stars(p, b, 18, pal.leaves[2], g * 2);
    p.setBrush(pal.accent.lighter(120));
    p.drawEllipse(QPointF(b.left() + b.width() * 0.8, b.top() + b.height() * 0.2), s * 0.07,
                  s * 0.07);
    // A branch, an egg that cracks, then the owl growing on the branch.
    const QPointF perch(b.center().x(), b.top() + b.height() * 0.72);
    p.setPen(QPen(pal.trunk, s * 0.04, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(b.left(), perch.y() + s * 0.03), QPointF(b.right(), perch.y() - s * 0.02));
    p.setPen(Qt::NoPen);
    // The egg fades from 0.2 to 0.3 while the owl already grows from 0.2. The owl is drawn later
    // and covers it, so the change has no empty frame.
    const double egg = 1 - growthStage(g, 0.2, 0.3);
    if (egg > 0) {
        p.setBrush(withOpacity(pal.leaves[2], egg));
        p.drawEllipse(QRectF(perch.x() - s * 0.06, perch.y() - s * 0.17, s * 0.12, s * 0.16));
    }
    const double grow = growthStage(g, 0.2, 1.0);
    if (grow <= 0)
        return;
    // Starts at 0.15 of s, close to the egg's height of 0.16, and ends at 0.45. The parts of the
    // body below are shares of w and h, so the whole owl scales together.
    const double h = s * (0.15 + 0.3 * grow);
    const double w = h * 0.72;
    const QRectF body(perch.x() - w / 2, perch.y() - h, w, h);
    p.setBrush(pal.leaves[0]);
    p.drawEllipse(body);
    p.setBrush(pal.leaves[2]);
    p.drawEllipse(QRectF(body.center().x() - w * 0.28, body.top() + h * 0.45, w * 0.56, h * 0.5));
    // Ear tufts
    QPainterPath tufts;
    for (const int side : {-1, 1}) {
        // A new moveTo starts the second tuft; filling closes an open triangle by itself.
        tufts.moveTo(body.center().x() + side * w * 0.18, body.top() + h * 0.08);
        tufts.lineTo(body.center().x() + side * w * 0.4, body.top() - h * 0.08);
        tufts.lineTo(body.center().x() + side * w * 0.38, body.top() + h * 0.2);
    }
    p.setBrush(pal.leaves[0]);
    p.drawPath(tufts);
    // The eyes stay slits at a tenth of their height until 0.5 and are round at 0.8. The floor of
    // 0.1 keeps the closed eyes visible.
    const double eyesOpen = growthStage(g, 0.5, 0.8);
    for (const int side : {-1, 1}) {
        const QPointF eye(body.center().x() + side * w * 0.2, body.top() + h * 0.3);
        p.setBrush(pal.leaves[2]);
        p.drawEllipse(eye, w * 0.17, w * 0.17);
        p.setBrush(pal.accent);
        p.drawEllipse(eye, w * 0.12, w * 0.12 * std::max(0.1, eyesOpen));
        p.setBrush(pal.skyTop);
        p.drawEllipse(eye, w * 0.05, w * 0.05 * std::max(0.1, eyesOpen));
    }
    p.setBrush(pal.accent.darker(130));
    QPainterPath beak;
    beak.moveTo(body.center().x() - w * 0.05, body.top() + h * 0.38);
    beak.lineTo(body.center().x() + w * 0.05, body.top() + h * 0.38);
    beak.lineTo(body.center().x(), body.top() + h * 0.48);
    beak.closeSubpath();
    p.drawPath(beak);
}

void vault(QPainter& p, const QRectF& b, double g)
{
    const GrowthPalette pal = vaultPalette();
    const double s = std::min(b.width(), b.height());
    QLinearGradient wall(b.topLeft(), b.bottomLeft());
    wall.setColorAt(0, pal.skyTop);
    wall.setColorAt(1, pal.skyBottom);
    p.fillRect(b, wall);
    const QPointF c = b.center();
    const double r = s * 0.38;
    // The open room behind the door, coins piling up in it.
    p.setPen(Qt::NoPen);
    p.setBrush(pal.groundEdge);
    p.drawEllipse(c, r, r);
    // setClipPath replaces the clip to the box, so the save here and the restore after the coins
    // are needed to bring it back before the door is drawn. The room is a little smaller than the
    // dark disc, which leaves a rim around the coins.
    p.save();
    QPainterPath room;
    room.addEllipse(c, r * 0.96, r * 0.96);
    p.setClipPath(room);
    const double pile = growthStage(g, 0.05, 1.0);
    const int rows = 8;
    for (int row = 0; row < rows; ++row) {
        // Rows fill from the bottom, one after another. With pile at 0.3 the product is 2.4: rows
        // 0 and 1 are full, row 2 is at 0.4 and row 3 ends the loop. Row 2 has room for 8 coins,
        // and the test against 3.2 lets 4 of them through, from the left.
        const double fill = std::clamp(pile * rows - row, 0.0, 1.0);
        if (fill <= 0)
            break;
        const double y = c.y() + r - (row + 0.5) * r * 0.2;
        const int coins = 9 - row / 2;
        for (int i = 0; i < coins; ++i) {
            if (i > fill * coins)
                break;
            // Centres the row on the vault and shifts odd rows by half a coin's spacing, so the
            // coins lie in the gaps of the row below.
            const double x = c.x() + (i - (coins - 1) / 2.0) * r * 0.22 + (row % 2) * r * 0.11;
            p.setBrush(pal.leaves[std::size_t((i + row) % 3)]);
            p.drawEllipse(QPointF(x, y), r * 0.13, r * 0.07);
        }
    }
    p.restore();
    // The door swings open as the phase goes on: drawn narrower and moved aside.
    const double open = growthStage(g, 0.0, 0.4);
    // The door narrows to a quarter of its width as its centre moves left by 0.9 r, both finished
    // at 0.4 of the phase. It is drawn after the coins and uncovers them as it goes.
    const double doorW = r * (1 - 0.75 * open);
    const QPointF doorCentre(c.x() - r * 0.9 * open - (1 - open) * 0, c.y());
    QLinearGradient steel(doorCentre.x() - doorW, 0, doorCentre.x() + doorW, 0);
    steel.setColorAt(0, pal.trunkDark);
    steel.setColorAt(0.5, pal.trunk);
    steel.setColorAt(1, pal.trunkDark);
    p.setBrush(steel);
    p.drawEllipse(doorCentre, doorW, r);
    p.setBrush(pal.ground);
    p.drawEllipse(doorCentre, doorW * 0.25, r * 0.25);
    p.setPen(QPen(pal.groundEdge, std::max(1.0, s * 0.012)));
    for (int i = 0; i < 6; ++i) {
        // The wheel turns by two radians over the phase. Its spokes take their width from doorW
        // and their height from r, so they flatten along with the door.
        const double a = i * kPi / 3 + g * 2;
        p.drawLine(doorCentre,
                   doorCentre + QPointF(std::cos(a) * doorW * 0.6, std::sin(a) * r * 0.6));
    }
    const double shine = growthStage(g, 0.9, 1.0);
    if (shine > 0)
        softDisc(p, c + QPointF(0, r * 0.4), r * 0.5, r * 0.3, withOpacity(pal.accent, 0.4 * shine));
}

} // namespace

// Cubic easing that is slow at both ends: 0.25 gives 0.0625 and 0.75 gives 0.9375. The halves meet
// at 0.5, and input outside 0 to 1 is clamped.
double easeInOut(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
}

// A straight rise from 0 to 1 and back, where `period` is the time for one direction. With a
// period of 4.6, second 6.9 is three quarters through the 9.2 s round, so the phase is 1.5 and the
// result 0.5. A period of zero or less gives 0 instead of a division by zero.
double backAndForth(double seconds, double period)
{
    if (period <= 0)
        return 0;
    const double phase = fractionalPart(seconds / (2 * period)) * 2;
    return phase <= 1 ? phase : 2 - phase;
}

int FocusAnimSpec::frameIndexFor(double progress) const
{
    // NaN would pass through clamp, and casting it to int is undefined, so a progress that is not
    // finite shows the first frame. With 90 frames, 0.5 gives 44.5, which rounds to index 45.
    const double p = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    return int(std::round(p * (frameCount - 1)));
}

QString FocusAnimSpec::frameFor(double progress) const
{
    // File numbers start at 1 and are padded to three digits, so index 45 reads f_046.webp.
    return QStringLiteral("lib/assets/focus_animations/frames/%1/f_%2.webp")
        .arg(folder)
        .arg(frameIndexFor(progress) + 1, 3, 10, QLatin1Char('0'));
}

std::optional<FocusAnimSpec> focusAnimSpec(FocusAnim anim)
{
    // The stored name is also the folder of the frames, so a renamed animation needs both its
    // saved preferences and its files moved.
    const QString folder = focusAnimName(anim);
    switch (anim) {
    case FocusAnim::ring:
        // The ring has no frames: it is painted by paintRing, and callers must handle the empty
        // result.
        return std::nullopt;
    case FocusAnim::grok:
        return FocusAnimSpec{anim, QStringLiteral("Sapling"), folder, 100};
    case FocusAnim::funtree:
        return FocusAnimSpec{anim, QStringLiteral("Fun tree"), folder, 90};
    case FocusAnim::southerntree:
        return FocusAnimSpec{anim, QStringLiteral("Southern"), folder, 90};
    case FocusAnim::norsetree:
        return FocusAnimSpec{anim, QStringLiteral("Norse"), folder, 90};
    case FocusAnim::owl:
        return FocusAnimSpec{anim, QStringLiteral("Owl"), folder, 90};
    case FocusAnim::vault:
        return FocusAnimSpec{anim, QStringLiteral("Vault"), folder, 90};
    }
    return std::nullopt;
}

QString focusAnimLabel(FocusAnim anim)
{
    if (const auto spec = focusAnimSpec(anim))
        return spec->label;
    return QStringLiteral("Ring");
}

QString breakStyleLabel(BreakStyle style)
{
    switch (style) {
    case BreakStyle::flower:
        return QStringLiteral("Flower");
    case BreakStyle::rings:
        return QStringLiteral("Rings");
    case BreakStyle::gradient:
        return QStringLiteral("Glow");
    }
    return QStringLiteral("Rings");
}

void paintRingBase(QPainter& p, const QRectF& box, double progress, const QColor& start,
                   const QColor& end, double strokeWidth)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QPointF c = box.center();
    // The radius of the stroke's middle line, chosen so that the outer edge touches the box. A box
    // of 300 with a stroke of 20 gives 140, and the band runs from 130 to 150.
    const double r = (std::min(box.width(), box.height()) - strokeWidth) / 2;
    const double half = strokeWidth / 2;
    QPainterPath track;
    track.addEllipse(c, r + half, r + half);
    // Two circles in one path: the default odd-even fill leaves the inner one open, which makes a
    // band.
    track.addEllipse(c, r - half, r - half);
    p.setBrush(withOpacity(start, 0.1));
    p.drawPath(track);
    // Written as a negation so that NaN ends here too, with the pale track drawn and no arc.
    if (!(progress > 0)) {
        p.restore();
        return;
    }
    progress = std::min(progress, 1.0);
    const double sweep = progress * 360;
    const QRectF outer(c.x() - r - half, c.y() - r - half, 2 * (r + half), 2 * (r + half));
    const QRectF inner(c.x() - r + half, c.y() - r + half, 2 * (r - half), 2 * (r - half));
    // Clockwise from twelve o'clock: Qt's angles run counter-clockwise, so the sweep is
    // negative.
    QPainterPath arc;
    // Goes along the outer edge, crosses to the inner one and comes back in the opposite
    // direction. At progress 0.25 the sweep is 90: outer from 90 to 0 degrees, inner from 0 back
    // to 90.
    arc.arcMoveTo(outer, 90);
    arc.arcTo(outer, 90, -sweep);
    arc.arcTo(inner, 90 - sweep, sweep);
    arc.closeSubpath();
    // A conical gradient runs counter-clockwise from its angle; the ring runs the other way,
    // so its colours are laid in reverse from twelve o'clock.
    QConicalGradient colours(c, 90);
    // A quarter of the way clockwise is position 0.75 here, where the colour is a quarter of the
    // way from start to end. The two stops at 0 and 0.0001 make the hard change at twelve o'clock,
    // where a full ring meets its own beginning.
    colours.setColorAt(0, start);
    colours.setColorAt(0.0001, end);
    colours.setColorAt(1, start);
    p.setBrush(colours);
    p.drawPath(arc);
    // Round caps: a disc at each end of the arc.
    const double theta = progress * 2 * kPi - kPi / 2;
    p.setBrush(start);
    p.drawEllipse(QPointF(c.x(), c.y() - r), half, half);
    // The end's cap in the arc's colour there.
    const auto mixed = [&](double a, double b) { return a + (b - a) * progress; };
    p.setBrush(QColor::fromRgbF(float(mixed(start.redF(), end.redF())),
                                float(mixed(start.greenF(), end.greenF())),
                                float(mixed(start.blueF(), end.blueF()))));
    p.drawEllipse(c + QPointF(r * std::cos(theta), r * std::sin(theta)), half, half);
    p.restore();
}

// Box, progress and stroke width must match those given to paintRingBase, since the radius and
// angle are worked out again here and the head would otherwise leave the arc. The pulse affects
// this part alone; the base does not depend on it.
void paintRingHead(QPainter& p, const QRectF& box, double progress, const QColor& end,
                   double pulse, double strokeWidth)
{
    if (!(progress > 0))
        return;
    progress = std::min(progress, 1.0);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = box.center();
    const double r = (std::min(box.width(), box.height()) - strokeWidth) / 2;
    const double theta = progress * 2 * kPi - kPi / 2;
    const QPointF head = c + QPointF(r * std::cos(theta), r * std::sin(theta));
    // Goes from 12 to 22 with the pulse. The blur is larger than the radius, so softDisc gives a
    // pure glow without a solid core, while the white knob on top keeps its fixed radius of 9.
    const double glow = 10 * pulse + 12;
    softDisc(p, head, glow * 0.6, glow * 0.8, withOpacity(end, 0.15 * pulse + 0.2));
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(QColor::fromRgba(kWhite), 0.92));
    p.drawEllipse(head, 9, 9);
    p.restore();
}

void paintRing(QPainter& p, const QRectF& box, double progress, const QColor& start,
               const QColor& end, double pulse, double strokeWidth)
{
    paintRingBase(p, box, progress, start, end, strokeWidth);
    paintRingHead(p, box, progress, end, pulse, strokeWidth);
}

namespace {

// The dark radial ground of a scene: the same every frame, so drawn once into `kept`.
void paintSceneGround(QPainter& p, const QRectF& box, const QColor& inner, double radius,
                      SceneGround* kept)
{
    const auto paint = [&](QPainter& into, const QRectF& area) {
        QRadialGradient ground(area.center(), radius);
        ground.setColorAt(0, inner);
        ground.setColorAt(1, QColor::fromRgba(kSceneOuter));
        into.fillRect(area, ground);
    };
    // Without a place to keep the picture, the gradient is painted straight into the scene on each
    // call.
    if (!kept) {
        paint(p, box);
        return;
    }
    const QSize size = box.size().toSize();
    // Size and inner colour decide whether the kept picture still fits. The radius is not
    // compared: paintBreakScene derives it from the box, so it changes with the size. A caller
    // passing another radius for the same size would get the old ground. Flower and rings have
    // different inner colours, so switching style repaints it.
    if (kept->image.size() != size || kept->inner != inner.rgba()) {
        kept->image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        QPainter q(&kept->image);
        paint(q, QRectF(QPointF(0, 0), QSizeF(size)));
        kept->inner = inner.rgba();
    }
    p.drawImage(box.topLeft(), kept->image);
}

} // namespace

void paintBreakScene(QPainter& p, const QRectF& box, BreakStyle style, const QColor& colour,
                     double seconds, SceneGround* ground)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double s = std::min(box.width(), box.height());
    const QPointF c = box.center();
    // Half the longer side times the square root of two, less five per cent. For a 400 by 400 box
    // that is about 269, just short of the corners at 283, which are filled with the outer colour.
    const double radius = 0.95 * std::max(box.width(), box.height()) / 2 * 1.414;
    switch (style) {
    case BreakStyle::flower: {
        paintSceneGround(p, box, QColor::fromRgba(kFlowerInner), radius, ground);
        // One breath takes 4.6 s out and 4.6 s back, and a full turn takes 26 s. As the two do not
        // share a rhythm, the motion does not visibly repeat with each breath.
        const double b = easeInOut(backAndForth(seconds, 4.6));
        const double rotation = fractionalPart(seconds / 26.0) * 2 * kPi;
        // The petals are soft all over: drawn at half size into a picture and laid over the
        // scene smoothed, a quarter of the pixels to fill.
        const int side = std::max(1, int(std::ceil(s / 2)));
        QImage petals(side, side, QImage::Format_ARGB32_Premultiplied);
        petals.fill(Qt::transparent);
        {
            // The block ends this painter before the picture is drawn into the scene. The scale of
            // 0.5 lets the code below keep using the scene's full-size lengths.
            QPainter q(&petals);
            q.setRenderHint(QPainter::Antialiasing);
            q.scale(0.5, 0.5);
            const QPointF mid(s / 2, s / 2);
            const double petal = (0.17 + 0.02 * b) * s;
            // At the end of breathing in, the petals stand 0.15 of s from the middle with a radius
            // of 0.19; at the other end they nearly coincide at 0.015.
            const double distance = (0.015 + 0.135 * b) * s;
            // Adds the petals' light where they overlap, so the crossings glow brighter. The mode
            // goes back to normal for the core, which is laid over them.
            q.setCompositionMode(QPainter::CompositionMode_Plus);
            for (int i = 0; i < 6; ++i) {
                const double a = i * kPi / 3 + rotation;
                softDisc(q, mid + QPointF(distance * std::cos(a), distance * std::sin(a)), petal,
                         7, withOpacity(colour, 0.22));
            }
            q.setCompositionMode(QPainter::CompositionMode_SourceOver);
            softDisc(q, mid, petal * (0.55 + 0.25 * b), 14, withOpacity(colour, 0.1));
        }
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(c.x() - s / 2, c.y() - s / 2, s, s), petals);
        break;
    }
    case BreakStyle::rings: {
        // The ground, the four rings and their soft edges in one radial fill.
        const double t = fractionalPart(seconds / 6.0);
        struct Band {
            double radius;
            double opacity;
        };
        std::array<Band, 4> bands{};
        for (int i = 0; i < 4; ++i) {
            // The rings run a quarter of a round apart. As m goes from 0 to 1 a ring widens from
            // 0.12 to the full 0.46 * s and fades to nothing, so its jump back to the centre is
            // not seen at the outer edge.
            const double m = fractionalPart(i / 4.0 + t);
            bands[std::size_t(i)] = {0.46 * s * (0.12 + 0.88 * m), 0.6 * (1 - m)};
        }
        // The wrap mixes the order: at t = 0.5 the phases are 0.5, 0.75, 0 and 0.25. The loop
        // below places stops outwards from `last`, so an unsorted inner ring would be pushed
        // outside its place.
        std::sort(bands.begin(), bands.end(),
                  [](const Band& a, const Band& b) { return a.radius < b.radius; });
        paintSceneGround(p, box, QColor::fromRgba(kRingsInner), radius, ground);
        const double outer = 0.5 * s;
        QRadialGradient rings(c, outer);
        const QColor clear = withOpacity(colour, 0);
        rings.setColorAt(0, clear);
        double last = 0;
        for (const Band& band : bands) {
            // Each ring is three stops: clear, coloured, clear, reaching 3.2 pixels to both sides.
            // The small steps keep the positions rising even when rings touch, since a second stop
            // at the same position would replace the first.
            const double from = std::max(last + 1e-4, (band.radius - 3.2) / outer);
            const double at = std::max(from + 1e-4, band.radius / outer);
            const double to = std::max(at + 1e-4, (band.radius + 3.2) / outer);
            // Qt does not accept stops beyond 1. This can happen when s is 80 or less, where 3.2
            // pixels past the widest ring reach the edge; that ring is then left out.
            if (to >= 1)
                break;
            rings.setColorAt(from, clear);
            rings.setColorAt(at, withOpacity(colour, band.opacity));
            rings.setColorAt(to, clear);
            last = to;
        }
        rings.setColorAt(1, clear);
        p.setPen(Qt::NoPen);
        p.setBrush(rings);
        p.drawEllipse(c, outer, outer);
        p.setBrush(withOpacity(colour, 0.6));
        p.drawEllipse(c, 6.0, 6.0);
        break;
    }
    case BreakStyle::gradient: {
        const double t = easeInOut(backAndForth(seconds, 5.0));
        const QPointF centre(c.x(), c.y() - 0.1 * box.height() / 2);
        QRadialGradient glow(centre, (0.55 + 0.35 * t) * std::max(box.width(), box.height()) / 2);
        glow.setColorAt(0, withOpacity(colour, 0.18 + 0.3 * t));
        glow.setColorAt(1, QColor::fromRgba(kGlowOuter));
        // The glow's centre is translucent, so the dark ground has to lie under it. Its outer stop
        // has the same colour, which hides the edge of the gradient.
        p.fillRect(box, QColor::fromRgba(kGlowOuter));
        p.fillRect(box, glow);
        break;
    }
    }
    p.restore();
}

void paintGrowthFrame(QPainter& p, const QRectF& box, FocusAnim anim, int frame)
{
    const auto spec = focusAnimSpec(anim);
    if (!spec)
        return;
    // Dividing by the last index makes the final frame exactly 1, so the plant is fully grown
    // there; frame 44 of 90 gives about 0.49. Frames outside the range are clamped to the first or
    // last picture.
    const double g = std::clamp(double(frame) / double(spec->frameCount - 1), 0.0, 1.0);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Keeps parts that reach past the box, such as strokes along its edges, out of the
    // surroundings.
    p.setClipRect(box);
    switch (anim) {
    // Not reached, as the ring has no spec and returned above; the case keeps the switch complete.
    case FocusAnim::ring:
        break;
    case FocusAnim::grok:
        sapling(p, box, g);
        break;
    case FocusAnim::funtree:
        funTree(p, box, g);
        break;
    case FocusAnim::southerntree:
        southern(p, box, g);
        break;
    case FocusAnim::norsetree:
        norse(p, box, g);
        break;
    case FocusAnim::owl:
        owl(p, box, g);
        break;
    case FocusAnim::vault:
        vault(p, box, g);
        break;
    }
    p.restore();
}

} // namespace tavora::focus
