#pragma once

#include <functional>

#include "c6_scene.h"
#include "c6_scene_image.h"

namespace tavora::landing {

// A product scene: a dim backdrop with the accent's glow, an animated mock scaled to fit the
// space the caption leaves, and the caption below it. The capture, review and priority scenes
// differ only in these settings.
class C6ProductScene : public C6Scene {
    Q_OBJECT
public:
    struct Content {
        QColor accent;
        std::function<void(QPainter&, double)> mock; // paints at `layout` size from the loop
        QSizeF layout;
        double maxWidth;
        std::chrono::milliseconds loop;
        QString title;
        QString body;
    };

    explicit C6ProductScene(Content content, QObject* parent = nullptr);

    void paint(QPainter& p, QSizeF window) override;
    void prepare(QSize window = {}) override { m_backdrop.prepare(window); }
    bool isReady() const override { return m_backdrop.isDecoded(); }

    const Content& content() const { return m_content; }
    // Where the mock is drawn in a window of this size.
    QRectF mockRect(QSizeF window) const;

private:
    C6Caption caption() const;

    Content m_content;
    C6SceneImage m_backdrop;
};

C6ProductScene* makeCaptureScene(QObject* parent);
C6ProductScene* makeReviewScene(QObject* parent);
C6ProductScene* makePriorityScene(QObject* parent);

} // namespace tavora::landing
