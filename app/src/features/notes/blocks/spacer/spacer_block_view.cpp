/*
 * Shows a spacer block as blank space whose height can be dragged. The stored height passes
 * through shownHeight, which limits it, and fitHeight makes the result the widget's height. A
 * press on the bottom strip starts a drag, each move writes the new height into the content, and
 * the release reports the whole drag as one change.
 */
#include "src/features/notes/blocks/spacer/spacer_block_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "src/features/notes/notes_look.h"

namespace tavora::notes::canvas {

namespace {

constexpr double kDefaultSpacerHeight = 80;

} // namespace

// ---- SpacerBlockView

SpacerBlockView::SpacerBlockView(SpacerContent* content, Inputs inputs, QWidget* parent)
    : SimpleBlockView(std::move(inputs), parent), m_content(content)
{
    setObjectName(QStringLiteral("spacer-block"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Without tracking, moves would arrive only while a button is down, and the resize cursor
    // would not appear on hover.
    setMouseTracking(true);
    fitHeight();
}

int SpacerBlockView::shownHeight() const
{
    // A stored 3 is shown as 8 and a stored 5000 as 2000; the content keeps its own value here.
    const double height =
        std::clamp(finiteOrBlock(m_content->height, kDefaultSpacerHeight), kMinHeight, kMaxHeight);
    return int(std::lround(height));
}

QString SpacerBlockView::label() const
{
    return QStringLiteral("Spacer \u00B7 %1px").arg(shownHeight());
}

QRect SpacerBlockView::handleRect() const
{
    return QRect(0, height() - kHandleHeight, width(), kHandleHeight);
}

QSize SpacerBlockView::sizeHint() const
{
    return QSize(100, shownHeight());
}

void SpacerBlockView::fitHeight()
{
    setFixedHeight(shownHeight());
}

void SpacerBlockView::syncFromContent()
{
    // During a drag mouseMoveEvent already sets the height, so a sync only repaints.
    if (!m_dragging)
        fitHeight();
    update();
}

void SpacerBlockView::selectionChanged()
{
    // The strip works only on a selected block, so its resize cursor goes with the selection.
    if (!isSelected())
        unsetCursor();
    update();
}

void SpacerBlockView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && isSelected() && !isReadOnly() &&
        handleRect().contains(event->position().toPoint())) {
        event->accept();
        m_dragging = true;
        // Global y stays comparable from one event to the next even if the widget moves during the
        // drag.
        m_lastY = event->globalPosition().y();
        return;
    }
    SimpleBlockView::mousePressEvent(event);
}

void SpacerBlockView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        const bool overHandle =
            isSelected() && !isReadOnly() && handleRect().contains(event->position().toPoint());
        if (overHandle)
            setCursor(Qt::SizeVerCursor);
        else
            unsetCursor();
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    const double y = event->globalPosition().y();
    const double step = y - m_lastY;
    m_lastY = y;
    // A stored height out of reach starts the drag from where it is shown.
    const double from =
        std::clamp(finiteOrBlock(m_content->height, kDefaultSpacerHeight), kMinHeight, kMaxHeight);
    // Movement past a limit is not remembered: at 2000, dragging 50 down and then 10 up gives
    // 1990.
    m_content->height = std::clamp(from + step, kMinHeight, kMaxHeight);
    fitHeight();
    update();
}

void SpacerBlockView::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go of another button leaves the drag running.
    if (!m_dragging || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    m_dragging = false;
    reportChange(QString());
}

void SpacerBlockView::paintEvent(QPaintEvent*)
{
    if (!isSelected())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = primary();
    // The half-pixel inset keeps the one-pixel outline wholly inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(blockTint(ink, 0.4), 1));
    painter.setBrush(blockTint(ink, 0.04));
    painter.drawRoundedRect(box, 6, 6);

    QFont font = this->font();
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(blockTint(ink, 0.7));
    painter.drawText(QRectF(rect()), Qt::AlignCenter, label());

    if (!isReadOnly()) {
        const QRectF strip(handleRect());
        const QRectF bar(strip.center().x() - 18, strip.center().y() - 2, 36, 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(blockTint(ink, 0.5));
        painter.drawRoundedRect(bar, 2, 2);
    }
}

} // namespace tavora::notes::canvas
