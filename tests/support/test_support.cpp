/*
 * Gathers Qt log messages for tests to inspect, and runs the event loop while a test waits. The
 * message handler appends to one process-wide list under a mutex, and the LogCapture queries
 * search a copy of it, so other threads can go on logging meanwhile. Waiting polls a condition
 * between short rounds of event processing.
 */
#include "tests/support/test_support.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

namespace tavora::test {

namespace {

struct CapturedLog {
    QMutex mutex;
    std::vector<LogCapture::Line> lines;
};

// The handler is a plain function, so the lines it collects live here (test code only).
CapturedLog& capturedLog()
{
    static CapturedLog log;
    return log;
}

void captureMessage(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    CapturedLog& log = capturedLog();
    const QMutexLocker lock(&log.mutex);
    log.lines.push_back({type, text});
}

} // namespace

LogCapture::LogCapture()
{
    // Emptied before the handler goes in: clearing afterwards could drop a line another thread had
    // just logged.
    clear();
    m_previous = qInstallMessageHandler(captureMessage);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    clear();
}

std::vector<LogCapture::Line> LogCapture::entries() const
{
    // The lock lasts until the returned copy is made.
    const QMutexLocker lock(&capturedLog().mutex);
    return capturedLog().lines;
}

QStringList LogCapture::lines() const
{
    QStringList out;
    for (const Line& line : entries())
        out.append(line.text);
    return out;
}

bool LogCapture::has(const QString& line) const
{
    return lines().contains(line);
}

bool LogCapture::contains(const QString& text) const
{
    for (const QString& line : lines())
        if (line.contains(text))
            return true;
    return false;
}

bool LogCapture::hasStart(const QString& start) const
{
    for (const QString& line : lines())
        if (line.startsWith(start))
            return true;
    return false;
}

void LogCapture::clear()
{
    const QMutexLocker lock(&capturedLog().mutex);
    capturedLog().lines.clear();
}

bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the time, so one that already holds gives true even with a
    // zero limit.
    while (!done()) {
        if (timer.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void drainEvents()
{
    for (int i = 0; i < 3; ++i) {
        // processEvents() alone can leave deleteLater() objects alive, so their deletions are sent
        // explicitly; further rounds catch events that earlier ones posted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

} // namespace tavora::test
