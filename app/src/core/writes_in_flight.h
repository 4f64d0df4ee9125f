#pragma once

#include <QObject>
#include <chrono>
#include <qcoro/qcorotask.h>

namespace tavora {

class Clock;

// The backend writes an engine has under way, counted, so that quitting can give them a
// moment to finish. One per engine; what sends writes counts them here.
class WritesInFlight : public QObject {
    Q_OBJECT
public:
    void begin() { ++m_count; }
    void end();
    bool isIdle() const { return m_count == 0; }
    // Completes once nothing is under way, or after `bound` on `clock`, whichever is first.
    QCoro::Task<> settle(Clock& clock, std::chrono::milliseconds bound);

signals:
    void settled();

private:
    int m_count = 0;
};

} // namespace tavora
