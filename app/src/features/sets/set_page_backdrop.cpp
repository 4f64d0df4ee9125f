/*
 * Stacks the set page's background and the strip below its chips. SetPageBackdrop paints the base
 * picture itself and holds the blobs and owls as child widgets, which Qt draws on top of it. A
 * change in WindowLook runs followDesign, which picks the look and schedules a repaint, and
 * paintEvent then works from that stored look. GreekKeyStrip is independent of this and shows its
 * band only when told to through setShown.
 */
#include "set_page_backdrop.h"

#include <QPainter>

#include "src/providers/home_state.h"
#include "src/providers/window_look.h"
#include "src/shared/widgets/floating_blobs.h"
#include "src/shell/mirel_owl_scatter.h"

namespace tavora::sets {

SetPageBackdrop::SetPageBackdrop(WindowLook& windowLook, bool dark, QWidget* parent)
    : QWidget(parent), m_windowLook(&windowLook), m_dark(dark),
      m_blobs(new FloatingBlobs(dark, this)),
      m_owls(new MirelOwlScatter(windowLook, kOwlSeed, kOwlCount, this))
{
    setObjectName(QStringLiteral("setPageBackdrop"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt no longer clears the widget before painting, so paintEvent has to cover the whole area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    m_blobs->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&windowLook, &WindowLook::changed, this, &SetPageBackdrop::followDesign);
    followDesign();
}

void SetPageBackdrop::followDesign()
{
    // Once the WindowLook is destroyed the QPointer is null, and the last look stays.
    const SetBackdropLook look =
        m_windowLook ? setBackdropLookFor(m_windowLook->backdrop().id) : m_look;
    if (look != m_look)
        m_vault = QImage();
    m_look = look;
    m_blobs->setVisible(m_look == SetBackdropLook::aurora);
    update();
}

void SetPageBackdrop::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_blobs->setGeometry(rect());
    m_owls->setGeometry(rect());
    // A null image fails the size check in paintEvent, so the next vault room paint renders it
    // afresh.
    m_vault = QImage();
}

void SetPageBackdrop::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_look == SetBackdropLook::vaultRoom) {
        // Painted once per size: the page above repaints far more often than it resizes.
        if (m_vault.deviceIndependentSize() != QSizeF(size()) ||
            m_vault.devicePixelRatio() != devicePixelRatioF())
            m_vault = paintVaultRoom(size(), devicePixelRatioF());
        p.drawImage(0, 0, m_vault);
    }
    // Comes after the picture, because the vault room's veil has to lie over it.
    paintSetBackdropGround(p, rect(), m_look, m_dark, kVaultVeil);
}

GreekKeyStrip::GreekKeyStrip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("greekKeyStrip"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedHeight(kGap);
}

void GreekKeyStrip::setShown(bool shown)
{
    m_shown = shown;
    setFixedHeight(shown ? kHeight : kGap);
    update();
}

void GreekKeyStrip::paintEvent(QPaintEvent*)
{
    if (!m_shown)
        return;
    QPainter p(this);
    p.setOpacity(kOpacity);
    paintGreekKey(p, QRectF(rect()));
}

} // namespace tavora::sets
