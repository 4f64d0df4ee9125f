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

// One window's design check-in, never twice at once (a home page made again while it is
// open does not ask a second time).
class DesignCheckIn : public QObject {
    Q_OBJECT
public:
    DesignCheckIn(HomeState& home, DesignPreferenceService& preferences);

    // Offers the check-in over `homePage` when one is due; finished() follows either way,
    // unless one is open already.
    void offer(QWidget* homePage);
    bool isOpen() const { return m_open; }

signals:
    void finished();

private:
    QCoro::Task<> run(QPointer<QWidget> homePage);

    QPointer<HomeState> m_home;
    DesignPreferenceService& m_preferences;
    bool m_open = false;
};

} // namespace tavora::home
