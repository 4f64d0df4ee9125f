/*
 * Switches between stacked pages by laying a temporary overlay on top that blends pictures of the
 * old and the new page. The real switch happens at once beneath the overlay, which removes itself
 * when its animation ends or is skipped.
 */
#include "src/shared/widgets/cross_fade.h"

#include <QEasingCurve>
#include <QPainter>
#include <QStackedLayout>
#include <QVariantAnimation>

namespace tavora {

SnapshotTransition::SnapshotTransition(QWidget* host, QPixmap from, QPixmap to, TransitionKind kind,
                                       int durationMs, const QRect& area)
    : QWidget(host), m_from(std::move(from)), m_to(std::move(to)), m_kind(kind),
      m_animation(new QVariantAnimation(this))
{
    // Clicks pass through to the new page, which is already in place below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(area.isEmpty() ? host->rect() : area);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    // A duration of zero or less becomes one millisecond, so the animation still runs to its end.
    m_animation->setDuration(std::max(durationMs, 1));
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // Capped at 1.0, which keeps the running animation clear of the 2.0 that finish sets.
        m_progress = std::min(v.toDouble(), 1.0);
        update();
    });
    connect(m_animation, &QVariantAnimation::finished, this, &SnapshotTransition::finish);
    raise();
    show();
    m_animation->start();
}

void SnapshotTransition::finish()
{
    // The animation's end and skipAnimation both lead here; a repeated call must not emit
    // `finished` again.
    if (isFinished())
        return;
    m_progress = 2.0;
    m_animation->stop();
    hide();
    emit finished();
    // Deletion waits for the event loop because this may be running inside a signal of the
    // animation, a child of this widget.
    deleteLater();
}

void SnapshotTransition::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const double t = std::clamp(m_progress, 0.0, 1.0);
    const int w = width();
    switch (m_kind) {
    case TransitionKind::None:
    case TransitionKind::Fade:
        p.setOpacity(1.0 - t);
        p.drawPixmap(0, 0, m_from);
        p.setOpacity(t);
        p.drawPixmap(0, 0, m_to);
        break;
    case TransitionKind::SlideForward: {
        // The new page comes in from the right over the old one, which drifts left a little.
        p.drawPixmap(static_cast<int>(-0.3 * w * t), 0, m_from);
        p.drawPixmap(static_cast<int>(w * (1.0 - t)), 0, m_to);
        break;
    }
    case TransitionKind::SlideBack: {
        // The old page is drawn second because it slides away over the new one. At width 400 and
        // halfway, the new page sits at -60 and the old one at 200.
        p.drawPixmap(static_cast<int>(-0.3 * w * (1.0 - t)), 0, m_to);
        p.drawPixmap(static_cast<int>(w * t), 0, m_from);
        break;
    }
    }
}

CrossFade::CrossFade(QWidget* parent) : QWidget(parent), m_layout(new QStackedLayout(this))
{
    // Without margins a page's coordinates equal this widget's, so one rectangle can serve to grab
    // the page and to place the overlay.
    m_layout->setContentsMargins(0, 0, 0, 0);
}

void CrossFade::addWidget(QWidget* widget)
{
    m_layout->addWidget(widget);
}

QWidget* CrossFade::currentWidget() const
{
    return m_layout->currentWidget();
}

void CrossFade::setCurrentWidget(QWidget* widget)
{
    if (widget == currentWidget())
        return;
    if (m_layout->indexOf(widget) < 0)
        addWidget(widget);
    skipAnimation();
    QWidget* old = currentWidget();
    // Only the part in view fades: a page far taller than the window (a library of thousands
    // of sets) would otherwise be painted whole into two pictures.
    QRect seen = rect();
    QPoint offset;
    // Each ancestor's rectangle is moved into this widget's coordinates and cut out of the visible
    // part. If this widget lies at y = -300 in a parent 600 high, rows 300 to 899 remain.
    for (const QWidget* w = this; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        offset += w->pos();
        seen &= w->parentWidget()->rect().translated(-offset);
    }
    const bool animate = m_durationMs > 0 && isVisible() && old && !seen.isEmpty();
    // The old page is captured before the switch, while it is still the one shown.
    QPixmap from = animate ? old->grab(seen) : QPixmap();
    m_layout->setCurrentWidget(widget);
    if (animate) {
        // The new page may not have its final size yet, and its picture must match the old one's.
        widget->resize(size());
        m_transition = new SnapshotTransition(this, std::move(from), widget->grab(seen),
                                              TransitionKind::Fade, m_durationMs, seen);
    }
    // Sent at the switch, without waiting for the fade to end.
    emit currentChanged(widget);
}

void CrossFade::skipAnimation()
{
    if (m_transition)
        m_transition->finish();
}

} // namespace tavora
