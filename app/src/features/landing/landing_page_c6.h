#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QPointF>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <optional>

#include "landing_stepper.h"

namespace tavora::landing {

class C6DotRail;
class C6Scene;
class C6ScrollHint;
class C6TopBar;

// The welcome story of a signed-out user: seven window-filling scenes on black, one whole
// scene per step (wheel or trackpad, a vertical drag, the keys, the dot rail, the scroll
// hint), each step a 620 ms slide.
class LandingPageC6 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlideMs = 620;

    struct Callbacks {
        std::function<void()> openSignIn;
        std::function<void()> onDownload; // none: no way to the download page
        std::function<void()> onClose;    // set: a close button in place of "Sign in"
    };

    LandingPageC6(Clock& clock, Callbacks callbacks, QWidget* parent = nullptr);
    ~LandingPageC6() override;

    LandingStepper& stepper() { return m_stepper; }
    C6Scene* scene(int index) const { return m_scenes.value(index); }
    C6TopBar* topBar() const { return m_topBar; }
    C6DotRail* dotRail() const { return m_dotRail; }
    C6ScrollHint* scrollHint() const { return m_scrollHint; }
    QVariantAnimation& slide() { return m_slide; }
    // The current scene's button in page coordinates; empty when it has none.
    QRectF currentActionRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void layoutChrome();
    void onStepStarted(int from, int to);
    std::optional<double> dragVelocity() const;

    LandingStepper m_stepper;
    Callbacks m_callbacks;
    QVariantAnimation m_slide;
    QList<C6Scene*> m_scenes;
    C6TopBar* m_topBar = nullptr;
    C6DotRail* m_dotRail = nullptr;
    C6ScrollHint* m_scrollHint = nullptr;
    bool m_firstShown = false;
    bool m_othersPrepared = false; // the other scenes asked to load after the first paint

    // The drag in progress: where it started and its recent samples for the release speed.
    struct Sample {
        double y;
        qint64 ms;
    };
    std::optional<QPointF> m_pressAt;
    bool m_dragging = false;
    double m_lastY = 0;
    QList<Sample> m_samples;
};

} // namespace tavora::landing
