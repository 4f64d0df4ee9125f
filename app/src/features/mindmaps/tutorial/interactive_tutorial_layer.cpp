/*
 * Draws a guided tour over a host widget and keeps it in step with a TutorialService. A change
 * signal from the service leads through onServiceChanged to rebuild, which fills in the texts, and
 * then to relayout, which finds the spotlight, places the bubble and cuts the hole in the blocker.
 * Resizes, drags and a new top inset go straight to relayout. A frame timer runs tick, which turns
 * one clock into the phases that the painter and the keycaps draw. The spotlight centre, the
 * placement and the user's drag are shared by these steps, so relayout must have run before tick
 * shows anything new.
 */
#include "interactive_tutorial_layer.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>

#include "mindmap_tutorial_look.h"
#include "src/shared/widgets/icon_font.h"
#include "tutorial_service.h"

namespace tavora::mindmaps {

namespace {

// Pixels used by placeBubble and dragBubble: the gap between circle and bubble, the free room
// needed to go above the circle, the highest top edge when below it, the room kept to the window's
// bottom, the side margin, and the strip a dragged bubble keeps above the bottom edge.
constexpr double kGap = 24;
constexpr double kRoomAbove = 250;
constexpr double kBelowMin = 240;
constexpr double kBottomRoom = 260;
constexpr double kSideMargin = 12;
constexpr double kDragMinBottom = 120;
constexpr int kTailWidth = 28;
constexpr int kTailHeight = 14;
constexpr int kFrameMs = 33;

// Length of one run of each loop in milliseconds; the bounce takes this long one way, so its full
// cycle is twice as long.
constexpr double kPulseMs = 2000;
constexpr double kBounceMs = 700;
constexpr double kKeyMs = 2200;
constexpr double kTapHintMs = 1600;

// A clamp whose upper bound may fall below its lower one in a tiny window: the lower wins.
double clampLow(double v, double lo, double hi)
{
    // std::clamp is undefined when hi is below lo, hence the nested form. For v 204, lo 240, hi
    // 140 the min gives 140 and the max then gives 240.
    return std::max(lo, std::min(v, hi));
}

double easeInOut(double t)
{
    // Cubic ease, symmetric about the middle: 0.25 gives 0.0625, 0.5 gives 0.5 and 0.75 gives
    // 0.9375. Both branches meet at 0.5, so the motion has no jump.
    return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
}

// The Command key is Ctrl off the Mac: the tour's ⌘ reads as the key this platform uses.
QString localKeyName(const QString& key)
{
#ifdef Q_OS_MACOS
    return key;
#else
    return key == QStringLiteral("⌘") ? QStringLiteral("ctrl") : key;
#endif
}

QString localBody(QString body)
{
#ifdef Q_OS_MACOS
    return body;
#else
    // Only the exact pair ⌘K is rewritten; a ⌘ followed by anything else stays in the text. The
    // parameter is a copy, so the service's step keeps its own wording.
    return body.replace(QStringLiteral("⌘K"), QStringLiteral("Ctrl+K"));
#endif
}

// One frame's input for the painter, filled by tick. The centre is in host coordinates, which
// match the painter's own because it covers the host's rect; without a centre nothing is drawn.
// The last three values are phases from 0 to 1.
struct PaintScene {
    std::optional<QPointF> centre;
    double radius = 80;
    bool arrowDown = false;
    bool tapHint = false;
    double pulse = 0;
    double bounce = 0;
    double tap = 0;
};

// Ring, arrow and tap hint; never takes a pointer.
class SpotlightPainter : public QWidget {
public:
    explicit SpotlightPainter(QWidget* parent) : QWidget(parent)
    {
        // The painter covers the whole host and is raised above the blocker, so without this
        // attribute it would catch the clicks meant for the spotlight's hole.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }
    void setScene(const PaintScene& scene)
    {
        m_scene = scene;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_scene.centre)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF c = *m_scene.centre;
        const double r = m_scene.radius;
        const double p = m_scene.pulse;
        QColor ring = tutoriallook::ring();
        // The ring fades as it grows: at p 0 it has alpha 0.65 on the circle itself, at 0.5 alpha
        // 0.325 and 14 pixels further out, and near 1 it is almost invisible, which hides the
        // restart of the loop.
        ring.setAlphaF(std::clamp((1 - p) * 0.65, 0.0, 1.0));
        painter.setPen(QPen(ring, 2.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(c, r + 28 * p, r + 28 * p);

        const double t = easeInOut(m_scene.bounce);
        // The disc is 32 pixels high. Pointing down, its lower edge starts 14 pixels above the
        // circle and eases to 4 pixels from it; pointing up, its upper edge starts 4 pixels below
        // the circle and rises by 10.
        const double top = m_scene.arrowDown ? c.y() - r - 46 + 10 * t : c.y() + r + 4 - 10 * t;
        const QRectF disc(c.x() - 16, top, 32, 32);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tutoriallook::accent());
        painter.drawEllipse(disc);
        painter.setFont(iconFont(24));
        painter.setPen(tutoriallook::onAccent());
        painter.drawText(disc, Qt::AlignCenter,
                         iconText(m_scene.arrowDown ? u"expand_more" : u"expand_less"));

        if (m_scene.tapHint) {
            const TapHint hint = tapHintValues(m_scene.tap);
            if (hint.opacity > 0) {
                painter.save();
                painter.setOpacity(hint.opacity);
                const double size = 48 * hint.scale;
                const QRectF box(c.x() - size / 2, c.y() - size / 2, size, size);
                painter.setBrush(tutoriallook::accent());
                painter.setPen(Qt::NoPen);
                painter.drawEllipse(box);
                // The icon shrinks with its disc: at the smallest scale, 0.4, the disc is 19.2
                // pixels wide and the font size is int(10.4), so 10. The floor of 8 keeps the size
                // valid should the scale ever go lower.
                painter.setFont(iconFont(std::max(8, int(26 * hint.scale))));
                painter.setPen(tutoriallook::onAccent());
                painter.drawText(box, Qt::AlignCenter, iconText(u"touch_app"));
                painter.restore();
            }
        }
    }

private:
    PaintScene m_scene;
};

// The white card with its tail; a pan anywhere on it moves it.
class BubbleCard : public QWidget {
public:
    explicit BubbleCard(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setCursor(Qt::OpenHandCursor);
    }
    std::function<void(QPointF)> onDrag;
    // -1: tail up (above the card), 1: tail down, 0: none.
    void setTail(int tail)
    {
        if (tail == m_tail)
            return;
        m_tail = tail;
        setContentsMargins(0, kTailHeight, 0, kTailHeight);
        update();
    }
    int tail() const { return m_tail; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The face is inset by the tail's height at top and bottom whether or not a tail is drawn,
        // so it keeps its place within the widget when the tail changes sides or goes away.
        const QRectF card = QRectF(rect()).adjusted(0.5, kTailHeight, -0.5, -kTailHeight);
        QPainterPath shape;
        shape.addRoundedRect(card, 16, 16);
        painter.fillPath(shape.translated(0, 3), tutoriallook::bubbleShadow());
        painter.fillPath(shape, tutoriallook::bubble());
        if (m_tail == 0)
            return;
        const double left = width() / 2.0 - kTailWidth / 2.0;
        QPainterPath tail;
        if (m_tail < 0) {
            const double top = card.top() - kTailHeight;
            tail.moveTo(left, top + kTailHeight);
            tail.lineTo(left + kTailWidth / 2.0, top);
            tail.lineTo(left + kTailWidth, top + kTailHeight);
        } else {
            const double top = card.bottom();
            tail.moveTo(left, top);
            tail.lineTo(left + kTailWidth / 2.0, top + kTailHeight);
            tail.lineTo(left + kTailWidth, top);
        }
        tail.closeSubpath();
        painter.fillPath(tail, tutoriallook::bubble());
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // Global coordinates are needed because the drag moves this widget under the pointer;
        // positions local to the card would shift with it and distort the next delta.
        m_last = event->globalPosition();
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        const QPointF now = event->globalPosition();
        if (onDrag)
            onDrag(now - m_last);
        // The last point follows the pointer even when dragBubble has stopped the card at an edge,
        // so the card moves again as soon as the pointer turns back.
        m_last = now;
        event->accept();
    }

private:
    int m_tail = 0;
    QPointF m_last;
};

// The step's key combinations as keycaps that press themselves in a loop.
class KeyDisplay : public QWidget {
public:
    explicit KeyDisplay(QWidget* parent) : QWidget(parent) {}
    void setCombos(QList<QStringList> combos)
    {
        m_combos = std::move(combos);
        // A step without combinations hides the row, and the column layout then gives it no space.
        setVisible(!m_combos.isEmpty());
        updateGeometry();
        update();
    }
    void setPhase(double p)
    {
        // One press value serves all keycaps, so the keys of a combination go down together.
        m_press = keyPressValues(p);
        update();
    }
    QSize sizeHint() const override
    {
        return QSize(kBubbleWidth - 32, m_combos.isEmpty() ? 0 : 48);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        double x = 0;
        const double y = 6;
        for (int c = 0; c < m_combos.size(); ++c) {
            if (c > 0) {
                QFont small = font();
                small.setItalic(true);
                // pointSizeF is -1 for a font sized in pixels; the floor of 6 covers that case as
                // well as very small fonts.
                small.setPointSizeF(std::max(6.0, small.pointSizeF() - 2));
                painter.setFont(small);
                painter.setPen(tutoriallook::quietInk());
                painter.drawText(QRectF(x, y, 24, 32), Qt::AlignCenter, QStringLiteral("or"));
                x += 24 + 6;
            }
            const QStringList& keys = m_combos.at(c);
            for (int k = 0; k < keys.size(); ++k) {
                if (k > 0) {
                    painter.setFont(font());
                    painter.setPen(tutoriallook::quietInk());
                    painter.drawText(QRectF(x, y, 12, 32), Qt::AlignCenter, QStringLiteral("+"));
                    x += 12 + 4;
                }
                // The key is localised before the lookup, so off the Mac ⌘ ends up as the Control
                // cap. Each chip is followed by 4 pixels: after a first chip of width 34 the plus
                // sign starts at 38 and the next chip at 54.
                x += paintChip(painter, keyChipInfo(localKeyName(keys.at(k))), QPointF(x, y)) + 4;
            }
        }
    }

private:
    double paintChip(QPainter& painter, const KeyChipInfo& info, QPointF at)
    {
        const bool captioned = !info.caption.isEmpty();
        QFont symbolFont = font();
        symbolFont.setBold(true);
        symbolFont.setPixelSize(captioned ? 14 : 13);
        const double textWidth = QFontMetricsF(symbolFont).horizontalAdvance(info.symbol);
        const double margin = info.wide ? 10 : 8;
        const double w = std::max(info.wide ? 52.0 : 34.0, textWidth + 2 * margin);
        const double h = 32;
        painter.save();
        // The origin moves to the middle of the cap so that the press scales it about its centre.
        // The returned width is the unscaled one, which keeps neighbouring keys from sliding while
        // a key is pressed.
        painter.translate(at.x() + w / 2, at.y() + h / 2 + m_press.offset);
        painter.scale(m_press.scale, m_press.scale);
        const QRectF cap(-w / 2, -h / 2, w, h);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tutoriallook::keyCapShadow());
        painter.drawRoundedRect(cap.translated(0, 3), 6, 6);
        painter.setPen(QPen(tutoriallook::keyCapEdge(), 1));
        painter.setBrush(tutoriallook::keyCap());
        painter.drawRoundedRect(cap, 6, 6);
        painter.setPen(tutoriallook::ink());
        painter.setFont(symbolFont);
        if (captioned) {
            painter.drawText(cap.adjusted(0, 3, 0, -11), Qt::AlignCenter, info.symbol);
            QFont tiny = font();
            tiny.setPixelSize(7);
            painter.setFont(tiny);
            painter.drawText(cap.adjusted(0, h - 12, 0, -3), Qt::AlignCenter, info.caption);
        } else {
            painter.drawText(cap, Qt::AlignCenter, info.symbol);
        }
        painter.restore();
        return w;
    }

