#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>

#include "src/core/clock.h"

class QLabel;
class QPushButton;

namespace tavora {

struct SnackBarMessage {
    QString text;
    QString actionLabel; // empty: no action button
    std::chrono::milliseconds duration{4000};
    bool persistent = false; // stays until its action or a dismissal
    bool error = false;      // drawn in the theme's danger colour
};

enum class SnackBarClosedReason { Timeout, Action, Dismissed, Removed };

// The order of a window's snack bars, without any widget: one shows at a time, the others
// wait in arrival order.
class SnackBarQueue {
public:
    using Id = quint64;
    struct Entry {
        Id id;
        SnackBarMessage message;
    };

    // Returns the new entry's id; it shows at once when nothing else does.
    Id enqueue(SnackBarMessage message);
    const Entry* current() const { return m_current ? &*m_current : nullptr; }
    qsizetype waiting() const { return static_cast<qsizetype>(m_waiting.size()); }

    // Ends the current entry and moves the next one up; returns the ended entry.
    std::optional<Entry> closeCurrent();
    // Removes the entry `id` wherever it is; true when it was the current one.
    bool remove(Id id);
    // Drops the waiting entries, keeps the current one.
    void clearWaiting() { m_waiting.clear(); }

private:
    Id m_nextId = 1;
    std::optional<Entry> m_current;
    std::deque<Entry> m_waiting;
};

// Shows a window's snack bars at its bottom centre, one at a time. Durations run on the
// engine's Clock. One host per window; screens find it with of().
class SnackBarHost : public QWidget {
    Q_OBJECT
public:
    SnackBarHost(QWidget* window, Clock& clock);
    // Its height with one line of text; it sits this high plus one large spacing above the
    // window's bottom edge.
    static constexpr int kMinHeight = 48;
    // The clock its messages time out on; a layer over the window that needs a host of its
    // own takes the same.
    Clock& clock() const { return m_clock; }

    static SnackBarHost* of(const QWidget* widget);

    SnackBarQueue::Id showMessage(SnackBarMessage message, std::function<void()> onAction = {});
    SnackBarQueue::Id showMessage(const QString& text)
    {
        return showMessage(SnackBarMessage{.text = text});
    }
    void dismissCurrent();
    void remove(SnackBarQueue::Id id);
    const SnackBarQueue& queue() const { return m_queue; }

    QLabel* textLabel() const { return m_text; }
    QPushButton* actionButton() const { return m_action; }

signals:
    void closed(quint64 id, tavora::SnackBarClosedReason reason);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void endCurrent(SnackBarClosedReason reason);
    void presentCurrent();
    void place();

    Clock& m_clock;
    SnackBarQueue m_queue;
    QHash<SnackBarQueue::Id, std::function<void()>> m_actions;
    std::optional<Clock::TimerId> m_timer;
    QLabel* m_text;
    QPushButton* m_action;
};

} // namespace tavora
