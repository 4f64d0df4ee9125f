/*
 * Draws the accent palette as a row of circles and lets a pointer release pick one. Painting and
 * hit testing both take their geometry from swatch(), so the visible circles and the places that
 * react stay aligned. The choice is kept in the widget and no signal tells of it, so the owner
 * reads it through chosen().
 */
#include "accent_swatches.h"

#include <QMouseEvent>
#include <QPainter>

#include "library_rules.h"

namespace tavora::library {

namespace {
constexpr int kSize = 28;
constexpr int kGap = 8;
} // namespace

AccentSwatches::AccentSwatches(std::uint32_t chosen, QWidget* parent)
    : QWidget(parent), m_chosen(chosen)
{
    setObjectName(QStringLiteral("accentSwatches"));
    setCursor(Qt::PointingHandCursor);
}

void AccentSwatches::choose(std::uint32_t color)
{
    m_chosen = color;
    update();
}

QSize AccentSwatches::sizeHint() const
{
    return {int(std::size(kAccentPalette)) * (kSize + kGap) + 4, kSize + 6};
}

QRectF AccentSwatches::swatch(int index) const
{
    // The pitch is 36 px: index 2 spans x = 74 to 102 and index 3 starts at 110, so a release in
    // the gap picks nothing.
    return {2.0 + index * (kSize + kGap), 3.0, double(kSize), double(kSize)};
}

void AccentSwatches::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < int(std::size(kAccentPalette)); ++i) {
        const bool chosen = kAccentPalette[i] == m_chosen;
        painter.setBrush(QColor::fromRgba(kAccentPalette[i]));
        painter.setPen(chosen ? QPen(Qt::black, 2) : QPen(Qt::white, 1));
        painter.drawEllipse(swatch(i).adjusted(1, 1, -1, -1));
    }
}

void AccentSwatches::mouseReleaseEvent(QMouseEvent* event)
{
    for (int i = 0; i < int(std::size(kAccentPalette)); ++i)
        if (swatch(i).contains(event->position()))
            choose(kAccentPalette[i]);
}

} // namespace tavora::library
