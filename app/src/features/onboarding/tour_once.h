#pragma once

#include <QObject>
#include <QString>

namespace tavora {
class Preferences;
} // namespace tavora

namespace tavora::onboarding {

class ZendroTutorialService;

// Offers the home tour once per installation: it is not offered again once finished or
// skipped. A tour cut short by closing the window is offered again.
class TourOnce : public QObject {
    Q_OBJECT
public:
    static constexpr auto kHomeTourDoneKey = "tv_home_tour_v1";

    TourOnce(ZendroTutorialService& service, Preferences& preferences, QObject* parent = nullptr);

    bool done() const;
    // Starts the home tour unless it was done or a tour runs.
    void offer();

private:
    void onServiceChanged();

    ZendroTutorialService& m_service;
    Preferences& m_preferences;
    bool m_homeTourRunning = false;
};

} // namespace tavora::onboarding
