// Draws the mind games' pictures with QPainter: the hub's game tiles and the background-sound
// icons. All shapes are made here; nothing is copied from elsewhere.
// Run by the build: draw_game_icons <name> <out.png> <size>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <numbers>

namespace {

// Every picture is drawn on a 100 × 100 canvas.
using Draw = std::function<void(QPainter&)>;

const QColor kWhite(255, 255, 255);
// White at 170 of 255, about two thirds opaque, so the colour beneath shows through.
const QColor kSoft(255, 255, 255, 170);

// The round ground of the background-sound icons, called first because later shapes paint over it.
// The circle leaves a margin of 4 units while the gradient spans the whole canvas, so the two end
// colours are not quite reached. It leaves the gradient as the brush, so filled shapes that follow
// need their own.
void disc(QPainter& p, QColor top, QColor bottom)
{
    QLinearGradient g(0, 0, 0, 100);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QRectF(4, 4, 92, 92));
}

void cloud(QPainter& p, qreal x, qreal y, qreal s, QColor colour = kWhite)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    QPainterPath path;
    path.addEllipse(QRectF(x, y + 8 * s, 22 * s, 16 * s));
    path.addEllipse(QRectF(x + 10 * s, y, 22 * s, 22 * s));
    path.addEllipse(QRectF(x + 24 * s, y + 6 * s, 18 * s, 18 * s));
    path.addRoundedRect(QRectF(x + 6 * s, y + 12 * s, 32 * s, 12 * s), 6 * s, 6 * s);
    // The puffs overlap, and under the default odd-even rule the shared areas would become holes.
    // The winding rule has to be set before simplified(), which uses it to merge the parts into
    // one outline.
    path.setFillRule(Qt::WindingFill);
    p.drawPath(path.simplified());
}

