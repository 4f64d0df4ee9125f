/*
 * Draws an animated scene of glass shards under two frosted panes, rendering each frame whole into
 * an image. A looping animation supplies a time from 0 to 1 and asks for repaints; painting reads
 * that time, renders background, shards and panes in this order, and copies the image to the
 * widget. The shard layout comes from a fixed seed, so the same size and time give the same frame.
 * The animation is paused while the widget is hidden.
 */
#include "crystalline_glass_wallpaper.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVariantAnimation>
#include <QtMath>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "home_look.h"
#include "src/shared/widgets/frosted_panel.h"
#include "src/shared/widgets/seeded_random.h"
#include "src/shared/widgets/theme.h"

namespace tavora::home {

namespace {

constexpr double kTwoPi = 2 * M_PI;

QColor argb(QRgb rgb, double opacity)
{
    return withAlpha(QColor::fromRgba(rgb), opacity);
}

// One frame of the shards, glow, ring and streaks. Made anew for every frame, generator
// included, so the shards keep their layout and only the animation moves them.
class CrystallineGlassPainter {
public:
    explicit CrystallineGlassPainter(double t)
        : m_t(t), m_random(CrystallineGlassWallpaper::kShardSeed)
    {
    }

    bool shouldRepaint(const CrystallineGlassPainter& old) const { return old.m_t != m_t; }

    void paint(QPainter& canvas, QSizeF size)
    {
        const double w = size.width();
        const double h = size.height();
        // The shorter side scales the glow, the ring and the sideways spread of the shards, so
        // they keep their proportions in wide and tall windows.
        const double s = std::min(w, h);
        const CrystallineFrameLayout layout = crystallineFrameLayout(size);
        const bool compact = layout.compact;
        const QPointF c = layout.centre;
        canvas.setRenderHint(QPainter::Antialiasing);

        QRadialGradient glow(c, 0.9 * s);
        glow.setColorAt(0, argb(homelook::kIceGlow, 0.46));
        glow.setColorAt(0.5, argb(homelook::kIceHalo, 0.14));
        glow.setColorAt(1, Qt::transparent);
        canvas.setPen(Qt::NoPen);
        canvas.setBrush(glow);
        canvas.drawEllipse(c, 0.9 * s, 0.9 * s);

        QConicalGradient sweep(c, 0);
        sweep.setColorAt(0, argb(homelook::kIceWhite, 0.06));
        sweep.setColorAt(0.5, argb(homelook::kIceSweep, 0.09));
        sweep.setColorAt(1, argb(homelook::kIceWhite, 0.02));
        canvas.setBrush(Qt::NoBrush);
        canvas.setPen(QPen(QBrush(sweep), 1.2));
        canvas.drawEllipse(c, 0.82 * s, 0.82 * s);

        // These set how far shards lie from the centre. Sideways that is 0.16 to 0.50 of the
        // shorter side when compact and 0.18 to 0.60 otherwise; vertically it is 0.18 to 0.46 of
        // the height, or 0.14 to 0.40 of nine tenths of it.
        const double k1 = compact ? 0.34 : 0.42;
        const double k2 = compact ? 0.16 : 0.18;
        const double hPrime = compact ? h : 0.9 * h;
        const double k3 = compact ? 0.28 : 0.26;
        const double k4 = compact ? 0.18 : 0.14;
        for (int i = 0; i < layout.shardCount; ++i) {
            // The draws are taken in this order; changing it moves every shard.
            const double a = draw() * kTwoPi;
            const double bx = c.x() + (draw() * k1 + k2) * s * std::cos(a);
            const double by = c.y() + std::sin(a) * hPrime * (draw() * k3 + k4);
            const double sw = compact ? 140 + draw() * 140 : 200 + draw() * 260;
            const double sh = compact ? 110 + draw() * 160 : 150 + draw() * 220;
            // Turns the shard by up to 0.45 radians either way from the direction in which it lies
            // from the centre.
            const double baseAngle = a + (draw() - 0.5) * 0.9;
            const double speed = draw() * 0.7 + 0.4;
            const double phase = draw();
            drawShard(canvas, QPointF(bx, by), sw, sh, baseAngle, speed, phase);
        }

        QLinearGradient streak(0, 0, w, 0);
        streak.setColorAt(0, argb(homelook::kIceWhite, 0.22));
        streak.setColorAt(0.5, argb(homelook::kIceStreak, 0.1));
        streak.setColorAt(1, Qt::transparent);
        canvas.setPen(QPen(QBrush(streak), 2.4));
        // At time 0.25 the wave is 22: the first streak's left end sinks by 22 px and its right
        // end by 6.6, while the second streak's left end rises by 4.4.
        const double wave = 22 * std::sin(kTwoPi * m_t);
        canvas.drawLine(QPointF(-60, c.y() - 110 + wave),
                        QPointF(1.1 * w, c.y() - 70 + 0.3 * wave));
        canvas.drawLine(QPointF(-80, c.y() + 210 - 0.2 * wave), QPointF(1.1 * w, c.y() + 130));
    }

private:
    double draw() { return m_random.nextDouble(); }

