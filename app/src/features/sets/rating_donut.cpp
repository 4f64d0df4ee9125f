/*
 * Paints a ring of coloured arcs with a label outside each one. setCounts() obtains the segments
 * from SetAnalyticsFormat and stores them, and paintEvent() draws from that stored list alone.
 * Segment angles run clockwise from the top, so the painting converts them once for Qt's arcs and
 * once for the position of the labels.
 */
#include "rating_donut.h"
#include "sets_look.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

namespace tavora::sets {

RatingDonut::RatingDonut(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ratingDonut"));
    // The labels sit outside the 180-point ring: room for them around it.
    setFixedSize(kChart + 2 * kMargin, kChart + 2 * kMargin);
}

void RatingDonut::setCounts(const RatingCounts& counts)
{
    const QList<DonutSegment> next = SetAnalyticsFormat::donutSegments(counts);
    // The sizes are compared first because this form of std::equal reads as many elements from
    // m_segments as `next` has.
    const bool same = next.size() == m_segments.size() &&
                      std::equal(next.cbegin(), next.cend(), m_segments.cbegin(),
                                 [](const DonutSegment& a, const DonutSegment& b) {
                                     return a.spanDegrees == b.spanDegrees && a.color == b.color;
                                 });
    m_segments = next;
    if (!same)
        update();
}

void RatingDonut::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = kChart;
    const QPointF centre(w / 2.0, height() / 2.0);
    const double stroke = 0.175 * w;
    // The pen is centred on its path, so half the stroke comes off the radius: with a w of 180 the
    // stroke is 31.5, the radius 70.25 and the outer edge 86.
    const double radius = w / 2.0 - 4 - stroke / 2.0;
    const QRectF ring(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // A segment that starts at 0 and spans 90 degrees is drawn from 1440 by -1440, a quarter turn
    // clockwise from the top.
    for (const DonutSegment& segment : std::as_const(m_segments)) {
        QPen pen{QColor::fromRgba(segment.color), stroke};
        // Ends each arc exactly at its angle; the default square cap would run into the
        // neighbouring segments.
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        // Qt counts sixteenths of a degree, anticlockwise from three o'clock.
        painter.drawArc(ring, int(std::lround((90 - segment.startDegrees) * 16)),
                        int(-std::lround(segment.spanDegrees * 16)));
    }
    QFont font = painter.font();
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(kDonutLabel));
    const double labelDistance = w / 2.0 + 8;
    for (const DonutSegment& segment : std::as_const(m_segments)) {
        // The same segment has its middle at 45 - 90 = -45 degrees. As y grows downwards, the
        // negative sine puts its label at the upper right.
        const double middle =
            (segment.startDegrees + segment.spanDegrees / 2.0 - 90) * std::numbers::pi / 180.0;
        const QPointF at(centre.x() + labelDistance * std::cos(middle),
                         centre.y() + labelDistance * std::sin(middle));
        const QRectF box(at.x() - 20, at.y() - 8, 40, 16);
        painter.drawText(box, Qt::AlignCenter, segment.label);
    }
}

} // namespace tavora::sets
