#include "src/shared/widgets/overlay_toast.h"

#include <QEvent>
#include <QPainter>

#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/theme.h"

namespace tavora {

namespace {
constexpr int kHeight = 44;
constexpr int kIconSize = 20;
constexpr int kPadding = 18;
constexpr int kGap = 8;
} // namespace

OverlayToast::OverlayToast(QWidget* window, Clock& clock) : QWidget(window), m_clock(clock)
{
    setObjectName(QStringLiteral("overlayToast"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(Theme::of(window).font(TextRole::Body, QFont::Medium));
    window->installEventFilter(this);
    hide();
}

OverlayToast* OverlayToast::of(const QWidget* widget)
{
    return widget
               ? widget->window()->findChild<OverlayToast*>(QString(), Qt::FindDirectChildrenOnly)
               : nullptr;
}

void OverlayToast::showToast(const QString& text, const QString& iconName,
                             std::chrono::milliseconds duration)
{
    if (m_timer)
        m_clock.cancel(*std::exchange(m_timer, std::nullopt));
    m_text = text;
    m_iconName = iconName;
    m_timer = m_clock.schedule(duration, this, [this] {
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
    const int icon = m_iconName.isEmpty() ? 0 : kIconSize + kGap;
    return {2 * kPadding + icon + fontMetrics().horizontalAdvance(m_text), kHeight};
}

void OverlayToast::place()
{
    const QSize size = sizeHint().boundedTo(parentWidget()->size() - QSize(32, 0));
    setGeometry((parentWidget()->width() - size.width()) / 2,
                (parentWidget()->height() - size.height()) / 2, size.width(), size.height());
}

void OverlayToast::paintEvent(QPaintEvent*)
{
    const auto& pal = Theme::of(this).palette;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(pal.inverse, 0.92));
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    int x = kPadding;
    p.setPen(pal.onInverse);
    if (!m_iconName.isEmpty()) {
        p.setFont(iconFont(kIconSize));
        p.drawText(QRect(x, (height() - kIconSize) / 2, kIconSize, kIconSize), Qt::AlignCenter,
                   iconText(m_iconName));
        x += kIconSize + kGap;
    }
    p.setFont(font());
    const QRect textRect(x, 0, width() - x - kPadding, height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               fontMetrics().elidedText(m_text, Qt::ElideRight, textRect.width()));
}

bool OverlayToast::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}

} // namespace tavora
