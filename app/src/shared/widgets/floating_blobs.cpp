/*
 * Lays out a fixed set of coloured shapes against the edges of a widget and paints them.
 * floatingBlobShapes gives the list once, in the constructor, and each paint works out the
 * positions anew from the current size, so a resize needs no stored state to be updated.
 */
#include "src/shared/widgets/floating_blobs.h"

#include <QPainter>
#include <type_traits>

#include "src/shared/widgets/kit_look.h"

namespace tavora {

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
    // The left edge wins over the right. In an area 1000 wide, a box 320 wide with right at -90
    // starts at 1000 + 90 - 320 = 770.
    const double x = left ? *left : area.width() - right.value_or(0) - box.width();
    const double y = top ? *top : area.height() - bottom.value_or(0) - box.height();
    return {QPointF(x, y), box};
}

QList<FloatingShape> floatingBlobShapes(bool dark)
{
    const kitlook::FloatingBlobColours colours = kitlook::floatingBlobColours(dark);
    QList<FloatingShape> shapes;
    // The offsets after each shape are left, top, right, bottom, and nullopt marks an edge that is
    // not used.
    shapes.append(FloatingShape{AuroraRibbon(220, 420, -0.28, colours.firstRibbon), std::nullopt,
                                -60.0, 40.0, std::nullopt});
    shapes.append(FloatingShape{AuroraRibbon(240, 400, 0.42, colours.secondRibbon), -20.0,
                                std::nullopt, std::nullopt, -140.0});
    shapes.append(
        FloatingShape{Blob(280, colours.largeBlob), -80.0, -140.0, std::nullopt, std::nullopt});
    shapes.append(
        FloatingShape{Blob(320, colours.largestBlob), std::nullopt, std::nullopt, -90.0, 120.0});
    shapes.append(
        FloatingShape{Blob(160, colours.smallBlob), std::nullopt, 280.0, 140.0, std::nullopt});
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
    // List order is painting order, so later shapes lie over earlier ones.
    for (const FloatingShape& s : m_shapes) {
        const QPointF at = s.boxIn(size()).topLeft();
        std::visit([&](const auto& shape) { shape.paint(painter, at); }, s.shape);
    }
}

} // namespace tavora
