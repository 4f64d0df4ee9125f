/*
 * Creates and checks UUID text and computes SHA-256 digests through Qt, with no state between
 * calls.
 */
#include "src/core/ids.h"

#include <QCryptographicHash>
#include <QUuid>

namespace tavora {

QString newUuidV4()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool isUuidText(QStringView text)
{
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Groups of 8, 4, 4, 4 and 12 digits put the dashes at these indexes. Version and variant
        // digits are not checked, so any hex digit passes there.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return false;
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')
                     || (c >= u'A' && c <= u'F'))) {
            return false;
        }
    }
    return true;
}

QByteArray sha256(QByteArrayView data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

QString sha256Hex(QByteArrayView data)
{
    return QString::fromLatin1(sha256(data).toHex());
}

} // namespace tavora
