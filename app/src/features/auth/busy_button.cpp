/*
 * Swaps a submit button between its label and a centred spinning ring, keeping the label aside
 * while the ring is shown.
 */
#include "busy_button.h"

#include "auth_look.h"
#include "busy_ring.h"

namespace tavora::auth {

BusyButton::BusyButton(const QString& label, int radius, QWidget* parent)
    : QPushButton(label, parent), m_label(label), m_ring(new BusyRing(authlook::busyRing(), this))
{
    // Hidden explicitly, or the ring would appear together with the button when that is first
    // shown.
    m_ring->hide();
    setMinimumHeight(52);
    setCursor(Qt::PointingHandCursor);
    authlook::styleBusyButton(this, radius);
}

void BusyButton::setBusy(bool busy)
{
    m_busy = busy;
    setEnabled(!busy);
    setText(busy ? QString() : m_label);
    m_ring->setVisible(busy);
}

// While busy the new label is only stored; setBusy(false) puts it on the button.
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