    QList<QStringList> m_combos;
    KeyPress m_press;
};

} // namespace

// ---- Geometry

BubblePlacement placeBubble(QSizeF screen, std::optional<QPointF> centre, double radius,
                            bool bubbleBelow, double height)
{
    const double w = screen.width();
    const double h = screen.height();
    // Without a spotlight the bubble rests at the left margin, 65 percent down: at y 520 in a
    // window 800 high.
    if (!centre)
        return {QPointF(kSideMargin, 0.65 * h), false};
    const double left =
        clampLow(centre->x() - kBubbleWidth / 2, kSideMargin, w - kBubbleWidth - kSideMargin);
    // The room is also the y at which the bubble's lower edge should lie. In a window 800 high, a
    // circle at y 500 with radius 80 leaves 396, so the bubble goes above unless the step asks for
    // below.
    const double room = centre->y() - radius - kGap;
    if (!bubbleBelow && room >= kRoomAbove) {
        // Measured from the window's bottom, so that the lower edge stays fixed whatever the
        // bubble's height. With room 396 of 800, bottom is 404 and the top becomes 396 minus the
        // height. The upper bound keeps the lower edge at y 260 or deeper, which narrows the gap
        // when the room is only 250 to 260.
        const double bottom = clampLow(h - room, 0, h - kBottomRoom);
        return {QPointF(left, h - bottom - height), true};
    }
    // For a circle at y 100 with radius 80 the wanted top is 204, which is raised to 240. In a
    // window 400 high the upper bound is 140, and the lower bound of 240 still wins.
    const double top = clampLow(centre->y() + radius + kGap, kBelowMin, h - kBottomRoom);
    return {QPointF(left, top), false};
}

QPointF dragBubble(QSizeF screen, QPointF start, QPointF delta)
{
    const QPointF moved = start + delta;
    // The full width stays inside the window, but downwards only 120 pixels are kept in view. In a
    // window of 800 by 600 the top left corner can go as far as 510, 480.
    return QPointF(clampLow(moved.x(), 0, screen.width() - kBubbleWidth),
                   clampLow(moved.y(), 0, screen.height() - kDragMinBottom));
}

bool insideSpotlight(QPointF centre, double radius, QPointF point)
{
    // The edge counts as inside: from centre 100, 100 with radius 50 the point 130, 140 is exactly
    // 50 away and passes. The blocker's mask in relayout cuts its own rounded circle, so a change
    // of this rule has to be made there too.
    return std::hypot(point.x() - centre.x(), point.y() - centre.y()) <= radius;
}

KeyChipInfo keyChipInfo(const QString& key)
{
    // Only the comparison uses lower case. A key found in no list comes back upper-cased without a
    // caption, so "k" shows as "K"; the wide form is kept for the caps that show a whole word.
    const QString k = key.toLower();
    const auto is = [&](std::initializer_list<const char16_t*> names) {
        for (const char16_t* n : names)
            if (k == QString::fromUtf16(n))
                return true;
        return false;
    };
    if (is({u"⌘", u"cmd", u"command"}))
        return {QStringLiteral("⌘"), QStringLiteral("Command"), false};
    if (is({u"⇧", u"shift"}))
        return {QStringLiteral("⇧"), QStringLiteral("Shift"), false};
    if (is({u"⌥", u"opt", u"option", u"alt"}))
        return {QStringLiteral("⌥"), QStringLiteral("Option"), false};
    if (is({u"⌃", u"ctrl", u"control"}))
        return {QStringLiteral("⌃"), QStringLiteral("Control"), false};
    if (is({u"esc", u"⎋", u"escape"}))
        return {QStringLiteral("Esc"), QString(), true};
    if (is({u"tab", u"⇥"}))
        return {QStringLiteral("⇥"), QStringLiteral("Tab"), false};
    if (is({u"space"}))
        return {QStringLiteral("Space"), QString(), true};
    if (is({u"enter", u"return", u"↩"}))
        return {QStringLiteral("↩"), QStringLiteral("Return"), false};
    if (is({u"⌫", u"backspace", u"delete"}))
        return {QStringLiteral("⌫"), QStringLiteral("Delete"), false};
    if (is({u"↑", u"up"}))
        return {QStringLiteral("↑"), QString(), false};
    if (is({u"↓", u"down"}))
        return {QStringLiteral("↓"), QString(), false};
    if (is({u"←", u"left"}))
        return {QStringLiteral("←"), QString(), false};
    if (is({u"→", u"right"}))
        return {QStringLiteral("→"), QString(), false};
    return {key.toUpper(), QString(), false};
}

KeyPress keyPressValues(double p)
{
    // The key rests, sinks to scale 0.87 and offset 2.5, springs back past its rest to 1.04 and
    // -1, then settles at 1 and 0. Every piece starts where the one before ended, so a changed
    // limit or end value must be matched in its neighbour. At p 0.575, q is 0.5, giving scale
    // 0.935 and offset 1.25.
    if (p < 0.5)
        return {1, 0};
    if (p < 0.65) {
        const double q = (p - 0.5) / 0.15;
        return {1 - 0.13 * q, 2.5 * q};
    }
    if (p < 0.78) {
        const double q = (p - 0.65) / 0.13;
        return {0.87 + 0.17 * q, 2.5 - 3.5 * q};
    }
    if (p < 0.88) {
        const double q = (p - 0.78) / 0.1;
        return {1.04 - 0.04 * q, q - 1};
    }
    return {1, 0};
}

TapHint tapHintValues(double p)
{
    // Hidden at full size, the hint fades in while shrinking to 0.4, holds there like a finger
    // pressing, then grows back while fading out. It is invisible at both ends of the loop, so the
    // restart does not show. At p 0.29, q is 0.5, giving opacity 0.5 and scale 0.7.
    if (p < 0.2)
        return {0, 1};
    if (p < 0.38) {
        const double q = (p - 0.2) / 0.18;
        return {q, 1 - 0.6 * q};
    }
    if (p < 0.55)
        return {1, 0.4};
    if (p < 0.72) {
        const double q = (p - 0.55) / 0.17;
        return {1 - q, 0.4 + 0.6 * q};
    }
    return {0, 1};
}

// ---- The overlay

InteractiveTutorialLayer::InteractiveTutorialLayer(TutorialService& service, QWidget* host)
    : QObject(host), m_service(service), m_host(host), m_blocker(new QWidget(host)),
      m_painter(new SpotlightPainter(host)), m_bubble(new BubbleCard(host)),
      m_strip(new QWidget(m_bubble)), m_title(new QLabel(m_bubble)), m_body(new QLabel(m_bubble)),
      m_keys(new KeyDisplay(m_bubble)), m_hint(new QLabel(m_bubble)),
      m_next(new QPushButton(m_bubble)), m_counter(new QLabel(host)),
      m_skip(new QPushButton(makeIcon(u"close", tutoriallook::onAccent(), 14),
                             QStringLiteral("Skip"), host)),
      m_frames(new QTimer(this))
{
    m_blocker->setObjectName(QStringLiteral("mindmapTutorialBlocker"));
    m_bubble->setObjectName(QStringLiteral("mindmapTutorialBubble"));
    m_bubble->setFixedWidth(int(kBubbleWidth));
    auto* handle = new QWidget(m_bubble);
    handle->setFixedSize(36, 4);
    tutoriallook::styleHandle(handle);
    m_strip->setFixedHeight(3);
    tutoriallook::styleStrip(m_strip);
    for (QLabel* label : {m_title, m_body, m_hint, m_counter})
        label->setTextFormat(Qt::PlainText); // step texts are never markup
    m_title->setWordWrap(true);
    m_body->setWordWrap(true);
    tutoriallook::styleBubbleTitle(m_title);
    tutoriallook::styleBubbleBody(m_body);
    QFont italic = m_hint->font();
    italic.setItalic(true);
    m_hint->setFont(italic);
    m_next->setCursor(Qt::PointingHandCursor);
    tutoriallook::styleChip(m_counter);
    tutoriallook::styleChip(m_skip);
    m_skip->setCursor(Qt::PointingHandCursor);

    auto* column = new QVBoxLayout(m_bubble);
    // The tail's height is added at top and bottom to keep the contents on the face that
    // BubbleCard paints with the same inset; change the two together.
    column->setContentsMargins(16, kTailHeight + 8, 16, kTailHeight + 12);
    column->setSpacing(8);
    column->addWidget(handle, 0, Qt::AlignHCenter);
    column->addWidget(m_strip);
    column->addWidget(m_title);
    column->addWidget(m_body);
    column->addWidget(m_keys);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_hint);
    // The stretch pushes the hint and the Next button to opposite ends; the layout direction set
    // in rebuild swaps them for right-to-left tours.
    bottom->addStretch(1);
    bottom->addWidget(m_next);
    column->addLayout(bottom);
    static_cast<BubbleCard*>(m_bubble)->onDrag = [this](QPointF delta) { dragBubbleBy(delta); };