// Short strokes that lean 3 units left over a fall of 9, every second one starting 6 lower. Called
// with x 32, y 60, count 4 and gap 11, they start at (32, 60), (43, 66), (54, 60) and (65, 66).
void drops(QPainter& p, qreal x, qreal y, int count, qreal gap = 10, QColor colour = kWhite)
{
    p.setPen(QPen(colour, 3.5, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < count; ++i) {
        const qreal dx = x + i * gap;
        const qreal dy = y + (i % 2) * 6;
        p.drawLine(QPointF(dx, dy), QPointF(dx - 3, dy + 9));
    }
}

// Each row is a sine line from x 18 to 82 with one and a half periods, 11 units below the one
// before.
void waves(QPainter& p, qreal y, int rows, qreal amplitude = 4, QColor colour = kWhite)
{
    p.setBrush(Qt::NoBrush);
    for (int r = 0; r < rows; ++r) {
        QPainterPath path;
        const qreal base = y + r * 11;
        path.moveTo(18, base);
        for (qreal x = 18; x <= 82; x += 2)
            path.lineTo(x, base + amplitude * std::sin((x - 18) / 64 * 3 * std::numbers::pi));
        QColor c = colour;
        // Rows fade downwards by a quarter of the colour's own opacity: 1, 0.75, 0.5. The factor
        // reaches 0 at the fifth row, so four rows are the most that can be seen; the callers use
        // two or three.
        c.setAlphaF(colour.alphaF() * (1.0 - r * 0.25));
        p.setPen(QPen(c, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(path);
    }
}

// One curve from x 16 to 84 holding `cycles` full periods about the line y. The canvas's y grows
// downwards, so the subtraction makes the curve rise first. Whole and half cycles end back on the
// line.
void sine(QPainter& p, qreal y, qreal amplitude, qreal cycles, QColor colour = kWhite)
{
    QPainterPath path;
    path.moveTo(16, y);
    for (qreal x = 16; x <= 84; x += 1)
        path.lineTo(x, y - amplitude * std::sin((x - 16) / 68 * cycles * 2 * std::numbers::pi));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

// (x, y) is the point where the wings meet; the tips lie 8 units to either side and 3 higher,
// times s. The pen stays 3 wide at any scale, so small birds look relatively bolder.
void bird(QPainter& p, qreal x, qreal y, qreal s)
{
    QPainterPath path;
    path.moveTo(x - 8 * s, y - 3 * s);
    path.quadTo(x - 4 * s, y - 6 * s, x, y);
    path.quadTo(x + 4 * s, y - 6 * s, x + 8 * s, y - 3 * s);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kWhite, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

// x is the middle and `bottom` the foot of the trunk; at s = 1 the tree is 40 units tall and 28
// wide.
void tree(QPainter& p, qreal x, qreal bottom, qreal s, QColor colour = kWhite)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    QPolygonF crown;
    crown << QPointF(x, bottom - 40 * s) << QPointF(x + 14 * s, bottom - 10 * s)
          << QPointF(x - 14 * s, bottom - 10 * s);
    p.drawPolygon(crown);
    // The trunk starts one scaled unit above the crown's lower edge, so no seam shows between the
    // two.
    p.drawRect(QRectF(x - 3 * s, bottom - 11 * s, 6 * s, 11 * s));
}

// (x, y) is a reference point and not a corner: the shape reaches 6 units to its left, 12 to its
// right and 36 down, times s.
void bolt(QPainter& p, qreal x, qreal y, qreal s, QColor colour = QColor(255, 214, 102))
{
    QPolygonF shape;
    shape << QPointF(x + 6 * s, y) << QPointF(x - 6 * s, y + 20 * s) << QPointF(x + 1 * s, y + 20 * s)
          << QPointF(x - 4 * s, y + 36 * s) << QPointF(x + 12 * s, y + 13 * s)
          << QPointF(x + 4 * s, y + 13 * s) << QPointF(x + 10 * s, y);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(shape);
}

// Drawn at a fixed place and size, back to front: yellow flame, white core, then the brown bar.
// The flame's foot reaches about y 77.5 and the bar starts at 76, so the bar has to come last to
// cover it.
void flame(QPainter& p)
{
    QPainterPath outer;
    outer.moveTo(50, 18);
    outer.cubicTo(70, 40, 74, 56, 66, 70);
    outer.cubicTo(60, 80, 40, 80, 34, 70);
    outer.cubicTo(26, 56, 34, 44, 42, 36);
    outer.cubicTo(44, 46, 48, 48, 50, 46);
    outer.cubicTo(54, 38, 52, 28, 50, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 209, 102));
    p.drawPath(outer);
    QPainterPath inner;
    inner.moveTo(50, 48);
    inner.cubicTo(60, 58, 60, 68, 56, 72);
    inner.cubicTo(52, 76, 46, 76, 43, 72);
    inner.cubicTo(40, 66, 44, 58, 50, 48);
    p.setBrush(kWhite);
    p.drawPath(inner);
    p.setBrush(QColor(120, 72, 40));
    p.drawRoundedRect(QRectF(28, 76, 44, 7), 3, 3);
}

// A crescent: a second circle, 0.85 times the radius and shifted right and up, is cut out of the
// first. Cutting instead of painting over it leaves the background's gradient intact inside the
// bite.
void moon(QPainter& p, qreal x, qreal y, qreal r)
{
    QPainterPath path;
    path.addEllipse(QPointF(x, y), r, r);
    QPainterPath bite;
    bite.addEllipse(QPointF(x + r * 0.5, y - r * 0.3), r * 0.85, r * 0.85);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 236, 170));
    p.drawPath(path.subtracted(bite));
}

void noise(QPainter& p, QColor dots, int seed)
{
    // The generator is local and started from `seed` alone, so a picture comes out with the same
    // dots on each build. Unsigned arithmetic wraps by definition, which the step below depends
    // on.
    unsigned state = 2166136261u ^ unsigned(seed);
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        // The low 8 bits are dropped because in a generator of this kind they repeat after short
        // periods. The result is a multiple of 0.001 from 0 to 0.999.
        return (state >> 8) % 1000 / 1000.0;
    };
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 90; ++i) {
        const qreal a = next() * 2 * std::numbers::pi;
        // The square root spreads the dots evenly over the area. A draw of 0.25 gives distance 18,
        // so a quarter of the dots fall within half the radius, which holds a quarter of the area;
        // without the root, half of them would crowd there.
        const qreal d = std::sqrt(next()) * 36;
        QColor c = dots;
        // Opacity runs from 0.35 to just under 1. This is the dot's third draw after angle and
        // distance; adding, removing or reordering draws changes all the noise pictures.
        c.setAlphaF(0.35 + 0.65 * next());
        p.setBrush(c);
        p.drawEllipse(QPointF(50 + d * std::cos(a), 50 + d * std::sin(a)), 2.2, 2.2);
    }
}

