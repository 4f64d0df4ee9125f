#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include "typing_content.h"

namespace tavora::typing {

// Hangul typed jamo by jamo on the two-set layout: a precomposed syllable accepts the keys
// of its jamo (compound vowels and final clusters split into their two keys); any other
// character accepts itself.
QList<TypeSegment> segmentHangul(QStringView text);

// The key string of one character: a syllable's jamo keys, else the character itself.
QString jamoFor(QChar c);

// The two keys of a jamo the layout has no single key for, else the jamo unchanged.
QString jamoKeys(QStringView jamo);

} // namespace tavora::typing
