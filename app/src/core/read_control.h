#pragma once

// The window's hold on one reading of a file from outside: its Cancel and its deadline. The
// worker reads through budgets made here, which share the cancel flag and the deadline, so a
// stop reaches them at their next checkpoint; whoever waits for the worker hears of the stop at
// once (cancelRequested) and need not wait for that checkpoint.

#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <memory>

#include "src/core/read_budget.h"

namespace tavora {

// How long a reading may take before it stops with kReadTimedOutText. An import the user asked
// for: the largest real files take seconds (a 2,000-page PDF about 7 s), and the user sees a
// Cancel meanwhile. A preview of a published file, which nobody chose to open at any cost.
inline constexpr std::chrono::seconds kImportReadTime{60};
inline constexpr std::chrono::seconds kPreviewReadTime{20};

class ReadControl : public QObject {
    Q_OBJECT
public:
    // The deadline starts now.
    explicit ReadControl(std::chrono::milliseconds timeLimit, QObject* parent = nullptr);

    // A budget for one file of the reading; every budget made here stops together.
    ReadBudget budget(ReadLimits limits) const;

    // From the window's thread; later calls do nothing.
    void cancel();
    bool isCancelled() const { return m_cancelled->load(); }
    // Cancelled, or past the deadline.
    bool isStopped() const { return isCancelled() || m_deadline.hasExpired(); }
    QDeadlineTimer deadline() const { return m_deadline; }
    // The text a stop ends with: cancelled, or taking too long.
    QString stopText() const;

    // Cancels when `owner` goes away: a reading never outlives the screen that waits for it.
    void stopWith(QObject* owner);

signals:
    void cancelRequested();

private:
    std::shared_ptr<std::atomic_bool> m_cancelled = std::make_shared<std::atomic_bool>(false);
    QDeadlineTimer m_deadline;
};

} // namespace tavora
