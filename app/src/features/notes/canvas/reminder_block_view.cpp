/*
 * Draws a reminder's round check mark and turns mouse input on it into toggle requests. The mark
 * holds no done state: it asks isDone at each paint and calls onToggle for a tap, and
 * ReminderBlockView supplies both. A toggle goes out to the host as an inline command. The circle
 * changes only after the content has changed and syncFromContent has asked for a repaint.
 */
#include "reminder_block_view.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "../notes_look.h"
#include "src/shared/widgets/theme.h"

namespace tavora::notes::canvas {

namespace {
constexpr double kBorderWidth = 1.4;
constexpr int kTickHeight = 13;
constexpr int kGap = 10;
} // namespace

ReminderCheckMark::ReminderCheckMark(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("reminder-check"));
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
}

QSize ReminderCheckMark::sizeHint() const
{
    return QSize(kDiameter, kDiameter + kTopOffset);
}

void ReminderCheckMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without a callback the mark is drawn as open.
    const bool done = isDone && isDone();
    const QColor primary = Theme::of(this).palette.primary;
    // A pen is centred on its path, so half the border would fall outside the widget. Moving in by
    // 0.7 on each side keeps the whole line within the 18 pixels.
    const double inset = kBorderWidth / 2;
    const QRectF circle = QRectF(0, kTopOffset, kDiameter, kDiameter)
                              .adjusted(inset, inset, -inset, -inset);
    painter.setPen(QPen(done ? primary : QColor::fromRgba(kReminderOpenBorder), kBorderWidth));
    painter.setBrush(done ? QBrush(primary) : QBrush(Qt::NoBrush));
    painter.drawEllipse(circle);
    if (done) {
        // The tick, kTickHeight high, centred in the circle.
        const QRectF box(QPointF(kDiameter / 2.0 - kTickHeight / 2.0,
                                 kTopOffset + kDiameter / 2.0 - kTickHeight / 2.0),
                         QSizeF(kTickHeight, kTickHeight));
        QPainterPath tick;
        tick.moveTo(box.left() + 0.15 * box.width(), box.top() + 0.55 * box.height());
        tick.lineTo(box.left() + 0.4 * box.width(), box.top() + 0.8 * box.height());
        tick.lineTo(box.left() + 0.85 * box.width(), box.top() + 0.25 * box.height());
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    }
}

void ReminderCheckMark::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    // Accepting keeps the press from going on to the block behind and makes sure the release comes
    // here, even from outside the mark.
    event->accept();
}

void ReminderCheckMark::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // Qt sends press, release, double click, release. The first release has already toggled, so
    // the second must not.
    m_pressed = false;
    m_swallowRelease = true;
    event->accept();
}

void ReminderCheckMark::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // A press dragged off the mark and let go elsewhere is no tap.
    const bool tap = m_pressed && !m_swallowRelease && rect().contains(event->position().toPoint());
    // State is reset before onToggle runs, because the host may take the reminder away in
    // response; nothing of this object is used after that call.
    m_pressed = false;
    m_swallowRelease = false;
    if (tap && onToggle)
        onToggle();
}

ReminderBlockView::ReminderBlockView(Inputs inputs,
                                     std::function<void(InlineCommand)> onInlineCommand,
                                     QWidget* parent)
    : TextBlockView(std::move(inputs), parent), m_onInlineCommand(std::move(onInlineCommand))
{
    m_mark = new ReminderCheckMark(this);
    m_mark->isDone = [this] { return isDone(); };
    m_mark->onToggle = [this] {
        if (!m_onInlineCommand || !hasContent() || editor()->isReadOnly())
            return;
        // The host may take the reminder off the page, document and all.
        auto report = m_onInlineCommand;
        // The callback is captured as a copy, so the call does not depend on this view's member
        // still being there.
        callHost([report] { report(InlineCommand::toggleReminder); });
    };
    // The mark goes to the front first, so that index 1 then puts the gap between it and what the
    // row already held.
    rowLayout()->insertWidget(0, m_mark, 0, Qt::AlignTop);
    rowLayout()->insertSpacing(1, kGap);
}

bool ReminderBlockView::isDone() const
{
    return hasContent() && content()->reminderDone;
}

void ReminderBlockView::syncFromContent()
{
    // Has to run after the content's done flag changes, or the old state stays on screen until
    // something else causes a repaint.
    m_mark->update();
}

} // namespace tavora::notes::canvas