    connect(m_next, &QPushButton::clicked, this, [this] {
        // With three steps, index 2 ends the tour. An empty list compares against -1 and ends it
        // as well.
        if (m_service.stepIndex() >= m_service.steps().size() - 1)
            m_service.end();
        else
            m_service.advance();
    });
    connect(m_skip, &QPushButton::clicked, this, [this] { m_service.end(); });
    connect(&m_service, &TutorialService::changed, this,
            &InteractiveTutorialLayer::onServiceChanged);
    connect(m_frames, &QTimer::timeout, this, &InteractiveTutorialLayer::tick);
    m_frames->setInterval(kFrameMs);
    host->installEventFilter(this);
    // Takes over the service's present state, so a tour that is already running appears without
    // waiting for the next signal.
    onServiceChanged();
}

InteractiveTutorialLayer::~InteractiveTutorialLayer()
{
    // The overlay's widgets are children of the host, not of this object, so a layer that goes
    // first must remove them. If the host is being destroyed, the QPointer is already null and the
    // host deletes its children itself. The bubble takes its labels and buttons with it.
    if (m_host) {
        m_host->removeEventFilter(this);
        for (QWidget* w : {m_blocker, m_painter, m_bubble, static_cast<QWidget*>(m_counter),
                           static_cast<QWidget*>(m_skip)})
            w->deleteLater();
    }
}

