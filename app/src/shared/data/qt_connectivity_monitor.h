#pragma once

#include "src/shared/data/library_backend.h"

class QNetworkInformation;

namespace tavora {

// The platform's connectivity as Qt's network-information backend reports it. Without such a
// backend (or one that cannot tell) it reports one connection of kind other, never changing.
class QtConnectivityMonitor final : public ConnectivityMonitor {
    Q_OBJECT
public:
    explicit QtConnectivityMonitor(QObject* parent = nullptr);
    ~QtConnectivityMonitor() override;

    QCoro::Task<QList<ConnectionKind>> currentState() override;
    // The state now, without waiting.
    QList<ConnectionKind> state() const;

private:
    QNetworkInformation* m_information = nullptr;
};

} // namespace tavora