// The pixel size counts canvas units, since the painter's scale applies to text as well. Font and
// pen stay set afterwards, so a filled shape drawn next must switch the pen off again or it gets
// an outline.
void label(QPainter& p, const QString& text, QRectF box, int pixels, QColor colour = kWhite)
{
    QFont font = p.font();
    font.setPixelSize(pixels);
    font.setBold(true);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter, text);
}

void book(QPainter& p, qreal x, qreal y, qreal w, qreal h, QColor colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(x, y, w, h), 2, 2);
    p.setBrush(QColor(255, 255, 255, 140));
    p.drawRect(QRectF(x + 1.5, y + h * 0.2, w - 3, 2.5));
}

// ---- The background-sound icons
std::map<QString, Draw> ambientIcons()
{
    // The keys are the names accepted on the command line. An entry only stores a function;
    // nothing is drawn until main calls the chosen one. Inside each, shapes are painted from back
    // to front.
    std::map<QString, Draw> icons;
    icons["mirel_library"] = [](QPainter& p) {
        disc(p, QColor(124, 86, 58), QColor(74, 48, 32));
        p.setBrush(QColor(255, 255, 255, 60));
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(22, 68, 56, 4));
        const QColor colours[] = {QColor(239, 118, 122), QColor(94, 139, 255), QColor(255, 209, 102),
                                  QColor(30, 185, 128), QColor(156, 107, 255)};
        qreal x = 24;
        for (int i = 0; i < 5; ++i) {
            // Gives heights of 30, 37, 32, 39 and 34. Subtracting the height from 68 stands the
            // books on the shelf, and the step of 10.5 leaves 1.5 units between spines 9 wide.
            const qreal h = 30 + (i * 7) % 12;
            book(p, x, 68 - h, 9, h, colours[i]);
            x += 10.5;
        }
    };
    icons["mirel_chamber"] = [](QPainter& p) {
        disc(p, QColor(64, 52, 112), QColor(28, 22, 60));
        QPainterPath arch;
        arch.moveTo(34, 76);
        arch.lineTo(34, 44);
        // Path angles run counter-clockwise from the right, so this starts at the left end (34,
        // 44) and the negative sweep goes over the top to (66, 44), where the right side goes
        // down.
        arch.arcTo(QRectF(34, 28, 32, 32), 180, -180);
        arch.lineTo(66, 76);
        arch.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(120, 170, 255, 120));
        p.drawPath(arch);
        p.setPen(QPen(kWhite, 3));
        p.setBrush(Qt::NoBrush);
        p.drawPath(arch);
        p.drawLine(QPointF(50, 28), QPointF(50, 76));
        p.drawLine(QPointF(34, 54), QPointF(66, 54));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 236, 170));
        p.drawEllipse(QPointF(58, 40), 3, 3);
    };
    icons["alpha_waves"] = [](QPainter& p) {
        disc(p, QColor(94, 139, 255), QColor(56, 82, 200));
        sine(p, 50, 14, 1.5);
        label(p, QStringLiteral("α"), QRectF(0, 62, 100, 26), 18, kSoft);
    };
    icons["babbling_brook"] = [](QPainter& p) {
        disc(p, QColor(78, 205, 196), QColor(30, 140, 150));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(120, 110, 100));
        p.drawEllipse(QRectF(24, 58, 16, 10));
        p.drawEllipse(QRectF(58, 62, 18, 11));
        // After the stones, so that the lowest row, around y 62, runs across them.
        waves(p, 40, 3, 4);
    };
    icons["brown_noise"] = [](QPainter& p) {
        disc(p, QColor(141, 98, 70), QColor(92, 60, 40));
        noise(p, QColor(255, 228, 200), 1);
    };
    icons["calming_rain"] = [](QPainter& p) {
        disc(p, QColor(110, 150, 210), QColor(62, 98, 160));
        cloud(p, 24, 26, 1.2);
        drops(p, 32, 60, 4, 11);
    };
    icons["cicadas"] = [](QPainter& p) {
        disc(p, QColor(138, 201, 38), QColor(76, 140, 20));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 150));
        p.drawEllipse(QRectF(26, 36, 22, 40));
        p.drawEllipse(QRectF(52, 36, 22, 40));
        // The body comes after the wings and covers the inner 6 units of each, joining the three
        // shapes.
        p.setBrush(QColor(60, 50, 30));
        p.drawEllipse(QRectF(42, 30, 16, 44));
        p.setBrush(kWhite);
        p.drawEllipse(QPointF(45, 34), 2.5, 2.5);
        p.drawEllipse(QPointF(55, 34), 2.5, 2.5);
    };
    icons["cinematic"] = [](QPainter& p) {
        disc(p, QColor(60, 60, 72), QColor(24, 24, 32));
        p.setPen(Qt::NoPen);
        p.setBrush(kWhite);
        p.drawRoundedRect(QRectF(24, 44, 52, 32), 4, 4);
        p.save();
        // The origin moves to the board's top left corner so that the bar turns about that point
        // like a hinge. A negative angle turns counter-clockwise and lifts the right end;
        // restore() then lets the triangle be drawn upright.
        p.translate(24, 44);
        p.rotate(-16);
        p.drawRoundedRect(QRectF(0, -12, 52, 10), 2, 2);
        p.setBrush(QColor(40, 40, 48));
        for (int i = 0; i < 4; ++i)
            p.drawRect(QRectF(6 + i * 12, -12, 6, 10));
        p.restore();
        p.setBrush(QColor(239, 118, 122));
        QPolygonF play;
        play << QPointF(44, 52) << QPointF(58, 60) << QPointF(44, 68);
        p.drawPolygon(play);
    };
    icons["fireplace"] = [](QPainter& p) {
        disc(p, QColor(239, 118, 72), QColor(170, 60, 40));
        flame(p);
    };
    icons["forest_birds"] = [](QPainter& p) {
        disc(p, QColor(30, 185, 128), QColor(16, 120, 84));
        tree(p, 34, 80, 1.0);
        tree(p, 62, 80, 1.2);
        bird(p, 40, 30, 1.0);
        bird(p, 60, 24, 0.8);
    };
    icons["forest_wind_birds"] = [](QPainter& p) {
        disc(p, QColor(46, 160, 120), QColor(20, 100, 80));
        tree(p, 64, 82, 1.2);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kSoft, 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(20, 52), QPointF(46, 52));
        // drawArc takes sixteenths of a degree, counter-clockwise. From -90 it starts at the
        // bottom of its box, (46, 52), exactly where the line above ends, and curls up through the
        // right to the top.
        p.drawArc(QRectF(40, 44, 12, 8), -90 * 16, 180 * 16);
        p.drawLine(QPointF(24, 62), QPointF(42, 62));
        bird(p, 34, 32, 1.0);
    };
    icons["frogs_at_night"] = [](QPainter& p) {
        disc(p, QColor(40, 60, 110), QColor(16, 26, 60));
        moon(p, 70, 28, 9);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(110, 200, 90));
        p.drawEllipse(QRectF(26, 50, 48, 30));
        p.drawEllipse(QRectF(28, 42, 16, 16));
        p.drawEllipse(QRectF(56, 42, 16, 16));
        // White and pupil share the centres of the two green bumps, (36, 50) and (64, 50), and are
        // layered over them in that order.
        p.setBrush(kWhite);
        p.drawEllipse(QPointF(36, 50), 4.5, 4.5);
        p.drawEllipse(QPointF(64, 50), 4.5, 4.5);
        p.setBrush(QColor(20, 30, 20));
        p.drawEllipse(QPointF(36, 50), 2, 2);
        p.drawEllipse(QPointF(64, 50), 2, 2);
    };
    icons["gamma_waves_rain"] = [](QPainter& p) {
        disc(p, QColor(156, 107, 255), QColor(96, 60, 200));
        sine(p, 40, 9, 3);
        drops(p, 30, 58, 4, 12);
    };
    icons["grey_noise"] = [](QPainter& p) {
        disc(p, QColor(150, 156, 168), QColor(96, 102, 114));
        noise(p, kWhite, 2);
    };
    icons["lofi_rain"] = [](QPainter& p) {
        disc(p, QColor(255, 122, 195), QColor(180, 70, 150));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kWhite, 5, Qt::SolidLine, Qt::RoundCap));
        // The upper half of a circle about (50, 48). Its ends at x 28 and 72 are then hidden by
        // the two ear pieces, which start at y 46.
        p.drawArc(QRectF(28, 26, 44, 44), 0, 180 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(kWhite);
        p.drawRoundedRect(QRectF(23, 46, 12, 20), 4, 4);
        p.drawRoundedRect(QRectF(65, 46, 12, 20), 4, 4);
        drops(p, 42, 66, 2, 12);
    };
    icons["mystery_sound"] = [](QPainter& p) {
        disc(p, QColor(80, 60, 140), QColor(36, 24, 80));
        label(p, QStringLiteral("?"), QRectF(0, 10, 100, 80), 56);
    };
    icons["ocean_waves"] = [](QPainter& p) {
        disc(p, QColor(50, 150, 230), QColor(20, 80, 170));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 220, 120));
        p.drawEllipse(QPointF(64, 32), 9, 9);
        waves(p, 52, 3, 5);
    };
    icons["pink_noise"] = [](QPainter& p) {
        disc(p, QColor(255, 150, 190), QColor(220, 90, 140));
        noise(p, kWhite, 3);
    };
    icons["rain_and_birds"] = [](QPainter& p) {
        disc(p, QColor(90, 170, 200), QColor(40, 110, 150));
        cloud(p, 18, 24, 1.0);
        drops(p, 24, 54, 3, 10);
        bird(p, 66, 58, 1.1);
        bird(p, 72, 40, 0.8);
    };
    icons["river"] = [](QPainter& p) {
        disc(p, QColor(30, 185, 128), QColor(20, 120, 90));
        // The outline goes up the left bank and down the right one, 12 units apart at the far end
        // and 28 at the near end.
        QPainterPath bank;
        bank.moveTo(30, 96);
        bank.cubicTo(26, 70, 70, 56, 52, 30);
        bank.lineTo(64, 30);
        bank.cubicTo(84, 58, 44, 72, 58, 96);
        bank.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(120, 200, 255));
        p.drawPath(bank);
        tree(p, 28, 52, 0.7);
        tree(p, 76, 76, 0.7);
    };
    icons["thunder"] = [](QPainter& p) {
        disc(p, QColor(88, 90, 120), QColor(40, 42, 66));
        cloud(p, 22, 22, 1.3, QColor(210, 215, 230));
        // The bolt starts at y 52, just above the cloud's lower edge at 22 + 31.2 = 53.2, and is
        // painted over it, so no gap opens between them.
        bolt(p, 48, 52, 1.0);
    };
    icons["thunder_rain"] = [](QPainter& p) {
        disc(p, QColor(70, 90, 140), QColor(30, 40, 80));
        cloud(p, 22, 20, 1.3, QColor(210, 215, 230));
        bolt(p, 52, 50, 0.9);
        drops(p, 28, 56, 2, 10);
        drops(p, 68, 58, 1);
    };
    icons["train_journey"] = [](QPainter& p) {
        disc(p, QColor(255, 161, 74), QColor(210, 100, 40));
        p.setPen(Qt::NoPen);
        p.setBrush(kWhite);
        p.drawRoundedRect(QRectF(28, 26, 44, 42), 8, 8);
        p.setBrush(QColor(94, 139, 255));
        p.drawRoundedRect(QRectF(33, 32, 34, 14), 3, 3);
        p.setBrush(QColor(255, 209, 102));
        p.drawEllipse(QPointF(38, 58), 4, 4);
        p.drawEllipse(QPointF(62, 58), 4, 4);
        p.setPen(QPen(kWhite, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(34, 70), QPointF(28, 80));
        p.drawLine(QPointF(66, 70), QPointF(72, 80));
        p.drawLine(QPointF(24, 80), QPointF(76, 80));
    };
    icons["water_runoff"] = [](QPainter& p) {
        disc(p, QColor(70, 170, 230), QColor(30, 100, 180));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 200));
        p.drawRect(QRectF(20, 24, 34, 8));
        drops(p, 48, 36, 1);
        drops(p, 52, 50, 1);
        waves(p, 70, 2, 3);
    };
    icons["white_noise"] = [](QPainter& p) {
        disc(p, QColor(214, 220, 230), QColor(160, 168, 182));
        // Dark dots here, unlike the other noise pictures: light ones would hardly show on this
        // pale disc.
        noise(p, QColor(60, 66, 80), 4);
    };
    icons["wind"] = [](QPainter& p) {
        disc(p, QColor(120, 200, 230), QColor(60, 140, 190));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kWhite, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(20, 40), QPointF(60, 40));
        // Starts at the bottom of its box, (60, 40), where the line ends, and sweeps 270 degrees
        // up and round to the left. The second gust does the reverse: it starts at the top of its
        // box, (72, 54), and its negative sweep curls downwards.
        p.drawArc(QRectF(52, 28, 16, 12), -90 * 16, 270 * 16);
        p.drawLine(QPointF(26, 54), QPointF(72, 54));
        p.drawArc(QRectF(64, 54, 16, 14), 90 * 16, -270 * 16);
        p.drawLine(QPointF(30, 68), QPointF(52, 68));
    };
    return icons;
}

