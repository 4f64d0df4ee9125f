/*
 * Splits kana text into segments with their accepted romaji. Hiragana and katakana share one
 * table, because characters are folded to hiragana for the lookup while the segment keeps the
 * original text. Segmentation takes two passes: the first emits the segments and notes where each
 * small tsu stands, and the second fills those in, since their spelling depends on the segment
 * that follows.
 */
#include "kana_segmenter.h"

#include <QHash>

namespace tavora::typing {
namespace {

constexpr char16_t kSmallTsu = u'っ';
constexpr char16_t kLongVowel = u'ー';

// The first spelling matters most: the small tsu rule takes its letter from it. Separate spellings
// with exactly one space, as the split keeps empty parts.
struct RomajiEntry {
    const char16_t* kana;
    const char* spellings; // separated by spaces
};

// Hepburn first (を as "wo"), then Kunrei-shiki, Nihon-shiki "di"/"du", "o" and "nn".
constexpr RomajiEntry kTable[] = {
    {u"あ", "a"},      {u"い", "i"},      {u"う", "u"},      {u"え", "e"},      {u"お", "o"},
    {u"か", "ka"},     {u"き", "ki"},     {u"く", "ku"},     {u"け", "ke"},     {u"こ", "ko"},
    {u"が", "ga"},     {u"ぎ", "gi"},     {u"ぐ", "gu"},     {u"げ", "ge"},     {u"ご", "go"},
    {u"さ", "sa"},     {u"し", "shi si"}, {u"す", "su"},     {u"せ", "se"},     {u"そ", "so"},
    {u"ざ", "za"},     {u"じ", "ji zi"},  {u"ず", "zu"},     {u"ぜ", "ze"},     {u"ぞ", "zo"},
    {u"た", "ta"},     {u"ち", "chi ti"}, {u"つ", "tsu tu"}, {u"て", "te"},     {u"と", "to"},
    {u"だ", "da"},     {u"ぢ", "ji di"},  {u"づ", "zu du"},  {u"で", "de"},     {u"ど", "do"},
    {u"な", "na"},     {u"に", "ni"},     {u"ぬ", "nu"},     {u"ね", "ne"},     {u"の", "no"},
    {u"は", "ha"},     {u"ひ", "hi"},     {u"ふ", "fu hu"},  {u"へ", "he"},     {u"ほ", "ho"},
    {u"ば", "ba"},     {u"び", "bi"},     {u"ぶ", "bu"},     {u"べ", "be"},     {u"ぼ", "bo"},
    {u"ぱ", "pa"},     {u"ぴ", "pi"},     {u"ぷ", "pu"},     {u"ぺ", "pe"},     {u"ぽ", "po"},
    {u"ま", "ma"},     {u"み", "mi"},     {u"む", "mu"},     {u"め", "me"},     {u"も", "mo"},
    {u"や", "ya"},     {u"ゆ", "yu"},     {u"よ", "yo"},
    {u"ら", "ra"},     {u"り", "ri"},     {u"る", "ru"},     {u"れ", "re"},     {u"ろ", "ro"},
    {u"わ", "wa"},     {u"を", "wo o"},   {u"ん", "n nn"},
    {u"きゃ", "kya"},  {u"きゅ", "kyu"},  {u"きょ", "kyo"},
    {u"ぎゃ", "gya"},  {u"ぎゅ", "gyu"},  {u"ぎょ", "gyo"},
    {u"しゃ", "sha sya"}, {u"しゅ", "shu syu"}, {u"しょ", "sho syo"},
    {u"じゃ", "ja zya"},  {u"じゅ", "ju zyu"},  {u"じょ", "jo zyo"},
    {u"ちゃ", "cha tya"}, {u"ちゅ", "chu tyu"}, {u"ちょ", "cho tyo"},
    {u"にゃ", "nya"},  {u"にゅ", "nyu"},  {u"にょ", "nyo"},
    {u"ひゃ", "hya"},  {u"ひゅ", "hyu"},  {u"ひょ", "hyo"},
    {u"びゃ", "bya"},  {u"びゅ", "byu"},  {u"びょ", "byo"},
    {u"ぴゃ", "pya"},  {u"ぴゅ", "pyu"},  {u"ぴょ", "pyo"},
    {u"みゃ", "mya"},  {u"みゅ", "myu"},  {u"みょ", "myo"},
    {u"りゃ", "rya"},  {u"りゅ", "ryu"},  {u"りょ", "ryo"},
};

// Katakana from small a up to small ke sit 0x60 above their hiragana.
char16_t fold(char16_t c)
{
    // For example カ (0x30AB) becomes か (0x304B). The long-vowel mark lies outside the range and
    // stays as it is.
    return (c >= 0x30A1 && c <= 0x30F6) ? static_cast<char16_t>(c - 0x60) : c;
}

bool isSmallY(char16_t folded)
{
    return folded == u'ゃ' || folded == u'ゅ' || folded == u'ょ';
}

bool isVowel(QChar c)
{
    return c == u'a' || c == u'i' || c == u'u' || c == u'e' || c == u'o';
}

} // namespace

// Needs an exact match with a whole table entry, so katakana must be folded before the call.
QStringList romajiFor(QStringView hiragana)
{
    for (const RomajiEntry& entry : kTable) {
        if (hiragana == QStringView(entry.kana))
            return QString::fromLatin1(entry.spellings).split(u' ');
    }
    return {};
}

QList<TypeSegment> segmentKana(QStringView text)
{
    QList<TypeSegment> segments;
    QList<qsizetype> smallTsu;
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length;) {
        const char16_t c = text[i].unicode();
        const char16_t folded = fold(c);
        // Pairs are tried before single kana, otherwise きゃ would split into き and a lone ゃ. A pair
        // missing from the table falls through, and its small kana then becomes a segment of its
        // own.
        if (i + 1 < length && isSmallY(fold(text[i + 1].unicode()))) {
            const char16_t pair[] = {folded, fold(text[i + 1].unicode())};
            const QStringList spellings = romajiFor(QStringView(pair, 2));
            if (!spellings.isEmpty()) {
                segments.append({text.mid(i, 2).toString(), spellings, std::nullopt});
                i += 2;
                continue;
            }
        }
        if (folded == kSmallTsu) {
            // Stores the index of the segment about to be appended. It stays valid because
            // segments are only ever added at the end.
            smallTsu.append(segments.size());
            segments.append({QString(QChar(c)), {}, std::nullopt});
        } else if (c == kLongVowel) {
            segments.append({QStringLiteral("ー"), {QStringLiteral("-")}, std::nullopt});
        } else {
            QStringList spellings = romajiFor(QStringView(&folded, 1));
            // Characters the table does not know, such as kanji or punctuation, accept themselves,
            // so no segment from this branch is left without a spelling.
            if (spellings.isEmpty())
                spellings = {QString(QChar(c))};
            segments.append({QString(QChar(c)), spellings, std::nullopt});
        }
        ++i;
    }
    // A small tsu doubles the next segment's first letter; before a vowel, at the end, or
    // before another small tsu (whose own spelling is not settled yet) it is typed "xtu".
    for (qsizetype at : smallTsu) {
        // In きって the next segment starts with "te", so っ is typed "t". Before ち the first spelling
        // "chi" gives "c", and in っっか the first っ is "xtu" and the second "k".
        QString spelling = QStringLiteral("xtu");
        const bool nextIsSmallTsu = smallTsu.contains(at + 1);
        if (at + 1 < segments.size() && !nextIsSmallTsu) {
            const QString next = segments[at + 1].accepts.value(0);
            if (!next.isEmpty() && !isVowel(next.front()))
                spelling = next.left(1);
        }
        segments[at].accepts = {spelling};
        segments[at].ownHint = spelling;
    }
    return segments;
}

} // namespace tavora::typing
