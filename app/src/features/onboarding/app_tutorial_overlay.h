#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <functional>
#include <optional>

class QVariantAnimation;
class QWidget;

namespace tavora::onboarding {

class AppTutorialBubble;
class AppTutorialService;
class OverlayPainter;

// The notes editor's tour over its screen: the dimming or ring around the current target and
// the bubble, laid over `host` and kept on top. Shows nothing while no tour runs. Pointer
// events pass through the dimming so that the user can do what a step asks.
class AppTutorialOverlay : public QObject {
    Q_OBJECT
public:
    // `onClose`: the close button and "End tour".
    AppTutorialOverlay(AppTutorialService& service, QWidget* host, std::function<void()> onClose);
    ~AppTutorialOverlay() override;

    OverlayPainter* painter() const { return m_painter; }
    AppTutorialBubble* bubble() const { return m_bubble; }
    // The target in the host's coordinates, as last laid out.
    std::optional<QRectF> targetRect() const { return m_targetRect; }
    QPointF dragOffset() const { return m_drag; }
    // An on-screen keyboard covering the host's bottom (none on the desktop).
    void setKeyboardHeight(double height);

    // Lays everything out again for the current step.
    void rebuild();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<QRectF> measureTarget() const;
    // Rebuilds when the target moved, changed size, came or went.
    void refreshCheck();

    AppTutorialService& m_service;
    QPointer<QWidget> m_host;
    std::function<void()> m_onClose;
    // Children of the host made after this object, so they outlive it (it deletes them).
    OverlayPainter* m_painter;
    AppTutorialBubble* m_bubble;
    QVariantAnimation* m_pulse;
    std::optional<QRectF> m_targetRect;
    QPointF m_drag;
    int m_lastIndex = -1;
    double m_keyboard = 0;
};

} // namespace tavora::onboarding
