/*
 * Holds the look of the set screens: it paints their backdrops with QPainter and puts style sheets
 * on widgets that the caller passes in. The vault room is built back to front by small painters
 * and comes out as one image, whose parts are placed as fractions of its size;
 * paintSetBackdropGround supplies the veil for that look and the full ground for the others.
 * Nothing is stored between calls. A style function replaces the whole sheet the widget had, so it
 * can be called again when a state changes, but two of them do not add up on one widget.
 */
#include "sets_look.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QtMath>
#include <algorithm>

#include "src/shared/widgets/seeded_random.h"

namespace tavora::sets {

namespace {

// The stones are laid out once from this seed, so the room never changes between paints.
constexpr std::uint64_t kVaultStoneSeed = 0x7A0175;

// The given alpha replaces the one in rgb, so the leading FF of the constants passed in has no
// effect here.
QColor vaultShade(QRgb rgb, double alpha)
{
    QColor color = QColor::fromRgba(rgb);
    color.setAlphaF(float(alpha));
    return color;
}

// Paints a vertical gradient and lays half-transparent blocks over it. One random number is drawn
// per block in painting order, so the same wall size gives the same pattern, while another size
// can deal the shades out differently.
void vaultWall(QPainter& p, const QRectF& wall)
{
    QLinearGradient base(wall.topLeft(), wall.bottomLeft());
    base.setColorAt(0, QColor::fromRgb(0xFF2A1A0D));
    base.setColorAt(0.55, QColor::fromRgb(0xFF4A301A));
    base.setColorAt(1, QColor::fromRgb(0xFF2E1C0E));
    p.fillRect(wall, base);
    // Courses of stone blocks, every other course shifted by half a block.
    SeededRandom random(kVaultStoneSeed);
    // Eleven courses fill a tall wall, but a block is at least 26 high. A wall of 440 gives blocks
    // of 40 by 92; a wall of 220 would give 20, so 26 is used and nine courses are drawn, the last
    // one cut short.
    const qreal blockH = std::max<qreal>(26, wall.height() / 11);
    const qreal blockW = blockH * 2.3;
    p.setPen(QPen(vaultShade(0xFF140A04, 0.85), 1.5));
    int course = 0;
    for (qreal y = wall.top(); y < wall.bottom(); y += blockH, ++course) {
        // Odd courses start half a block left of the wall, so their first block covers the gap
        // that the shift would leave at the edge.
        const qreal shift = (course % 2) ? blockW / 2 : 0;
        for (qreal x = wall.left() - shift; x < wall.right(); x += blockW) {
            // The factor starts at 0.78 and can reach about 1.08, so a stone may turn out darker
            // or slightly lighter than its base colour. The cap at 1.0 below keeps the channels in
            // the range of fromRgbF if a lighter base is chosen.
            const double light = 0.78 + random.nextDouble() * 0.3;
            QColor stone = QColor::fromRgb(0xFF5C3D22);
            stone = QColor::fromRgbF(float(std::min(1.0, stone.redF() * light)),
                                     float(std::min(1.0, stone.greenF() * light)),
                                     float(std::min(1.0, stone.blueF() * light)), 0.55f);
            p.setBrush(stone);
            // The height is limited to what is left of the wall, so the fill of the last course
            // does not run into the floor.
            p.drawRect(QRectF(x, y, blockW, std::min(blockH, wall.bottom() - y)));
        }
    }
}

// Shades the shaft from left to right, with the brightest line at 35 percent of the width, which
// makes the flat rectangle look round.
void vaultPillar(QPainter& p, const QRectF& pillar)
{
    QLinearGradient shaft(pillar.topLeft(), pillar.topRight());
    shaft.setColorAt(0, QColor::fromRgb(0xFF2A1A0D));
    shaft.setColorAt(0.35, QColor::fromRgb(0xFF6E4C2C));
    shaft.setColorAt(1, QColor::fromRgb(0xFF24150A));
    p.setPen(Qt::NoPen);
    p.fillRect(pillar, shaft);
    // Flutes, then the capital and the base.
    p.setPen(QPen(vaultShade(0xFF1A0F06, 0.5), 1));
    // Three lines at a quarter, a half and three quarters of the width; 0 and 4 would fall on the
    // edges.
    for (int i = 1; i < 4; ++i) {
        const qreal x = pillar.left() + pillar.width() * i / 4;
        p.drawLine(QPointF(x, pillar.top()), QPointF(x, pillar.bottom()));
    }
    // The same block serves as capital and base and juts out by 0.4 of its height on both sides. A
    // pillar 100 wide gets blocks 28 high and 122.4 wide.
    const qreal cap = std::max<qreal>(10, pillar.width() * 0.28);
    for (const qreal y : {pillar.top(), pillar.bottom() - cap}) {
        const QRectF block(pillar.left() - cap * 0.4, y, pillar.width() + cap * 0.8, cap);
        QLinearGradient stone(block.topLeft(), block.bottomLeft());
        stone.setColorAt(0, QColor::fromRgb(0xFF7A5632));
        stone.setColorAt(1, QColor::fromRgb(0xFF3A2512));
        p.fillRect(block, stone);
    }
}

// The glow is painted first so that the stand and the flame stay sharp on top of it. Here at is
// the middle of the glow, not the foot of the lamp.
void vaultLamp(QPainter& p, QPointF at, qreal reach)
{
    QRadialGradient glow(at, reach);
    glow.setColorAt(0, vaultShade(0xFFFFB347, 0.42));
    glow.setColorAt(0.4, vaultShade(0xFFFF9A2E, 0.14));
    glow.setColorAt(1, vaultShade(0xFFFF9A2E, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(at, reach, reach);
    // The unit for the lamp's body. With a reach of 200 it is 10: the flame is 9 wide and runs
    // from 10 above the point to 8 below it, exactly where the stem begins.
    const qreal s = std::max<qreal>(6, reach * 0.05);
    p.setBrush(QColor::fromRgb(0xFF2A180A));
    p.drawRect(QRectF(at.x() - s * 0.2, at.y() + s * 0.8, s * 0.4, s * 2.2));
    p.drawRect(QRectF(at.x() - s * 1.2, at.y() + s * 2.8, s * 2.4, s * 0.4));
    p.setBrush(QColor::fromRgb(0xFFFFE08A));
    p.drawEllipse(QRectF(at.x() - s * 0.45, at.y() - s, s * 0.9, s * 1.8));
}

// Paints the door from the back to the front, with measures given as fractions of r so that it
// scales as a whole. The order matters: the disc hides the middle of the recess, and the hub hides
// the crossing of the arms.
void vaultDoor(QPainter& p, QPointF c, qreal r)
{
    // The recess of the arch around the door.
    QRadialGradient recess(c, r * 1.3);
    // The stop at 0.7 lies at 0.91 r, just inside the disc's edge, so the change of colour falls
    // on the ring that stays visible, from r to 1.3 r.
    recess.setColorAt(0.7, QColor::fromRgb(0xFF140B05));
    recess.setColorAt(1, QColor::fromRgb(0xFF2E1D0F));
    p.setPen(Qt::NoPen);
    p.setBrush(recess);
    p.drawEllipse(c, r * 1.3, r * 1.3);
    // Hinges on the left.
    p.setBrush(QColor::fromRgb(0xFF3A2412));
    // A hinge reaches from 1.12 r to 0.92 r left of the centre, so it sits in the recess and meets
    // the rim of the disc.
    for (const qreal dy : {-0.45, 0.45})
        p.drawRoundedRect(QRectF(c.x() - r * 1.12, c.y() + dy * r - r * 0.11, r * 0.2, r * 0.22),
                          r * 0.03, r * 0.03);
    // The door itself: bronze, lit from the upper left.
    QRadialGradient bronze(QPointF(c.x() - r * 0.35, c.y() - r * 0.4), r * 1.5);
    bronze.setColorAt(0, QColor::fromRgb(0xFFE2B56A));
    bronze.setColorAt(0.45, QColor::fromRgb(0xFF9A6A2E));
    bronze.setColorAt(1, QColor::fromRgb(0xFF3E250E));
    p.setBrush(bronze);
    p.setPen(QPen(QColor::fromRgb(0xFF24140A), r * 0.05));
    p.drawEllipse(c, r, r);
    p.setBrush(Qt::NoBrush);
    // A dark ring with a thinner light one just inside it reads as a groove cut into the metal.
    p.setPen(QPen(vaultShade(0xFF2A180A, 0.8), r * 0.025));
    p.drawEllipse(c, r * 0.72, r * 0.72);
    p.setPen(QPen(vaultShade(0xFFF4D28E, 0.35), r * 0.012));
    p.drawEllipse(c, r * 0.69, r * 0.69);
    // Bolts around the rim.
    p.setPen(QPen(QColor::fromRgb(0xFF3A2412), r * 0.01));
    p.setBrush(QColor::fromRgb(0xFFE8C27A));
    // Sixteen bolts stand 22.5 degrees apart at 0.86 r, between the groove at 0.72 r and the rim.
    for (int i = 0; i < 16; ++i) {
        const qreal angle = 2 * M_PI * i / 16;
        const QPointF bolt(c.x() + std::cos(angle) * r * 0.86, c.y() + std::sin(angle) * r * 0.86);
        p.drawEllipse(bolt, r * 0.045, r * 0.045);
    }
    // The wheel: six arms with knobs, and the hub.
    p.setPen(QPen(QColor::fromRgb(0xFFCFA050), r * 0.05, Qt::SolidLine, Qt::RoundCap));
    // A line through the centre makes two arms, so three lines at 15, 75 and 135 degrees are
    // enough for six.
    for (int i = 0; i < 3; ++i) {
        const qreal angle = M_PI * i / 3 + M_PI / 12;
        const QPointF d(std::cos(angle) * r * 0.5, std::sin(angle) * r * 0.5);
        p.drawLine(c - d, c + d);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(0xFFF0CF86));
    for (int i = 0; i < 6; ++i) {
        // The knobs use the same 15 degree offset and the same 0.5 r as the arms. Change these
        // together, or the knobs come away from the arm ends.
        const qreal angle = M_PI * i / 3 + M_PI / 12;
        p.drawEllipse(QPointF(c.x() + std::cos(angle) * r * 0.5, c.y() + std::sin(angle) * r * 0.5),
                      r * 0.06, r * 0.06);
    }
    QRadialGradient hub(QPointF(c.x() - r * 0.04, c.y() - r * 0.05), r * 0.18);
    hub.setColorAt(0, QColor::fromRgb(0xFFF6DA98));
    hub.setColorAt(1, QColor::fromRgb(0xFF7A4E1E));
    p.setBrush(hub);
    p.drawEllipse(c, r * 0.16, r * 0.16);
}

// The vanishing point may lie above the floor, as it does in paintVaultRoom, so the joints are
// clipped to the floor. The save and restore keep that clip and pen from what is painted
// afterwards.
void vaultFloor(QPainter& p, const QRectF& floor, QPointF vanishing)
{
    QLinearGradient base(floor.topLeft(), floor.bottomLeft());
    base.setColorAt(0, QColor::fromRgb(0xFF3A2614));
    base.setColorAt(1, QColor::fromRgb(0xFF120A04));
    p.fillRect(floor, base);
    p.save();
    p.setClipRect(floor);
    p.setPen(QPen(vaultShade(0xFF0A0502, 0.55), 1.2));
    // Flag stones: rows closer together towards the back, joints running to the door.
    for (int i = 1; i < 9; ++i) {
        // Squaring the index widens the gaps towards the viewer. On a floor 81 high the rows lie
        // at 1, 4, 9, 16, 25, 36, 49 and 64; a ninth would fall on the bottom edge.
        const qreal t = double(i * i) / 81.0;
        const qreal y = floor.top() + floor.height() * t;
        p.drawLine(QPointF(floor.left(), y), QPointF(floor.right(), y));
    }
    // The feet run past both sides of the floor because the joints draw together towards the back.
    // On a floor 700 wide they stand 100 apart, out to 800 on either side; with fewer joints the
    // far corners would stay empty.
    for (int i = -8; i <= 8; ++i) {
        const QPointF foot(vanishing.x() + i * floor.width() / 7, floor.bottom());
        p.drawLine(vanishing, foot);
    }
    p.restore();
}

// Stacks rows of three, two and one ingots, centred on base.x, with base.y near the bottom of the
// pile. Lower rows are painted first so that upper ones overlap them.
void vaultGold(QPainter& p, QPointF base, qreal ingotW)
{
    const qreal ingotH = ingotW * 0.38;
    for (int layer = 0; layer < 3; ++layer) {
        const int count = 3 - layer;
        // The step from one ingot to the next is 1.05 widths, and a row is one step shorter than
        // the row below. It therefore starts half a step further in: with ingots 100 wide, at
        // 157.5, 105 and 52.5 left of the base.
        const qreal rowW = count * ingotW * 1.05;
        for (int i = 0; i < count; ++i) {
            const qreal left = base.x() - rowW / 2 + i * ingotW * 1.05;
            // Rows rise by 0.95 of an ingot's height, so they overlap slightly and no gap shows
            // between them.
            const qreal top = base.y() - (layer + 1) * ingotH * 0.95;
            QPainterPath ingot;
            ingot.moveTo(left + ingotW * 0.15, top);
            ingot.lineTo(left + ingotW * 0.85, top);
            ingot.lineTo(left + ingotW, top + ingotH);
            ingot.lineTo(left, top + ingotH);
            ingot.closeSubpath();
            QLinearGradient shine(QPointF(left, top), QPointF(left, top + ingotH));
            shine.setColorAt(0, QColor::fromRgb(0xFFFFE08A));
            shine.setColorAt(0.5, QColor::fromRgb(0xFFE0A83A));
            shine.setColorAt(1, QColor::fromRgb(0xFF8A5A18));
            p.setPen(QPen(QColor::fromRgb(0xFF5A3A10), 1));
            p.setBrush(shine);
            p.drawPath(ingot);
        }
    }
}

// Adds one hook to the path on a grid of four by four cells, with the base line at the bottom of
// the grid. It begins with moveTo and is not joined to its neighbours; paintGreekKey draws the
// line that connects them.
void vaultGreekKeyUnit(QPainterPath& path, qreal x, qreal top, qreal s)
{
    // A hook on the base line: up, across, down and curling inwards.
    const auto at = [&](qreal gx, qreal gy) { return QPointF(x + gx * s / 4, top + gy * s / 4); };
    path.moveTo(at(0, 4));
    path.lineTo(at(0, 0));
    path.lineTo(at(3, 0));
    path.lineTo(at(3, 3));
    path.lineTo(at(1, 3));
    path.lineTo(at(1, 1.5));
    path.lineTo(at(2, 1.5));
}

} // namespace

// The match is exact, and an unknown or empty id falls back to the aurora.
SetBackdropLook setBackdropLookFor(const QString& backdropId)
{
    if (backdropId == u"mirel_pure")
        return SetBackdropLook::vaultRoom;
    if (backdropId == u"mirel_minimal")
        return SetBackdropLook::flat;
    return SetBackdropLook::aurora;
}

// Paints the room in layers from back to front, so a later call covers or tints what came before.
// An empty size gives a null image, which the caller has to expect.
QImage paintVaultRoom(QSize size, qreal devicePixelRatio)
{
    if (size.isEmpty())
        return {};
    // The buffer is in device pixels, while the painter works in logical ones once the ratio is
    // set. A room of 400 by 300 at ratio 2 is stored as 800 by 600 but still drawn with 400 by 300
    // coordinates; the ratio must be set before the painter is opened.
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(QColor::fromRgb(0xFF1A0E06));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();
    const qreal floorTop = h * 0.74;
    const QPointF door(w * 0.5, h * 0.44);
    // The smaller limit wins, so the door fits wide and narrow rooms: 1000 by 600 gives a radius
    // of 150 from the height, 600 by 800 gives 114 from the width.
    const qreal radius = std::min(h * 0.25, w * 0.19);

    vaultWall(p, QRectF(0, 0, w, floorTop));
    vaultFloor(p, QRectF(0, floorTop, w, h - floorTop), door);
    // A shadow where the wall meets the floor.
    QLinearGradient skirting(QPointF(0, floorTop - 18), QPointF(0, floorTop + 10));
    skirting.setColorAt(0, vaultShade(0xFF000000, 0));
    skirting.setColorAt(1, vaultShade(0xFF000000, 0.45));
    p.fillRect(QRectF(0, floorTop - 18, w, 28), skirting);

    const qreal pillarW = std::max<qreal>(36, w * 0.06);
    for (const qreal x : {w * 0.1, w * 0.9})
        vaultPillar(p, QRectF(x - pillarW / 2, 0, pillarW, floorTop));
    // The lamps come after the pillars so that their glow also falls on the stone, and before the
    // door, which covers the part of the glow that reaches it.
    vaultLamp(p, QPointF(w * 0.27, h * 0.3), h * 0.34);
    vaultLamp(p, QPointF(w * 0.73, h * 0.3), h * 0.34);
    vaultDoor(p, door, radius);
    const qreal ingot = std::max<qreal>(22, w * 0.045);
    vaultGold(p, QPointF(w * 0.24, h * 0.9), ingot);
    // The right pile is larger and stands lower in the picture, so it looks nearer than the left
    // one.
    vaultGold(p, QPointF(w * 0.77, h * 0.94), ingot * 1.15);

    // The corners fall into darkness.
    QRadialGradient vignette(door, std::max(w, h) * 0.8);
    // This comes last because it has to darken everything. In a room of 1000 by 600 the radius is
    // 800: nothing changes within 280 of the door's centre, and a bottom corner, about 602 away,
    // gets an alpha of about 0.43.
    vignette.setColorAt(0.35, vaultShade(0xFF000000, 0));
    vignette.setColorAt(1, vaultShade(0xFF000000, 0.7));
    p.fillRect(QRectF(0, 0, w, h), vignette);
    return image;
}

// Fills the band, then draws edge lines and a row of hooks sized to its height. The painter's pen,
// brush, hints and clip are restored at the end.
void paintGreekKey(QPainter& p, const QRectF& band)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(band, QColor::fromRgb(0xFF3D2010));
    const QColor gold = QColor::fromRgb(0xFFC8922A);
    p.setPen(QPen(gold, 1));
    // The half pixel puts a line one pixel wide on the middle of a pixel row when the band has
    // whole coordinates; otherwise antialiasing would smear it over two rows.
    p.drawLine(QPointF(band.left(), band.top() + 0.5), QPointF(band.right(), band.top() + 0.5));
    p.drawLine(QPointF(band.left(), band.bottom() - 0.5),
               QPointF(band.right(), band.bottom() - 0.5));
    // Three pixels stay free above and below the hooks. A band 14 high gives hooks of 8 that
    // repeat every 10; the minimum of 4 applies to bands lower than 10.
    const qreal s = std::max<qreal>(4, band.height() - 6);
    const qreal top = band.top() + (band.height() - s) / 2;
    QPainterPath path;
    for (qreal x = band.left() + 2; x < band.right(); x += s * 1.25)
        vaultGreekKeyUnit(path, x, top, s);
    path.moveTo(band.left(), top + s);
    path.lineTo(band.right(), top + s);
    // The last hook can run past the right end of the band. Setting the clip rectangle replaces a
    // clip set by the caller until the restore below.
    p.setClipRect(band);
    p.setPen(QPen(gold, 1.3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.restore();
}

// Veil matters for the vault room only, and dark for the other two looks. The gradient is
// stretched over rect, so pass the whole backdrop: a smaller update area would shift its colours.
void paintSetBackdropGround(QPainter& p, const QRect& rect, SetBackdropLook look, bool dark,
                            double veil)
{
    switch (look) {
    case SetBackdropLook::vaultRoom:
        // A veil below 1 leaves what is already painted visible, so the room image has to be drawn
        // before this call.
        p.fillRect(rect, vaultShade(0xFF060200, veil));
        break;
    case SetBackdropLook::flat:
        p.fillRect(rect, QColor::fromRgb(dark ? 0xFF0A0A0A : 0xFFE9E7E2));
        break;
    case SetBackdropLook::aurora: {
        QLinearGradient g(rect.topLeft(), rect.bottomRight());
        if (dark) {
            g.setColorAt(0, QColor::fromRgb(0xFF0F1430));
            g.setColorAt(0.5, QColor::fromRgb(0xFF172045));
            g.setColorAt(1, QColor::fromRgb(0xFF27335F));
        } else {
            g.setColorAt(0, QColor::fromRgb(0xFFE9EEFF));
            g.setColorAt(1, QColor::fromRgb(0xFFF9FBFF));
        }
        p.fillRect(rect, g);
        break;
    }
    }
}

// Both variants share border width, radius and padding, so switching the highlight does not change
// the chip's size. The rule for a disabled chip exists in the plain variant only.
void styleSetChip(QPushButton* chip, bool highlighted)
{
    chip->setStyleSheet(
        highlighted ? QStringLiteral("QPushButton{background:#2E3B6E;color:white;border:1px solid "
                                     "rgba(255,255,255,0.6);border-radius:16px;padding:8px 14px;"
                                     "font-weight:700;}")
                    : QStringLiteral("QPushButton{background:rgba(255,255,255,0.75);color:#2B3553;"
                                     "border:1px solid rgba(255,255,255,0.8);border-radius:16px;"
                                     "padding:8px 14px;font-weight:700;}"
                                     "QPushButton:disabled{color:rgba(120,120,120,0.45);"
                                     "background:rgba(255,255,255,0.34);}"));
}

void styleSelectionToolbarButton(QPushButton* button, bool destructive)
{
    const QString color = destructive ? QStringLiteral("#D50000") : QStringLiteral("#2E3B6E");
    button->setStyleSheet(QStringLiteral("QPushButton{color:%1;border:1px solid %2;background:"
                                         "transparent;border-radius:14px;padding:6px 12px;}"
                                         "QPushButton:disabled{color:grey;border-color:#CCC;}")
                              .arg(color, color + QStringLiteral("66")));
}

void styleSetTitle(QLabel* title, bool onParchment)
{
    const QString fg = onParchment ? QStringLiteral("white") : QStringLiteral("#1E2742");
    title->setStyleSheet(QStringLiteral("font-size:18px;font-weight:600;color:%1;").arg(fg));
}

// The rule is bound to the object name setTopBar. A bar without that name gets no background from
// it, and child widgets are left alone.
void styleSetTopBar(QWidget* bar, bool parchment)
{
    bar->setStyleSheet(parchment ? QStringLiteral("#setTopBar{background:rgba(42,21,8,0.82);}")
                                 : QStringLiteral("#setTopBar{background:transparent;}"));
}

// The fill is the text colour at 20 percent: 68,197,255 is #44C5FF. Change both together.
void styleCollaboratingPill(QLabel* pill)
{
    pill->setStyleSheet(QStringLiteral("color:#44C5FF;font-size:11px;font-weight:600;"
                                       "background:rgba(68,197,255,0.2);border-radius:10px;"
                                       "padding:3px 8px;"));
}

// name() writes the colours as #RRGGBB, so an alpha in either constant would not reach the sheet.
void styleSyncRefusal(QLabel* line)
{
    line->setStyleSheet(QStringLiteral("color:%1;background:%2;font-size:12px;font-weight:600;"
                                       "border-radius:8px;padding:6px 10px;")
                            .arg(QColor::fromRgba(kSyncRefusalInk).name(),
                                 QColor::fromRgba(kSyncRefusalFill).name()));
}

void styleTierPill(QLabel* pill)
{
    pill->setStyleSheet(QStringLiteral("color:#6B7280;font-size:11px;font-weight:700;"
                                       "border:1px solid rgba(107,114,128,0.3);"
                                       "background:rgba(107,114,128,0.12);"
                                       "border-radius:10px;padding:3px 8px;"));
}

void styleSetEmoji(QLabel* icon)
{
    icon->setStyleSheet(QStringLiteral("font-size:22px;"));
}

// The panel must carry the object name selectionToolbar for the rule to match. The label has a
// sheet of its own, which the panel's rule does not touch.
void styleSelectionToolbar(QWidget* bar, QLabel* count)
{
    bar->setStyleSheet(QStringLiteral("#selectionToolbar{background:rgba(255,255,255,0.85);"
                                      "border:1px solid rgba(255,255,255,0.8);"
                                      "border-radius:18px;}"));
    count->setStyleSheet(QStringLiteral("font-size:16px;font-weight:700;color:#1E2742;"
                                        "padding:6px;"));
}

// There is no selector, so the white also applies to the panel's child widgets unless they set a
// background themselves.
void styleMoreSheet(QWidget* panel, QLabel* title)
{
    panel->setStyleSheet(QStringLiteral("background:white;"));
    title->setStyleSheet(QStringLiteral("font-size:16px;font-weight:700;color:#1E2742;"));
}

void styleMoreSheetRow(QPushButton* row)
{
    row->setStyleSheet(QStringLiteral("QPushButton{text-align:left;border:none;"
                                      "padding:10px;color:#1E2742;font-size:15px;}"));
}

void styleVerdictIcon(QLabel* icon, const QColor& color)
{
    icon->setStyleSheet(QStringLiteral("color:%1;").arg(color.name()));
}

QColor setBarIconColor(bool parchment)
{
    // The parchment look is dark: its bar's icons are white.
    return parchment ? QColor(Qt::white) : QColor(0x1E, 0x27, 0x42);
}

// Unselected icons use an alpha of 178 out of 255, about 70 percent, so the selected size stands
// out by strength as well as by hue.
QColor cardSizeIconColor(bool parchment, bool selected)
{
    return selected ? QColor::fromRgba(parchment ? kParchmentGold : kSetAccent)
                    : (parchment ? QColor(0xF5, 0xE6, 0xC8, 178) : QColor(0x1E, 0x27, 0x42, 178));
}

// There is no default case: a value without a case leaves the old sheet in place, and compilers
// can warn about the missing one.
void styleAnalyticsText(QLabel* label, AnalyticsText text)
{
    switch (text) {
    case AnalyticsText::hint:
        label->setStyleSheet(QStringLiteral("color: #7A8296; font-size: 12px;"));
        return;
    case AnalyticsText::statName:
        label->setStyleSheet(QStringLiteral("color: #1C4B82; font-size: 13px; font-weight: 700;"));
        return;
    case AnalyticsText::statValue:
        label->setStyleSheet(QStringLiteral("color: #1C4B82; font-size: 13px;"));
        return;
    case AnalyticsText::body:
        label->setStyleSheet(QStringLiteral("color: #1E2742; font-size: 13px;"));
        return;
    case AnalyticsText::heading:
        label->setStyleSheet(QStringLiteral("color: #1E2742; font-size: 14px; font-weight: 600;"));
        return;
    case AnalyticsText::value:
        label->setStyleSheet(QStringLiteral("color: #1C4B82; font-size: 14px;"));
        return;
    }
}

// The colour is #1C4B82, as in the statistics text, with an alpha of 40 out of 255, about 16
// percent.
void styleAnalyticsDivider(QWidget* line)
{
    line->setStyleSheet(QStringLiteral("color: rgba(28, 75, 130, 40);"));
}

void styleAnalyticsBar(QWidget* bar, QLabel* title)
{
    bar->setStyleSheet(QStringLiteral("background: #F5F0FF;"));
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600; color: #1E2742;"));
}

// The second selector reaches through the viewport to the content widget. QScrollArea makes that
// widget fill its background, which would hide the backdrop.
void styleAnalyticsScroll(QWidget* scroll)
{
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                                         "{ background: transparent; }"));
}

// Radius and padding are the same in both states, so toggling the pill does not move its
// neighbours.
void styleSelfReviewPill(QPushButton* pill, bool on)
{
    pill->setStyleSheet(on ? QStringLiteral("QPushButton { color: #2B8A55; "
                                            "background: rgba(70, 192, 123, 38); "
                                            "border: none; border-radius: 10px; "
                                            "padding: 3px 12px; }")
                           : QStringLiteral("QPushButton { color: #1E2742; "
                                            "background: #E6E9F2; border: none; "
                                            "border-radius: 10px; "
                                            "padding: 3px 12px; }"));
}

void styleAnalyticsSectionHeader(QPushButton* header)
{
    header->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 6px 0; }"));
}

// The alpha falls from 217 (85 percent) at the top to 166 (65 percent) at the bottom, so more of
// the backdrop shows through lower down. The inset is given as left, top, right, bottom.
GlassLook analyticsGlassLook()
{
    return {.radius = 32,
            .top = QColor(255, 255, 255, 217),
            .bottom = QColor(255, 255, 255, 166),
            .edge = QColor(255, 255, 255, 89),
            .inset = QMarginsF(6, 4, 6, 10),
            .shadow = QColor(20, 40, 90, 18)};
}

// The gradient runs from corner to corner of rect, so pass the full area and not just the part
// being repainted. This QColor constructor ignores the leading FF and gives opaque colours.
void paintAnalyticsBackdrop(QPainter& painter, const QRect& rect)
{
    QLinearGradient fill(rect.topLeft(), rect.bottomRight());
    fill.setColorAt(0, QColor(0xFFF5F7FF));
    fill.setColorAt(1, QColor(0xFFE8EEFF));
    painter.fillRect(rect, fill);
}

// Some entries set just one side of the look: note, grey, accent and divider give a colour and
// keep the widget's font, while strong, strongSmall and heading give a font and keep its colour.
void styleSetText(QWidget* widget, SetText text)
{
    switch (text) {
    case SetText::sheetTitle:
        widget->setStyleSheet(QStringLiteral("font-size:17px;font-weight:700;color:#1E2742;"));
        return;
    case SetText::rowTitle:
        widget->setStyleSheet(QStringLiteral("font-size:14px;font-weight:600;color:#1E2742;"));
        return;
    case SetText::rowText:
        widget->setStyleSheet(QStringLiteral("font-size:12px;color:#5A6885;"));
        return;
    case SetText::toolTitle:
        widget->setStyleSheet(QStringLiteral("font-size:15px;font-weight:600;color:#1E2742;"));
        return;
    case SetText::note:
        widget->setStyleSheet(QStringLiteral("color:#5A6885;"));
        return;
    case SetText::smallNote:
        widget->setStyleSheet(QStringLiteral("font-size:11px;color:#5A6885;"));
        return;
    case SetText::grey:
        widget->setStyleSheet(QStringLiteral("color:#6B7280;"));
        return;
    case SetText::greyCaption:
        widget->setStyleSheet(QStringLiteral("color:#6B7280;font-size:11px;"));
        return;
    case SetText::greyText:
        widget->setStyleSheet(QStringLiteral("font-size:12px;color:#6B7280;"));
        return;
    case SetText::strong:
        widget->setStyleSheet(QStringLiteral("font-weight:600;"));
        return;
    case SetText::strongSmall:
        widget->setStyleSheet(QStringLiteral("font-weight:600;font-size:13px;"));
        return;
    case SetText::heading:
        widget->setStyleSheet(QStringLiteral("font-size:17px;font-weight:600;"));
        return;
    case SetText::accent:
        widget->setStyleSheet(QStringLiteral("color:#5462D6;"));
        return;
    case SetText::divider:
        widget->setStyleSheet(QStringLiteral("color:#E5E7EB;"));
        return;
    }
}

// The object name is read at the time of the call, so it must be set before and not changed later.
// Binding the rule to it keeps the white off the child widgets, unlike in styleMoreSheet.
void styleWhitePanel(QWidget* panel)
{
    panel->setStyleSheet(QStringLiteral("#%1{background:white;}").arg(panel->objectName()));
}

// The hover tint is the accent #5462D6 at an alpha of 20 out of 255; keep it in step with
// SetText::accent.
void styleShareModeTile(QPushButton* tile)
{
    tile->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; "
                                       "border-radius: 12px; padding: 0; } "
                                       "QPushButton:hover { background: rgba(84, 98, 214, 20); }"));
}

