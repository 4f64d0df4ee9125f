/*
 * Runs tasks that nobody awaits, turning an escaped exception into a log line, and puts a time
 * limit on tasks without a value by giving them a bool result.
 */
#include "src/core/async.h"

#include "src/core/log.h"

namespace tavora {

QString describeException(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

namespace {

// Both parameters are taken by value, so they live in the coroutine's frame after detach() has
// returned.
QCoro::Task<> runDetached(QCoro::Task<> task, QString what)
{
    try {
        co_await std::move(task);
    } catch (...) {
        logLine(LogKind::Failure, what + QStringLiteral(" failed: ") +
                                      describeException(std::current_exception()));
    }
}

} // namespace

void detach(QCoro::Task<> task, QString what)
{
    // The wrapper's own Task is dropped here; the coroutine keeps running to its end.
    runDetached(std::move(task), std::move(what));
}

namespace detail {
void logLateFailure(const std::exception_ptr& error)
{
    logLine(LogKind::Warning,
            QStringLiteral("Late failure after a time-out: ") + describeException(error));
}
} // namespace detail

QCoro::Task<bool> withTimeout(Clock& clock, std::chrono::microseconds limit, QCoro::Task<> task)
{
    // The task is a parameter, not a capture: a capture would die with this temporary lambda while
    // the coroutine is still suspended.
    auto wrapped = [](QCoro::Task<> t) -> QCoro::Task<bool> {
        co_await std::move(t);
        co_return true;
    }(std::move(task));
    // The explicit <bool> selects the template; an empty result means time-out.
    const auto result = co_await withTimeout<bool>(clock, limit, std::move(wrapped));
    co_return result.has_value();
}

} // namespace tavora
