#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <optional>

#include "overlay_painter.h"
#include "tutorial_bubble.h"

class QGraphicsOpacityEffect;
class QVariantAnimation;
class QWidget;

namespace tavora::onboarding {

class ZendroTutorialService;
struct BubblePlacement;

// The current step shown over a host: the dimming with its hole and arrow, and the bubble,
// both laid over `host` (which they cover). Lives while its layer shows a matching tour.
class TutorialOverlay : public QObject {
    Q_OBJECT
public:
    TutorialOverlay(ZendroTutorialService& service, QWidget* host);
    ~TutorialOverlay() override;

    OverlayPainter* dimming() const { return m_painter; }
    TutorialBubble* bubble() const { return m_bubble; }
    std::optional<QRect> spot() const { return m_spot; }
    QPointF dragOffset() const { return m_drag; }

    // Asks the service for the target again; while it is missing, asks again shortly.
    void refreshSpot();
    // Lays the pieces out for the host's size.
    void relayout();
    // Hides the pieces at once; they go with the overlay.
    void dismiss();

private:
    void onServiceChanged();
    BubblePlacement placement() const;

    ZendroTutorialService& m_service;
    QPointer<QWidget> m_host;
    QPointer<OverlayPainter> m_painter;
    QPointer<TutorialBubble> m_bubble;
    QGraphicsOpacityEffect* m_bubbleFade;
    QVariantAnimation* m_pulse;
    QVariantAnimation* m_bounce;
    QVariantAnimation* m_fade;
    QVariantAnimation* m_keyCaps;
    QPointF m_drag;
    int m_lastStep = -1;
    std::optional<QRect> m_spot; // in the host's coordinates
    bool m_refreshQueued = false;
    int m_shownStep = -1; // step index and tail direction the bubble shows
};

} // namespace tavora::onboarding
