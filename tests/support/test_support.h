#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <ostream>
#include <qcoro/qcorotask.h>
#include <vector>

// Readable failure messages for QString values.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace tavora::test {

// The addresses of the accounts that tests sign up.
inline const QString kAda = QStringLiteral("ada@example.com");
inline const QString kBob = QStringLiteral("bob@example.com");

// The message of the exception the task ends with, or an empty text when it ends normally.
template <typename T>
QCoro::Task<QString> errorOf(QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        co_return QString::fromUtf8(e.what());
    }
    co_return QString();
}

// The whole content of a file, or nothing when it cannot be read.
QByteArray contentOf(const QString& path);

// Collects the lines logged (from any thread) while it lives. Qt's message handler is one
// per process, so one capture at a time.
class LogCapture {
public:
    struct Line {
        QtMsgType type;
        QString text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> entries() const;
    QStringList lines() const;
    bool has(const QString& line) const;       // a line exactly so
    bool contains(const QString& text) const;  // a line containing the text
    bool hasStart(const QString& start) const; // a line beginning so
    void clear();

private:
    QtMessageHandler m_previous = nullptr;
};

// Runs the event loop until the task finishes and returns its value; an exception of the
// task is rethrown here (waiting on a throwing task directly would never return).
template <typename T>
T await(QCoro::Task<T>&& task)
{
    std::exception_ptr error;
    std::optional<T> value;
    QCoro::waitFor(
        [](QCoro::Task<T> t, std::exception_ptr& e, std::optional<T>& v) -> QCoro::Task<> {
            try {
                v.emplace(co_await std::move(t));
            } catch (...) {
                e = std::current_exception();
            }
        }(std::move(task), error, value));
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

inline void await(QCoro::Task<>&& task)
{
    std::exception_ptr error;
    QCoro::waitFor([](QCoro::Task<> t, std::exception_ptr& e) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (...) {
            e = std::current_exception();
        }
    }(std::move(task), error));
    if (error)
        std::rethrow_exception(error);
}

// Processes events until `done` holds or `limit` passes; returns whether it held. The limit is
// generous so that a busy machine passes too; a run that holds returns at once.
bool runUntil(const std::function<bool()>& done,
              std::chrono::milliseconds limit = std::chrono::seconds(30));

// Processes the events that are ready now, including deferred deletions.
void drainEvents();

} // namespace tavora::test
