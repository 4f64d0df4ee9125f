#pragma once

#include <QString>

#include "due_session.h"
#include "session_queue.h"

namespace tavora {
class FlashRepository;
class ReviewEvents;
} // namespace tavora

namespace tavora::learn {

// Writes ratings back to the library: status and schedule in one repository change, the
// session's review record through the backend, and the reminders' refresh through the
// window's review events.
class ReviewRecorder {
public:
    ReviewRecorder(FlashRepository& repository, ReviewEvents& events);

    // Status and schedule, the backend review record (not awaited) and the reminders.
    void recordSession(const QString& setId, const ReviewWrite& write);
    // Status and schedule and the reminders only.
    void recordDue(const QString& setId, const DueWrite& write);

private:
    FlashRepository& m_repository;
    ReviewEvents& m_events;
};

} // namespace tavora::learn
