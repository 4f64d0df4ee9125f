/*
 * Connects the tour service to the two widgets laid over the host. A change in the service resets
 * the per-step state and leads to relayout, which places the bubble, builds the painter's scene
 * and sizes both widgets; the running animations call relayout too. The target's rectangle is
 * fetched separately by refreshSpot, a turn of the event loop later, and laid out again once it is
 * known. Clicks on the bubble go straight to the service, whose signal then comes back here.
 */
#include "tutorial_overlay.h"

#include <QGraphicsOpacityEffect>
#include <QScrollArea>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include "key_cap_row.h"
#include "overlay_painter.h"
#include "tutorial_bubble.h"
#include "tutorial_geometry.h"
#include "zendro_tutorial_service.h"

namespace tavora::onboarding {

namespace {

constexpr int kFrameMs = 16;

QVariantAnimation* loop(QObject* parent, int ms, bool pingPong)
{
    auto* animation = new QVariantAnimation(parent);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(ms);
    // Ping-pong goes 0, 1, 0 with the peak at half time, so a loop of 1400 ms turns at 700 ms and
    // repeats without a jump. The plain form jumps from 1 back to 0.
    if (pingPong) {
        animation->setKeyValueAt(0.5, 1.0);
        animation->setEndValue(0.0);
    }
    animation->setLoopCount(-1);
    return animation;
}

// Brings the typing-trainer tile into the middle of its scrolling list.
void centreInScrollArea(QWidget* target)
{
    // Finds the nearest scroll area around the target. A null target, or one outside a scroll
    // area, does nothing.
    for (QWidget* w = target ? target->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            area->ensureWidgetVisible(target, 0, area->viewport()->height() / 2);
            return;
        }
}

} // namespace

TutorialOverlay::TutorialOverlay(ZendroTutorialService& service, QWidget* host)
    : QObject(host), m_service(service), m_host(host), m_painter(new OverlayPainter(host)),
      m_bubble(new TutorialBubble(host)), m_bubbleFade(new QGraphicsOpacityEffect(m_bubble)),
      m_pulse(loop(this, 2000, false)), m_bounce(loop(this, 1400, true)),
      m_fade(new QVariantAnimation(this)), m_keyCaps(loop(this, 2200, false))
{
    m_bubble->setGraphicsEffect(m_bubbleFade);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setDuration(280);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, &TutorialOverlay::relayout);
    connect(m_bounce, &QVariantAnimation::valueChanged, this, &TutorialOverlay::relayout);
    connect(m_fade, &QVariantAnimation::valueChanged, this, &TutorialOverlay::relayout);
    connect(m_keyCaps, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { m_bubble->keyCaps()->setPhase(v.toDouble()); });
    connect(m_bubble, &TutorialBubble::nextClicked, &m_service, &ZendroTutorialService::advance);
    connect(m_bubble, &TutorialBubble::skipClicked, &m_service, &ZendroTutorialService::end);
    connect(m_bubble, &TutorialBubble::dragged, this, [this](QPoint delta) {
        m_drag += delta;
        relayout();
    });
    connect(&m_service, &ZendroTutorialService::changed, this, &TutorialOverlay::onServiceChanged);
    m_painter->show();
    m_bubble->show();
    // The order matters: the painter goes above the host's content, then the bubble above the
    // painter, so the dimming does not cover it.
    m_painter->raise();
    m_bubble->raise();
    for (QVariantAnimation* animation : {m_pulse, m_bounce, m_keyCaps})
        animation->start();
    // Picks up a tour that was already running before the signal was connected.
    onServiceChanged();
}

TutorialOverlay::~TutorialOverlay()
{
    // Both widgets are children of the host, not of this object, so they would otherwise outlive
    // it.
    delete m_painter;
    delete m_bubble;
}

void TutorialOverlay::dismiss()
{
    if (m_painter)
        m_painter->hide();
    if (m_bubble)
        m_bubble->hide();
}

