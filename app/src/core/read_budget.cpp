/*
 * Keeps the running cost of one reading and throws a ReadStopped subclass once it goes too far.
 * The charge methods pass a checkpoint, add to their totals and then compare, while the check
 * methods judge a single size or count and store nothing. Nested raises the depth in its
 * constructor and lowers it in its destructor, so the depth follows scope even when an exception
 * unwinds.
 */
#include "src/core/read_budget.h"

namespace tavora {

namespace {

QString megabytes(qint64 bytes)
{
    // Rounds up, so a limit of 1 byte reads as "1 MB" and not "0 MB"; 2 * 1024 * 1024 bytes still
    // give exactly 2.
    return QString::number((bytes + 1024 * 1024 - 1) / (1024 * 1024));
}

} // namespace

ReadBudget::ReadBudget(ReadLimits limits, QDeadlineTimer deadline)
    : m_limits(limits), m_deadline(deadline)
{
}

ReadBudget::ReadBudget(ReadLimits limits, QDeadlineTimer deadline,
                       std::shared_ptr<std::atomic_bool> cancelled)
    : m_limits(limits), m_deadline(deadline),
      m_cancelled(cancelled ? std::move(cancelled) : std::make_shared<std::atomic_bool>(false))
{
}

void ReadBudget::checkpoint() const
{
    // Tested before the deadline, so a reading that is both cancelled and late reports the cancel.
    if (m_cancelled->load())
        throw ReadCancelled(kReadCancelledText.toStdString());
    if (m_deadline.hasExpired())
        throw ReadCancelled(kReadTimedOutText.toStdString());
}

void ReadBudget::chargeInflated(qint64 bytes)
{
    checkpoint();
    // The total stays raised after a throw, so later charges of the same kind keep failing.
    m_inflated += bytes;
    if (m_inflated > m_limits.maxInflatedBytes)
        throw ReadLimitError(
            QStringLiteral("The file unpacks to more than %1 MB and was not opened.")
                .arg(megabytes(m_limits.maxInflatedBytes))
                .toStdString());
}

void ReadBudget::chargeEntries(qint64 count)
{
    checkpoint();
    m_entries += count;
    if (m_entries > m_limits.maxEntries)
        throw ReadLimitError(QStringLiteral("The file holds more than %1 files and was not opened.")
                                 .arg(m_limits.maxEntries)
                                 .toStdString());
}

void ReadBudget::checkJsonSize(qint64 bytes) const
{
    if (bytes > m_limits.maxJsonBytes)
        throw ReadLimitError(
            QStringLiteral("A document in the file is larger than %1 MB and was not opened.")
                .arg(megabytes(m_limits.maxJsonBytes))
                .toStdString());
}

void ReadBudget::checkManifestItems(qint64 count) const
{
    if (count > m_limits.maxManifestItems)
        throw ReadLimitError(QStringLiteral("The file lists more than %1 items and was not opened.")
                                 .arg(m_limits.maxManifestItems)
                                 .toStdString());
}

ReadBudget::Nested::Nested(ReadBudget& budget) : m_budget(budget)
{
    // The test comes before the increment because a constructor that throws gets no destructor
    // call to undo it.
    if (m_budget.m_nesting + 1 > m_budget.m_limits.maxNesting)
        throw ReadLimitError("The file holds archives nested too deeply and was not opened.");
    ++m_budget.m_nesting;
}

} // namespace tavora
