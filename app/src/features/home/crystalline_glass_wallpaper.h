#pragma once

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QWidget>

class QVariantAnimation;

namespace tavora::home {

// What one frame's layout depends on besides the animation value: small areas get fewer,
// smaller shards and a lower centre.
struct CrystallineFrameLayout {
    bool compact = false;
    QPointF centre;
    int shardCount = 0;
};
CrystallineFrameLayout crystallineFrameLayout(QSizeF area);

// A dark, slowly moving wallpaper of glass shards around a soft glow, with light streaks and
// two frosted glass panels. Placed as a full-size background; it animates while shown.
class CrystallineGlassWallpaper : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 25000;
    // The shards' layout comes from a generator with this seed, fresh for every frame.
    static constexpr int kShardSeed = 8;

    explicit CrystallineGlassWallpaper(QWidget* parent = nullptr);

    // Repeats from 0 to 1 over the period for as long as the wallpaper lives.
    QVariantAnimation* controller() const { return m_controller; }
    double animationValue() const;

    // One whole frame (background, shards, streaks and panels) at animation value `t`.
    static QImage renderFrame(QSize size, double t, qreal devicePixelRatio = 1.0);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation* m_controller;
    double m_paintedValue = -1;
};

} // namespace tavora::home
