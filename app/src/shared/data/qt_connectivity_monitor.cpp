/*
 * Turns Qt's reachability and transport medium into the ConnectionKind list a ConnectivityMonitor
 * reports. start() fetches the process-wide QNetworkInformation and connects two of its signals to
 * stateChanged. The emitted list and currentState() both come from state(), so they follow the
 * same mapping.
 */
#include "src/shared/data/qt_connectivity_monitor.h"

#include <QNetworkInformation>
#include <utility>

namespace tavora {

namespace {

ConnectionKind kindOf(QNetworkInformation::TransportMedium medium)
{
    switch (medium) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return ConnectionKind::ethernet;
    case QNetworkInformation::TransportMedium::WiFi:
        return ConnectionKind::wifi;
    case QNetworkInformation::TransportMedium::Cellular:
        return ConnectionKind::mobile;
    case QNetworkInformation::TransportMedium::Bluetooth:
        return ConnectionKind::bluetooth;
    case QNetworkInformation::TransportMedium::Unknown:
        break;
    }
    return ConnectionKind::other;
}

} // namespace

QtConnectivityMonitor::QtConnectivityMonitor(QObject* parent) : ConnectivityMonitor(parent)
{
}

void QtConnectivityMonitor::start()
{
    // The flag is set before loading is tried, so a failed load is not repeated and the signals
    // are not connected twice.
    if (std::exchange(m_started, true))
        return;
    // Qt keeps one instance per process; loading it again is a no-op.
    if (QNetworkInformation::loadDefaultBackend())
        m_information = QNetworkInformation::instance();
    if (!m_information)
        return;
    // Either signal recomputes the whole state, as the kind depends on reachability and medium
    // together; one network switch may therefore emit twice.
    const auto announce = [this] { emit stateChanged(state()); };
    connect(m_information, &QNetworkInformation::reachabilityChanged, this, announce);
    connect(m_information, &QNetworkInformation::transportMediumChanged, this, announce);
}

QtConnectivityMonitor::~QtConnectivityMonitor() = default;

QList<ConnectionKind> QtConnectivityMonitor::state() const
{
    if (!m_information)
        return {ConnectionKind::other};
    switch (m_information->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
        return {ConnectionKind::none};
    case QNetworkInformation::Reachability::Unknown:
        // A backend that cannot tell must not keep the sync from running.
        return {ConnectionKind::other};
    case QNetworkInformation::Reachability::Local:
    case QNetworkInformation::Reachability::Site:
    case QNetworkInformation::Reachability::Online:
        break;
    }
    // Local and Site reach this line too: Wi-Fi without internet access is reported as wifi, not
    // none.
    return {kindOf(m_information->transportMedium())};
}

QCoro::Task<QList<ConnectionKind>> QtConnectivityMonitor::currentState()
{
    // Without this, a first query would get the fallback of state() instead of the real medium.
    start();
    co_return state();
}

} // namespace tavora