void TutorialOverlay::onServiceChanged()
{
    if (!m_host || !m_service.active())
        return;
    const int step = m_service.stepIndex();
    // A signal for the same step must not restart the fade or undo the user's drag.
    if (step != m_lastStep) {
        m_lastStep = step;
        // Starting a running animation has no effect, so it is stopped first to fade in from 0
        // again.
        m_fade->stop();
        m_fade->start();
        m_drag = {};
        // The old rectangle belongs to the previous step's target; kept, it would put the hole in
        // the wrong place until the next refresh.
        m_spot.reset();
        // The scrolling is queued ahead of the refreshSpot below, so the tile is measured after it
        // has moved.
        if (m_service.libraryTour() && step == 2)
            QTimer::singleShot(0, this, [this] {
                centreInScrollArea(
                    m_service.target(QString::fromLatin1(targets::kLibraryTypingTile)));
            });
    }
    relayout();
    QTimer::singleShot(0, this, &TutorialOverlay::refreshSpot);
}

void TutorialOverlay::refreshSpot()
{
    m_refreshQueued = false;
    if (!m_host || !m_service.active())
        return;
    std::optional<QRect> spot;
    // The service gives screen coordinates; the painter and the placement work in the host's.
    if (const auto global = m_service.spotlightRect())
        spot = QRect(m_host->mapFromGlobal(global->topLeft()), global->size());
    if (spot != m_spot) {
        m_spot = spot;
        relayout();
    }
    // The step wants a spotlight but its target has no rectangle yet, so ask again a frame later.
    if (!spot && m_service.hasSpotlight() && !m_refreshQueued) {
        m_refreshQueued = true;
        QTimer::singleShot(kFrameMs, this, &TutorialOverlay::refreshSpot);
    }
}

BubblePlacement TutorialOverlay::placement() const
{
    const TutorialStep step = m_service.current();
    std::optional<QRectF> target;
    if (m_spot)
        target = QRectF(*m_spot);
    return placeBubble(QSizeF(m_host->size()), target, step.dimBg, step.spot == SpotStyle::circle,
                       m_drag);
}

void TutorialOverlay::relayout()
{
    if (!m_host || !m_service.active())
        return;
    const TutorialStep step = m_service.current();
    const BubblePlacement place = placement();
    // The fade's value counts only while it runs; after its 280 ms the scene is fully opaque.
    const double opacity =
        m_fade->state() == QAbstractAnimation::Running ? m_fade->currentValue().toDouble() : 1.0;
    OverlayPainter::Scene scene;
    scene.dimBg = step.dimBg;
    // hasRect is true only if placement() was given a target, so m_spot holds a value here.
    if (place.hasRect)
        scene.spot = QRectF(*m_spot);
    scene.circle = step.spot == SpotStyle::circle;
    scene.arrowAnchor = place.arrowAnchor;
    scene.arrowAbove = place.arrowAbove;
    scene.arrowReach = place.arrowReach;
    scene.pulse = m_pulse->currentValue().toDouble();
    scene.bounce = m_bounce->currentValue().toDouble();
    scene.opacity = opacity;
    // Taking the host's size on each pass keeps the dimming in step with a resized host.
    m_painter->setGeometry(m_host->rect());
    m_painter->setScene(scene);
    // Packs step and tail side into one number: step 3 is 6 pointing down and 7 pointing up. The
    // bubble is refilled when either changes, as its side can flip within a step once the target
    // is found.
    const int shown = m_service.stepIndex() * 2 + (place.pointsUp ? 1 : 0);
    if (shown != m_shownStep) {
        m_shownStep = shown;
        m_bubble->showStep(step, m_service.stepIndex(), m_service.totalSteps(), place.pointsUp);
    }
    m_bubble->setTailX(place.tailX);
    m_bubbleFade->setOpacity(opacity);
    const int width = int(place.width);
    // Must come after showStep, since its texts and margins decide the height. Where the layout
    // gives no height for a width, the size hint is used.
    const int height = m_bubble->heightForWidth(width) > 0 ? m_bubble->heightForWidth(width)
                                                           : m_bubble->sizeHint().height();
    m_bubble->setGeometry(int(place.left), int(place.top), width, height);
}

} // namespace tavora::onboarding
