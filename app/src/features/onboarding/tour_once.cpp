/*
 * Starts the home tour when the stored flag is unset, and sets that flag when the service reports
 * that the tour has ended.
 */
#include "tour_once.h"

#include "src/core/preferences.h"
#include "zendro_tutorial_service.h"

namespace tavora::onboarding {

TourOnce::TourOnce(ZendroTutorialService& service, Preferences& preferences, QObject* parent)
    : QObject(parent), m_service(service), m_preferences(preferences)
{
    connect(&m_service, &ZendroTutorialService::changed, this, &TourOnce::onServiceChanged);
}

bool TourOnce::done() const
{
    return m_preferences.getBool(QString::fromLatin1(kHomeTourDoneKey)).value_or(false);
}

void TourOnce::offer()
{
    if (done() || m_service.active())
        return;
    m_service.start();
}

void TourOnce::onServiceChanged()
{
    const bool homeTour = m_service.active() && !m_service.folderTour() && !m_service.libraryTour();
    // m_homeTourRunning still holds the state of the previous signal here, so this catches the
    // change from home tour to no tour. Updating it earlier would lose that change.
    if (m_homeTourRunning && !m_service.active())
        m_preferences.setBool(QString::fromLatin1(kHomeTourDoneKey), true);
    m_homeTourRunning = homeTour;
}

} // namespace tavora::onboarding
