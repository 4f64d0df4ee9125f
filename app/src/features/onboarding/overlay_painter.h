#pragma once

#include <QWidget>
#include <optional>

namespace tavora::onboarding {

// The tour's dimming over the whole host, with the spotlight hole, its pulsing ring and the
// bouncing arrow. Every pointer event goes through it to the host beneath.
class OverlayPainter : public QWidget {
    Q_OBJECT
public:
    explicit OverlayPainter(QWidget* parent = nullptr);

    struct Scene {
        bool dimBg = false;
        std::optional<QRectF> spot; // the target, when a hole is cut
        bool circle = false;
        std::optional<QPointF> arrowAnchor;
        bool arrowAbove = false; // above its anchor, pointing down at it
        double arrowReach = 0;
        double pulse = 0;
        double bounce = 0;
        double opacity = 1;
    };
    void setScene(const Scene& scene);
    const Scene& scene() const { return m_scene; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Scene m_scene;
};

} // namespace tavora::onboarding
