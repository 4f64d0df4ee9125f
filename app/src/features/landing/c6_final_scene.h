#pragma once

#include "c6_scene.h"
#include "c6_scene_image.h"

namespace tavora::landing {

// The closing scene: "100." with its pulsing dot growing in, "You were ready." and the gold
// call to action.
class C6FinalScene : public C6Scene {
    Q_OBJECT
public:
    static constexpr char16_t kAvailability[] = u"iOS · Android · Web";

    explicit C6FinalScene(QObject* parent = nullptr);

    void paint(QPainter& p, QSizeF window) override;
    void prepare(QSize window = {}) override { m_image.prepare(window); }
    bool isReady() const override { return m_image.isDecoded(); }
    QRectF actionRect(QSizeF window) const override;

private:
    struct Layout {
        QRectF ready;        // "You were ready."
        QRectF cta;          // the gold button
        QRectF availability; // the availability notes
    };
    Layout closingLayout(QSizeF window) const;

    C6SceneImage m_image;
};

} // namespace tavora::landing
