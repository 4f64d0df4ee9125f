#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include "src/core/engine_context.h"

namespace tavora::runner {

// Lets a second start of the program hand its request ("new-window", "activate",
// "open-url <link>") to the instance that already runs, so that one process owns the
// library files.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // One name per user and data folder, so separate profiles never meet.
    static QString serverNameFor(const AppPaths& paths);

    // True when a running instance took the command.
    static bool sendToRunning(const QString& serverName, const QString& command,
                              int timeoutMs = 1500);

    explicit SingleInstance(QString serverName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Starts answering later starts; false when the name cannot be taken.
    bool listen();

signals:
    void commandReceived(const QString& command);

private:
    void onConnection();

    QString m_serverName;
    QLocalServer m_server;
};

} // namespace tavora::runner
