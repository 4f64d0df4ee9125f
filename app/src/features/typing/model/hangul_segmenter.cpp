/*
 * Turns Hangul text into typing segments, one per UTF-16 unit. A precomposed syllable is taken
 * apart by arithmetic into initial, vowel and final, and each part is then mapped to its keys;
 * other characters pass through unchanged.
 */
#include "hangul_segmenter.h"

namespace tavora::typing {
namespace {

constexpr char16_t kFirstSyllable = 0xAC00;
constexpr char16_t kLastSyllable = 0xD7A3;

// The order of these three tables is that of Unicode syllable composition, and the index computed
// in jamoFor depends on it.
constexpr char16_t kInitials[19] = {u'ㄱ', u'ㄲ', u'ㄴ', u'ㄷ', u'ㄸ', u'ㄹ', u'ㅁ',
                                    u'ㅂ', u'ㅃ', u'ㅅ', u'ㅆ', u'ㅇ', u'ㅈ', u'ㅉ',
                                    u'ㅊ', u'ㅋ', u'ㅌ', u'ㅍ', u'ㅎ'};
constexpr char16_t kVowels[21] = {u'ㅏ', u'ㅐ', u'ㅑ', u'ㅒ', u'ㅓ', u'ㅔ', u'ㅕ',
                                  u'ㅖ', u'ㅗ', u'ㅘ', u'ㅙ', u'ㅚ', u'ㅛ', u'ㅜ',
                                  u'ㅝ', u'ㅞ', u'ㅟ', u'ㅠ', u'ㅡ', u'ㅢ', u'ㅣ'};
// Index 0 is the empty final.
constexpr char16_t kFinals[28] = {0,     u'ㄱ', u'ㄲ', u'ㄳ', u'ㄴ', u'ㄵ', u'ㄶ',
                                  u'ㄷ', u'ㄹ', u'ㄺ', u'ㄻ', u'ㄼ', u'ㄽ', u'ㄾ',
                                  u'ㄿ', u'ㅀ', u'ㅁ', u'ㅂ', u'ㅄ', u'ㅅ', u'ㅆ',
                                  u'ㅇ', u'ㅈ', u'ㅊ', u'ㅋ', u'ㅌ', u'ㅍ', u'ㅎ'};

struct Split {
    char16_t jamo;
    const char16_t* keys;
};

// Doubled consonants such as ㄲ are absent on purpose of the lookup: they stay one key, while ㄳ
// becomes two.
constexpr Split kSplits[] = {
    {u'ㅘ', u"ㅗㅏ"}, {u'ㅙ', u"ㅗㅐ"}, {u'ㅚ', u"ㅗㅣ"}, {u'ㅝ', u"ㅜㅓ"}, {u'ㅞ', u"ㅜㅔ"},
    {u'ㅟ', u"ㅜㅣ"}, {u'ㅢ', u"ㅡㅣ"}, {u'ㄳ', u"ㄱㅅ"}, {u'ㄵ', u"ㄴㅈ"}, {u'ㄶ', u"ㄴㅎ"},
    {u'ㄺ', u"ㄹㄱ"}, {u'ㄻ', u"ㄹㅁ"}, {u'ㄼ', u"ㄹㅂ"}, {u'ㄽ', u"ㄹㅅ"}, {u'ㄾ', u"ㄹㅌ"},
    {u'ㄿ', u"ㄹㅍ"}, {u'ㅀ', u"ㄹㅎ"}, {u'ㅄ', u"ㅂㅅ"},
};

QString keysOf(char16_t jamo)
{
    // An absent final adds nothing to the key string.
    if (jamo == 0)
        return {};
    for (const Split& split : kSplits) {
        if (split.jamo == jamo)
            return QString::fromUtf16(split.keys);
    }
    return QString(QChar(jamo));
}

bool isSyllable(QChar c)
{
    return c.unicode() >= kFirstSyllable && c.unicode() <= kLastSyllable;
}

} // namespace

QString jamoKeys(QStringView jamo)
{
    // Also covers empty input, for which front() would be invalid.
    if (jamo.size() != 1)
        return jamo.toString();
    return keysOf(jamo.front().unicode());
}

QString jamoFor(QChar c)
{
    if (!isSyllable(c))
        return QString(c);
    // 588 is 21 vowels times 28 finals. For 한 the offset is 10588: 10588 / 588 = 18 (ㅎ), 378 % 21
    // = 0 (ㅏ) and 10588 % 28 = 4 (ㄴ).
    const int s = c.unicode() - kFirstSyllable;
    return keysOf(kInitials[s / 588]) + keysOf(kVowels[(s / 28) % 21]) + keysOf(kFinals[s % 28]);
}

QList<TypeSegment> segmentHangul(QStringView text)
{
    QList<TypeSegment> segments;
    segments.reserve(text.size());
    for (QChar c : text) {
        if (isSyllable(c)) {
            const QString keys = jamoFor(c);
            segments.append({QString(c), {keys}, keys});
        } else {
            segments.append({QString(c), {QString(c)}, std::nullopt});
        }
    }
    return segments;
}

} // namespace tavora::typing
