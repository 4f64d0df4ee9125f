/*
 * Ties one cancel flag and one deadline to the budgets it hands out, and signals a cancel.
 */
#include "src/core/read_control.h"

namespace tavora {

ReadControl::ReadControl(std::chrono::milliseconds timeLimit, QObject* parent)
    : QObject(parent), m_deadline(timeLimit)
{
}

ReadBudget ReadControl::budget(ReadLimits limits) const
{
    return ReadBudget(limits, m_deadline, m_cancelled);
}

void ReadControl::cancel()
{
    // The exchange returns the old value, so only the first cancel emits the signal.
    if (!m_cancelled->exchange(true))
        emit cancelRequested();
}

QString ReadControl::stopText() const
{
    // Cancelled wins when both apply.
    return isCancelled() || !m_deadline.hasExpired() ? kReadCancelledText : kReadTimedOutText;
}

void ReadControl::stopWith(QObject* owner)
{
    if (owner != nullptr)
        connect(owner, &QObject::destroyed, this, &ReadControl::cancel);
}

} // namespace tavora
