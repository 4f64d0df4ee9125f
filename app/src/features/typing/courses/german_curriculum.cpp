/*
 * Builds the German typing course as nine units, running from the home row to timed tests. Word
 * pools and a language profile sit in german_parts; the build function hands the profile to an
 * EuroBuilder and appends finished units to one Curriculum. Units 1, 5, 8 and 9 come whole from
 * builder calls that receive titles and texts, while units 2, 3, 4, 6 and 7 are put together
 * lesson by lesson. The pools follow teaching order, so a word added to an early pool must not
 * need keys from a later unit.
 */
#include "curricula.h"
#include "european_plan.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::typing {
namespace german_parts {

// Words of two or three letters without umlauts. Nouns such as "tag" stay lowercase, as in the
// other pools here, so typing them needs no Shift.
const QStringList kShort{u"der"_s, u"die"_s, u"das"_s, u"und"_s, u"in"_s,  u"zu"_s,  u"er"_s,  u"es"_s,
                         u"an"_s,  u"am"_s,  u"im"_s,  u"um"_s,  u"ja"_s,  u"so"_s,  u"wo"_s,  u"wie"_s,
                         u"wer"_s, u"was"_s, u"ein"_s, u"aus"_s, u"mit"_s, u"bei"_s, u"vor"_s, u"nun"_s,
                         u"nie"_s, u"tag"_s, u"weg"_s, u"tor"_s, u"rot"_s, u"gut"_s};
// Four blocks of twelve words, one for each of the titles "Häufige Wörter I" to "IV" in Unit 8. No
// word occurs in two blocks. Umlauts are fine here ("für", "über") because the blocks are first
// used after Unit 4.
const QList<QStringList> kBlocks{
    {u"der"_s, u"die"_s, u"und"_s, u"in"_s, u"den"_s, u"von"_s, u"zu"_s, u"das"_s, u"mit"_s,
     u"sich"_s, u"des"_s, u"auf"_s},
    {u"für"_s, u"ist"_s, u"im"_s, u"dem"_s, u"nicht"_s, u"ein"_s, u"eine"_s, u"als"_s, u"auch"_s,
     u"es"_s, u"an"_s, u"werden"_s},
    {u"aus"_s, u"er"_s, u"hat"_s, u"dass"_s, u"sie"_s, u"nach"_s, u"wird"_s, u"bei"_s, u"einer"_s,
     u"um"_s, u"am"_s, u"sind"_s},
    {u"noch"_s, u"wie"_s, u"über"_s, u"so"_s, u"zum"_s, u"war"_s, u"haben"_s, u"nur"_s, u"oder"_s,
     u"aber"_s, u"vor"_s, u"zur"_s},
};
const QStringList kMedium{u"haben"_s,  u"machen"_s, u"kommen"_s,  u"sehen"_s,   u"gehen"_s,
                          u"wissen"_s, u"finden"_s, u"geben"_s,   u"sagen"_s,   u"stehen"_s,
                          u"leben"_s,  u"spielen"_s, u"wasser"_s, u"kinder"_s,  u"jahre"_s,
                          u"kleine"_s, u"wieder"_s, u"zwischen"_s, u"arbeit"_s, u"morgen"_s};
// Every word holds at least one of ä, ö, ü or ß, and that has to stay true because Unit 4 samples
// its review, word lesson and test from this pool. The example words given to the four accentKey
// lessons are also in it.
const QStringList kAccent{u"für"_s,     u"über"_s,   u"schön"_s,  u"grün"_s,   u"müde"_s,
                          u"hören"_s,   u"mögen"_s,  u"können"_s, u"tür"_s,    u"fünf"_s,
                          u"glück"_s,   u"stück"_s,  u"weiß"_s,   u"heiß"_s,   u"groß"_s,
                          u"straße"_s,  u"fuß"_s,    u"müssen"_s, u"früh"_s,   u"später"_s,
                          u"wäre"_s,    u"hätte"_s,  u"käse"_s,   u"äpfel"_s,  u"schließen"_s,
                          u"größe"_s,   u"wörter"_s, u"bücher"_s, u"täglich"_s, u"möglich"_s};
// Spelled with top and home row letters alone: y, x, c, v, b, n and m do not occur, since Unit 2
// samples this list before Unit 3 introduces them. "zeit" fits because z is a top row key on a
// German keyboard; "wein" would not, because of its n.
const QStringList kTop{u"der"_s,   u"die"_s,   u"wer"_s,    u"wie"_s,   u"wir"_s,   u"wo"_s,
                       u"rot"_s,   u"tor"_s,   u"tier"_s,   u"dort"_s,  u"wort"_s,  u"gut"_s,
                       u"heute"_s, u"wieder"_s, u"weiter"_s, u"zeit"_s, u"seite"_s, u"reise"_s,
                       u"liste"_s, u"dieser"_s, u"hier"_s,  u"sehr"_s,  u"jeder"_s, u"leider"_s,
                       u"drei"_s,  u"frei"_s,  u"treu"_s,   u"wald"_s,  u"gold"_s,  u"held"_s};
// Free of umlauts and ß, which wait until Unit 4. Not every word has a bottom row letter ("ist",
// "oder"), and none contains x or y, so in Unit 3 those two are practised through the key patterns
// and the row drill instead.
const QStringList kBottom{u"und"_s,   u"den"_s,   u"von"_s,  u"mit"_s,   u"sich"_s,  u"auf"_s,
                          u"ist"_s,   u"nicht"_s, u"ein"_s,  u"eine"_s,  u"auch"_s,  u"werden"_s,
                          u"aus"_s,   u"nach"_s,  u"bei"_s,  u"noch"_s,  u"einem"_s, u"einen"_s,
                          u"haben"_s, u"oder"_s,  u"aber"_s, u"durch"_s, u"man"_s,   u"sein"_s,
                          u"viel"_s,  u"kann"_s,  u"dann"_s, u"wenn"_s,  u"mann"_s,  u"leben"_s,
                          u"geben"_s, u"neben"_s};
// An entry may contain spaces, as "{a b}" and "preis: 9 €" do, and is still one element of the
// list. "c\\d" is C++ escaping for the three characters c, backslash, d.
const QStringList kAltGr{u"haus@mail.de"_s, u"info@test.de"_s, u"5 €"_s, u"10 €"_s,
                         u"{x}"_s,          u"{a b}"_s,        u"[1]"_s, u"[ok]"_s,
                         u"a|b"_s,          u"c\\d"_s,         u"€uro"_s, u"preis: 9 €"_s};

// Profile that sets the German builder apart from those of other languages. It is filled field by
// field and returned by value, so each call yields an independent object; fields not set here keep
// whatever EuroMember gives them.
EuroMember german()
{
    EuroMember m;
    m.code = u"de"_s;
    m.seed = 53;
    // The title lists carry no keys, so position alone tells their entries apart. The Italian
    // profile has the same lengths (three, three, two, two); translate entries in place and keep
    // count and order.
    m.newKeyTitles = {u"Aufwärmen"_s, u"Gruppen"_s, u"Mit Ankern"_s};
    m.pairTitles = {u"Strecken"_s, u"Gruppen"_s, u"Mischung"_s};
    m.accentTitles = {u"Taste"_s, u"Wörter"_s};
    m.digitTitles = {u"Tasten"_s, u"Mischung"_s};
    m.homeAnchors = {u"a"_s, u"s"_s, u"d"_s, u"k"_s, u"l"_s};
    m.accentFollowers = {u"f"_s, u"j"_s};
    return m;
}

} // namespace german_parts


