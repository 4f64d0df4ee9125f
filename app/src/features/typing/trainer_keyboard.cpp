/*
 * Draws the on-screen keyboard, a pair of hands, an error heat map and its legend. The keyboard
 * and the heat map share one geometry: the widget's width gives a unit, the unit gives key sizes,
 * and one walk over the layout's rows yields the rectangles, which the keyboard also uses for
 * clicks and partial repaints. A new target or a tap changes the keyboard's state first and then
 * calls restyle(), which compares it with what is shown and starts fades that tick() carries on
 * through the clock. The hands run on their own looping animation instead.
 */
#include "trainer_keyboard.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <algorithm>
#include <utility>

#include "model/physical_keys.h"
#include "src/core/clock.h"
#include "src/shared/widgets/theme.h"

namespace tavora::typing {

using namespace trainerlook;

namespace {

constexpr double kMargin = 2;
constexpr double kGap = 4;

// Height follows the unit within 34 to 58 pixels: a keyboard 760 wide has a unit of 46.4 and keys
// 53.36 high. The lower bound holds even at unit 0.
double keyHeight(double unit)
{
    return std::clamp(1.15 * unit, 34.0, 58.0);
}

double cellHeight(double unit)
{
    return std::clamp(1.1 * unit, 26.0, 46.0);
}

// Rows of keys placed centred in `width`, `height` each with 2 above and below.
template <typename Out>
void placeRows(const KeyboardLayout& layout, double width, double height, Out&& out)
{
    // A key takes its width plus 2 pixels either side, so a key of width 2 at unit 46.4 covers
    // 96.8 + 4 = 100.8, as much as two single keys of 50.4. That keeps the rows' columns in line.
    const double unit = keyboardUnit(width);
    double y = 0;
    for (const KeyRow& row : layout.rows()) {
        double rowWidth = 0;
        for (const KeyCap& key : row)
            rowWidth += keyWidthFor(unit, key.width) + 2 * kMargin;
        double x = std::max(0.0, (width - rowWidth) / 2);
        y += 2;
        for (const KeyCap& key : row) {
            const double w = keyWidthFor(unit, key.width);
            out(key, QRectF(x + kMargin, y, w, height));
            x += w + 2 * kMargin;
        }
        // Each row takes height + 4, the figure both heightForWidth() methods count with, so they
        // have to change together.
        y += height + 2;
    }
}

// Drops both alphas: the result is opaque. mixAlpha() is for colours where an end is see-through,
// such as a key's resting edge.
QColor mix(const QColor& a, const QColor& b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t,
                            a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, 1.0);
}

QColor mixAlpha(const QColor& a, const QColor& b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t,
                            a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t,
                            a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

QFont sized(const QWidget* w, double points, QFont::Weight weight = QFont::Normal)
{
    QFont f = w->font();
    f.setPointSizeF(points);
    f.setWeight(weight);
    return f;
}

} // namespace

// Fifteen single keys with their side margins come to 15 * unit + 60, so taking off 64 leaves 4
// pixels spare. At 760 this gives 696 / 15 = 46.4.
double keyboardUnit(double width)
{
    // Below 64 pixels the keys would get negative sizes: they shrink to nothing instead.
    return std::max(0.0, (width - 64.0) / 15.0);
}

// A wide key also covers the gaps it spans: width 1.5 at unit 40 gives 60 + 2 = 62. Below width 1
// the gap term is negative, hence the floor at 0.
double keyWidthFor(double unit, double keyWidth)
{
    return std::max(0.0, unit * keyWidth + (keyWidth - 1) * kGap);
}

// Steps down half a point at a time to 6 at the smallest, so the text can still be too wide and
// the caller has to cut it. The font must be sized in points: pointSizeF() is -1 for one sized in
// pixels, and the loop would not start.
QFont fitCaption(QFont font, const QString& text, double width)
{
    constexpr double kSmallest = 6;
    while (font.pointSizeF() > kSmallest && QFontMetricsF(font).horizontalAdvance(text) > width)
        font.setPointSizeF(std::max(kSmallest, font.pointSizeF() - 0.5));
    return font;
}

QColor fingerColor(Finger finger)
{
    switch (finger) {
    case Finger::pinky: return QColor(kFingerPinky);
    case Finger::ring: return QColor(kFingerRing);
    case Finger::middle: return QColor(kFingerMiddle);
    case Finger::indexFinger: return QColor(kFingerIndex);
    case Finger::thumb: return QColor(kFingerThumb);
    }
    return QColor(kNoFinger);
}

// ---- VirtualKeyboard

VirtualKeyboard::VirtualKeyboard(const KeyboardLayout& layout,
                                 std::function<void(const QString&)> onChar,
                                 std::function<void()> onDeadKey, QWidget* parent)
    : QWidget(parent), m_layout(&layout), m_onChar(std::move(onChar)),
      m_onDeadKey(std::move(onDeadKey))
{
    setObjectName(QStringLiteral("typingKeyboard"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMouseTracking(false);
}

void VirtualKeyboard::setLayout(const KeyboardLayout& layout)
{
    // Only the address is kept, so the layout must live as long as it is in use here.
    m_layout = &layout;
    // Another layout's keys start in their final look.
    m_fades.clear();
    m_shownLit.clear();
    m_shownLatched.clear();
    // restyle() adds fades only when it has a clock, so taking the clock away for this one call
    // records the new layout's lit and latched keys at their full level. The lists cleared above
    // make each such key count as changed.
    Clock* clock = std::exchange(m_clock, nullptr);
    restyle();
    m_clock = clock;
    updateGeometry();
    update();
}

void VirtualKeyboard::setTarget(std::optional<KeyTarget> target)
{
    const bool same = target.has_value() == m_target.has_value() &&
                      (!target || (target->key == m_target->key &&
                                   target->shift == m_target->shift &&
                                   target->alt == m_target->alt));
    if (same)
        return;
    m_target = target;
    restyle();
}

void VirtualKeyboard::setClock(Clock* clock)
{
    m_clock = clock;
}

// One latch serves both shift keys, so they light together. A waiting accent marks all of the
// layout's dead keys, as only its character is remembered, not the key tapped.
bool VirtualKeyboard::isLatched(const QString& id) const
{
    return ((id == QLatin1String("shiftLeft") || id == QLatin1String("shiftRight")) &&
            m_shiftLatched) ||
           (id == QLatin1String("altgr") && m_altLatched) ||
           (m_pendingDead && m_layout->deadKeyIds().contains(id));
}

qint64 VirtualKeyboard::nowMicros() const
{
    return m_clock ? m_clock->now().microsecondsSinceEpoch() : 0;
}

double VirtualKeyboard::progress(const Fade& fade) const
{
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(kKeyAnimation);
    return std::clamp(static_cast<double>(nowMicros() - fade.startMicros) /
                          static_cast<double>(span.count()),
                      0.0, 1.0);
}

// A fade wins over the shown list, which already names the end state while the key is still on its
// way. A key fading from 0 to 1 reads 0.25 a quarter of the way through.
double VirtualKeyboard::litLevel(const QString& id) const
{
    const auto fade = m_fades.constFind(id);
    if (fade == m_fades.cend())
        return m_shownLit.contains(id) ? 1.0 : 0.0;
    return fade->litFrom + (fade->litTo - fade->litFrom) * progress(*fade);
}

double VirtualKeyboard::latchLevel(const QString& id) const
{
    const auto fade = m_fades.constFind(id);
    if (fade == m_fades.cend())
        return m_shownLatched.contains(id) ? 1.0 : 0.0;
    return fade->latchFrom + (fade->latchTo - fade->latchFrom) * progress(*fade);
}

// Goes through the new and the old lists together to find keys whose state differs from what is
// shown; without the old ones, a key that must go dark would be missed.
void VirtualKeyboard::restyle()
{
    const QStringList lit = litKeyIds();
    QStringList latched;
    for (const KeyRow& row : m_layout->rows())
        for (const KeyCap& key : row)
            if (isLatched(key.id))
                latched.append(key.id);
    QStringList changed;
    for (const QStringList* ids :
         std::initializer_list<const QStringList*>{&lit, &latched, &m_shownLit, &m_shownLatched})
        for (const QString& id : *ids)
            if (!changed.contains(id) &&
                (lit.contains(id) != m_shownLit.contains(id) ||
                 latched.contains(id) != m_shownLatched.contains(id)))
                changed.append(id);
    if (changed.isEmpty())
        return;
    if (m_clock) {
        const qint64 now = nowMicros();
        // The start levels are read before the shown lists and the old fade are replaced. A key
        // caught at 0.6 while lighting up therefore fades back from 0.6 without a jump. Without a
        // clock no fade is made and the new look shows at once.
        for (const QString& id : changed)
            m_fades.insert(id, Fade{litLevel(id), lit.contains(id) ? 1.0 : 0.0, latchLevel(id),
                                    latched.contains(id) ? 1.0 : 0.0, now});
    }
    m_shownLit = lit;
    m_shownLatched = latched;
    updateKeys(changed);
    // m_ticking keeps a single chain of ticks: a change made while one is pending joins it instead
    // of starting a second.
    if (m_clock && !m_ticking && !m_fades.isEmpty()) {
        m_ticking = true;
        m_clock->schedule(std::chrono::milliseconds(16), this, [this] { tick(); });
    }
}

void VirtualKeyboard::tick()
{
    m_ticking = false;
    // The ids are taken before finished fades are removed, so a key that has just arrived is
    // painted once more in its final look.
    const QStringList ids = m_fades.keys();
    for (auto it = m_fades.begin(); it != m_fades.end();)
        it = progress(*it) >= 1.0 ? m_fades.erase(it) : std::next(it);
    updateKeys(ids);
    if (!m_fades.isEmpty()) {
        m_ticking = true;
        m_clock->schedule(std::chrono::milliseconds(16), this, [this] { tick(); });
    }
}

void VirtualKeyboard::updateKeys(const QStringList& ids)
{
    // Only the keys that change are painted again.
    QRegion dirty;
    // A lit key's glow reaches 3 pixels past its rectangle, so 4 are added; a smaller margin could
    // leave traces of it behind.
    for (const Placed& placed : place(width()))
        if (ids.contains(placed.key->id))
            dirty += placed.rect.adjusted(-4, -4, 4, 4).toAlignedRect();
    if (!dirty.isEmpty())
        update(dirty);
}

void VirtualKeyboard::setColors(const TrainerColors& colors)
{
    m_colors = colors;
    update();
}

// The shift to hold is the one under the other hand: a left-hand key lights the right shift, any
// other key the left. A target without a key lights nothing.
QStringList VirtualKeyboard::litKeyIds() const
{
    QStringList ids;
    if (!m_target || !m_target->key)
        return ids;
    ids.append(m_target->key->id);
    if (m_target->shift)
        ids.append(m_target->key->hand == Hand::left ? QStringLiteral("shiftRight")
                                                     : QStringLiteral("shiftLeft"));
    if (m_target->alt && m_layout->keyById(QStringLiteral("altgr")))
        ids.append(QStringLiteral("altgr"));
    return ids;
}

int VirtualKeyboard::heightForWidth(int width) const
{
    // Rounded up so that the last row isn't cut: five rows at width 760 need 5 * 57.36 = 286.8, so
    // 287 pixels.
    const double h = keyHeight(keyboardUnit(width));
    return static_cast<int>(std::ceil(m_layout->rows().size() * (h + 4)));
}

QSize VirtualKeyboard::sizeHint() const
{
    return {760, heightForWidth(760)};
}

QList<VirtualKeyboard::Placed> VirtualKeyboard::place(double width) const
{
    QList<Placed> out;
    placeRows(*m_layout, width, keyHeight(keyboardUnit(width)),
              [&out](const KeyCap& key, const QRectF& r) { out.append({&key, r}); });
    return out;
}

void VirtualKeyboard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent(kBrand);
    // Narrow keys show their main character only: the shift and AltGr ones would overlap it.
    const bool compact = keyboardUnit(width()) < kCompactUnit;
    for (const Placed& placed : place(width())) {
        const KeyCap& key = *placed.key;
        // At width 64 or less a single key has no width but is still 34 high, and its outline
        // would be drawn as a line.
        if (placed.rect.width() <= 0)
            continue;
        // Each key blends from its plain look to the latched and the lit one as it gets there.
        const double litness = litLevel(key.id);
        // Lit wins over latched: a latched key at litness 0.5 keeps a latchness of 0.5, so its
        // accent tint falls from 18 to 9 percent as the lit colour takes over.
        const double latchness = std::max(latchLevel(key.id), 0.0) * (1.0 - litness);
        const QColor plainEdge = withAlpha(fingerColor(key.finger), 0.55);
        const QColor fill =
            mix(mix(m_colors.surface, accent, 0.18 * latchness), accent, litness);
        const QColor edge = mixAlpha(plainEdge, accent, std::max(latchness, litness));
        const QColor caption = mix(m_colors.ink, Qt::white, litness);
        if (litness > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(accent, 0.4 * litness));
            p.drawRoundedRect(placed.rect.adjusted(-3, -3, 3, 3), 10, 10);
        }
        p.setPen(QPen(edge, 1.2 + 0.8 * litness));
        p.setBrush(fill);
        p.drawRoundedRect(placed.rect, 8, 8);
        p.setPen(caption);
        const QRectF r = placed.rect;
        if (key.isModifier || key.shift.isEmpty() || compact) {
            const bool small = key.isModifier || key.label.size() > 1;
            const QFont font =
                fitCaption(sized(this, small ? 8.5 : 11.5, QFont::DemiBold), key.label, r.width() - 4);
            p.setFont(font);
            p.drawText(r, Qt::AlignCenter,
                       QFontMetricsF(font).elidedText(key.label, Qt::ElideRight, r.width() - 2));
        } else {
            QColor shiftColor = caption;
            shiftColor.setAlphaF(0.7);
            p.setPen(shiftColor);
            p.setFont(sized(this, 8.5));
            p.drawText(QRectF(r.left(), r.top() + 2, r.width(), r.height() / 2 - 1),
                       Qt::AlignHCenter | Qt::AlignBottom, key.shift);
            p.setPen(caption);
            p.setFont(sized(this, 10.5, QFont::DemiBold));
            p.drawText(QRectF(r.left(), r.center().y(), r.width(), r.height() / 2 - 2),
                       Qt::AlignHCenter | Qt::AlignTop, key.label);
            if (!key.alt.isEmpty()) {
                QColor altColor = caption;
                altColor.setAlphaF(0.55);
                p.setPen(altColor);
                p.setFont(sized(this, 7));
                p.drawText(r.adjusted(0, 0, -2, -1), Qt::AlignRight | Qt::AlignBottom, key.alt);
            }
        }
    }
}

void VirtualKeyboard::mousePressEvent(QMouseEvent* event)
{
    for (const Placed& placed : place(width()))
        if (placed.rect.contains(event->position())) {
            tap(placed.key->id);
            return;
        }
    QWidget::mousePressEvent(event);
}

// Latches stand in for held keys. The order of the branches matters: shift and AltGr are matched
// by id before the test that turns other modifiers away, and a dead key tapped with AltGr latched
// falls through to the last branches instead of starting an accent.
void VirtualKeyboard::tap(const QString& keyId)
{
    const KeyCap* key = m_layout->keyById(keyId);
    if (!key)
        return;
    if (keyId == QLatin1String("shiftLeft") || keyId == QLatin1String("shiftRight")) {
        m_shiftLatched = !m_shiftLatched;
    } else if (keyId == QLatin1String("altgr")) {
        m_altLatched = !m_altLatched;
    } else if (m_layout->deadKeyIds().contains(keyId) && !m_altLatched) {
        m_pendingDead = m_shiftLatched && !key->shift.isEmpty() ? key->shift : key->label;
        m_shiftLatched = false;
        if (m_onDeadKey)
            m_onDeadKey();
    } else if (keyId == QLatin1String("space")) {
        // Space drops a waiting accent and sends a plain space instead of composing; latched shift
        // and AltGr stay on.
        m_pendingDead.reset();
        if (m_onChar)
            m_onChar(QStringLiteral(" "));
    } else if (key->isModifier) {
        return;
    } else {
        const QString c = PhysicalKeys::characterOf(*key, m_shiftLatched, m_altLatched);
        if (m_pendingDead && !m_altLatched) {
            // The accent is used up whether or not it combines. If compose() gives nothing, the
            // plain character is sent alone by the code below.
            const std::optional<QString> composed = m_layout->compose(*m_pendingDead, c);
            m_pendingDead.reset();
            if (composed) {
                m_shiftLatched = false;
                if (m_onChar)
                    m_onChar(*composed);
                restyle();
                return;
            }
        }
        // Latches last for one character. characterOf() reads them above, so they can't be cleared
        // sooner, and code run by m_onChar already finds them released.
        m_shiftLatched = false;
        m_altLatched = false;
        if (m_onChar)
            m_onChar(c);
    }
    restyle();
}

// ---- HandsView

namespace {

// Position and length are shares of the hand's area: 0.20 and 0.34 of 150 pixels put the pinky at
// 30, 51 long.
struct FingerGeom {
    Finger finger;
    double x;
    double length;
};
constexpr FingerGeom kLeftHand[] = {{Finger::pinky, 0.20, 0.34},
                                    {Finger::ring, 0.34, 0.42},
                                    {Finger::middle, 0.48, 0.46},
                                    {Finger::indexFinger, 0.62, 0.40}};
// The left hand mirrored: each x is 1 less its counterpart, so 0.20 becomes 0.80. Both tables need
// the same number of entries, since paintHand() picks one with ?: and loops over it as an array.
constexpr FingerGeom kRightHand[] = {{Finger::indexFinger, 0.38, 0.40},
                                     {Finger::middle, 0.52, 0.46},
                                     {Finger::ring, 0.66, 0.42},
                                     {Finger::pinky, 0.80, 0.34}};

} // namespace

HandsView::HandsView(QWidget* parent) : QWidget(parent), m_pulse(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("typingHands"));
    setMinimumHeight(150);
    m_pulse->setStartValue(0.0);
    m_pulse->setEndValue(1.0);
    m_pulse->setDuration(520);
    m_pulse->setEasingCurve(QEasingCurve::InOutQuad);
    // Forward, then back: the direction flips at each end.
    connect(m_pulse, &QVariantAnimation::finished, this, [this] {
        m_pulse->setDirection(m_pulse->direction() == QAbstractAnimation::Forward
                                  ? QAbstractAnimation::Backward
                                  : QAbstractAnimation::Forward);
        // The finished signal comes when an end is reached, not after stop(), so clearing the
        // finger ends the loop.
        if (m_finger)
            m_pulse->start();
    });
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

HandsView::~HandsView() = default;

void HandsView::setFinger(std::optional<FingerId> finger)
{
    if (finger == m_finger)
        return;
    // Going from one finger to another leaves a running pulse alone: the new finger takes over at
    // the same phase.
    m_finger = finger;
    // Only a shown finger moves; idle hands stand still and cost nothing.
    if (m_finger && m_pulse->state() != QAbstractAnimation::Running)
        m_pulse->start();
    else if (!m_finger)
        m_pulse->stop();
    update();
}

void HandsView::setColors(const TrainerColors& colors)
{
    m_colors = colors;
    update();
}

void HandsView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // 324 is two hands of 150 and a gap of 24. In a narrower widget x0 is negative and both outer
    // edges are cut equally.
    const double x0 = (width() - 324) / 2.0;
    paintHand(p, QRectF(x0, 0, 150, 150), Hand::left);
    paintHand(p, QRectF(x0 + 174, 0, 150, 150), Hand::right);
}

