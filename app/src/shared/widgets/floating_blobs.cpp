#include "src/shared/widgets/floating_blobs.h"

#include <QPainter>
#include <type_traits>

namespace tavora {

namespace {

QColor argb(QRgb rgb, double opacity)
{
    QColor color = QColor::fromRgb(rgb);
    color.setAlphaF(float(opacity));
    return color;
}

} // namespace

QSizeF FloatingShape::size() const
{
    return std::visit(
        [](const auto& s) {
            if constexpr (std::is_same_v<std::decay_t<decltype(s)>, Blob>)
                return QSizeF(s.diameter(), s.diameter());
            else
                return s.size();
        },
        shape);
}

QRectF FloatingShape::boxIn(QSizeF area) const
{
    const QSizeF box = size();
    const double x = left ? *left : area.width() - right.value_or(0) - box.width();
    const double y = top ? *top : area.height() - bottom.value_or(0) - box.height();
    return {QPointF(x, y), box};
}

QList<FloatingShape> floatingBlobShapes(bool dark)
{
    const QColor clear = Qt::transparent;
    const auto pick = [dark](QList<QColor> light, QList<QColor> darkColors) {
        return dark ? darkColors : light;
    };
    QList<FloatingShape> shapes;
    shapes.append(
        FloatingShape{AuroraRibbon(220, 420, -0.28,
                                   pick({argb(0xFF4D77FF, 0.32), argb(0xFF9F5BFF, 0.18), clear},
                                        {argb(0xFF1A2444, 0.56), argb(0xFF2E3E6E, 0.28), clear})),
                      std::nullopt, -60.0, 40.0, std::nullopt});
    shapes.append(
        FloatingShape{AuroraRibbon(240, 400, 0.42,
                                   pick({argb(0xFF3FEAD4, 0.40), argb(0xFF39C8F5, 0.16), clear},
                                        {argb(0xFF121A32, 0.62), argb(0xFFE07A36, 0.24), clear})),
                      -20.0, std::nullopt, std::nullopt, -140.0});
    shapes.append(FloatingShape{Blob(280, pick({argb(0xFF6D8FFF, 0.60), argb(0xFFAFC4FF, 0.20)},
                                               {argb(0xFF18213C, 0.78), argb(0xFF10182C, 0.36)})),
                                -80.0, -140.0, std::nullopt, std::nullopt});
    shapes.append(FloatingShape{Blob(320, pick({argb(0xFF83FFE6, 0.45), argb(0xFFD9FFF6, 0.20)},
                                               {argb(0xFFE07A36, 0.42), argb(0xFF3C4A7C, 0.28)})),
                                std::nullopt, std::nullopt, -90.0, 120.0});
    shapes.append(FloatingShape{Blob(160, pick({argb(0xFFFFC766, 0.40), argb(0xFFFFE2AA, 0.20)},
                                               {argb(0xFFF3A85C, 0.46), argb(0xFF1C2A4A, 0.32)})),
                                std::nullopt, 280.0, 140.0, std::nullopt});
    return shapes;
}

FloatingBlobs::FloatingBlobs(bool dark, QWidget* parent)
    : QWidget(parent), m_dark(dark), m_shapes(floatingBlobShapes(dark))
{
    setObjectName(QStringLiteral("floatingBlobs"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void FloatingBlobs::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (const FloatingShape& s : m_shapes) {
        const QPointF at = s.boxIn(size()).topLeft();
        std::visit([&](const auto& shape) { shape.paint(painter, at); }, s.shape);
    }
}

} // namespace tavora