    void drawShard(QPainter& canvas, QPointF base, double w, double h, double baseAngle,
                   double speed, double phase) const
    {
        // One angle drives the tilt, drift and size of a shard, so they move together. With speed
        // 1 and phase 0, time 0.25 gives a quarter turn: tilt 0.08 radians, drift 4.5 px down,
        // scale exactly 1.
        const double theta = (m_t * speed + phase) * kTwoPi;
        const double angle = baseAngle + 0.08 * std::sin(theta);
        const double cs = std::cos(angle);
        const double sn = std::sin(angle);
        // Turns a point given relative to the shard's base by the current angle and moves it to
        // the base, so the corners below can be written as fractions of width and height.
        auto at = [&](double u, double v) {
            return QPointF(base.x() + u * cs - v * sn, base.y() + u * sn + v * cs);
        };
        QPainterPath outline;
        outline.moveTo(at(-0.5 * w, -0.1 * h));
        outline.lineTo(at(0.5 * w, -0.3 * h));
        outline.lineTo(at(0.7 * w, 0.5 * h));
        outline.lineTo(at(-0.4 * w, 0.6 * h));
        outline.closeSubpath();

        const QRectF box = outline.boundingRect();
        QLinearGradient fill(box.topLeft(), box.bottomRight());
        fill.setColorAt(0, argb(homelook::kIceWhite, 0.3));
        fill.setColorAt(0.5, argb(homelook::kIceFacet, 0.18));
        fill.setColorAt(1, argb(homelook::kIceSweep, 0.06));

        const double k = 1 + 0.05 * std::cos(theta);
        // Without save and restore, the drift and scale of one shard would add to those of the
        // next.
        canvas.save();
        canvas.translate(0, 4.5 * std::sin(theta));
        // The scale, 0.95 to 1.05, works from the canvas origin and not from the shard's middle:
        // at 1.05 a point at x 400 also moves to 420.
        canvas.scale(k, k);
        canvas.setPen(Qt::NoPen);
        canvas.setBrush(fill);
        canvas.drawPath(outline);
        canvas.setBrush(Qt::NoBrush);
        canvas.setPen(QPen(argb(homelook::kIceWhite, 0.4), 1.0));
        canvas.drawPath(outline);
        canvas.restore();
    }

    double m_t;
    SeededRandom m_random;
};

// A tilted pane of frosted glass at a fixed place on the wallpaper.
struct FloatingGlassPanel {
    static constexpr double kRadius = 26;
    static constexpr int kBlur = 18;

    double left;
    double top;
    double width;
    double height;
    double tilt; // degrees

    // Turns about the panel's own centre. QTransform applies the last call first: a point is moved
    // to the origin, rotated, then moved back.
    QTransform turn() const
    {
        const QPointF centre(left + width / 2, top + height / 2);
        QTransform t;
        t.translate(centre.x(), centre.y());
        t.rotate(tilt);
        t.translate(-centre.x(), -centre.y());
        return t;
    }

    QPainterPath shape() const
    {
        QPainterPath path;
        path.addRoundedRect(QRectF(left, top, width, height), kRadius, kRadius);
        return path;
    }

    // The blurred part of `frame` behind the panel and where it goes; only the panel's
    // neighbourhood is blurred, wide enough for the blur to reach in.
    std::pair<QImage, QPoint> blurredBehind(const QImage& frame) const
    {
        // The area is worked out in logical pixels, but copying from the image needs device
        // pixels: at ratio 2 a corner at (60, 50) is read from (120, 100).
        const qreal ratio = frame.devicePixelRatio();
        const QRect bounds(QPoint(), frame.deviceIndependentSize().toSize());
        const QRect around = turn()
                                 .map(shape())
                                 .boundingRect()
                                 .adjusted(-kBlur, -kBlur, kBlur, kBlur)
                                 .toAlignedRect()
                                 .intersected(bounds);
        // A panel wholly outside a small frame has nothing to blur; paint() skips its background
        // when the image is null.
        if (around.isEmpty())
            return {};
        const QRect source(around.topLeft() * ratio, around.size() * ratio);
        QImage behind = blurImage(frame.copy(source), static_cast<int>(kBlur * ratio));
        // Makes the blurred piece draw at its logical size again; without it the piece would
        // appear enlarged on a dense screen.
        behind.setDevicePixelRatio(ratio);
        return {behind, around.topLeft()};
    }

