/*
 * Paints the middle of the focus page and places its play and skip buttons. setState() is the
 * entry point: it stores the session snapshot, updates both buttons, lays them out, starts or
 * stops the frame timer and asks for a repaint. paintEvent() then draws either the ring with the
 * countdown inside it or a clipped scene with the countdown below. Costly layers are kept as
 * pixmaps under a key of their inputs, so a timer frame redraws only what moves. Geometry is not
 * stored: layout and painting both ask squareRect(), which keeps them in agreement.
 */
#include "focus_stage.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <cmath>

#include "focus_page_rules.h"
#include "focus_painters.h"
#include "focus_time.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::focus {

namespace {

// Diameter of the visible disc. The button itself is 96 wide, so (96 - 68) / 2 = 14 px of
// transparent margin surround the disc for its shadow; the layout code subtracts that 14 to
// measure gaps from the disc's edge.
constexpr int kPlaySize = 68;
constexpr int kTimerBlock = 46 + 6 + 14 + 14 + 16; // title, countdown, dots and gaps

// The skip text: secondary colour, no frame.
class SkipButton : public QAbstractButton {
public:
    explicit SkipButton(QWidget* parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    void setColour(const QColor& colour)
    {
        m_colour = colour;
        update();
    }
    QSize sizeHint() const override
    {
        // Must match the font set in paintEvent(), or the text would be measured at one size and
        // drawn at another. The extra 16 px leave 8 on each side.
        QFont f = font();
        f.setPixelSize(13);
        return {QFontMetrics(f).horizontalAdvance(text()) + 16, 24};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QFont f = font();
        f.setPixelSize(13);
        f.setUnderline(underMouse());
        p.setFont(f);
        p.setPen(m_colour);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
    // The underline depends on underMouse(), so entering and leaving both need a repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    QColor m_colour;
};

} // namespace

PlayButton::PlayButton(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("focusPlayButton"));
}

void PlayButton::setState(const QString& phase, bool running, bool shadow)
{
    m_phase = phase;
    m_running = running;
    m_shadow = shadow;
    // The tooltip names what a click will do, not the current state.
    setToolTip(running ? QStringLiteral("Pause") : QStringLiteral("Resume"));
    update();
}

void PlayButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const PhaseColours colours = phaseColours(m_phase);
    const QPointF c = QRectF(rect()).center();
    // Drawn before the disc, which covers its middle. The radius is 34 + 16 = 50, and the fade
    // starts at 0.6 of it, 30 px out, so it begins just under the disc's edge.
    if (m_shadow) {
        QRadialGradient shadow(c + QPointF(0, 6), kPlaySize / 2.0 + 16);
        shadow.setColorAt(0.6, withOpacity(colours.second, 0.45));
        shadow.setColorAt(1, withOpacity(colours.second, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(shadow);
        p.drawEllipse(c + QPointF(0, 6), kPlaySize / 2.0 + 16, kPlaySize / 2.0 + 16);
    }
    const QRectF disc(c.x() - kPlaySize / 2.0, c.y() - kPlaySize / 2.0, kPlaySize, kPlaySize);
    QLinearGradient fill(disc.topLeft(), disc.bottomRight());
    fill.setColorAt(0, colours.first);
    fill.setColorAt(1, colours.second);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(disc);
    p.setFont(iconFont(34));
    p.setPen(QColor::fromRgba(kWhite));
    p.drawText(disc, Qt::AlignCenter,
               iconText(m_running ? QStringView(u"pause") : QStringView(u"play_arrow")));
}

FocusStage::FocusStage(QWidget* parent)
    : QWidget(parent), m_colours(pageColours(PageLook::standard)), m_play(new PlayButton(this)),
      m_skip(new SkipButton(this))
{
    setObjectName(QStringLiteral("focusStage"));
    m_skip->setObjectName(QStringLiteral("focusSkipButton"));
    // Has to run before setState() below, which reads elapsed() to set the start of the scene.
    m_clock.start();
    m_frames.setInterval(16);
    m_frames.setTimerType(Qt::PreciseTimer);
    // A frame marks only the square and 30 px around it as dirty. Changes to the countdown or the
    // buttons come through setState(), which repaints the whole stage.
    connect(&m_frames, &QTimer::timeout, this, [this] { update(squareRect().adjusted(-30, -30, 30, 30)); });
    // Applies the default state once, so that the buttons have their text and geometry before a
    // session supplies anything.
    setState(m_state);
}

void FocusStage::setColours(const PageColours& colours)
{
    m_colours = colours;
    // The member is a plain QAbstractButton because SkipButton is local to this source file. The
    // cast holds as long as the constructor is the one place that creates the button.
    static_cast<SkipButton*>(m_skip)->setColour(colours.secondary);
    m_play->setState(m_state.phase, m_state.running, colours.shadows);
    update();
}

void FocusStage::setState(const StageState& state)
{
    // Read before m_state is overwritten, since it asks whether a break scene was showing under
    // the old state.
    const bool sceneBefore = showsScene() && !isWorkPhase(m_state.phase);
    const bool newBreak = state.phase != m_state.phase || state.breakStyle != m_state.breakStyle;
    m_state = state;
    // A break scene starts from its beginning each time it shows.
    if (newBreak || !sceneBefore)
        m_sceneStartMs = m_clock.elapsed();
    m_play->setState(state.phase, state.running, m_colours.shadows);
    m_skip->setText(skipLabel(state.phase));
    // Comes after the new state and skip text are set: the text decides the skip button's width,
    // and the state decides whether room for a countdown is kept below the square.
    layoutControls();
    updateTimer();
    update();
}

bool FocusStage::showsScene() const
{
    return m_state.anim != FocusAnim::ring;
}

bool FocusStage::needsFrames() const
{
    // The ring's head pulses; a break scene moves. A growth frame changes with the countdown.
    return !showsScene() || !isWorkPhase(m_state.phase);
}

void FocusStage::updateTimer()
{
    if (isVisible() && needsFrames()) {
        // Starting an active QTimer begins its interval again, so frequent setState() calls would
        // keep pushing the next frame back.
        if (!m_frames.isActive())
            m_frames.start();
    } else {
        m_frames.stop();
    }
}

void FocusStage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A state set before the widget was shown left the timer stopped, because isVisible() was
    // still false then.
    updateTimer();
}

void FocusStage::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_frames.stop();
}

