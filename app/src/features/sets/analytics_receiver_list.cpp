/*
 * Shows the holders of a share as rows drawn by one widget, and asks for a removal by mouse or
 * keyboard. The list measures every row through the delegate when it is built and stores the row
 * tops, which painting and hit testing then search. The delegate's removeRect both places the
 * button and, by being empty, tells that a removal is running, so drawing and clicking agree.
 * Clicks and keys meet in requestRemove, which only emits a signal: the row's own state does not
 * change here.
 */
#include "analytics_receiver_list.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

#include "sets_look.h"

namespace tavora::sets {

namespace {

constexpr int kReceiverPadLeft = 8;
constexpr int kReceiverPadY = 2;
constexpr int kRemovePadX = 6;
constexpr int kRemovePadY = 4;

QFont receiverFont(const QFont& base, int pixels)
{
    QFont font = base;
    font.setPixelSize(pixels);
    return font;
}

QString pendingHintText()
{
    return QStringLiteral("Link not yet accepted");
}

// Measuring and painting both take the gap between the two text lines from here, so they must pass
// the same widget, or the texts would not fit the measured height.
int receiverTextSpacing(const QWidget* widget)
{
    return widget ? widget->style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing) : 6;
}

} // namespace

ReceiverModel::ReceiverModel(QList<ShareReceiver> receivers, QSet<QString> removing,
                             QObject* parent)
    : QAbstractListModel(parent), m_receivers(std::move(receivers)), m_removing(std::move(removing))
{
}

int ReceiverModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_receivers.size());
}

QVariant ReceiverModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_receivers.size())
        return {};
    const ShareReceiver& receiver = m_receivers.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return receiver.receiverEmail;
    case ShareIdRole:
        return receiver.shareId;
    // A share without a receiver id counts as pending.
    case PendingRole:
        return !receiver.receiverId.has_value();
    case RemovingRole:
        return m_removing.contains(receiver.shareId);
    default:
        return {};
    }
}

QSize ReceiverDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The taller of the texts and the right-hand part decides the height. With fonts 16 and 15
    // pixels high and a spacing of 6, a pending row needs max(37, 24) + 4 = 41 and an accepted one
    // max(16, 24) + 4 = 28.
    int texts = QFontMetrics(receiverFont(option.font, 13)).height();
    if (index.data(ReceiverModel::PendingRole).toBool())
        texts += receiverTextSpacing(option.widget) +
                 QFontMetrics(receiverFont(option.font, 12)).height();
    const int side = index.data(ReceiverModel::RemovingRole).toBool()
                         ? QFontMetrics(receiverFont(option.font, 12)).height()
                         : QFontMetrics(receiverFont(option.font, 13)).height() + 2 * kRemovePadY;
    return {option.rect.width(), std::max(texts, side) + 2 * kReceiverPadY};
}

QRect ReceiverDelegate::removeRect(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    if (index.data(ReceiverModel::RemovingRole).toBool())
        return {};
    const QFontMetrics metrics(receiverFont(option.font, 13));
    const QSize size(metrics.horizontalAdvance(QStringLiteral("Remove access")) + 2 * kRemovePadX,
                     metrics.height() + 2 * kRemovePadY);
    const QRect inner = option.rect.adjusted(0, kReceiverPadY, 0, -kReceiverPadY);
    // Flush with the row's right edge and centred vertically. In a row 300 wide, a text of 90
    // makes a button 102 wide that starts at x 198.
    return {inner.right() + 1 - size.width(), inner.top() + (inner.height() - size.height()) / 2,
            size.width(), size.height()};
}

void ReceiverDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    painter->save();
    const QRect inner = option.rect.adjusted(kReceiverPadLeft, kReceiverPadY, 0, -kReceiverPadY);
    const QFont bodyFont = receiverFont(option.font, 13);
    const QFont hintFont = receiverFont(option.font, 12);
    const QFontMetrics hintMetrics(hintFont);

    // The left end of whatever is drawn at the right; the address and the hint are cut to end
    // before it.
    int right = inner.right() + 1;
    const QRect remove = removeRect(option, index);
    if (remove.isEmpty()) {
        const QString removing = QStringLiteral("Removing…");
        const int width = hintMetrics.horizontalAdvance(removing);
        right -= width;
        painter->setFont(hintFont);
        painter->setPen(QColor(kSetMutedInk));
        painter->drawText(QRect(right, inner.top(), width, inner.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, removing);
    } else {
        right = remove.left();
        QFont font = bodyFont;
        // The row with the keyboard shows it on its button.
        font.setUnderline(option.state.testFlag(QStyle::State_HasFocus));
        painter->setFont(font);
        painter->setPen(QColor(kRemoveAccessInk));
        painter->drawText(remove, Qt::AlignCenter, QStringLiteral("Remove access"));
    }

    const int textWidth = right - receiverTextSpacing(option.widget) - inner.left();
    const QFontMetrics bodyMetrics(bodyFont);
    const bool pending = index.data(ReceiverModel::PendingRole).toBool();
    const int textsHeight =
        bodyMetrics.height() +
        (pending ? receiverTextSpacing(option.widget) + hintMetrics.height() : 0);
    // Centres the one or two text lines as a block, as the row can be taller than its texts.
    int y = inner.top() + (inner.height() - textsHeight) / 2;
    painter->setFont(bodyFont);
    painter->setPen(QColor(kSetInk));
    painter->drawText(QRect(inner.left(), y, textWidth, bodyMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      bodyMetrics.elidedText(index.data().toString(), Qt::ElideRight, textWidth));
    if (pending) {
        y += bodyMetrics.height() + receiverTextSpacing(option.widget);
        painter->setFont(hintFont);
        painter->setPen(QColor(kSetMutedInk));
        painter->drawText(QRect(inner.left(), y, textWidth, hintMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          hintMetrics.elidedText(pendingHintText(), Qt::ElideRight, textWidth));
    }
    painter->restore();
}

ReceiverList::ReceiverList(QList<ShareReceiver> receivers, QSet<QString> removing, QWidget* parent)
    : QWidget(parent), m_model(new ReceiverModel(std::move(receivers), std::move(removing), this)),
      m_delegate(new ReceiverDelegate(this))
{
    setObjectName(QStringLiteral("receiverList"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    int y = 0;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        // Three rows of 28, 50 and 28 give the tops 0, 36 and 94 and the total 122, without a gap
        // after the last. Row -1 is passed because rowRect needs the next entry of m_tops, which
        // does not exist yet.
        m_tops.append(y);
        y += m_delegate->sizeHint(optionFor(-1), m_model->index(row)).height() + kGap;
    }
    m_tops.append(m_model->rowCount() > 0 ? y - kGap : 0);
}

QStyleOptionViewItem ReceiverList::optionFor(int row) const
{
    QStyleOptionViewItem option;
    option.initFrom(this);
    option.widget = this;
    // initFrom sets the focus state from the whole widget. It is cleared here so that just the
    // current row gets it back and underlines its button.
    option.state &= ~QStyle::State_HasFocus;
    if (row >= 0) {
        option.rect = rowRect(row);
        if (row == m_current && hasFocus())
            option.state |= QStyle::State_HasFocus;
    }
    return option;
}

QRect ReceiverList::rowRect(int row) const
{
    if (row < 0 || row >= m_model->rowCount())
        return {};
    // The distance to the next top includes the gap, except for the last row, whose next entry is
    // the total height. With tops 0, 36, 94 and total 122, row 1 is 94 - 36 - 8 = 50 high and row
    // 2 is 122 - 94 = 28.
    return {0, m_tops[row], width(),
            m_tops[row + 1] - m_tops[row] - kGap * (row + 1 < m_model->rowCount())};
}

QRect ReceiverList::removeRect(int row) const
{
    if (row < 0 || row >= m_model->rowCount())
        return {};
    return m_delegate->removeRect(optionFor(row), m_model->index(row));
}

QSize ReceiverList::sizeHint() const
{
    // The total is appended even for an empty list, so back() has an entry to read.
    return {200, m_tops.back()};
}

QSize ReceiverList::minimumSizeHint() const
{
    return {0, m_tops.back()};
}

void ReceiverList::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    // Finds the first row that starts below the area's top; the row before it may still reach into
    // the area, so painting starts there. The total at the end is not a row and is left out of the
    // search.
    const auto first = std::upper_bound(m_tops.begin(), m_tops.end() - 1, area.top());
    for (int row = std::max(0, int(first - m_tops.begin()) - 1); row < m_model->rowCount(); ++row) {
        const QStyleOptionViewItem option = optionFor(row);
        if (option.rect.top() > area.bottom())
            break;
        m_delegate->paint(&painter, option, m_model->index(row));
    }
}

int ReceiverList::removeAt(const QPoint& pos) const
{
    const auto after = std::upper_bound(m_tops.begin(), m_tops.end() - 1, pos.y());
    // With tops 0, 36 and 94, y 40 gives row 1. A point in a gap gives the row above, and one
    // above the list gives -1; removeRect's rectangle then does not contain it, so the result is
    // -1.
    const int row = int(after - m_tops.begin()) - 1;
    return removeRect(row).contains(pos) ? row : -1;
}

void ReceiverList::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton ? removeAt(event->position().toPoint()) : -1;
}

void ReceiverList::mouseMoveEvent(QMouseEvent* event)
{
    if (removeAt(event->position().toPoint()) >= 0)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void ReceiverList::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared before the signal goes out and whichever button was released, so one press leads to
    // one request at most.
    const int pressed = std::exchange(m_pressed, -1);
    // A click: released on the "Remove access" it was pressed on.
    if (event->button() == Qt::LeftButton && pressed >= 0 &&
        removeAt(event->position().toPoint()) == pressed)
        requestRemove(pressed);
}

void ReceiverList::keyPressEvent(QKeyEvent* event)
{
    const int count = m_model->rowCount();
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        // std::clamp needs an upper bound no lower than the first, which an empty list would not
        // give. At either end the current row stays where it is.
        if (count > 0) {
            m_current = std::clamp(m_current + (event->key() == Qt::Key_Up ? -1 : 1), 0, count - 1);
            update();
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        requestRemove(m_current);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ReceiverList::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The underline on the current row depends on the focus, so the list is redrawn when that
    // changes.
    update();
}

void ReceiverList::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void ReceiverList::requestRemove(int row)
{
    // The keyboard can reach a row whose removal is already running, while the mouse cannot, as
    // its button area is empty. The range check also covers Enter on an empty list.
    if (row < 0 || row >= m_model->rowCount() ||
        m_model->index(row).data(ReceiverModel::RemovingRole).toBool())
        return;
    // Passes a reference to the model's own entry, so a slot that needs it beyond the list's life
    // must copy it.
    emit removeRequested(m_model->receiverAt(row));
}

} // namespace tavora::sets