void styleShareMethodTile(QPushButton* tile)
{
    tile->setStyleSheet(QStringLiteral("QPushButton{text-align:left;border:1px solid #E1E5F2;"
                                       "border-radius:12px;background:white;}"
                                       "QPushButton:hover{background:#EEF2FF;}"));
}

void styleAiMenuRow(QPushButton* row)
{
    row->setStyleSheet(QStringLiteral("QPushButton{text-align:left;border:none;padding:10px 8px;"
                                      "font-size:15px;color:#1E2742;background:transparent;}"
                                      "QPushButton:hover{background:#EEF2FF;}"));
}

void styleAiToolRow(QPushButton* row)
{
    row->setStyleSheet(QStringLiteral("QPushButton{border:none;border-radius:12px;"
                                      "background:transparent;}"
                                      "QPushButton:hover{background:#EEF2FF;}"));
}

// The text takes the colour without its alpha, the background takes it at 15 percent. HexArgb puts
// the alpha first, the order Qt style sheets read: #2B8A55 becomes #262B8A55.
void styleMnemonicQuality(QLabel* chip, const QColor& color)
{
    QColor faint = color;
    faint.setAlphaF(0.15f);
    chip->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:6px;"
                                       "padding:1px 6px;font-size:11px;font-weight:600;")
                            .arg(color.name(), faint.name(QColor::HexArgb)));
}

// Near picks the red set and anything else the orange one. Within a set the order is strong,
// palest, middle tone.
DuplicateLabelLook duplicateLabelLook(bool near)
{
    if (near)
        return {QColor(0xD3, 0x2F, 0x2F), QColor(0xFF, 0xEB, 0xEE), QColor(0xEF, 0x9A, 0x9A)};
    return {QColor(0xF5, 0x7C, 0x00), QColor(0xFF, 0xF3, 0xE0), QColor(0xFF, 0xCC, 0x80)};
}

// The type selector also matches subclasses, so it works for any scrolling view that is passed in
// and lets the backdrop show behind the cards.
void styleCardGrid(QWidget* grid)
{
    grid->setStyleSheet(QStringLiteral("QAbstractScrollArea{background:transparent;}"));
}

} // namespace tavora::sets