int FocusStage::contentHeight(int side) const
{
    const int timer = showsScene() ? 20 + kTimerBlock : 0;
    // The sum mirrors layoutControls(): a 36 px gap, the 96 px button, a 16 px gap and 24 px of
    // skip text, less the button's two 14 px margins. In ring mode a side of 400 gives 544. Change
    // both places together.
    return side + timer + 36 + 96 + 16 + 24 - 28;
}

QRect FocusStage::squareRect() const
{
    // Below a scene the countdown needs its own room.
    const int below = showsScene() ? 20 + kTimerBlock : 0;
    const int side = focusStageSide(QSize(width(), height() - below));
    // A third of the spare height goes above the content and the rest below. With the ring, a
    // height of 700 and a side of 400, 156 px are spare and top is 52. Content taller than the
    // stage starts at 0.
    const int top = std::max(0, (height() - contentHeight(side)) / 3);
    return {(width() - side) / 2, top, side, side};
}

void FocusStage::layoutControls()
{
    const QRect square = squareRect();
    // QRect::bottom() is the last row inside the square, hence the + 1. With top 52 and side 400
    // in ring mode, the button starts at 474 and the skip text at 572, ending at 596, which is 52
    // + 544.
    int y = square.bottom() + 1 + (showsScene() ? 20 + kTimerBlock : 0) + 36 - 14;
    m_play->setGeometry(width() / 2 - 48, y, 96, 96);
    y += 96 - 14 + 16;
    const QSize skip = m_skip->sizeHint();
    m_skip->setGeometry((width() - skip.width()) / 2, y, skip.width(), skip.height());
}

void FocusStage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void FocusStage::paintCountdown(QPainter& p, const QRectF& area, bool inRing)
{
    const PhaseColours colours = phaseColours(m_state.phase);
    QFont title = font();
    title.setPixelSize(11);
    title.setBold(true);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 2.5);
    QFont time = font();
    time.setPixelSize(46);
    time.setWeight(QFont::ExtraLight);
    time.setLetterSpacing(QFont::AbsoluteSpacing, -2);
    const int titleH = 14;
    const int timeH = 48;
    const bool work = isWorkPhase(m_state.phase);
    // The foot holds the dots in a work phase or the phase's name for a break inside the ring; a
    // break below a scene has none. The block is 98 px high with a foot and 68 without, and is
    // centred in the area either way.
    const int footH = work || inRing ? 16 : 0;
    const double total = titleH + 6 + timeH + (footH ? 14 + footH : 0);
    double y = area.center().y() - total / 2;
    p.setFont(title);
    p.setPen(withOpacity(colours.second, 0.85));
    p.drawText(QRectF(area.left(), y, area.width(), titleH), Qt::AlignCenter,
               phaseTitle(m_state.phase));
    y += titleH + 6;
    p.setFont(time);
    p.setPen(m_colours.text);
    p.drawText(QRectF(area.left(), y, area.width(), timeH), Qt::AlignCenter,
               formatTime(m_state.remaining));
    y += timeH + 14;
    if (work) {
        // Centres a row of three 7 px dots, one 10 px dot and three 8 px gaps, 55 px in all. This
        // relies on exactly one of the four dots being the current one.
        double x = area.center().x() - (3 * 7 + 10 + 3 * 8) / 2.0;
        p.setPen(Qt::NoPen);
        for (int dot = 0; dot < 4; ++dot) {
            const DotState state = focusDotState(dot, m_state.completedFocusCount);
            const double w = state == DotState::current ? 10 : 7;
            QColor colour = state == DotState::done      ? withOpacity(colours.second, 0.55)
                            : state == DotState::current ? colours.second
                                                         : withOpacity(m_colours.text, 0.15);
            // The halo goes down first so that the dot lies on top; its radius is 10 against the
            // dot's 5.
            if (state == DotState::current) {
                p.setBrush(withOpacity(colours.second, 0.25));
                p.drawEllipse(QPointF(x + w / 2, y + 8), w, w);
            }
            p.setBrush(colour);
            p.drawEllipse(QPointF(x + w / 2, y + 8), w / 2, w / 2);
            x += w + 8;
        }
    } else if (inRing) {
        QFont label = font();
        label.setPixelSize(12);
        p.setFont(label);
        p.setPen(withOpacity(colours.first, 0.8));
        p.drawText(QRectF(area.left(), y, area.width(), footH), Qt::AlignCenter,
                   phaseLabel(m_state.phase));
    }
}

