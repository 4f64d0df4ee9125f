#pragma once

#include <QColor>
#include <QVector>
#include <QWidget>

class QVariantAnimation;

namespace tavora::games {

// One burst of confetti over the widget's area, played once over 1.6 s. The particles come
// from a generator with a fixed seed, so every burst looks the same. It takes no input and
// stays, fully transparent, after the burst. It covers its parent and follows its size.
class ConfettiBurst : public QWidget {
    Q_OBJECT
public:
    struct Particle {
        qreal vx = 0;     // fractions of the width per unit of progress
        qreal vy = 0;     // fractions of the height
        qreal startX = 0; // fraction of the width
        qreal size = 0;   // pixels
        qreal spin = 0;   // radians per unit of progress
        QColor colour;
    };
    static constexpr int kDurationMs = 1600;

    explicit ConfettiBurst(int count = 44, QWidget* parent = nullptr);

    const QVector<Particle>& particles() const { return m_particles; }
    qreal progress() const { return m_t; }
    // Where a particle's centre lies at progress t in an area of the given size.
    static QPointF position(const Particle& particle, qreal t, QSizeF area);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVector<Particle> m_particles;
    QVariantAnimation* m_animation;
    qreal m_t = 0;
};

} // namespace tavora::games