bool InteractiveTutorialLayer::isShown() const
{
    // Also false while the host is hidden, even if a tour is running, since isVisible depends on
    // the parents.
    return m_bubble->isVisible();
}

void InteractiveTutorialLayer::onServiceChanged()
{
    if (m_service.stepIndex() != m_lastIndex) {
        m_lastIndex = m_service.stepIndex();
        // A drag belongs to one step: the next step gets a computed place again, while other
        // changes within the same step leave the bubble where the user put it.
        m_drag.reset();
    }
    rebuild();
}

void InteractiveTutorialLayer::rebuild()
{
    const InteractiveTutorialStep* step = m_service.currentStep();
    const bool shown = step && m_host;
    // The blocker is shown here along with the rest; relayout, further down, hides it again when
    // there is no spotlight.
    for (QWidget* w : {m_blocker, m_painter, m_bubble, static_cast<QWidget*>(m_counter),
                       static_cast<QWidget*>(m_skip)})
        w->setVisible(shown);
    if (!shown) {
        m_frames->stop();
        m_centre.reset();
        return;
    }
    // The clock starts only together with the timer, so moving to the next step does not make the
    // running loops jump back.
    if (!m_frames->isActive()) {
        m_clock.start();
        m_frames->start();
    }
    const int total = int(m_service.steps().size());
    const bool last = m_service.stepIndex() >= total - 1;
    m_bubble->setLayoutDirection(m_service.isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    m_title->setText(step->title);
    m_body->setText(localBody(step->body));
    static_cast<KeyDisplay*>(m_keys)->setCombos(step->keyCombos.value_or(QList<QStringList>{}));
    m_next->setText(last ? QStringLiteral("Done 🎉") : QStringLiteral("Next →"));
    tutoriallook::styleNext(m_next, step->awaitedAction.has_value());
    m_counter->setText(QStringLiteral("%1 / %2").arg(m_service.stepIndex() + 1).arg(total));
    relayout();
    // Must follow relayout, because the queued pass reads the centre found there.
    locateAfterFrame();
}

void InteractiveTutorialLayer::relayout()
{
    const InteractiveTutorialStep* step = m_service.currentStep();
    if (!step || !m_host)
        return;
    QWidget* window = m_host->window();
    const QSizeF screen = m_host->size();
    m_centre.reset();
    m_radius = step->spotlightStyle == SpotlightStyle::key ? kKeySpotlightRadius
                                                           : m_service.spotlightRadius();
    // The button counts only when it is visible and in the host's own window, since mapTo needs an
    // ancestor of the button. Otherwise the centre stays unset and the step runs without a
    // spotlight.
    if (step->spotlightStyle == SpotlightStyle::key) {
        QWidget* button = m_service.paletteButton();
        if (button && button->isVisible() && button->window() == window)
            m_centre =
                m_host->mapFrom(window, QPointF(button->mapTo(window, button->rect().center())));
    } else if (step->spotlightStyle == SpotlightStyle::circle &&
               !m_service.spotlightPosition().isNull()) {
        // Service positions are in window coordinates and are mapped to the host's; the point 0, 0
        // stands for no position yet.
        m_centre = m_host->mapFrom(window, m_service.spotlightPosition());
    }

    // Wrapped texts need their height at the card's width; the plain size hint is too short.
    const auto bubbleHeight = [this] {
        QLayout* layout = m_bubble->layout();
        const int wrapped = layout->hasHeightForWidth()
                                ? layout->totalHeightForWidth(int(kBubbleWidth))
                                : 0;
        return double(std::max(m_bubble->sizeHint().height(), wrapped));
    };
    double height = bubbleHeight();
    m_placement = placeBubble(screen, m_centre, m_radius, step->bubbleBelow, height);
    // The drag overrides only the position used. The computed placement is still stored, so
    // readers of its above flag must check the drag too, as the tail, the hint and tick do.
    const QPointF topLeft = m_drag.value_or(m_placement.topLeft);
    auto* card = static_cast<BubbleCard*>(m_bubble);
    card->setTail(!m_centre || m_drag ? 0 : (m_placement.above ? 1 : -1));
    // Without a spotlight: "Do it!" for a step that waits; with one, the way to the target.
    if (m_centre) {
        // The same condition as arrowDown in tick, so the hint and the bouncing arrow agree; with
        // a dragged bubble both point up.
        const bool down = m_placement.above && !m_drag;
        m_hint->setFont(iconFont(18));
        m_hint->setText(iconText(down ? u"arrow_downward" : u"arrow_upward"));
        m_hint->setVisible(true);
    } else {
        // The label may still carry the icon font from a step with a spotlight, so the text font
        // is set again.
        QFont italic = m_bubble->font();
        italic.setItalic(true);
        m_hint->setFont(italic);
        m_hint->setText(step->awaitedAction ? QStringLiteral("Do it! ☝️") : QString());
        m_hint->setVisible(step->awaitedAction.has_value());
    }
    height = bubbleHeight(); // the hint may have changed it
    m_bubble->setGeometry(QRect(topLeft.toPoint(), QSize(int(kBubbleWidth), int(height))));

    m_counter->adjustSize();
    m_counter->move(16, m_topInset + 14);
    // The size has to be settled before the move, because the x position counts back from the
    // right edge by the button's width.
    m_skip->adjustSize();
    m_skip->move(m_host->width() - 16 - m_skip->width(), m_topInset + 10);

    m_painter->setGeometry(m_host->rect());
    m_blocker->setGeometry(m_host->rect());
    // With a spotlight everything but its circle is swallowed; without one nothing is.
    if (m_centre) {
        QRegion all(m_host->rect());
        const QRect hole(QPoint(int(std::lround(m_centre->x() - m_radius)),
                                int(std::lround(m_centre->y() - m_radius))),
                         QSize(int(std::lround(2 * m_radius)), int(std::lround(2 * m_radius))));
        // A mask also limits where a widget receives the mouse, so a press in the hole goes to
        // what lies beneath. A centre of 300, 200 with radius 80 cuts a circle in the square at
        // 220, 120 with sides of 160.
        m_blocker->setMask(all.subtracted(QRegion(hole, QRegion::Ellipse)));
        m_blocker->show();
    } else {
        m_blocker->hide();
    }
    // Each raise puts its widget on top, so the order counts: the blocker lowest, then the
    // drawing, then the bubble, counter and Skip, which must lie above the blocker to be
    // clickable.
    m_blocker->raise();
    m_painter->raise();
    m_bubble->raise();
    m_counter->raise();
    m_skip->raise();
    // Hands the new centre to the painter at once instead of leaving the old one until the next
    // frame.
    tick();
}

void InteractiveTutorialLayer::locateAfterFrame()
{
    // Several rebuilds before the event loop runs again share one pass.
    if (m_locateQueued)
        return;
    m_locateQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the reports below, so a rebuild set off by one of them can queue another
        // pass. The step is read afresh because it may have changed since the call was queued.
        m_locateQueued = false;
        const InteractiveTutorialStep* step = m_service.currentStep();
        if (!step || !m_host)
            return;
        if (step->spotlightStyle == SpotlightStyle::key && m_centre) {
            QWidget* window = m_host->window();
            // The centre is held in host coordinates and goes back to the service in window
            // coordinates, the reverse of the mapping in relayout.
            m_service.reportPosition(m_host->mapTo(window, *m_centre), kKeySpotlightRadius);
        } else if (step->spotlightStyle == SpotlightStyle::circle &&
                   m_service.spotlightPosition().isNull() && m_service.nodeLocator()) {
            // The root node is looked up only while the service has no position. A missing or null
            // point is not reported, and the step then stays without a spotlight.
            const std::optional<QPointF> root = m_service.nodeLocator()(QStringLiteral("root"));
            if (root && !root->isNull())
                m_service.reportPosition(*root);
        }
    });
}