    void paint(QPainter& canvas, const QImage& blurred, QPoint at) const
    {
        canvas.save();
        canvas.setRenderHint(QPainter::Antialiasing);
        if (!blurred.isNull()) {
            // Only the clip is tilted here. The blurred piece was cut upright from the frame, so
            // it has to be drawn before the canvas itself is turned, or it would no longer line up
            // with what lies behind it.
            canvas.setClipPath(turn().map(shape()));
            canvas.drawImage(at, blurred);
            // The outline is centred on the panel's edge, so the clip would cut away its outer
            // half.
            canvas.setClipping(false);
        }
        canvas.setTransform(turn(), true);
        QLinearGradient fill(QPointF(left, top), QPointF(left + width, top + height));
        fill.setColorAt(0, argb(homelook::kIceWhite, 0.13));
        fill.setColorAt(1, argb(homelook::kIceWhite, 0.02));
        canvas.setPen(QPen(argb(homelook::kIceWhite, 0.32), 1.1));
        canvas.setBrush(fill);
        canvas.drawPath(shape());
        canvas.restore();
    }
};

// Places and sizes are in logical pixels from the top left corner and do not scale with the
// window.
constexpr std::array<FloatingGlassPanel, 2> kPanels{{
    {80, 80, 230, 90, -7},
    {430, 48, 190, 72, 6},
}};

} // namespace

// The limit applies to the shorter side: 1280 x 800 is compact, with 9 shards around (640, 384),
// while 1600 x 900 gets 14 around (800, 405).
CrystallineFrameLayout crystallineFrameLayout(QSizeF area)
{
    CrystallineFrameLayout layout;
    const double s = std::min(area.width(), area.height());
    layout.compact = s < 820;
    layout.centre = QPointF(area.width() * 0.5, area.height() * (layout.compact ? 0.48 : 0.45));
    layout.shardCount = layout.compact ? 9 : 14;
    return layout;
}

CrystallineGlassWallpaper::CrystallineGlassWallpaper(QWidget* parent)
    : QWidget(parent), m_controller(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("crystallineGlassWallpaper"));
    // Qt skips clearing the background, which works because the frame's gradient fills the
    // widget's whole area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_controller->setStartValue(0.0);
    m_controller->setEndValue(1.0);
    m_controller->setDuration(kPeriodMs);
    m_controller->setLoopCount(-1);
    // Ticks that bring the value already on screen cause no repaint, and so save rendering a full
    // frame.
    connect(m_controller, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (value.toDouble() != m_paintedValue)
            update();
    });
    m_controller->start();
}

double CrystallineGlassWallpaper::animationValue() const
{
    return m_controller->currentValue().toDouble();
}

QImage CrystallineGlassWallpaper::renderFrame(QSize size, double t, qreal devicePixelRatio)
{
    // 800 x 600 at ratio 1.5 makes a 1200 x 900 image. The ratio must be set before a painter
    // opens, so that drawing code can go on using logical coordinates.
    QImage frame(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(devicePixelRatio);
    {
        // This painter has to end with its block, since each panel opens its own and an image can
        // have only one active painter at a time.
        QPainter canvas(&frame);
        QLinearGradient background(0, 0, size.width(), size.height());
        background.setColorAt(0, QColor::fromRgba(homelook::kNightTop));
        background.setColorAt(1, QColor::fromRgba(homelook::kNightBottom));
        canvas.fillRect(QRect(QPoint(), size), background);
        CrystallineGlassPainter(t).paint(canvas, QSizeF(size));
    }
    // The panels blur the finished shards behind them, so they come last, each over what
    // is drawn so far.
    for (const FloatingGlassPanel& panel : kPanels) {
        const auto [blurred, at] = panel.blurredBehind(frame);
        QPainter canvas(&frame);
        panel.paint(canvas, blurred, at);
    }
    return frame;
}

void CrystallineGlassWallpaper::paintEvent(QPaintEvent*)
{
    // Stored before drawing so that the check in the constructor compares new values with the one
    // this frame shows.
    m_paintedValue = animationValue();
    QPainter painter(this);
    painter.drawImage(0, 0, renderFrame(size(), m_paintedValue, devicePixelRatioF()));
}

void CrystallineGlassWallpaper::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Resuming instead of starting again lets the motion continue from the value at which it was
    // paused.
    if (m_controller->state() == QAbstractAnimation::Paused)
        m_controller->resume();
}

void CrystallineGlassWallpaper::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Nothing to see: no frames until it shows again.
    if (m_controller->state() == QAbstractAnimation::Running)
        m_controller->pause();
}

} // namespace tavora::home
