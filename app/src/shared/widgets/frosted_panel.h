#pragma once

#include <QHash>
#include <QImage>
#include <QWidget>
#include <deque>
#include <functional>

namespace tavora {

// A box blur (three passes, close to a Gaussian of the same radius) done at a quarter of the
// size and scaled back, which looks the same for frosted glass at a fraction of the cost.
QImage blurImage(const QImage& source, int radius);

// Blurred backdrops by size. The backdrop is static, so one blur per size is enough; a few
// sizes are kept so that a window that is resized back and forth does not blur again.
class BlurCache {
public:
    explicit BlurCache(int capacity = 4) : m_capacity(capacity) {}

    const QImage& get(QSize size, const std::function<QImage(QSize)>& blurred);
    void clear();
    int blurCount() const { return m_blurs; }
    qsizetype size() const { return m_images.size(); }

private:
    int m_capacity;
    int m_blurs = 0;
    QHash<QSize, QImage> m_images;
    std::deque<QSize> m_order; // oldest first
};

// The static picture behind frosted panels: an image scaled to cover, or, without one, a
// soft wash of the theme's colours.
class FrostedBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit FrostedBackdrop(QWidget* parent = nullptr);

    void setImage(QImage image);
    void setBlurRadius(int radius);
    // The sharp and the blurred picture at the widget's current size.
    QImage sharp() const { return render(size()); }
    const QImage& blurred();
    const BlurCache& cache() const { return m_cache; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage render(QSize size) const;

    QImage m_image;
    int m_blurRadius = 28;
    BlurCache m_cache;
};

// A rounded panel that shows its part of the nearest FrostedBackdrop above it, blurred and
// tinted. Without a backdrop above it, a plain translucent surface.
class FrostedPanel : public QWidget {
    Q_OBJECT
public:
    explicit FrostedPanel(QWidget* parent = nullptr);
    void setRadius(int radius);
    void setTint(const QColor& tint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FrostedBackdrop* backdrop() const;

    int m_radius = -1; // the theme's large radius
    QColor m_tint;     // invalid: the theme's surface at 55 %
};

} // namespace tavora
