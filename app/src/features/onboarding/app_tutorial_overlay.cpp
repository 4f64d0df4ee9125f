/*
 * Keeps the dimming and the bubble in step with the tour service and the current target. Service
 * changes, host resizes, drags and a new keyboard height all end in `rebuild`, which measures the
 * target, updates the painter's scene, and places and raises both widgets. Nothing here is told
 * when a target moves by itself, so `refreshCheck` compares its rectangle with the last one laid
 * out, on pulse ticks while the painter is visible and once after a rebuild.
 */
#include "app_tutorial_overlay.h"

#include <QEvent>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>
#include <cmath>

#include "app_tour_geometry.h"
#include "app_tutorial_bubble.h"
#include "app_tutorial_service.h"
#include "overlay_painter.h"

namespace tavora::onboarding {

namespace {

bool differs(const std::optional<QRectF>& a, const std::optional<QRectF>& b)
{
    if (a.has_value() != b.has_value())
        return true;
    if (!a)
        return false;
    // Shifts of up to half a pixel count as no change.
    return std::abs(a->left() - b->left()) > 0.5 || std::abs(a->top() - b->top()) > 0.5 ||
           std::abs(a->width() - b->width()) > 0.5 || std::abs(a->height() - b->height()) > 0.5;
}

} // namespace

AppTutorialOverlay::AppTutorialOverlay(AppTutorialService& service, QWidget* host,
                                       std::function<void()> onClose)
    : QObject(host), m_service(service), m_host(host), m_onClose(std::move(onClose)),
      m_painter(new OverlayPainter(host)), m_bubble(new AppTutorialBubble(host)),
      m_pulse(new QVariantAnimation(this))
{
    m_painter->setObjectName(QStringLiteral("appTutorialDimming"));
    m_pulse->setStartValue(0.0);
    m_pulse->setEndValue(1.0);
    m_pulse->setDuration(1300);
    m_pulse->setLoopCount(-1);
    // Only the painter follows the pulse; the rest is laid out when something changes.
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (!m_painter || !m_painter->isVisible())
            return;
        // Starts from the painter's present scene, so only the pulse changes.
        OverlayPainter::Scene scene = m_painter->scene();
        scene.pulse = value.toDouble();
        m_painter->setScene(scene);
        refreshCheck();
    });
    connect(m_bubble, &AppTutorialBubble::nextClicked, &m_service, &AppTutorialService::next);
    connect(m_bubble, &AppTutorialBubble::closeClicked, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    connect(m_bubble, &AppTutorialBubble::dragged, this, [this](QPoint delta) {
        m_drag += delta;
        rebuild();
    });
    connect(&m_service, &AppTutorialService::changed, this, &AppTutorialOverlay::rebuild);
    host->installEventFilter(this);
    m_pulse->start();
    rebuild();
}

AppTutorialOverlay::~AppTutorialOverlay()
{
    // Deleting a child also removes it from its parent, so the host will not delete these again.
    delete m_painter;
    delete m_bubble;
}

void AppTutorialOverlay::setKeyboardHeight(double height)
{
    // NaN and infinities count as no keyboard; they would otherwise spread into the placement.
    m_keyboard = std::isfinite(height) ? std::max(0.0, height) : 0.0;
    rebuild();
}

bool AppTutorialOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        rebuild();
    return QObject::eventFilter(watched, event);
}

std::optional<QRectF> AppTutorialOverlay::measureTarget() const
{
    const std::optional<AppTutorialStep> step = m_service.current();
    if (!step || !m_host)
        return std::nullopt;
    const std::optional<QRect> global = m_service.rectFor(step->target);
    if (!global)
        return std::nullopt;
    // The service gives the target in global coordinates: with the host's corner at (200, 100), a
    // target at (300, 180) lands at (100, 80).
    return QRectF(QPointF(m_host->mapFromGlobal(global->topLeft())), QSizeF(global->size()));
}

void AppTutorialOverlay::refreshCheck()
{
    if (!m_host || !m_service.current())
        return;
    // `rebuild` schedules this check again; the cycle ends once the target holds still, as both
    // rectangles then agree.
    if (differs(measureTarget(), m_targetRect))
        rebuild();
}

void AppTutorialOverlay::rebuild()
{
    if (!m_host || !m_painter || !m_bubble)
        return;
    const std::optional<AppTutorialStep> step = m_service.current();
    if (!step) {
        m_painter->hide();
        m_bubble->hide();
        return;
    }
    const int index = m_service.index();
    // A rebuild within the same step must keep the drag; only another index refills the bubble and
    // clears the offset.
    if (index != m_lastIndex) {
        m_lastIndex = index;
        m_drag = {};
        m_bubble->showStep(*step, index, AppTutorialService::kStepCount);
    }
    m_targetRect = measureTarget();
    OverlayPainter::Scene scene = m_painter->scene();
    scene.editorTour = true;
    scene.dimBg = step->spotlight;
    scene.spot = m_targetRect;
    // A step with neither a spotlight nor a measured target shows the bubble alone.
    const bool painted = step->spotlight || m_targetRect;
    m_painter->setGeometry(m_host->rect());
    m_painter->setScene(scene);
    m_painter->setVisible(painted);

    const QSizeF screen(m_host->size());
    const AppTourPlacement place = placeAppTourBubble(screen, m_keyboard, m_targetRect, m_drag);
    // Measured only after `showStep` and the placement, which supply the content and the limit.
    const int height = m_bubble->heightFor(int(place.maxHeight));
    m_bubble->setCardGeometry(
        QRect(int(place.left), int(place.top), int(kAppTourBubbleWidth), height));
    m_bubble->show();
    // The bubble is raised last so that it lies above the dimming.
    m_painter->raise();
    m_bubble->raise();
    // A target laid out only after this build is caught by the next look.
    QTimer::singleShot(0, this, &AppTutorialOverlay::refreshCheck);
}

} // namespace tavora::onboarding