// Creates a new builder on each call, so no state is carried over from an earlier one. The pools
// are namespace-scope objects initialised at run time; calling this from a static initialiser in
// another source file could find them still empty.
Curriculum buildGermanCurriculum()
{
    using namespace german_parts;
    EuroBuilder b(german());
    // Bound as a reference so that the draws below go through the builder's generator and not
    // through a copy. Draws happen in statement order, so moving or adding one can change the
    // texts that follow it.
    Gen& gen = b.gen();
    using T = LessonType;
    // Top row in German key order, with z between t and u where an English layout has y. Used for
    // the row drill in Unit 2.
    const QStringList top{u"q"_s, u"w"_s, u"e"_s, u"r"_s, u"t"_s,
                          u"z"_s, u"u"_s, u"i"_s, u"o"_s, u"p"_s};
    Curriculum c;
    // The unit number is written twice, once for Unit and once for b.unit(), and the two must
    // agree. The last two strings are practice text and use home row letters alone, because no
    // other row has been introduced yet.
    c.units << Unit{1, u"Grundreihe"_s, u"Die Basis: a s d f g h j k l"_s,
                    b.homeRowUnit(b.unit(1),
                                  {u"Grundstellung: F und J"_s, u"Übung F J"_s, u"D und K"_s,
                                   u"S und L"_s, u"A und G"_s, u"G und H"_s,
                                   u"Wiederholung Grundreihe"_s, u"Erste Wörter"_s,
                                   u"Test Einheit 1"_s},
                                  {u"als das lag gas"_s, u"das als lag dass"_s})};
    {
        // Each lesson takes one id.next(), so its place in the block decides which id it gets.
        // Inserting a lesson in the middle moves the ids of those after it.
        UnitIds id = b.unit(2);
        QList<Lesson> l;
        // The two new keys come first, then their home keys in the same order: e belongs to d, and
        // i to k. In the last pair, p is anchored on ö, the key right of L on a German keyboard.
        l << b.pairAnchored(id.next(), u"E und I"_s, u"e"_s, u"i"_s, u"d"_s, u"k"_s);
        l << b.pairAnchored(id.next(), u"R und U"_s, u"r"_s, u"u"_s, u"f"_s, u"j"_s);
        l << b.pairAnchored(id.next(), u"T und Z"_s, u"t"_s, u"z"_s, u"f"_s, u"j"_s);
        // Extra drill for the pair that differs from English layouts. The cluster adds r and u
        // from the lesson before, so T and Z are mixed with keys already practised.
        l << b.lesson(id.next(), 14,
                      {u"zeit zelt tritt zier tor"_s,
                       gen.cluster({u"t"_s, u"z"_s, u"r"_s, u"u"_s}, 14)},
                      u"Übung T Z"_s, T::drill);
        l << b.pairAnchored(id.next(), u"W und O"_s, u"w"_s, u"o"_s, u"s"_s, u"l"_s);
        l << b.pairAnchored(id.next(), u"Q und P"_s, u"q"_s, u"p"_s, u"a"_s, u"ö"_s);
        l << b.lesson(id.next(), 16, {u"qwert zuiop qwert zuiop"_s, gen.cluster(top, 16)},
                      u"Wiederholung obere Reihe"_s, T::drill);
        {
            // Named locals keep the three draws in a visible, fixed order before the lesson is put
            // together.
            const QString a = gen.sample(kTop, 8);
            const QString bb = gen.sample(kTop, 9);
            const QString cc = gen.sample(kTop, 8);
            l << b.lesson(id.next(), 16, {a, bb, cc}, u"Wörter (oben + Grund)"_s, T::words);
        }
        l << b.lesson(id.next(), 18, {gen.draw(kTop, 30)}, u"Tempo obere Reihe"_s, T::speed);
        l << b.lesson(id.next(), 18, {gen.sample(kTop, 10)}, u"Test Einheit 2"_s, T::test);
        c.units << Unit{2, u"Obere Reihe"_s, u"Nach oben: q w e r t z u i o p  (Z statt Y!)"_s, l};
    }
    {
        UnitIds id = b.unit(3);
        QList<Lesson> l;
        // The pattern is written out by hand and has its home keys built in: "fvf" leaves F for V
        // and returns, "jnj" does the same for J and N. Doubles and alternations of the new keys
        // follow. Keys and pattern must be changed together.
        l << b.pairFixed(id.next(), u"V und N"_s, {u"v"_s, u"n"_s}, u"fvf jnj vv nn vn nv vnv nvn"_s);
        l << b.pairFixed(id.next(), u"B und M"_s, {u"b"_s, u"m"_s}, u"fbf jmj bb mm bm mb bmb mbm"_s);
        l << b.pairFixed(id.next(), u"C und Y"_s, {u"c"_s, u"y"_s}, u"dcd aya cc yy cy yc cyc ycy"_s);
        l << b.pairFixed(id.next(), u"X"_s, {u"x"_s}, u"sxs xx x sx xs xax xsx"_s);
        // Here 18 is an argument of lesson() and 16 one of cluster(); they are separate settings
        // and need not match.
        l << b.lesson(id.next(), 18,
                      {u"yxcvb nm yxcvb nm"_s,
                       gen.cluster({u"y"_s, u"x"_s, u"c"_s, u"v"_s, u"b"_s, u"n"_s, u"m"_s}, 16)},
                      u"Wiederholung untere Reihe"_s, T::drill);
        {
            const QString a = gen.sample(kBottom, 7);
            const QString bb = gen.sample(kBottom, 8);
            const QString cc = gen.sample(kBottom, 7);
            l << b.lesson(id.next(), 18, {a, bb, cc}, u"Wörter (ganzes Alphabet)"_s, T::words);
        }
        l << b.lesson(id.next(), 20, {gen.draw(kBottom, 28)}, u"Tempo untere Reihe"_s, T::speed);
        {
            const QString hard = gen.sample(kBottom, 9);
            const QString review = gen.sample(kTop, 8);
            // The headings at the end pair with the texts by position: hard words first, then
            // review. The {} stands where newKeys lessons list their keys, and it and nullopt only
            // fill the parameters before the headings.
            l << b.lesson(id.next(), 20, {hard, review}, u"Test Einheit 3 — Alphabet"_s, T::test, {},
                          std::nullopt, {u"Schwere Wörter"_s, u"Wiederholung"_s});
        }
        c.units << Unit{3, u"Untere Reihe"_s, u"Nach unten: y x c v b n m  (Y statt Z!)"_s, l};
    }
    {
        UnitIds id = b.unit(4);
        QList<Lesson> l;
        // The example words must contain the key being taught, here ü in all five. The next three
        // lessons do the same for ö, ä and ß.
        l << b.accentKey(id.next(), u"Ü Umlaut"_s, u"ü"_s,
                         {u"für"_s, u"über"_s, u"grün"_s, u"tür"_s, u"fünf"_s});
        l << b.accentKey(id.next(), u"Ö Umlaut"_s, u"ö"_s,
                         {u"schön"_s, u"hören"_s, u"mögen"_s, u"können"_s, u"wörter"_s});
        l << b.accentKey(id.next(), u"Ä Umlaut"_s, u"ä"_s,
                         {u"später"_s, u"wäre"_s, u"käse"_s, u"äpfel"_s, u"täglich"_s});
        l << b.accentKey(id.next(), u"ß scharfes S"_s, u"ß"_s,
                         {u"weiß"_s, u"heiß"_s, u"groß"_s, u"straße"_s, u"fuß"_s});
        {
            const QString a = gen.sample(kAccent, 7);
            const QString bb = gen.sample(kAccent, 8);
            l << b.lesson(id.next(), 14, {a, bb}, u"Wiederholung Umlaute"_s, T::drill);
        }
        {
            const QString a = gen.sample(kAccent, 8);
            const QString bb = gen.sample(kAccent, 8);
            l << b.lesson(id.next(), 14, {a, bb}, u"Umlaut-Wörter"_s, T::words);
        }
        l << b.lesson(id.next(), 16, {gen.sample(kAccent, 10)}, u"Test Einheit 4"_s, T::test);
        c.units << Unit{4, u"Umlaute und ß"_s, u"Direkte Tasten: ä ö ü ß"_s, l};
    }
    // Eight titles but five patterns: the first five titles match the patterns in order, so "4 und
    // 5" goes with "f4f f5f ...". The other three name review, speed and test. Each digit is
    // framed by a home row key, down to 0 with ö.
    c.units << Unit{5, u"Zahlen"_s, u"Die Ziffernreihe: 1 2 3 4 5 6 7 8 9 0"_s,
                    b.digitsUnit(b.unit(5),
                                 {u"4 und 5"_s, u"3 und 6"_s, u"2 und 7"_s, u"1 und 8"_s,
                                  u"9 und 0"_s, u"Wiederholung Zahlen"_s, u"Tempo Zahlen"_s,
                                  u"Test Einheit 5"_s},
                                 {u"f4f f5f 44 55 45 54 4 5"_s, u"d3d j6j 33 66 36 63 3 6"_s,
                                  u"s2s j7j 22 77 27 72 2 7"_s, u"a1a k8k 11 88 18 81 1 8"_s,
                                  u"l9l ö0ö 99 00 90 09 9 0"_s})};
    {
        UnitIds id = b.unit(6);
        QList<Lesson> l;
        // Texts in this unit are written by hand, without draws from gen, because the marks have
        // to sit in sensible places. The keys listed last must occur in the texts, as comma and
        // full stop do here.
        l << b.lesson(id.next(), 16, {u"eins, zwei, drei. ende. ja, nein."_s, u"a, b, c. d. e, f."_s},
                      u"Komma und Punkt"_s, T::newKeys, {u","_s, u"."_s});
        l << b.lesson(id.next(), 16, {u"e-mail t-shirt ab-fahrt"_s, u"a_b c_d e-f g-h"_s},
                      u"Bindestrich und Unterstrich"_s, T::newKeys, {u"-"_s, u"_"_s});
        l << b.lesson(id.next(), 16, {u"wer? was? wo? nein! ja!"_s, u"komm! halt! wie geht es?"_s},
                      u"Fragezeichen und Ausrufezeichen"_s, T::newKeys, {u"?"_s, u"!"_s});
        l << b.lesson(id.next(), 16, {u"a; b: c; eins: zwei;"_s, u"hinweis: stopp; los; ende:"_s},
                      u"Semikolon und Doppelpunkt"_s, T::newKeys, {u";"_s, u":"_s});
        l << b.lesson(id.next(), 16, {u"geht's wie's # #1 #tag"_s, u"wir' das' # raute #"_s},
                      u"Apostroph und Raute"_s, T::newKeys, {u"'"_s, u"#"_s});
        l << b.lesson(id.next(), 18, {u"hallo, wer ist da? gut!"_s, u"ja; nein. wie? sehr gut!"_s},
                      u"Wiederholung Satzzeichen"_s, T::drill);
        l << b.lesson(id.next(), 18, {u"wer ist da? ich bin es!"_s, u"eins, zwei und drei."_s},
                      u"Test Einheit 6"_s, T::test);
        c.units << Unit{6, u"Satzzeichen"_s, u"Zeichen direkt und mit Umschalt"_s, l};
    }
    {
        UnitIds id = b.unit(7);
        QList<Lesson> l;
        l << b.lesson(id.next(), 16, {u"a@b.de haus@mail.de"_s, u"5 € 10 € preis: 9 €"_s},
                      u"At-Zeichen @ und Euro €"_s, T::newKeys, {u"@"_s, u"€"_s});
        l << b.lesson(id.next(), 16, {u"{x} {y} {a b}"_s, u"{ok} {eins} {zwei}"_s},
                      u"Geschweifte Klammern { }"_s, T::newKeys, {u"{"_s, u"}"_s});
        // Four new keys in one lesson. Each "\\" is a single backslash in the title, the text and
        // the key list alike.
        l << b.lesson(id.next(), 16, {u"[1] [ok] [a b]"_s, u"a|b c\\d x|y|z"_s},
                      u"Eckige Klammern [ ] und | \\"_s, T::newKeys,
                      {u"["_s, u"]"_s, u"|"_s, u"\\"_s});
        {
            const QString a = gen.sample(kAltGr, 6);
            const QString bb = gen.sample(kAltGr, 6);
            l << b.lesson(id.next(), 16, {a, bb}, u"Wiederholung AltGr"_s, T::symbols);
        }
        l << b.lesson(id.next(), 18, {u"info@mail.de 5 € {x}"_s, u"[ok] a|b #1"_s},
                      u"Test Einheit 7"_s, T::test);
        c.units << Unit{7, u"AltGr-Symbole"_s, u"Dritte Ebene: AltGr (⌥ Option auf dem Mac) halten"_s, l};
    }
    // Titles one to four go with the four blocks, then come short words, medium words and the
    // test. Adding a block without a title, or the reverse, breaks that match.
    c.units << Unit{8, u"Häufige Wörter"_s, u"Die häufigsten deutschen Wörter"_s,
                    b.frequentWordsUnit(b.unit(8),
                                        {u"Häufige Wörter I"_s, u"Häufige Wörter II"_s,
                                         u"Häufige Wörter III"_s, u"Häufige Wörter IV"_s,
                                         u"Kurze Wörter — Tempo"_s, u"Mittlere Wörter — Tempo"_s,
                                         u"Test Einheit 8"_s},
                                        kBlocks, kShort, kMedium)};
    // kShort, kMedium and kAccent have the same type, so swapping them would compile without a
    // warning and put the wrong words in the lessons. Keep the order.
    c.units << Unit{9, u"Geschwindigkeit"_s, u"Zeitbasierte Tests und Abschlussprüfung"_s,
                    b.speedUnit(b.unit(9),
                                {u"1 Min: leichte Wörter"_s, u"1 Min: häufige Wörter"_s,
                                 u"2 Min: Ausdauer"_s, u"Genauigkeit"_s, u"Tempo Zahlen"_s,
                                 u"Abschlussprüfung"_s},
                                {u"Wörter"_s, u"Mittlere Wörter"_s, u"Umlaute"_s}, kBlocks, kShort,
                                kMedium, kAccent)};
    return c;
}

} // namespace tavora::typing
