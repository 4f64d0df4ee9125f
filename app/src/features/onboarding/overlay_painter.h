#pragma once

#include <QWidget>
#include <optional>

class QPainter;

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
        // The notes editor's tour: a hole grown by 8 in a lighter dimming, or without dimBg
        // only the ring around the spot, nothing dimmed.
        bool editorTour = false;
    };
    void setScene(const Scene& scene);
    const Scene& scene() const { return m_scene; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintEditorTour(QPainter& painter);

    Scene m_scene;
};

} // namespace tavora::onboarding
