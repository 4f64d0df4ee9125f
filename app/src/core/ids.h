#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace tavora {

// A random (version 4) UUID as 36 lower-case characters, e.g.
// "1b4e28ba-2fa1-41d2-883f-0016d3cca427".
QString newUuidV4();
// The 8-4-4-4-12 hex text form, without braces; hex digits of either case.
bool isUuidText(QStringView text);

QByteArray sha256(QByteArrayView data); // the 32 raw bytes
QString sha256Hex(QByteArrayView data); // 64 lower-case hex digits

} // namespace tavora
