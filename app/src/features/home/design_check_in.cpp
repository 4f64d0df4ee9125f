/*
 * Runs the design check-in as a detached coroutine; m_open turns away a second offer until the
 * first has ended, and finished() reports that end.
 */
#include "design_check_in.h"

#include <QWidget>

#include "design_choice_dialog.h"
#include "src/core/async.h"
#include "src/providers/home_state.h"

namespace tavora::home {

DesignCheckIn::DesignCheckIn(HomeState& home, DesignPreferenceService& preferences)
    : m_home(&home), m_preferences(preferences)
{
}

void DesignCheckIn::offer(QWidget* homePage)
{
    if (m_open || !m_home)
        return;
    m_open = true;
    detach(run(homePage), QStringLiteral("offerDesignChoiceIfDue"));
}

QCoro::Task<> DesignCheckIn::run(QPointer<QWidget> homePage)
{
    // The wait below can outlast this object, so its members are touched afterwards only while the
    // guard holds.
    const ObjectGuard alive(this);
    // Kept until m_open is cleared and finished() is out, so that a failed offer does not block
    // later ones.
    std::exception_ptr failure;
    try {
        auto offering = offerDesignChoiceIfDue(homePage, *m_home, m_preferences);
        co_await std::move(offering);
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive) {
        m_open = false;
        emit finished();
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace tavora::home