// ---- The hub's game tile pictures (shown over the tile's tinted square)
void card(QPainter& p, QRectF box, qreal angle, QColor face, bool back)
{
    p.save();
    // The origin moves to the middle of `box` and the rectangle is laid out around it, so the card
    // turns about its own centre and `box` describes its place before turning.
    p.translate(box.center());
    p.rotate(angle);
    const QRectF r(-box.width() / 2, -box.height() / 2, box.width(), box.height());
    p.setPen(QPen(QColor(0, 0, 0, 40), 2));
    p.setBrush(face);
    p.drawRoundedRect(r, 8, 8);
    // A back gets an inner frame 5 units from the edge; a front stays plain for the caller to draw
    // on.
    if (back) {
        p.setPen(QPen(QColor(255, 255, 255, 150), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(5, 5, -5, -5), 5, 5);
    }
    p.restore();
}

void star(QPainter& p, QPointF centre, qreal outer, QColor colour)
{
    QPolygonF shape;
    for (int i = 0; i < 10; ++i) {
        // Ten corners, 36 degrees apart, alternate between the full radius and 0.45 of it.
        // Starting at minus a quarter turn points the first tip straight up.
        const qreal r = i % 2 ? outer * 0.45 : outer;
        const qreal a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        shape << QPointF(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(shape);
}

std::map<QString, Draw> tilePictures()
{
    // No disc is drawn in these, so the canvas around the shapes stays transparent.
    std::map<QString, Draw> pictures;
    pictures["memory_match"] = [](QPainter& p) {
        card(p, QRectF(14, 20, 38, 54), -10, QColor(30, 185, 128), true);
        card(p, QRectF(46, 24, 38, 54), 8, kWhite, false);
        p.save();
        // (65, 51) is the centre of the second card, 46 + 19 and 24 + 27, and 8 is its angle. If
        // that card's box or angle changes, these two lines must follow for the star to stay on
        // it.
        p.translate(65, 51);
        p.rotate(8);
        star(p, QPointF(0, 0), 13, QColor(255, 161, 74));
        p.restore();
    };
    pictures["category_sort"] = [](QPainter& p) {
        const QColor colours[] = {QColor(255, 209, 102), QColor(30, 185, 128), QColor(94, 139, 255),
                                  QColor(156, 107, 255)};
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 4; ++i) {
            p.setBrush(colours[i]);
            // i % 2 is the column and i / 2 the row, 40 units apart, which leaves 4 between
            // squares of 36. For i = 2 the square starts at (12, 52).
            p.drawRoundedRect(QRectF(12 + (i % 2) * 40, 12 + (i / 2) * 40, 36, 36), 8, 8);
            p.setBrush(QColor(255, 255, 255, 200));
            p.drawRoundedRect(QRectF(20 + (i % 2) * 40, 28 + (i / 2) * 40, 20, 4), 2, 2);
        }
    };
    pictures["queens"] = [](QPainter& p) {
        p.setPen(Qt::NoPen);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                // The alternate squares are see-through, forming a board from 14 to 86 in both
                // directions; the opaque crown is painted over it.
                p.setBrush((r + c) % 2 ? QColor(255, 255, 255, 90) : QColor(255, 161, 74, 120));
                p.drawRect(QRectF(14 + c * 18, 14 + r * 18, 18, 18));
            }
        QPolygonF crown;
        crown << QPointF(28, 68) << QPointF(24, 36) << QPointF(38, 50) << QPointF(50, 28)
              << QPointF(62, 50) << QPointF(76, 36) << QPointF(72, 68);
        p.setPen(QPen(QColor(150, 80, 20), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(255, 209, 102));
        p.drawPolygon(crown);
        p.drawRoundedRect(QRectF(27, 68, 46, 9), 3, 3);
    };
    pictures["word_ladder"] = [](QPainter& p) {
        p.setPen(QPen(QColor(94, 139, 255), 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(26, 10), QPointF(26, 90));
        p.drawLine(QPointF(74, 10), QPointF(74, 90));
        const char* words[] = {"C", "O", "L", "D"};
        for (int i = 0; i < 4; ++i) {
            // The rungs start at y 16, 36, 56 and 76 and carry one letter each, so the word reads
            // downwards; the last is set apart in green.
            const qreal y = 16 + i * 20;
            // Needed in each round, because label() leaves its text colour as the pen and the next
            // rung would be outlined with it.
            p.setPen(Qt::NoPen);
            p.setBrush(i == 3 ? QColor(30, 185, 128) : kWhite);
            p.drawRoundedRect(QRectF(32, y, 36, 15), 4, 4);
            label(p, QString::fromLatin1(words[i]), QRectF(32, y, 36, 15), 12,
                  i == 3 ? kWhite : QColor(56, 82, 200));
        }
    };
    pictures["find_country"] = [](QPainter& p) {
        p.setPen(Qt::NoPen);
        // The bright centre sits up and left of the circle's middle at (50, 50), which makes the
        // flat disc look like a lit ball.
        QRadialGradient sea(QPointF(40, 38), 52);
        sea.setColorAt(0, QColor(120, 210, 255));
        sea.setColorAt(1, QColor(30, 120, 200));
        p.setBrush(sea);
        p.drawEllipse(QRectF(12, 12, 76, 76));
        p.setBrush(QColor(30, 185, 128));
        QPainterPath land;
        land.moveTo(28, 30);
        land.cubicTo(40, 20, 52, 30, 48, 42);
        land.cubicTo(44, 52, 34, 50, 30, 60);
        land.cubicTo(22, 52, 20, 38, 28, 30);
        p.drawPath(land);
        QPainterPath other;
        other.moveTo(58, 50);
        other.cubicTo(70, 44, 80, 54, 74, 66);
        other.cubicTo(68, 76, 56, 74, 56, 64);
        other.closeSubpath();
        p.drawPath(other);
        // The pin on the answer.
        p.setBrush(QColor(239, 83, 80));
        QPainterPath pin;
        pin.addEllipse(QRectF(58, 24, 18, 18));
        pin.moveTo(60, 38);
        pin.lineTo(67, 54);
        pin.lineTo(74, 38);
        p.drawPath(pin.simplified());
        p.setBrush(kWhite);
        p.drawEllipse(QPointF(67, 33), 4, 4);
    };
    return pictures;
}

} // namespace

// Returns 2 for a bad call, 1 when the picture cannot be written and 0 on success, so that a build
// step can tell that it failed.
int main(int argc, char** argv)
{
    // Has to exist before any picture is drawn, because label() uses fonts, which Qt provides only
    // with a gui application object.
    QGuiApplication app(argc, argv);
    // Taken from Qt instead of argv: options that Qt handles itself, such as -platform, are
    // already removed and do not count towards the four expected.
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: draw_game_icons <name> <out.png> <size>\n");
        return 2;
    }
    // Text that is not a number becomes 0 and is refused together with the sizes out of range
    // below.
    const int size = args[3].toInt();
    std::map<QString, Draw> all = ambientIcons();
    // merge leaves a name that is already present untouched, so on a clash the background-sound
    // icon would win.
    all.merge(tilePictures());
    const auto found = all.find(args[1]);
    if (found == all.end() || size <= 0 || size > 1024) {
        std::fprintf(stderr, "draw_game_icons: unknown picture or bad size\n");
        return 2;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before anything is drawn with
    // partial opacity.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved, so that drawing is complete
        // by then.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Maps the 100-unit canvas to the requested size: at 256, one unit is 2.56 pixels, and pen
        // widths and text grow with it.
        painter.scale(size / 100.0, size / 100.0);
        found->second(painter);
    }
    // Naming the format keeps the output a PNG whatever extension the given path has.
    if (!image.save(args[2], "PNG")) {
        std::fprintf(stderr, "draw_game_icons: cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
