/*
 * Queues short messages for a window and shows them one at a time in a bar over its lower edge.
 * showMessage() adds to the queue and presents at once only when nothing is showing. A shown
 * message ends through endCurrent(), whether by timeout, action, dismissal or removal, and that
 * brings up the next one or hides the bar. The queue holds texts and order, while the host keeps
 * the callbacks by id and one timer for the current message.
 */
#include "src/shared/widgets/snack_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "src/shared/widgets/kit_look.h"
#include "src/shared/widgets/theme.h"

namespace tavora {

// Ids count up from 1. Entries wait only while another is current, a rule closeCurrent() keeps by
// moving the next one up at once.
SnackBarQueue::Id SnackBarQueue::enqueue(SnackBarMessage message)
{
    const Id id = m_nextId++;
    if (m_current)
        m_waiting.push_back({id, std::move(message)});
    else
        m_current = Entry{id, std::move(message)};
    return id;
}

std::optional<SnackBarQueue::Entry> SnackBarQueue::closeCurrent()
{
    // std::exchange() leaves m_current empty; a plain move would leave it holding a moved-from
    // entry.
    auto ended = std::exchange(m_current, std::nullopt);
    if (!m_waiting.empty()) {
        m_current = std::move(m_waiting.front());
        m_waiting.pop_front();
    }
    return ended;
}

bool SnackBarQueue::remove(Id id)
{
    if (m_current && m_current->id == id) {
        closeCurrent();
        return true;
    }
    std::erase_if(m_waiting, [id](const Entry& e) { return e.id == id; });
    return false;
}

SnackBarHost::SnackBarHost(QWidget* window, Clock& clock)
    : QWidget(window), m_clock(clock), m_text(new QLabel(this)), m_action(new QPushButton(this))
{
    setObjectName(QStringLiteral("snackBarHost"));
    const auto& theme = Theme::of(window);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(theme.spacing.l, theme.spacing.s, theme.spacing.s, theme.spacing.s);
    row->setSpacing(theme.spacing.m);
    m_text->setWordWrap(true);
    setTextTone(m_text, TextTone::OnInverse);
    row->addWidget(m_text, 1);
    m_action->setFlat(true);
    m_action->setCursor(Qt::PointingHandCursor);
    kitlook::styleSnackAction(m_action, theme);
    row->addWidget(m_action);
    // `entry` points into the queue and the callback sits in m_actions. endCurrent() clears both,
    // so the callback is copied out before it.
    connect(m_action, &QPushButton::clicked, this, [this] {
        const auto* entry = m_queue.current();
        if (!entry)
            return;
        // Close first: the action may well show the next snack bar.
        auto action = m_actions.value(entry->id);
        endCurrent(SnackBarClosedReason::Action);
        if (action)
            action();
    });
    window->installEventFilter(this);
    hide();
}

SnackBarHost* SnackBarHost::of(const QWidget* widget)
{
    // The nearest host up the parents: a window's own, or that of the App view it lies in
    // when the window holds several; a popup or dialog window looks in the one it was
    // opened from.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* host = w->findChild<SnackBarHost*>(QString(), Qt::FindDirectChildrenOnly))
            return host;
    }
    return nullptr;
}

SnackBarQueue::Id SnackBarHost::showMessage(SnackBarMessage message, std::function<void()> onAction)
{
    // Read before enqueue(), which makes the message current at once when the queue is empty.
    const bool idle = m_queue.current() == nullptr;
    const auto id = m_queue.enqueue(std::move(message));
    if (onAction)
        m_actions.insert(id, std::move(onAction));
    if (idle)
        presentCurrent();
    return id;
}

void SnackBarHost::dismissCurrent()
{
    if (m_queue.current())
        endCurrent(SnackBarClosedReason::Dismissed);
}

void SnackBarHost::remove(SnackBarQueue::Id id)
{
    if (m_queue.current() && m_queue.current()->id == id) {
        endCurrent(SnackBarClosedReason::Removed);
        return;
    }
    // A waiting entry leaves without a closed() signal, as it was not shown.
    m_queue.remove(id);
    m_actions.remove(id);
}

void SnackBarHost::endCurrent(SnackBarClosedReason reason)
{
    // A timer left running would cut the next message short.
    if (m_timer)
        m_clock.cancel(*std::exchange(m_timer, std::nullopt));
    const auto ended = m_queue.closeCurrent();
    if (!ended)
        return;
    m_actions.remove(ended->id);
    presentCurrent();
    // Emitted last, so a slot already finds the next message current.
    emit closed(ended->id, reason);
}

void SnackBarHost::presentCurrent()
{
    const auto* entry = m_queue.current();
    if (!entry) {
        hide();
        return;
    }
    m_text->setText(entry->message.text);
    m_action->setText(entry->message.actionLabel);
    m_action->setVisible(!entry->message.actionLabel.isEmpty());
    if (!entry->message.persistent) {
        m_timer = m_clock.schedule(entry->message.duration, this, [this] {
            // The timer has fired, so its id is forgotten before endCurrent() could cancel it.
            m_timer.reset();
            endCurrent(SnackBarClosedReason::Timeout);
        });
    }
    // The height depends on the text and on the button's visibility, so placing comes after both
    // are set.
    place();
    raise();
    QWidget::show();
}

void SnackBarHost::place()
{
    auto* window = parentWidget();
    const auto& theme = Theme::of(this);
    // In a 500 by 400 window with a large spacing of 16 the width is min(560, 468) = 468 and x is
    // 16; at the minimum height of 48, y is 336.
    const int w = std::min(560, window->width() - 2 * theme.spacing.l);
    const int h = std::max(kMinHeight, layout()->heightForWidth(w));
    setGeometry((window->width() - w) / 2, window->height() - h - theme.spacing.l, w, h);
}

void SnackBarHost::paintEvent(QPaintEvent*)
{
    const auto& theme = Theme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const auto* entry = m_queue.current();
    p.setBrush(entry && entry->message.error ? theme.palette.danger : theme.palette.inverse);
    p.drawRoundedRect(QRectF(rect()), theme.radii.small, theme.radii.small);
}

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}

} // namespace tavora
