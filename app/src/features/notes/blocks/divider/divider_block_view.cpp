/*
 * Draws a divider as a rounded bar, reading thickness and colour from the content at each use. One
 * clamped thickness drives both the widget's fixed height and the painted bar, so the two agree.
 * After the content changes syncFromContent has to run, as the height is set only there and in the
 * constructor.
 */
#include "src/features/notes/blocks/divider/divider_block_view.h"

#include <QPainter>
#include <algorithm>

#include "src/features/notes/notes_look.h"

namespace tavora::notes::canvas {

namespace {

// Drawn sizes only: a stored value out of reach is shown within it and stays as it is.
constexpr double kMaxDividerThickness = 2000;

} // namespace

// ---- DividerBlockView

DividerBlockView::DividerBlockView(DividerContent* content, Inputs inputs, QWidget* parent)
    : SimpleBlockView(std::move(inputs), parent), m_content(content)
{
    setObjectName(QStringLiteral("divider-block"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
}

double DividerBlockView::thickness() const
{
    // A negative thickness draws as 0. std::clamp alone would let a NaN through.
    return std::clamp(finiteOrBlock(m_content->thickness, 1), 0.0, kMaxDividerThickness);
}

QSize DividerBlockView::sizeHint() const
{
    // Rounded up so that a fractional bar fits: 2.5 gives 3 + 2 * 8 = 19.
    return QSize(100, int(std::ceil(thickness())) + 2 * kSpace);
}

QRectF DividerBlockView::barRect() const
{
    return QRectF(0, kSpace, width(), thickness());
}

QColor DividerBlockView::barColor() const
{
    return isSelected() ? primary() : QColor::fromRgba(m_content->color);
}

void DividerBlockView::syncFromContent()
{
    setFixedHeight(sizeHint().height());
    update();
}

void DividerBlockView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = barRect();
    const double radius = bar.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(barColor());
    painter.drawRoundedRect(bar, radius, radius);
}

} // namespace tavora::notes::canvas
