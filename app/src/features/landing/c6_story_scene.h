#pragma once

#include "c6_scene.h"
#include "c6_scene_image.h"

namespace tavora::landing {

// A photo scene: the picture pushing in slowly, shades for the caption, an optional inset
// (the collaboration board) and the caption.
class C6StoryScene : public C6Scene {
    Q_OBJECT
public:
    struct Content {
        QString image;
        QColor accent;
        QString eyebrow;
        QString title;
        QString body;
        bool collaborationInset = false;
    };

    explicit C6StoryScene(Content content, QObject* parent = nullptr);

    void paint(QPainter& p, QSizeF window) override;
    void prepare(QSize window = {}) override { m_image.prepare(window); }
    bool isReady() const override { return m_image.isDecoded(); }
    QRectF actionRect(QSizeF window) const override;

    const Content& content() const { return m_content; }
    // Where the inset sits in a window of this size (empty without one).
    QRectF insetRect(QSizeF window) const;

private:
    C6Caption caption() const;

    Content m_content;
    C6SceneImage m_image;
};

} // namespace tavora::landing
