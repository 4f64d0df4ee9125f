/*
 * Wraps a block's view and turns mouse input on the frame around it into calls to the host's
 * hooks. A press picks one kind of drag from the place it hits; moves then report deltas for the
 * bar and the strip, while the flow handle reports only where it was let go. Right clicks, also
 * those inside the view, lead to a menu, and the menu and the delete button both go through
 * confirmDeletion(). Margins and the button depend on mode, selection and read-only state, so the
 * setters recompute them. The hooks may destroy this widget while they run.
 */
#include "block_chrome.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "../notes_look.h"
#include "canvas_geometry.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/menu.h"

namespace tavora::notes::canvas {

namespace {

constexpr int kHandleWidth = 22;

} // namespace

// The content pointer is borrowed from the block and must not be used after the block drops it.
// The view is reparented here, so it is deleted along with the chrome.
BlockChrome::BlockChrome(const BlockNode& block, QWidget* view, Mode mode, Hooks hooks,
                         QWidget* parent)
    : QWidget(parent), m_blockId(block.id), m_content(block.content.get()), m_view(view),
      m_mode(mode), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("block-") + m_blockId);
    m_view->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    // A context menu event goes first to the widget under the pointer, so the view and the
    // children it has by now are watched as well.
    m_view->installEventFilter(this);
    for (QWidget* child : m_view->findChildren<QWidget*>())
        child->installEventFilter(this);

    auto* button = new IconButton(QStringLiteral("delete_outline"), QStringLiteral("Delete block"),
                                  this);
    button->setObjectName(QStringLiteral("deleteBlockButton"));
    button->setGlyphSize(19);
    button->setColor(QColor::fromRgba(kDeleteRed));
    button->setFixedSize(32, 32);
    styleDeleteButton(button);
    button->hide();
    connect(button, &QAbstractButton::clicked, this, &BlockChrome::confirmDeletion);
    m_delete = button;
    // Without tracking, moves arrive only while a button is down, and the hover cursors of the bar
    // and the strip would not appear.
    if (m_mode == Mode::free)
        setMouseTracking(true);
    updateMargins();
}

QAbstractButton* BlockChrome::deleteButton() const
{
    return m_delete;
}

void BlockChrome::updateMargins()
{
    // The cast relies on the constructor having installed a QVBoxLayout.
    auto* l = static_cast<QVBoxLayout*>(layout());
    if (m_mode == Mode::free) {
        const int pad = int(kCardPadding);
        l->setContentsMargins(pad + 1, int(kDragBarHeight) + pad, pad + 1, pad + 1);
    } else {
        // The flow handle needs its 22 pixels only while it can be used; otherwise the view takes
        // the full width.
        const int left = (m_handles && !m_readOnly) ? kHandleWidth : 0;
        l->setContentsMargins(left, 0, 0, 0);
    }
    update();
}

void BlockChrome::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    placeDeleteButton();
    update();
}

void BlockChrome::setPlainText(bool plain)
{
    m_plain = plain;
    placeDeleteButton();
}

void BlockChrome::setHandlesShown(bool shown)
{
    if (m_handles == shown)
        return;
    m_handles = shown;
    updateMargins();
}

void BlockChrome::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    // Mouse events now pass through the view to the chrome, which ignores them in this state, so
    // the block's editors cannot be clicked.
    m_view->setAttribute(Qt::WA_TransparentForMouseEvents, readOnly);
    updateMargins();
    placeDeleteButton();
}

void BlockChrome::placeDeleteButton()
{
    const bool shown = m_selected && !m_plain && !m_readOnly;
    m_delete->setVisible(shown);
    if (shown) {
        const QRect viewBox = m_view->geometry();
        // QRect::right() is the last pixel inside, hence the + 1. For a view at x 0 and 200 wide
        // it is 199, and 199 - 8 - 32 + 1 = 160: the button covers 160 to 191 and leaves 8 pixels
        // free.
        m_delete->move(viewBox.right() - 8 - m_delete->width() + 1, viewBox.top() + 8);
        // The view is a sibling and could otherwise cover the button.
        m_delete->raise();
    }
}

void BlockChrome::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The button is not in the layout, so it has to follow the view's top right corner by hand.
    placeDeleteButton();
}

QRect BlockChrome::dragBarRect() const
{
    return QRect(0, 0, width(), int(kDragBarHeight));
}

QRect BlockChrome::stripRect() const
{
    return QRect(width() - int(kResizeStripWidth), 0, int(kResizeStripWidth), height());
}

QRect BlockChrome::handleRect() const
{
    return QRect(0, 0, kHandleWidth, height());
}

void BlockChrome::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_mode == Mode::free) {
        paintFreeCard(painter, QRectF(rect()).adjusted(0, 0, -0.5, -0.5), kDragBarHeight,
                      m_selected);
        paintResizeBar(painter, QRectF(stripRect()), m_selected);
        return;
    }
    if (m_handles && !m_readOnly) {
        // Six dots: the flow handle.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(kDragBarIcon));
        // The centre is 11, which puts the dots at x 8 and 14 and at y 12, 18 and 24.
        const double cx = kHandleWidth / 2.0;
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 2; ++col)
                painter.drawEllipse(QPointF(cx - 3 + col * 6, 12 + row * 6), 1.6, 1.6);
    }
}

