/*
 * Builds the Italian typing course as nine units, from the home row to timed tests and a final
 * exam. The profile from italian() configures an EuroBuilder, which makes units 1, 2, 3, 5, 8 and
 * 9 in single calls from titles, patterns and word pools. Units 4, 6 and 7 cover accents,
 * punctuation and AltGr symbols and are listed lesson by lesson, with some texts drawn from the
 * builder's generator. Units are appended in teaching order, and the accent pool is held back
 * until Unit 4.
 */
#include "curricula.h"
#include "european_plan.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::typing {
namespace italian_parts {

// One to four letters per word and no accented vowels. "e" and "a" are full words in Italian, so
// single letters are intended entries.
const QStringList kShort{u"il"_s,  u"la"_s,  u"di"_s,  u"e"_s,   u"un"_s,   u"in"_s,   u"a"_s,  u"per"_s,
                         u"non"_s, u"con"_s, u"una"_s, u"mi"_s,  u"si"_s,   u"lo"_s,   u"le"_s, u"ma"_s,
                         u"se"_s,  u"da"_s,  u"su"_s,  u"ci"_s,  u"tre"_s,  u"due"_s,  u"sei"_s, u"ora"_s,
                         u"casa"_s, u"vita"_s, u"sole"_s, u"mare"_s, u"oro"_s, u"re"_s};
// Four blocks of twelve, matching "Parole frequenti I" to "IV" in Unit 8. No word appears in two
// blocks; "e" (and) and "è" (is) are different words, so both belong. Accented entries such as
// "più" are possible because Unit 4 comes before the first use.
const QList<QStringList> kBlocks{
    {u"il"_s, u"di"_s, u"che"_s, u"la"_s, u"e"_s, u"in"_s, u"un"_s, u"a"_s, u"per"_s, u"è"_s,
     u"non"_s, u"con"_s},
    {u"una"_s, u"sono"_s, u"mi"_s, u"si"_s, u"ho"_s, u"ha"_s, u"le"_s, u"lo"_s, u"ma"_s, u"se"_s,
     u"più"_s, u"da"_s},
    {u"anche"_s, u"come"_s, u"su"_s, u"ci"_s, u"nel"_s, u"della"_s, u"gli"_s, u"dei"_s, u"alla"_s,
     u"questo"_s, u"tutto"_s, u"ne"_s},
    {u"bene"_s, u"dove"_s, u"ora"_s, u"casa"_s, u"vita"_s, u"fare"_s, u"dire"_s, u"molto"_s,
     u"dopo"_s, u"prima"_s, u"grande"_s, u"sempre"_s},
};
const QStringList kMedium{u"tempo"_s,   u"mondo"_s,   u"cosa"_s,    u"lavoro"_s,  u"numero"_s,
                          u"parola"_s,  u"libro"_s,   u"acqua"_s,   u"donna"_s,   u"problema"_s,
                          u"persona"_s, u"momento"_s, u"paese"_s,   u"strada"_s,  u"scuola"_s,
                          u"amico"_s,   u"festa"_s,   u"musica"_s,  u"natura"_s,  u"storia"_s};
// Every entry ends in an accented vowel, and among them they cover à, è, é, ì, ò and ù. Unit 4
// samples this pool for review, words and test, and Unit 9 receives it again, so a word without an
// accent would weaken all of those.
const QStringList kAccent{u"più"_s,      u"può"_s,      u"già"_s,       u"città"_s,   u"perché"_s,
                          u"caffè"_s,    u"però"_s,     u"papà"_s,      u"così"_s,    u"là"_s,
                          u"lì"_s,       u"sì"_s,       u"né"_s,        u"cioè"_s,    u"virtù"_s,
                          u"gioventù"_s, u"velocità"_s, u"qualità"_s,   u"società"_s, u"metà"_s,
                          u"libertà"_s,  u"realtà"_s,   u"verità"_s,    u"università"_s,
                          u"civiltà"_s,  u"è"_s,        u"lunedì"_s,    u"martedì"_s};
// Used twice: as the word pool of Unit 2, and as the second pool of Unit 3, where it supplies the
// review. A change here therefore reaches both units. Accented words stay out because they are
// taught in Unit 4.
const QStringList kTop{u"che"_s,   u"per"_s,   u"il"_s,     u"di"_s,     u"le"_s,    u"si"_s,
                       u"se"_s,    u"io"_s,    u"tu"_s,     u"tre"_s,    u"due"_s,   u"sei"_s,
                       u"qui"_s,   u"poi"_s,   u"ore"_s,    u"sole"_s,   u"dire"_s,  u"fare"_s,
                       u"sera"_s,  u"rete"_s,  u"lieto"_s,  u"questo"_s, u"presto"_s, u"porte"_s,
                       u"parte"_s, u"prato"_s, u"sport"_s,  u"frutto"_s, u"aperto"_s, u"storie"_s};
// Unaccented words for Unit 3. None contains x, which is rare in Italian, so that key depends on
// the two practice strings passed to bottomRowUnit.
const QStringList kBottom{
    u"il"_s,    u"la"_s,    u"di"_s,     u"che"_s,    u"un"_s,     u"in"_s,    u"non"_s,
    u"con"_s,   u"per"_s,   u"una"_s,    u"sono"_s,   u"come"_s,   u"anche"_s, u"della"_s,
    u"ci"_s,    u"se"_s,    u"ma"_s,     u"da"_s,     u"su"_s,     u"lo"_s,    u"ha"_s,
    u"le"_s,    u"mi"_s,    u"nel"_s,    u"dei"_s,    u"gli"_s,    u"alla"_s,  u"tutto"_s,
    u"bene"_s,  u"dove"_s,  u"casa"_s,   u"vita"_s,   u"anno"_s,   u"mondo"_s, u"tempo"_s,
    u"cosa"_s,  u"molto"_s, u"dopo"_s,   u"prima"_s,  u"grande"_s, u"lavoro"_s, u"nome"_s,
    u"numero"_s, u"parola"_s, u"libro"_s, u"acqua"_s, u"donna"_s,  u"uomo"_s,  u"mare"_s,
    u"luna"_s};
// Holds just the symbols that Unit 7 introduces: @, €, braces and square brackets. The German pool
// also has | and \, but no Italian lesson teaches them, so adding them here would put unpractised
// keys into the review.
const QStringList kAltGr{u"marco@posta.it"_s, u"info@prova.it"_s, u"5 €"_s,  u"10 €"_s,
                         u"{x}"_s,            u"{a b}"_s,         u"[1]"_s,  u"[ok]"_s,
                         u"€uro"_s,           u"prezzo: 9 €"_s};

// Italian counterpart of german(), with the same fields filled in. It returns a fresh object by
// value, so a caller may change its copy without affecting later calls.
EuroMember italian()
{
    EuroMember m;
    m.code = u"it"_s;
    m.seed = 89;
    // Entries are told apart by position alone. Keep three titles here, three for pairs, two for
    // accents and two for digits, in the same order as in the German profile.
    m.newKeyTitles = {u"Riscaldamento"_s, u"Gruppi"_s, u"Con ancore"_s};
    m.pairTitles = {u"Allungare"_s, u"Gruppi"_s, u"Misto"_s};
    m.accentTitles = {u"Tasto diretto"_s, u"Parole"_s};
    m.digitTitles = {u"Tasti"_s, u"Misto"_s};
    m.homeAnchors = {u"a"_s, u"s"_s, u"d"_s, u"k"_s, u"l"_s};
    m.accentFollowers = {u"l"_s, u"j"_s};
    return m;
}

} // namespace italian_parts


