#include "src/features/auth/busy_button.h"

#include "src/features/auth/busy_ring.h"

namespace tavora::auth {

BusyButton::BusyButton(const QString& label, int radius, QWidget* parent)
    : QPushButton(label, parent), m_label(label), m_ring(new BusyRing(Qt::black, this))
{
    m_ring->hide();
    setMinimumHeight(52);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QPushButton { background: white; color: black; border: none;"
                                 " border-radius: %1px; font-size: 16px; font-weight: 700; }"
                                 "QPushButton:disabled { background: rgba(255,255,255,200); }")
                      .arg(radius));
}

void BusyButton::setBusy(bool busy)
{
    m_busy = busy;
    setEnabled(!busy);
    setText(busy ? QString() : m_label);
    m_ring->setVisible(busy);
}

void BusyButton::setLabel(const QString& label)
{
    m_label = label;
    if (!m_busy)
        setText(label);
}

void BusyButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    m_ring->move((width() - m_ring->width()) / 2, (height() - m_ring->height()) / 2);
}

} // namespace tavora::auth
