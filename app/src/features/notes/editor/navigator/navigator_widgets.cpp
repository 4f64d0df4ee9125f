/*
 * Supplies the navigator's small parts: a frame that turns a left click into a deferred callback,
 * a label that shortens its text while painting, and helpers that make icon labels, text labels
 * and buttons. The full text stays in the label, so it can be read back or compared even when only
 * part of it is visible.
 */
#include "navigator_widgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "navigator_look.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::notes::nav {

TapFrame::TapFrame(QObject* context, std::function<void()> onTap)
    : m_context(context), m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
}

void TapFrame::mouseReleaseEvent(QMouseEvent* event)
{
    // A release dragged outside the frame does not count as a tap; it goes on to QFrame, like
    // other buttons.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        m_onTap) {
        // If the context is destroyed first, Qt drops the queued call.
        QMetaObject::invokeMethod(m_context, m_onTap, Qt::QueuedConnection);
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

ElideLabel::ElideLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    // Ignored lets a layout make the label narrower than its sizeHint.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize ElideLabel::minimumSizeHint() const
{
    return {10, fontMetrics().height()};
}

QSize ElideLabel::sizeHint() const
{
    // A little slack: the eliding measures with fractions that the advance rounds away.
    return {fontMetrics().horizontalAdvance(text()) + 3, fontMetrics().height()};
}

void ElideLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(rect(), int(alignment()) | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, width()));
}

QLabel* iconLabel(const QString& name, int size, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(iconFont(size));
    label->setText(iconText(name));
    label->setFixedSize(size + 4, size + 4);
    label->setAlignment(Qt::AlignCenter);
    setLabelColor(label, color);
    return label;
}

QLabel* textLabel(const QString& text, double pixelSize, QFont::Weight weight, QWidget* parent)
{
    auto* label = new ElideLabel(text, parent);
    QFont f = label->font();
    // setPixelSize takes whole numbers only, so 10.5 pixels become 7.875 points, the same size at
    // 96 dpi.
    if (pixelSize == std::floor(pixelSize))
        f.setPixelSize(int(pixelSize));
    else
        f.setPointSizeF(pixelSize * 0.75);
    f.setWeight(weight);
    label->setFont(f);
    return label;
}

IconButton* smallButton(const QString& icon, const QString& tooltip, QWidget* parent, int glyph)
{
    auto* button = new IconButton(icon, tooltip, parent);
    button->setGlyphSize(glyph);
    return button;
}

} // namespace tavora::notes::nav
