#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

namespace tavora {

// True when `bytes` is well-formed UTF-8: no overlong forms, no encoded surrogates, nothing
// above U+10FFFF, no bytes 0xC0, 0xC1 or 0xF5..0xFF, no sequence cut off at the end.
bool isValidUtf8(QByteArrayView bytes);

// Strict UTF-8 decoding: empty on any invalid sequence (QString::fromUtf8 would silently put
// in replacement characters). A leading UTF-8 byte-order mark is dropped, not kept as U+FEFF.
std::optional<QString> decodeUtf8Strict(QByteArrayView bytes);

// Lengths and cuts counted in extended grapheme clusters, i.e. in what a reader sees as one
// character: a flag, an emoji with skin tone, a family joined by ZWJ, "e" + combining accent.
qsizetype graphemeCount(QStringView text);
// The first `n` clusters of `text` (never splits a cluster or a surrogate pair).
QString graphemeLeft(QStringView text, qsizetype n);

// The text on one line: line and paragraph breaks and tabs become spaces.
QString oneLine(QString text);

// A count with its English noun: "1 card", "0 cards", "2 cards" (the plural adds "s").
QString countedNoun(qsizetype count, const QString& singular);

// Plain UTF-16 code-unit ordering, independent of locale: negative, 0 or positive.
int compareCodeUnits(QStringView a, QStringView b);
bool lessCodeUnits(QStringView a, QStringView b);

} // namespace tavora
