/*
 * Covers a host widget with a scrim, follows its size and hands out one result. open() takes the
 * keyboard focus and done() gives it back, hides the overlay, schedules its deletion and then
 * reports through the signal and the completer. An overlay destroyed before that reports an
 * invalid QVariant from its destructor.
 */
#include "src/shared/widgets/modal_overlay.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

#include "src/shared/widgets/theme.h"

namespace tavora {

namespace {
constexpr auto kHostProperty = "tavoraOverlayHost";
} // namespace

void ModalOverlay::setOverlayHost(QWidget* widget)
{
    widget->setProperty(kHostProperty, true);
}

QWidget* ModalOverlay::overlayHost(QWidget* anchor)
{
    // The window itself is still tested for the mark, but the search does not go on to the
    // window's own parent.
    for (auto* w = anchor; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (w->property(kHostProperty).toBool())
            return w;
    }
    return anchor->window();
}

ModalOverlay::ModalOverlay(QWidget* anchor) : QWidget(overlayHost(anchor)), m_anchor(anchor)
{
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    parentWidget()->installEventFilter(this);
    setGeometry(parentWidget()->rect());
    hide();
}

ModalOverlay::~ModalOverlay()
{
    m_completer.complete(QVariant());
}

void ModalOverlay::open()
{
    // Has to be read before setFocus() below moves the focus to the overlay.
    m_previousFocus = QApplication::focusWidget();
    setGeometry(parentWidget()->rect());
    layoutContent();
    raise();
    QWidget::show();
    setFocus(Qt::OtherFocusReason);
}

void ModalOverlay::done(QVariant result)
{
    if (isDone())
        return;
    hide();
    if (m_previousFocus)
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    // Deferred because done() can be called from the overlay's own event handlers, and the lines
    // below still use its members.
    deleteLater();
    emit finished(result);
    m_completer.complete(std::move(result));
}

QCoro::Task<QVariant> ModalOverlay::result() const
{
    // The copy lives in the coroutine frame, so the wait does not depend on the overlay's member.
    auto completer = m_completer;
    co_return co_await completer.wait();
}

void ModalOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setOpacity(m_scrimOpacity);
    p.fillRect(rect(), Theme::of(this).palette.scrim);
}

void ModalOverlay::mousePressEvent(QMouseEvent* event)
{
    if (!contentRect().contains(event->position().toPoint()) && m_dismissible)
        dismiss();
    event->accept();
}

void ModalOverlay::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (m_dismissible)
            dismiss();
        // Accepted even when not dismissible, so that Escape does not travel on to the parent
        // widgets.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ModalOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutContent();
}

bool ModalOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace tavora
