/*
 * Paints a page's ink and turns pointer input into it, with two widgets on one sheet that share a
 * single InkGestures. InkInput reduces mouse, tablet and touch events to press(), move() and
 * release(), which drive the gestures in a fixed order: pointerDown, panStart, panUpdate for each
 * move, panEnd, pointerUp. InkSurface only reads the gestures and hands their state to paintInk().
 * Whether InkInput takes the mouse at all is settled in sync(), through its transparency and its
 * mask.
 */
#include "ink_layer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTabletEvent>
#include <QTouchEvent>

#include "ink_painter.h"

namespace tavora::notes::canvas {

namespace {
Point toPoint(QPointF p)
{
    return Point{p.x(), p.y()};
}
} // namespace

InkSurface::InkSurface(const InkGestures& gestures, QWidget* sheet)
    : QWidget(sheet), m_gestures(gestures)
{
    setObjectName(QStringLiteral("inkSurface"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void InkSurface::paintEvent(QPaintEvent*)
{
    const DocumentPageData* page = m_gestures.page();
    if (!page)
        return;
    QPainter painter(this);
    const InkTools& tools = m_gestures.tools();
    // The picture holds pointers, not copies, so it is filled and painted within this one call.
    InkPicture picture;
    picture.strokes = &page->inkStrokes;
    picture.current = m_gestures.currentStroke() ? &*m_gestures.currentStroke() : nullptr;
    picture.color = tools.penColor;
    picture.width = m_gestures.effectiveWidth();
    picture.highlight = tools.highlighter;
    // Outside lasso mode both pointers stay null, and paintInk() then draws neither outline nor
    // halos.
    if (tools.lassoMode) {
        picture.lasso = m_gestures.lassoPoints() ? &*m_gestures.lassoPoints() : nullptr;
        picture.selected = &m_gestures.selectedStrokes();
    }
    paintInk(painter, picture);
}

InkInput::InkInput(InkGestures& gestures, QWidget* sheet) : QWidget(sheet), m_gestures(gestures)
{
    setObjectName(QStringLiteral("inkInput"));
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_AcceptTouchEvents);
    // Starts out transparent, so no mouse press lands here until a sync() finds ink active.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void InkInput::sync(const QRegion& blockAreas)
{
    const bool active = m_gestures.isActive();
    setAttribute(Qt::WA_TransparentForMouseEvents, !active);
    // The mask is in this widget's coordinates and blockAreas in the sheet's, so the two must
    // share an origin. Places cut out of the mask let the pointer through to the blocks.
    if (active && m_gestures.sharesPointersWithBlocks())
        setMask(QRegion(rect()).subtracted(blockAreas));
    else
        clearMask();
    // Ink went inactive in mid-drag: the pointerDown() made by press() is given back here, and the
    // later release() finds no drag and does nothing.
    if (!active && m_dragging) {
        m_dragging = false;
        m_gestures.pointerUp();
    }
    setCursor(active ? Qt::CrossCursor : Qt::ArrowCursor);
}

void InkInput::press(QPointF at)
{
    // One drag at a time: a second press must not restart the stroke or count another pointer.
    if (m_dragging)
        return;
    m_dragging = true;
    m_last = at;
    m_gestures.pointerDown();
    m_gestures.panStart(toPoint(at));
}

void InkInput::move(QPointF at)
{
    if (!m_dragging)
        return;
    // The step is taken before m_last moves on: from (0, 10) to (0, 30) it is (0, 20).
    const QPointF delta = at - m_last;
    m_last = at;
    m_gestures.panUpdate(toPoint(at), toPoint(delta));
}

void InkInput::release()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    m_gestures.panEnd();
    m_gestures.pointerUp();
}

void InkInput::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_gestures.isActive()) {
        event->ignore();
        return;
    }
    event->accept();
    press(event->position());
}

void InkInput::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    move(event->position());
}

void InkInput::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    release();
}

// A pen on a tablet draws like the mouse; taking the event keeps Qt from sending the same
// stroke again as mouse events.
void InkInput::tabletEvent(QTabletEvent* event)
{
    if (!m_gestures.isActive()) {
        event->ignore();
        return;
    }
    event->accept();
    switch (event->type()) {
    case QEvent::TabletPress:
        press(event->position());
        break;
    case QEvent::TabletMove:
        move(event->position());
        break;
    case QEvent::TabletRelease:
        release();
        break;
    default:
        break;
    }
}

// Touch points are counted one by one: a second finger stops the stroke and both then
// scroll the page.
bool InkInput::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        auto* touch = static_cast<QTouchEvent*>(event);
        if (!m_gestures.isActive()) {
            event->ignore();
            return false;
        }
        for (const QEventPoint& point : touch->points()) {
            const bool cancelled = event->type() == QEvent::TouchCancel;
            if (point.state() == QEventPoint::Pressed) {
                // The first finger becomes the primary one and drives the drag. A finger landing
                // while another drag runs, even a mouse drag, is only counted.
                if (m_primaryTouch < 0 && !m_dragging) {
                    m_primaryTouch = point.id();
                    press(point.position());
                } else {
                    m_gestures.pointerDown();
                }
            } else if (point.state() == QEventPoint::Released || cancelled) {
                // A cancelled sequence ends its points like lifted ones, so each pointerDown() is
                // matched by a pointerUp().
                if (point.id() == m_primaryTouch) {
                    m_primaryTouch = -1;
                    release();
                } else {
                    m_gestures.pointerUp();
                }
            } else if (point.id() == m_primaryTouch) {
                move(point.position());
            }
        }
        event->accept();
        return true;
    }
    default:
        return QWidget::event(event);
    }
}

} // namespace tavora::notes::canvas
