/*
 * Shows a short message as a pill over its window and hides it after a given time. showToast()
 * stores the look, text and icon, restarts the timer and then places the widget, since its size
 * follows from them. The timer runs on the clock passed in, which must outlive the toast's use of
 * it. An event filter on the window keeps a visible toast in place when the window is resized.
 */
#include "src/shared/widgets/overlay_toast.h"

#include <QEvent>
#include <QPainter>

#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/theme.h"

namespace tavora {

namespace {
constexpr int kHeight = 44;
constexpr int kToastIconSize = 20;
constexpr int kToastPadding = 18;
constexpr int kGap = 8;
} // namespace

OverlayToast::OverlayToast(QWidget* window, Clock& clock) : QWidget(window), m_clock(clock)
{
    setObjectName(QStringLiteral("overlayToast"));
    // Clicks pass through to the widgets underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(Theme::of(window).font(TextRole::Body, QFont::Medium));
    window->installEventFilter(this);
    hide();
}

OverlayToast* OverlayToast::of(const QWidget* widget)
{
    // Finds a toast that is a direct child of the widget's window; null for a null widget or when
    // there is no such child.
    return widget
               ? widget->window()->findChild<OverlayToast*>(QString(), Qt::FindDirectChildrenOnly)
               : nullptr;
}

void OverlayToast::showToast(const QString& text, const QString& iconName,
                             std::chrono::milliseconds duration, ToastLook look)
{
    m_look = std::move(look);
    // Otherwise the old timer would cut the new message short: a 3 s toast replaced after 2 s
    // would vanish 1 s later.
    if (m_timer)
        m_clock.cancel(*std::exchange(m_timer, std::nullopt));
    m_text = text;
    m_iconName = iconName;
    m_timer = m_clock.schedule(duration, this, [this] {
        // This timer has already fired, so it is forgotten before hideToast() would try to cancel
        // it.
        m_timer.reset();
        hideToast();
    });
    place();
    raise();
    show();
    update();
}

void OverlayToast::hideToast()
{
    if (m_timer)
        m_clock.cancel(*std::exchange(m_timer, std::nullopt));
    hide();
}

QSize OverlayToast::sizeHint() const
{
    const int icon = m_iconName.isEmpty() ? 0 : kToastIconSize + kGap;
    return {2 * kToastPadding + icon + fontMetrics().horizontalAdvance(m_text) + emphasisWidth(),
            kHeight};
}

void OverlayToast::place()
{
    // Leaves at least 16 px at each side: in a window 400 px wide the toast gets at most 368, and
    // longer text is elided when painted.
    const QSize size = sizeHint().boundedTo(parentWidget()->size() - QSize(32, 0));
    // The offset is the gap below the toast: in a window 600 px high, an offset of 40 gives 600 -
    // 40 - 44 = 516. Without one it is centred, at 278.
    const int top = m_look.bottomOffset
                        ? parentWidget()->height() - *m_look.bottomOffset - size.height()
                        : (parentWidget()->height() - size.height()) / 2;
    setGeometry((parentWidget()->width() - size.width()) / 2, top, size.width(), size.height());
}

void OverlayToast::paintEvent(QPaintEvent*)
{
    const auto& pal = Theme::of(this).palette;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (m_look.light) {
        // The shadow sits 2 px lower than the pill drawn over it, and both stay within the
        // widget's rectangle, as anything outside would be clipped.
        p.setBrush(QColor(0, 0, 0, 20));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 2, -1, 0), height() / 2.0, height() / 2.0);
        p.setBrush(pal.surface);
        p.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -2), height() / 2.0, height() / 2.0);
    } else {
        p.setBrush(withAlpha(pal.inverse, 0.92));
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
    int x = kToastPadding;
    p.setPen(m_look.light ? pal.primary : pal.onInverse);
    if (!m_iconName.isEmpty()) {
        p.setFont(iconFont(kToastIconSize));
        p.drawText(QRect(x, (height() - kToastIconSize) / 2, kToastIconSize, kToastIconSize),
                   Qt::AlignCenter, iconText(m_iconName));
        x += kToastIconSize + kGap;
    }
    p.setFont(font());
    p.setPen(m_look.light ? pal.text : pal.onInverse);
    // The emphasis has its width set aside first, so a narrow toast shortens the text and keeps
    // the emphasis whole.
    const QRect textRect(x, 0, width() - x - kToastPadding - emphasisWidth(), height());
    const QString shown = fontMetrics().elidedText(m_text, Qt::ElideRight, textRect.width());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, shown);
    if (!m_look.emphasis.isEmpty()) {
        p.setFont(emphasisFont());
        // Measured from the elided text, so that the emphasis follows directly on what is really
        // shown.
        p.drawText(QRect(x + fontMetrics().horizontalAdvance(shown), 0, emphasisWidth(), height()),
                   Qt::AlignVCenter | Qt::AlignLeft, m_look.emphasis);
    }
}

QFont OverlayToast::emphasisFont() const
{
    QFont f = font();
    f.setWeight(QFont::DemiBold);
    return f;
}

int OverlayToast::emphasisWidth() const
{
    // Uses the heavier font that paintEvent() draws with, so that the reserved width matches.
    return m_look.emphasis.isEmpty()
               ? 0
               : QFontMetrics(emphasisFont()).horizontalAdvance(m_look.emphasis);
}

bool OverlayToast::eventFilter(QObject* watched, QEvent* event)
{
    // A hidden toast can be skipped, because showToast() places it anew.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}

} // namespace tavora
