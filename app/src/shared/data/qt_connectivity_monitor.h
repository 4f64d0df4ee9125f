#pragma once

#include "src/shared/data/library_backend.h"

class QNetworkInformation;

namespace tavora {

// The platform's connectivity as Qt's network-information backend reports it. Without such a
// backend (or one that cannot tell) it reports one connection of kind other, never changing.
// The backend (Qt's plug-ins and their libraries) is loaded by start() or the first
// currentState(), not when the monitor is made: a window's first screen needs none of it.
class QtConnectivityMonitor final : public ConnectivityMonitor {
    Q_OBJECT
public:
    explicit QtConnectivityMonitor(QObject* parent = nullptr);
    ~QtConnectivityMonitor() override;

    // Loads the backend and follows it; later calls change nothing.
    void start();
    QCoro::Task<QList<ConnectionKind>> currentState() override;
    // The state now, without waiting.
    QList<ConnectionKind> state() const;

private:
    QNetworkInformation* m_information = nullptr;
    bool m_started = false;
};

} // namespace tavora
