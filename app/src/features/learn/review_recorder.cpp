/*
 * Turns one rating into a one-card list for the repository and then reports the set as reviewed,
 * with a session rating also sent to the backend beforehand.
 */
#include "review_recorder.h"

#include "src/core/async.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/library_backend.h"
#include "src/shared/data/review_events.h"

namespace tavora::learn {

ReviewRecorder::ReviewRecorder(FlashRepository& repository, ReviewEvents& events)
    : m_repository(repository), m_events(events)
{
}

void ReviewRecorder::recordSession(const QString& setId, const ReviewWrite& write)
{
    // The reply is not waited for, so the rating below is handed over whatever becomes of this
    // request.
    detach(m_repository.backend().recordCardReview(write.cardId, setId, write.seconds,
                                                   write.isCorrect),
           QStringLiteral("recordCardReview"));
    m_repository.rateCards(
        setId, {CardRating{write.cardId, write.status, write.nextReview, write.intervalDays}});
    m_events.setReviewed(setId);
}

void ReviewRecorder::recordDue(const QString& setId, const DueWrite& write)
{
    m_repository.rateCards(
        setId, {CardRating{write.cardId, write.status, write.nextReview, write.intervalDays}});
    m_events.setReviewed(setId);
}

} // namespace tavora::learn