void InteractiveTutorialLayer::tick()
{
    const InteractiveTutorialStep* step = m_service.currentStep();
    if (!step)
        return;
    const double ms = double(m_clock.isValid() ? m_clock.elapsed() : 0);
    // Runs from 0 to 2 and is folded back below: at 350 ms it is 0.5, and at 1050 ms it is 1.5,
    // which becomes 0.5 on the way back.
    const double bounceCycle = std::fmod(ms, 2 * kBounceMs) / kBounceMs; // forward and back
    PaintScene scene;
    scene.centre = m_centre;
    scene.radius = m_radius;
    scene.arrowDown = m_placement.above && !m_drag;
    scene.tapHint = step->awaitedAction.has_value();
    scene.pulse = std::fmod(ms, kPulseMs) / kPulseMs;
    scene.bounce = bounceCycle <= 1 ? bounceCycle : 2 - bounceCycle;
    scene.tap = std::fmod(ms, kTapHintMs) / kTapHintMs;
    static_cast<SpotlightPainter*>(m_painter)->setScene(scene);
    static_cast<KeyDisplay*>(m_keys)->setPhase(std::fmod(ms, kKeyMs) / kKeyMs);
}

void InteractiveTutorialLayer::setTopInset(int inset)
{
    if (inset == m_topInset)
        return;
    // A negative inset counts as 0. Without a running step relayout returns early, and the stored
    // value is used when the next one is laid out.
    m_topInset = std::max(0, inset);
    relayout();
}

void InteractiveTutorialLayer::dragBubbleBy(QPointF delta)
{
    if (!m_host)
        return;
    // The first move starts from the bubble's place on screen, later ones from the stored point,
    // which keeps the fractions that the widget's whole-pixel position would lose.
    const QPointF start = m_drag.value_or(QPointF(m_bubble->pos()));
    m_drag = dragBubble(m_host->size(), start, delta);
    relayout();
}

bool InteractiveTutorialLayer::eventFilter(QObject* watched, QEvent* event)
{
    // After the host has handled the event, so the overlay stays above what it raised.
    if (watched == m_host && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        QMetaObject::invokeMethod(this, &InteractiveTutorialLayer::relayout, Qt::QueuedConnection);
    // The filter only watches; the host still receives the event.
    return QObject::eventFilter(watched, event);
}

} // namespace tavora::mindmaps