// Each call starts with a new builder and the same profile. The word pools must already be
// initialised, so do not call this while static objects in other source files are still being
// constructed.
Curriculum buildItalianCurriculum()
{
    using namespace italian_parts;
    EuroBuilder b(italian());
    // A reference, so the draws in units 4 and 7 use the builder's own generator. Their order in
    // the code is the order in which texts are drawn.
    Gen& gen = b.gen();
    using T = LessonType;
    Curriculum c;
    // Nine titles in lesson order, then two practice strings limited to home row letters: "alla
    // dalla salda" needs just a, l, d and s. Replacements must respect the same limit.
    c.units << Unit{1, u"Riga di riposo"_s, u"La base: a s d f g h j k l"_s,
                    b.homeRowUnit(b.unit(1),
                                  {u"Posizione: F e J"_s, u"Esercizio F J"_s, u"D e K"_s, u"S e L"_s,
                                   u"A e G"_s, u"G e H"_s, u"Ripasso riga di riposo"_s,
                                   u"Prime parole"_s, u"Test Unità 1"_s},
                                  {u"la sala ala gas"_s, u"alla dalla salda"_s})};
    // "ò" is the key right of L on an Italian keyboard, the spot where the German plan names ö as
    // the home key for P. Unlike the German top row unit, there is no separate drill for the T
    // pair, hence nine titles and not ten.
    c.units << Unit{2, u"Riga superiore"_s, u"Verso l'alto: q w e r t y u i o p"_s,
                    b.topRowUnit(b.unit(2),
                                 {u"E e I"_s, u"R e U"_s, u"T e Y"_s, u"W e O"_s, u"Q e P"_s,
                                  u"Ripasso riga superiore"_s, u"Parole (superiore + base)"_s,
                                  u"Velocità riga superiore"_s, u"Test Unità 2"_s},
                                 u"ò"_s, kTop)};
    // The order of the two pools matters: kBottom comes first and kTop second, in step with the
    // closing headings for difficult words and review. Both are QStringList, so a swap would
    // compile and mislabel the texts. The two strings before them give x its practice, first as a
    // pattern from S, then in words like "taxi".
    c.units << Unit{3, u"Riga inferiore"_s, u"Verso il basso: z x c v b n m  (alfabeto completo!)"_s,
                    b.bottomRowUnit(b.unit(3),
                                    {u"V e N"_s, u"B e M"_s, u"C e Z"_s, u"X"_s,
                                     u"Ripasso riga inferiore"_s, u"Parole (alfabeto completo)"_s,
                                     u"Velocità riga inferiore"_s, u"Test Unità 3 — Alfabeto"_s},
                                    {u"sxs xx x sx xs xax"_s, u"taxi text relax box"_s}, kBottom, kTop,
                                    {u"Parole difficili"_s, u"Ripasso"_s})};
    {
        // Ids are taken one per lesson in statement order, so the order of the lessons below also
        // fixes their ids. The surrounding braces let later units declare their own id and l.
        UnitIds id = b.unit(4);
        QList<Lesson> l;
        l << b.accentKey(id.next(), u"À (a destra)"_s, u"à"_s,
                         {u"già"_s, u"papà"_s, u"città"_s, u"là"_s, u"metà"_s});
        // The title names two letters but the key argument is è alone; é comes in through the
        // words "perché" and "né". Keep at least one such word in the list.
        l << b.accentKey(id.next(), u"È ed É"_s, u"è"_s,
                         {u"caffè"_s, u"cioè"_s, u"perché"_s, u"è"_s, u"né"_s});
        l << b.accentKey(id.next(), u"Ì"_s, u"ì"_s,
                         {u"così"_s, u"sì"_s, u"lì"_s, u"lunedì"_s, u"martedì"_s});
        // Same arrangement as for È and É: ò is the key passed in, while ù appears through "più",
        // "virtù" and "gioventù".
        l << b.accentKey(id.next(), u"Ò e Ù"_s, u"ò"_s,
                         {u"può"_s, u"però"_s, u"più"_s, u"virtù"_s, u"gioventù"_s});
        {
            // Both texts are drawn before the lesson is built. The next block draws from the same
            // pool again, so the two lessons differ in their draws and lesson type, not in
            // vocabulary.
            const QString a = gen.sample(kAccent, 7);
            const QString bb = gen.sample(kAccent, 8);
            l << b.lesson(id.next(), 14, {a, bb}, u"Ripasso accenti"_s, T::drill);
        }
        {
            const QString a = gen.sample(kAccent, 8);
            const QString bb = gen.sample(kAccent, 8);
            l << b.lesson(id.next(), 14, {a, bb}, u"Parole accentate"_s, T::words);
        }
        l << b.lesson(id.next(), 16, {gen.sample(kAccent, 10)}, u"Test Unità 4"_s, T::test);
        c.units << Unit{4, u"Vocali accentate"_s, u"Tasti diretti (a destra): à è é ì ò ù"_s, l};
    }
    // The five patterns belong to the first five titles in order: "4 e 5" goes with "f4f f5f ...",
    // "3 e 6" with "d3d j6j ...". The remaining three titles are for review, speed and test and
    // have no pattern of their own.
    c.units << Unit{5, u"Numeri"_s, u"La riga dei numeri: 1 2 3 4 5 6 7 8 9 0"_s,
                    b.digitsUnit(b.unit(5),
                                 {u"4 e 5"_s, u"3 e 6"_s, u"2 e 7"_s, u"1 e 8"_s, u"9 e 0"_s,
                                  u"Ripasso numeri"_s, u"Velocità numeri"_s, u"Test Unità 5"_s},
                                 {u"f4f f5f 44 55 45 54 4 5"_s, u"d3d j6j 33 66 36 63 3 6"_s,
                                  u"s2s j7j 22 77 27 72 2 7"_s, u"a1a k8k 11 88 18 81 1 8"_s,
                                  u"l9l à0à 99 00 90 09 9 0"_s})};
    {
        UnitIds id = b.unit(6);
        QList<Lesson> l;
        // Fixed sentences, not samples, so that each mark stands where Italian spelling wants it.
        // They may use accents ("sì") because Unit 4 has gone before. The two keys listed last
        // must appear in the texts.
        l << b.lesson(id.next(), 16, {u"uno, due, tre. fine. sì, no."_s, u"a, b, c. d. e, f."_s},
                      u"Virgola e punto"_s, T::newKeys, {u","_s, u"."_s});
        l << b.lesson(id.next(), 16, {u"chi? cosa? dove? no! sì!"_s, u"come stai? molto bene!"_s},
                      u"Punto interrogativo ed esclamativo"_s, T::newKeys, {u"?"_s, u"!"_s});
        l << b.lesson(id.next(), 16, {u"a; b: c; uno: due;"_s, u"nota: alt; vai; fine:"_s},
                      u"Punto e virgola, due punti"_s, T::newKeys, {u";"_s, u":"_s});
        l << b.lesson(id.next(), 16, {u"l'amico c'è un'ora"_s, u"su-giù est-ovest l'arte"_s},
                      u"Apostrofo e trattino"_s, T::newKeys, {u"'"_s, u"-"_s});
        l << b.lesson(id.next(), 18, {u"ciao, come va? bene!"_s, u"l'amico c'è; sì."_s},
                      u"Ripasso punteggiatura"_s, T::drill);
        l << b.lesson(id.next(), 18, {u"chi è? sono io!"_s, u"uno, due e tre."_s}, u"Test Unità 6"_s,
                      T::test);
        c.units << Unit{6, u"Punteggiatura"_s, u"Segni diretti e con Maiusc"_s, l};
    }
    {
        UnitIds id = b.unit(7);
        QList<Lesson> l;
        l << b.lesson(id.next(), 16, {u"a@b.it marco@posta.it"_s, u"5 € 10 € prezzo: 9 €"_s},
                      u"Chiocciola @ ed euro €"_s, T::newKeys, {u"@"_s, u"€"_s});
        // Braces and brackets share one lesson with four new keys, whereas the German course
        // splits them over two. The texts must keep showing both halves of each pair.
        l << b.lesson(id.next(), 16, {u"{x} {a b} [1] [ok]"_s, u"{uno} [due] {tre}"_s},
                      u"Parentesi graffe { } e quadre [ ]"_s, T::newKeys,
                      {u"{"_s, u"}"_s, u"["_s, u"]"_s});
        {
            const QString a = gen.sample(kAltGr, 6);
            const QString bb = gen.sample(kAltGr, 6);
            l << b.lesson(id.next(), 16, {a, bb}, u"Ripasso AltGr"_s, T::symbols);
        }
        l << b.lesson(id.next(), 18, {u"info@posta.it 5 € {x}"_s, u"[ok] [a b] €uro"_s},
                      u"Test Unità 7"_s, T::test);
        c.units << Unit{7, u"Simboli AltGr"_s, u"Terzo livello: tenere AltGr (⌥ Opzione su Mac)"_s, l};
    }
    // Seven titles: four for the blocks, one each for kShort and kMedium, and the test. A fifth
    // block would need its own title in the matching place.
    c.units << Unit{8, u"Parole comuni"_s, u"Le parole italiane più frequenti"_s,
                    b.frequentWordsUnit(b.unit(8),
                                        {u"Parole frequenti I"_s, u"Parole frequenti II"_s,
                                         u"Parole frequenti III"_s, u"Parole frequenti IV"_s,
                                         u"Parole corte — velocità"_s, u"Parole medie — velocità"_s,
                                         u"Test Unità 8"_s},
                                        kBlocks, kShort, kMedium)};
    // Six lesson titles, then three headings for words, medium words and accents, then the pools.
    // The last three pools share one type, so the compiler cannot catch a wrong order.
    c.units << Unit{9, u"Velocità"_s, u"Prove a tempo ed esame finale"_s,
                    b.speedUnit(b.unit(9),
                                {u"1 min: parole facili"_s, u"1 min: parole comuni"_s,
                                 u"2 min: resistenza"_s, u"Precisione"_s, u"Velocità numeri"_s,
                                 u"Esame finale"_s},
                                {u"Parole"_s, u"Parole medie"_s, u"Accenti"_s}, kBlocks, kShort,
                                kMedium, kAccent)};
    return c;
}

} // namespace tavora::typing
