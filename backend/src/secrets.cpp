/*
 * Makes random tokens and their digests, and keeps one secret in a file so that it stays the same
 * from one start to the next.
 */
#include "secrets.h"

#include "jwt.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace tavora::backend {

QByteArray randomToken(int bytes)
{
    // The generator fills whole 32-bit words, so the buffer is rounded up and cut afterwards: 30
    // bytes become 32, filled as 8 words, then truncated to 30.
    QByteArray data(((bytes + 3) / 4) * 4, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(data.data()),
                                          data.size() / int(sizeof(quint32)));
    data.truncate(bytes);
    return base64Url(data);
}

QString tokenDigest(const QByteArray& token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex());
}

QByteArray loadOrCreateSecret(const QString& dataDir)
{
    const QString path = dataDir + QStringLiteral("/jwt-secret");
    QFile existing(path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly)) {
            throw std::runtime_error("cannot read " + path.toStdString());
        }
        // Trimmed, so a line break at the end of the file does not become part of the secret.
        return existing.readAll().trimmed();
    }
    // Created 0600 from the start, so the secret is never readable by others, not even briefly.
    const QByteArray secret = randomToken(48);
    // O_EXCL makes this fail if the file has appeared since the check above, instead of
    // overwriting it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        throw std::runtime_error("cannot create " + path.toStdString());
    }
    const bool written = ::write(fd, secret.constData(), size_t(secret.size())) == secret.size();
    ::close(fd);
    if (!written) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
    return secret;
}

} // namespace tavora::backend