void FocusStage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRect square = squareRect();
    const PhaseColours colours = phaseColours(m_state.phase);
    const double seconds = double(m_clock.elapsed()) / 1000.0;
    if (!showsScene()) {
        // The track, the arc and the texts change once a second; each frame adds the head.
        const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                                .arg(m_state.phase)
                                .arg(m_state.progress, 0, 'g', 9)
                                .arg(m_state.remaining.count())
                                .arg(m_state.completedFocusCount)
                                .arg(square.width())
                                .arg(m_colours.text.rgba())
                                .arg(devicePixelRatioF());
        // The key has to name what the layer is drawn from. Screen scale and text colour are in
        // it, so moving to another screen or changing the look redraws the layer even when the
        // countdown stands still.
        if (key != m_ringKey) {
            const qreal dpr = devicePixelRatioF();
            // The pixmap is sized in device pixels while its ratio keeps the drawing in logical
            // ones: at a ratio of 2, a 300 px square gets 600 px of real detail.
            QPixmap layer(square.size() * dpr);
            layer.setDevicePixelRatio(dpr);
            layer.fill(Qt::transparent);
            QPainter lp(&layer);
            lp.setRenderHint(QPainter::Antialiasing);
            lp.setRenderHint(QPainter::TextAntialiasing);
            const QRectF local(QPointF(0, 0), QSizeF(square.size()));
            paintRingBase(lp, local, m_state.progress, colours.first, colours.second, 16);
            lp.setFont(font());
            paintCountdown(lp, local, true);
            lp.end();
            m_ringLayer = layer;
            m_ringKey = key;
        }
        p.drawPixmap(square.topLeft(), m_ringLayer);
        // The pulse follows the clock instead of counting frames, so late or dropped frames do not
        // slow it down.
        const double pulse = easeInOut(backAndForth(seconds, 1.8));
        paintRingHead(p, square, m_state.progress, colours.second, pulse, 16);
        return;
    }
    QPainterPath rounded;
    rounded.addRoundedRect(square, 24, 24);
    p.save();
    p.setClipPath(rounded);
    if (isWorkPhase(m_state.phase)) {
        const auto spec = focusAnimSpec(m_state.anim);
        const int frame = spec ? spec->frameIndexFor(m_state.progress) : 0;
        // Packs animation, frame and side into one int: animation 2, frame 45 and side 300 give
        // 2045300. Values stay distinct only while frame and side are below 1000.
        const int key = (int(m_state.anim) * 1000 + frame) * 1000 + square.width();
        if (key != m_frameKey || m_frame.isNull()) {
            const qreal dpr = devicePixelRatioF();
            QPixmap next(square.size() * dpr);
            next.setDevicePixelRatio(dpr);
            next.fill(Qt::transparent);
            QPainter framePainter(&next);
            paintGrowthFrame(framePainter, QRectF(QPointF(0, 0), QSizeF(square.size())),
                             m_state.anim, frame);
            framePainter.end();
            m_frame = next;
            m_frameKey = key;
        }
        p.drawPixmap(square.topLeft(), m_frame);
    } else {
        // The scene gets the time since setState() last restarted it: a clock at 12.5 s and a
        // start of 10000 ms give 2.5 s.
        paintBreakScene(p, square, m_state.breakStyle, colours.first,
                        seconds - double(m_sceneStartMs) / 1000.0, &m_ground);
    }
    // Lifts the rounded clip before the countdown is drawn, as that text lies outside the square
    // and would otherwise be cut away.
    p.restore();
    const QRectF timer(0, square.bottom() + 1 + 20, width(), kTimerBlock);
    paintCountdown(p, timer, false);
}

} // namespace tavora::focus
