/*
 * Turns a password into one self-describing text and later checks a password against such a text.
 * Hashing draws a fresh salt, derives a key and joins scheme, iteration count, salt and key with
 * '$'. Verifying splits that text, rejects bad fields and derives again with the stored salt and
 * count, so hashes made with another count still verify.
 */
#include "password_hash.h"

#include "jwt.h"

#include <QList>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace tavora::backend {

namespace {

constexpr auto kScheme = "pbkdf2-sha256";
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
// Stored hashes come from us, but an absurd count must not stall the server.
constexpr int kMaxIterations = 10'000'000;

QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, kKeyBytes);
}

} // namespace

QString hashPassword(const QString& password, int iterations)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // Filled as 16 / 4 = 4 whole 32-bit words; a salt size that is not a multiple of 4 would leave
    // its last bytes uninitialised.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()),
                                          kSaltBytes / int(sizeof(quint32)));
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(kScheme))
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(derive(password, salt, iterations).toBase64()));
}

bool verifyPassword(const QString& password, const QString& stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String(kScheme)) {
        return false;
    }
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations) {
        return false;
    }
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    // Checked before the costly derivation: "AAAA" decodes to 3 bytes, not 32.
    if (salt.isEmpty() || expected.size() != kKeyBytes) {
        return false;
    }
    return constantTimeEquals(derive(password, salt, iterations), expected);
}

} // namespace tavora::backend
