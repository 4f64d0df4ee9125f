#pragma once

#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>

class QWidget;

namespace tavora {
class DesignPreferenceService;
class HomeState;
} // namespace tavora

namespace tavora::home {

// One window's design check-in: offered when the home page first shows, never twice at
// once (a home page made again while it is open does not ask a second time).
class DesignCheckIn : public QObject {
    Q_OBJECT
public:
    DesignCheckIn(HomeState& home, DesignPreferenceService& preferences);

    // Offers the check-in over `homePage` on the event loop's turn after the page first
    // shows, so that the dialog lands over a drawn page.
    void offerWhenShown(QWidget* homePage);
    bool isOpen() const { return m_open; }

private:
    void offer(QWidget* homePage);
    QCoro::Task<> run(QPointer<QWidget> homePage);

    QPointer<HomeState> m_home;
    DesignPreferenceService& m_preferences;
    bool m_open = false;
};

} // namespace tavora::home
