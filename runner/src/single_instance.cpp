#include "src/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QUrl>

#include "src/core/log.h"

namespace tavora::runner {

namespace {
constexpr qint64 kMaxCommandBytes = 8192; // room for a sign-in callback link
const QStringList kCommands = {QStringLiteral("new-window"), QStringLiteral("activate")};

// "open-url <link>": a link of the App's own scheme that the system handed to a second start.
bool isOpenUrlCommand(const QString& command)
{
    if (!command.startsWith(QLatin1String("open-url ")))
        return false;
    const QUrl url(command.mid(9), QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty();
}
} // namespace

QString SingleInstance::serverNameFor(const AppPaths& paths)
{
    const QByteArray key = QDir(paths.appSupport).absolutePath().toUtf8();
    return QStringLiteral("tavora-") +
           QString::fromLatin1(
               QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
}

bool SingleInstance::sendToRunning(const QString& serverName, const QString& command,
                                   int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(command.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The reply tells that the instance read the line before we go away.
    if (!socket.waitForReadyRead(timeoutMs))
        return false;
    return socket.readLine().trimmed() == "ok";
}

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), m_serverName(std::move(serverName))
{
    // Only this user may talk to the instance.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::listen()
{
    if (m_server.listen(m_serverName))
        return true;
    // A socket left behind by an instance that died: nobody answered on it, so take it.
    if (m_server.serverError() == QAbstractSocket::AddressInUseError) {
        QLocalServer::removeServer(m_serverName);
        if (m_server.listen(m_serverName))
            return true;
    }
    logRunner(QStringLiteral("single-instance socket unavailable: ") + m_server.errorString());
    return false;
}

void SingleInstance::onConnection()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket]() {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxCommandBytes)
                    socket->disconnectFromServer();
                return;
            }
            const QString command = QString::fromUtf8(socket->readLine(kMaxCommandBytes)).trimmed();
            const bool known = kCommands.contains(command) || isOpenUrlCommand(command);
            socket->write(known ? "ok\n" : "unknown\n");
            socket->flush();
            socket->disconnectFromServer();
            if (known)
                emit commandReceived(command);
        });
    }
}

} // namespace tavora::runner
