#pragma once

#include <QObject>
#include <QPointer>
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

    // Counts one write for its lifetime; none when `writes` is null or goes first.
    class Hold {
    public:
        explicit Hold(WritesInFlight* writes) : m_writes(writes)
        {
            if (m_writes)
                m_writes->begin();
        }
        ~Hold()
        {
            if (m_writes)
                m_writes->end();
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        QPointer<WritesInFlight> m_writes;
    };

signals:
    void settled();

private:
    int m_count = 0;
};

} // namespace tavora