void BlockChrome::mousePressEvent(QMouseEvent* event)
{
    if (m_readOnly || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    m_drag = Drag::none;
    if (m_mode == Mode::free) {
        // The strip runs the full height and overlaps the drag bar in the top right corner.
        // Testing it first makes that corner resize, and the hover cursor uses the same order.
        if (stripRect().contains(p))
            m_drag = Drag::strip;
        else if (dragBarRect().contains(p))
            m_drag = Drag::bar;
    } else if (m_handles && handleRect().contains(p)) {
        m_drag = Drag::handle;
        setCursor(Qt::ClosedHandCursor);
    }
    // Screen coordinates, because the block itself moves or changes size during the drag and
    // positions relative to it would shift along.
    m_lastGlobal = event->globalPosition();
    event->accept();
}

void BlockChrome::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // The cursor is left alone during a drag, so it does not flicker when the pointer leaves the
    // bar or the strip.
    if (m_mode == Mode::free && m_drag == Drag::none) {
        setCursor(stripRect().contains(p)     ? Qt::SizeHorCursor
                  : dragBarRect().contains(p) ? Qt::SizeAllCursor
                                              : Qt::ArrowCursor);
    }
    // A handle drag reports nothing on the way; the release sends the final height on the screen.
    if (m_drag == Drag::none || m_drag == Drag::handle)
        return;
    const QPointF delta = event->globalPosition() - m_lastGlobal;
    m_lastGlobal = event->globalPosition();
    // The host may rebuild the canvas inside a hook and delete this chrome, so nothing here is
    // touched afterwards unless the pointer still holds.
    QPointer<BlockChrome> self(this);
    if (m_drag == Drag::bar && m_hooks.onDragBar)
        m_hooks.onDragBar(m_blockId, delta);
    else if (m_drag == Drag::strip && m_hooks.onResize)
        m_hooks.onResize(m_blockId, delta.x());
    if (self)
        event->accept();
}

void BlockChrome::mouseReleaseEvent(QMouseEvent* event)
{
    const Drag drag = m_drag;
    // The drag state and the cursor are reset before the hook runs, since the chrome may be gone
    // once it returns.
    m_drag = Drag::none;
    if (drag == Drag::handle) {
        unsetCursor();
        if (m_hooks.onHandleReleased)
            m_hooks.onHandleReleased(m_blockId, int(event->globalPosition().y()));
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void BlockChrome::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_readOnly)
        return;
    showMenu(event->globalPos());
    event->accept();
}

bool BlockChrome::eventFilter(QObject* watched, QEvent* event)
{
    // A right click anywhere on the block, also inside its view, opens the block menu.
    if (event->type() == QEvent::ContextMenu && !m_readOnly) {
        showMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        // Returning true keeps the event from the view, so an editor's own context menu does not
        // open as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void BlockChrome::showMenu(const QPoint& globalPos)
{
    QWidget* host = window();
    if (!host)
        return;
    auto* menu = new PopupMenu(host);
    menu->setObjectName(QStringLiteral("blockMenu"));
    // The menu belongs to the window and can outlive the chrome, so its action checks that the
    // chrome still exists.
    QPointer<BlockChrome> self(this);
    menu->addItem(MenuItem{.text = QStringLiteral("Delete block"),
                           .iconName = QStringLiteral("delete_outline"),
                           .destructive = true,
                           .action = [self] {
                               if (self)
                                   self->confirmDeletion();
                           }});
    // Deleted later, as the menu is still in the middle of emitting its own signal here.
    connect(menu, &PopupMenu::closed, menu, &QObject::deleteLater);
    menu->popup(globalPos);
}

void BlockChrome::confirmDeletion()
{
    QWidget* host = window();
    if (!host)
        return;
    DialogCard* dialog = openConfirm(host, ConfirmOptions{
                                               .title = QStringLiteral("Delete this block?"),
                                               .message = QStringLiteral(
                                                   "This removes the whole block and its contents."),
                                               .confirmLabel = QStringLiteral("Delete"),
                                               .cancelLabel = QStringLiteral("Cancel"),
                                               .destructive = true,
                                           });
    // The id and the hook are copied, so the handler needs no member of the chrome, even if the
    // hook deletes it. With `this` as the connection's context, a chrome destroyed while the
    // question is open no longer reports anything.
    const QString id = m_blockId;
    auto onDelete = m_hooks.onDeleteBlock;
    connect(dialog, &ModalOverlay::finished, this, [id, onDelete](const QVariant& result) {
        if (result.toBool() && onDelete)
            onDelete(id);
    });
}

} // namespace tavora::notes::canvas
