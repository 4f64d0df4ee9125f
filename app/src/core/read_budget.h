#pragma once

// What one file opened from outside may cost. Every archive nested in it and every JSON read
// from it draws on the same budget, so nesting can never multiply what a small file asks for.
// The budget is charged on the worker that reads the file; cancel() may come from any thread
// (the window's Cancel button), and the reader notices it at its next checkpoint.

#include <QDeadlineTimer>
#include <QString>
#include <atomic>
#include <memory>
#include <stdexcept>

namespace tavora {

// The reading stopped before the end; what() is a message fit for the user.
class ReadStopped : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file asks for more than its budget allows.
class ReadLimitError : public ReadStopped {
public:
    using ReadStopped::ReadStopped;
};

// The user cancelled, or the reading ran past its deadline.
class ReadCancelled : public ReadStopped {
public:
    using ReadStopped::ReadStopped;
};

struct ReadLimits {
    // Inflated bytes over every archive nested in the file, counted as they are inflated.
    qint64 maxInflatedBytes = 200LL * 1024 * 1024;
    // Entries over every archive nested in the file.
    qint64 maxEntries = 20'000;
    // Archives inside archives: 0 lets the opened file hold none.
    int maxNesting = 1;
    // One JSON text, checked on its declared and its inflated size before it is parsed.
    qint64 maxJsonBytes = 64LL * 1024 * 1024;
    // Items one manifest may list.
    qint64 maxManifestItems = 5'000;
};

inline const QString kReadCancelledText = QStringLiteral("The file was not read: cancelled.");
inline const QString kReadTimedOutText =
    QStringLiteral("The file took too long to read and was stopped.");

class ReadBudget {
public:
    explicit ReadBudget(ReadLimits limits = {},
                        QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    // Stops when `cancelled` is set: the window keeps that flag (ReadControl).
    ReadBudget(ReadLimits limits, QDeadlineTimer deadline,
               std::shared_ptr<std::atomic_bool> cancelled);

    const ReadLimits& limits() const { return m_limits; }

    // Each throws ReadLimitError (after checkpoint()) when the file would overrun its budget.
    void chargeInflated(qint64 bytes);
    void chargeEntries(qint64 count);
    // A size below 0 (unknown) passes.
    void checkJsonSize(qint64 bytes) const;
    void checkManifestItems(qint64 count) const;

    // Throws ReadCancelled once cancelled or past the deadline. Readers call it between pages,
    // entries and chunks, so a stop is noticed within a fraction of a second.
    void checkpoint() const;
    // The same question without throwing, for a library that asks through a callback.
    bool stopRequested() const { return m_cancelled->load() || m_deadline.hasExpired(); }

    // Thread-safe; the flag is shared with every copy of cancelHandle().
    void cancel() { m_cancelled->store(true); }
    std::shared_ptr<std::atomic_bool> cancelHandle() const { return m_cancelled; }

    qint64 inflatedBytes() const { return m_inflated; }
    qint64 entries() const { return m_entries; }
    int nesting() const { return m_nesting; }

    // Enters one more archive level for its lifetime; throws ReadLimitError past maxNesting.
    class Nested {
    public:
        explicit Nested(ReadBudget& budget);
        ~Nested() { --m_budget.m_nesting; }
        Nested(const Nested&) = delete;
        Nested& operator=(const Nested&) = delete;

    private:
        ReadBudget& m_budget;
    };

private:
    ReadLimits m_limits;
    QDeadlineTimer m_deadline;
    std::shared_ptr<std::atomic_bool> m_cancelled = std::make_shared<std::atomic_bool>(false);
    qint64 m_inflated = 0;
    qint64 m_entries = 0;
    int m_nesting = 0;
};

} // namespace tavora
