/*
 * Paints panels that look like frosted glass over a static picture. A panel looks up its parents
 * for a backdrop, asks it for the blurred picture, copies out the part that lies under itself and
 * covers that with a tint and an edge. The backdrop renders the sharp picture for its size and
 * blurs it through a cache, so panels on one backdrop share a single blur until its size, image or
 * radius changes.
 */
#include "src/shared/widgets/frosted_panel.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cstring>

#include "src/shared/widgets/kit_look.h"
#include "src/shared/widgets/theme.h"

namespace tavora {

namespace {

// One horizontal box-blur pass over premultiplied ARGB rows; transpose to do columns.
void boxBlurRows(QImage& image, int radius)
{
    const int w = image.width();
    const int window = 2 * radius + 1;
    std::vector<quint32> out(static_cast<size_t>(w));
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        int sum[4] = {0, 0, 0, 0};
        auto channel = [](quint32 px, int c) { return int((px >> (8 * c)) & 0xFF); };
        auto at = [&](int x) { return line[std::clamp(x, 0, w - 1)]; };
        // The sum starts as the window around pixel 0, which reaches past the left end; there at()
        // repeats the edge pixel, so that borders do not darken.
        for (int x = -radius; x <= radius; ++x)
            for (int c = 0; c < 4; ++c)
                sum[c] += channel(at(x), c);
        for (int x = 0; x < w; ++x) {
            quint32 px = 0;
            for (int c = 0; c < 4; ++c)
                px |= quint32(sum[c] / window) << (8 * c);
            // Results go to a separate row because the window still reads the old pixels behind x.
            out[static_cast<size_t>(x)] = px;
            const quint32 leaving = at(x - radius);
            const quint32 entering = at(x + radius + 1);
            for (int c = 0; c < 4; ++c)
                sum[c] += channel(entering, c) - channel(leaving, c);
        }
        std::memcpy(line, out.data(), out.size() * sizeof(quint32));
    }
}

QImage transposed(const QImage& image)
{
    // Swaps x and y; a second call restores the picture.
    return image.transformed(QTransform(0, 1, 1, 0, 0, 0));
}

} // namespace

QImage blurImage(const QImage& source, int radius)
{
    if (source.isNull() || radius <= 0)
        return source;
    constexpr int kScale = 4;
    const QSize small = (source.size() / kScale).expandedTo(QSize(1, 1));
    QImage image = source.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A radius of 28 becomes 7 here, a window of 15 pixels; radii under 8 all give 1.
    const int r = std::max(1, radius / kScale);
    for (int pass = 0; pass < 3; ++pass)
        boxBlurRows(image, r);
    image = transposed(image);
    for (int pass = 0; pass < 3; ++pass)
        boxBlurRows(image, r);
    image = transposed(image);
    return image.scaled(source.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The reference points into the hash and is good only until a later miss or a clear.
const QImage& BlurCache::get(QSize size, const std::function<QImage(QSize)>& blurred)
{
    auto it = m_images.find(size);
    if (it != m_images.end()) {
        // Moving the size to the back makes the front the one unused for longest.
        std::erase(m_order, size);
        m_order.push_back(size);
        return *it;
    }
    while (m_images.size() >= m_capacity && !m_order.empty()) {
        m_images.remove(m_order.front());
        m_order.pop_front();
    }
    ++m_blurs;
    m_order.push_back(size);
    return *m_images.insert(size, blurred(size));
}

void BlurCache::clear()
{
    m_images.clear();
    m_order.clear();
}

FrostedBackdrop::FrostedBackdrop(QWidget* parent) : QWidget(parent)
{
}

void FrostedBackdrop::setImage(QImage image)
{
    m_image = std::move(image);
    m_cache.clear();
    update();
}

void FrostedBackdrop::setBlurRadius(int radius)
{
    m_blurRadius = radius;
    // Cached pictures are keyed by size alone, so those of the old radius have to go.
    m_cache.clear();
    update();
}

const QImage& FrostedBackdrop::blurred()
{
    return m_cache.get(size(), [this](QSize s) { return blurImage(render(s), m_blurRadius); });
}

QImage FrostedBackdrop::render(QSize size) const
{
    // A widget without area still gets a 1 x 1 image, as QPainter cannot paint on a null one.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_image.isNull()) {
        // Scaled to cover and centred: a 200 x 100 picture in 300 x 100 becomes 300 x 150, drawn
        // 25 pixels up.
        const QImage scaled =
            m_image.scaled(image.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawImage(
            QPoint((image.width() - scaled.width()) / 2, (image.height() - scaled.height()) / 2),
            scaled);
        return image;
    }
    const auto& pal = Theme::of(this).palette;
    p.fillRect(image.rect(), pal.background);
    const double w = image.width();
    const double h = image.height();
    // Centre and radius are fractions: in 1000 x 500 the first glow lies at 150, 100 with radius
    // 0.45 * 1000 = 450. It fades to its own colour at alpha 0, so filling the whole picture
    // leaves no edge.
    auto blob = [&](double cx, double cy, double r, QColor color) {
        QRadialGradient g(QPointF(cx * w, cy * h), r * std::max(w, h));
        g.setColorAt(0, color);
        color.setAlpha(0);
        g.setColorAt(1, color);
        p.fillRect(image.rect(), g);
    };
    blob(0.15, 0.2, 0.45, withAlpha(pal.primary, 0.55));
    blob(0.85, 0.3, 0.4, withAlpha(kitlook::frostedWarmGlow(), 0.45));
    blob(0.55, 0.9, 0.5, withAlpha(pal.success, 0.35));
    return image;
}

void FrostedBackdrop::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, render(size()));
}

FrostedPanel::FrostedPanel(QWidget* parent) : QWidget(parent)
{
}

void FrostedPanel::setRadius(int radius)
{
    m_radius = radius;
    update();
}

void FrostedPanel::setTint(const QColor& tint)
{
    m_tint = tint;
    update();
}

FrostedBackdrop* FrostedPanel::backdrop() const
{
    for (auto* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* b = qobject_cast<FrostedBackdrop*>(w))
            return b;
    }
    return nullptr;
}

void FrostedPanel::paintEvent(QPaintEvent*)
{
    const auto& theme = Theme::of(this);
    const double radius = m_radius >= 0 ? m_radius : theme.radii.large;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Half a pixel in, so the 1 pixel edge falls on whole pixels.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.setClipPath(shape);
    if (auto* b = backdrop()) {
        // Our region of the one blurred picture: panels never blur on their own.
        const QPoint offset = mapTo(b, QPoint(0, 0));
        p.drawImage(QPoint(0, 0), b->blurred(), QRect(offset, size()));
    }
    p.fillPath(shape, m_tint.isValid() ? m_tint : withAlpha(theme.palette.surface, 0.55));
    // The clip runs along the edge itself and would cut off the outer half of the stroke.
    p.setClipping(false);
    p.setPen(QPen(kitlook::frostedPanelEdge(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

} // namespace tavora
