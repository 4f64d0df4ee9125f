#pragma once

#include <QList>
#include <QStringView>

#include "typing_content.h"

namespace tavora::typing {

// Kana typed as romaji: one segment per kana or kana with a small ya/yu/yo, accepting the
// romaji spellings in order of preference (Hepburn first). A small tsu accepts the first
// letter of the next segment's first spelling; the long-vowel mark accepts "-".
QList<TypeSegment> segmentKana(QStringView text);

// The accepted spellings of one hiragana (or hiragana pair); empty when the table has none.
QStringList romajiFor(QStringView hiragana);

} // namespace tavora::typing
