/*
 * Draws a short-lived label card over a host widget. One animation runs from 0 to 1 and stores its
 * progress in m_t; each step asks for a repaint, and paintEvent() derives scale, opacity and rise
 * from that single number. An event filter on the host keeps the stamp at the host's size, and the
 * end of the animation deletes it.
 */
#include "combo_stamp.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "games_look.h"
#include "src/shared/widgets/modal_overlay.h"

namespace tavora::games {

// host must not be null, as its size is read at once. The stamp is its child and is destroyed with
// it.
ComboStamp::ComboStamp(const QString& label, QWidget* host)
    : QWidget(host), m_label(label), m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("comboStamp"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setGeometry(host->rect());
    host->installEventFilter(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(kDurationMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_t = value.toReal();
        update();
    });
    // The stamp deletes itself here, so a pointer from showComboStamp() must not be used past the
    // animation.
    connect(m_animation, &QVariantAnimation::finished, this, &QObject::deleteLater);
    raise();
    show();
    m_animation->start();
}

qreal ComboStamp::scaleAt(qreal t)
{
    if (t < 0.18) {
        // The first 18 % follow a curve that overshoots 1 before settling there, which gives the
        // pop.
        QEasingCurve back(QEasingCurve::BezierSpline);
        back.addCubicBezierSegment({0.175, 0.885}, {0.32, 1.275}, {1, 1});
        return back.valueForProgress(t / 0.18);
    }
    // Starts at 1, where the curve ended, and reaches about 1.1 at t = 1.
    return 1 + (t - 0.18) * 0.12;
}

qreal ComboStamp::opacityAt(qreal t)
{
    // Full until 0.7, then linear: 0.5 at t = 0.85, when riseAt() gives 12 px.
    return t < 0.7 ? 1.0 : std::clamp(1 - (t - 0.7) / 0.3, 0.0, 1.0);
}

qreal ComboStamp::riseAt(qreal t)
{
    return t < 0.7 ? 0.0 : (t - 0.7) / 0.3 * 24;
}

bool ComboStamp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void ComboStamp::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacityAt(m_t));
    QFont font = painter.font();
    font.setPixelSize(30);
    font.setWeight(QFont::Black);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const QSizeF box(metrics.horizontalAdvance(m_label) + 44, metrics.height() + 24);
    // Above the middle: on a host 800 px high the centre starts at 260 px and rises from there.
    const QPointF centre(width() / 2.0, height() / 2.0 - 0.35 * height() / 2.0 - riseAt(m_t));
    painter.translate(centre);
    painter.rotate(-0.12 * 180 / 3.14159265358979);
    // scaleAt(0) is 0, which would make the transform impossible to invert, hence the floor.
    const qreal scale = std::max<qreal>(0.01, scaleAt(m_t));
    painter.scale(scale, scale);
    const QRectF card(-box.width() / 2, -box.height() / 2, box.width(), box.height());
    const QColor orange = gameslook::streak();
    // Three faint outlines, 15, 11 and 7 px wide, overlap most at the card's edge and so form a
    // soft glow.
    for (int i = 3; i >= 1; --i) {
        QColor glow = orange;
        glow.setAlphaF(0.10);
        painter.setPen(QPen(glow, 3 + i * 4));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(card, 16, 16);
    }
    painter.setPen(QPen(orange, 3));
    painter.setBrush(gameslook::white());
    painter.drawRoundedRect(card, 16, 16);
    painter.setPen(orange);
    painter.drawText(card, Qt::AlignCenter, m_label);
}

ComboStamp* showComboStamp(QWidget* context, const QString& label)
{
    if (!context)
        return nullptr;
    QWidget* host = ModalOverlay::overlayHost(context);
    if (!host)
        return nullptr;
    return new ComboStamp(label, host);
}

} // namespace tavora::games