void HandsView::paintHand(QPainter& p, const QRectF& area, Hand hand) const
{
    const double w = area.width();
    const double h = area.height();
    const double s = 0.135 * w;
    const double y0 = 0.52 * h;
    const double pulse = m_finger ? m_pulse->currentValue().toDouble() : 0.0;
    const auto& geom = hand == Hand::left ? kLeftHand : kRightHand;
    double minX = 1;
    double maxX = 0;
    for (const FingerGeom& g : geom) {
        minX = std::min(minX, g.x);
        maxX = std::max(maxX, g.x);
    }
    p.save();
    p.translate(area.topLeft());
    const QRectF palm(QPointF(minX * w - 0.7 * s, y0 - 0.4 * s), QPointF(maxX * w + 0.7 * s, 0.96 * h));
    p.setBrush(m_colors.handFill);
    p.setPen(QPen(m_colors.handEdge, 1.4));
    p.drawRoundedRect(palm, 18, 18);

    // Paints from back to front: a halo 4 pixels wider on each side, the body as a thick
    // round-ended line, then the outline. A thick line has no edge pen of its own, so the stroker
    // turns it into a closed shape to outline.
    auto digit = [&](QPointF from, QPointF to, double width, bool active, QColor colour) {
        if (active) {
            p.setPen(QPen(withAlpha(colour, 0.3), width + 8, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(from, to);
        }
        p.setPen(QPen(active ? colour : m_colors.handFill, width, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(from, to);
        QPainterPath path;
        path.moveTo(from);
        path.lineTo(to);
        QPainterPathStroker stroker;
        stroker.setWidth(width);
        stroker.setCapStyle(Qt::RoundCap);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(active ? withAlpha(colour, 0.9) : m_colors.handEdge, 1.2));
        p.drawPath(stroker.createStroke(path));
    };

    // The target's hand is not looked at here, so both thumbs light up and press together; the
    // other fingers must match in hand too.
    const bool thumbActive = m_finger && m_finger->finger == Finger::thumb;
    const double thumbY = 0.66 * h;
    const double tipDown = thumbActive ? 5 * pulse : 0;
    if (hand == Hand::left)
        digit({palm.right() - 0.2 * s, thumbY}, {palm.right() + 0.9 * s, y0 + tipDown}, 1.05 * s,
              thumbActive, fingerColor(Finger::thumb));
    else
        digit({palm.left() + 0.2 * s, thumbY}, {palm.left() - 0.9 * s, y0 + tipDown}, 1.05 * s,
              thumbActive, fingerColor(Finger::thumb));
    for (const FingerGeom& g : geom) {
        const bool active = m_finger && m_finger->hand == hand && m_finger->finger == g.finger;
        // A finger slides down as a whole, by up to 7 pixels, while the thumb moves just its tip,
        // by up to 5.
        const double down = active ? 7 * pulse : 0;
        digit({g.x * w, y0 + down}, {g.x * w, y0 - g.length * h + down}, s, active,
              fingerColor(g.finger));
    }
    p.restore();
}

// ---- KeyboardHeatmap

KeyboardHeatmap::KeyboardHeatmap(const KeyboardLayout& layout,
                                 std::function<std::optional<double>(const QString&)> errorRateOf,
                                 std::function<qint64(const QString&)> pressesOf, QWidget* parent)
    : QWidget(parent), m_layout(layout), m_errorRateOf(std::move(errorRateOf)),
      m_pressesOf(std::move(pressesOf))
{
    setObjectName(QStringLiteral("typingHeatmap"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void KeyboardHeatmap::setColors(const TrainerColors& colors)
{
    m_colors = colors;
    update();
}

// Rates of 0.5 and up get the full mistake colour, so 0.25 lands halfway. A rate that isn't finite
// counts as 0, since clamp would pass a NaN straight on to the colour.
QColor KeyboardHeatmap::heat(double rate)
{
    const double r = std::clamp(std::isfinite(rate) ? rate : 0.0, 0.0, 0.5);
    return mix(QColor(kCorrect), QColor(kMistake), r / 0.5);
}

int KeyboardHeatmap::heightForWidth(int width) const
{
    return static_cast<int>(std::ceil(m_layout.rows().size() * (cellHeight(keyboardUnit(width)) + 4)));
}

QSize KeyboardHeatmap::sizeHint() const
{
    return {700, heightForWidth(700)};
}

void KeyboardHeatmap::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    placeRows(m_layout, width(), cellHeight(keyboardUnit(width())),
              [&](const KeyCap& key, const QRectF& r) {
                  if (r.width() <= 0)
                      return;
                  // Only one-character labels are looked up, and in lower case: a key marked "A"
                  // asks both callbacks for "a". Longer labels keep the empty look.
                  const QString looked = key.label.size() == 1 ? key.label.toLower() : QString();
                  bool hasData = false;
                  QColor fill = m_colors.heatEmpty;
                  QColor caption = m_colors.subtle;
                  if (!key.isModifier && !looked.isEmpty()) {
                      const qint64 n = m_pressesOf ? m_pressesOf(looked) : 0;
                      const std::optional<double> rate =
                          m_errorRateOf ? m_errorRateOf(looked) : std::nullopt;
                      if (n > 0 && rate) {
                          hasData = true;
                          fill = heat(*rate);
                          // Up to 7 presses the colour is fainter, or 1 miss in 2 presses would
                          // stand out as much as 50 in 100.
                          if (n <= 7)
                              fill.setAlphaF(0.55);
                          caption = Qt::white;
                      }
                  }
                  Q_UNUSED(hasData);
                  p.setPen(Qt::NoPen);
                  p.setBrush(fill);
                  p.drawRoundedRect(r, 6, 6);
                  p.setPen(caption);
                  const bool big = !key.isModifier && key.label.size() == 1;
                  p.setFont(sized(this, big ? 9.5 : 7, QFont::DemiBold));
                  p.drawText(r, Qt::AlignCenter, key.label);
              });
}

// ---- HeatLegend

HeatLegend::HeatLegend(QWidget* parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
}

void HeatLegend::setColors(const TrainerColors& colors)
{
    m_colors = colors;
    update();
}

void HeatLegend::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(sized(this, 8.5));
    p.setPen(m_colors.subtle);
    const QFontMetrics fm(p.font());
    // Measured in the painter's font set above, so the bar starts 6 pixels after the word whatever
    // the font's width.
    const int strongW = fm.horizontalAdvance(QStringLiteral("strong"));
    p.drawText(QRect(0, 0, strongW, height()), Qt::AlignVCenter, QStringLiteral("strong"));
    const QRectF bar(strongW + 6, (height() - 8) / 2.0, 80, 8);
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    gradient.setColorAt(0, QColor(kCorrect));
    gradient.setColorAt(0.5, QColor(kLegendMiddle));
    gradient.setColorAt(1, QColor(kMistake));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawRoundedRect(bar, 4, 4);
    p.setPen(m_colors.subtle);
    p.drawText(QRectF(bar.right() + 6, 0, width() - bar.right() - 6, height()), Qt::AlignVCenter,
               QStringLiteral("weak"));
}

} // namespace tavora::typing
