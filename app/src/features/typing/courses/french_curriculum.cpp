/*
 * Builds the French typing course, ten units for an AZERTY keyboard. The word lists and the
 * settings from french() feed one EuroBuilder, whose single generator is drawn on from the first
 * unit to the last, so adding or moving a draw in one unit can change the texts of later ones.
 * Letter rows, accents, punctuation and symbols are composed here lesson by lesson, while digits,
 * frequent words and speed come from the shared unit methods. From unit 7 on, the displayed number
 * and the number inside the lesson ids differ.
 */
#include "curricula.h"
#include "european_plan.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::typing {
namespace french_parts {

// These lists are filled during static initialization, so buildFrenchCurriculum must not be called
// from a static initializer in another source file, which might run first. This one holds 32
// unaccented words, fewer than the 36 and 44 that the speed lessons ask draw for.
const QStringList kShort{u"le"_s,   u"de"_s,   u"un"_s,    u"et"_s,   u"il"_s,   u"en"_s,  u"ce"_s,
                         u"se"_s,   u"ne"_s,   u"je"_s,    u"tu"_s,   u"on"_s,   u"si"_s,  u"ou"_s,
                         u"ma"_s,   u"ta"_s,   u"sa"_s,    u"vie"_s,  u"feu"_s,  u"jeu"_s, u"peu"_s,
                         u"roi"_s,  u"loi"_s,  u"mois"_s,  u"bois"_s, u"trois"_s, u"parc"_s,
                         u"banc"_s, u"sept"_s, u"huit"_s,  u"rue"_s,  u"pas"_s};
// The shared units index blocks 0 to 3 directly, so there must be at least four. The order matters
// too: block k goes with the k-th title, and the final test samples only the first two. The words
// à and très rely on the accents of unit 4.
const QList<QStringList> kBlocks{
    {u"le"_s, u"de"_s, u"un"_s, u"et"_s, u"à"_s, u"il"_s, u"en"_s, u"que"_s, u"qui"_s, u"ne"_s,
     u"se"_s, u"ce"_s},
    {u"dans"_s, u"pour"_s, u"pas"_s, u"sur"_s, u"plus"_s, u"par"_s, u"je"_s, u"son"_s, u"avec"_s,
     u"tout"_s, u"mais"_s, u"comme"_s},
    {u"ou"_s, u"si"_s, u"les"_s, u"des"_s, u"une"_s, u"est"_s, u"nous"_s, u"vous"_s, u"ils"_s,
     u"elle"_s, u"leur"_s, u"bien"_s},
    {u"sans"_s, u"sous"_s, u"mon"_s, u"ton"_s, u"ses"_s, u"mes"_s, u"tes"_s, u"ces"_s, u"donc"_s,
     u"alors"_s, u"aussi"_s, u"très"_s},
};
// Kept free of accents; the speed unit adds kAccent to it where accented words are wanted.
const QStringList kMedium{u"bonjour"_s,  u"maison"_s,   u"travail"_s,  u"enfant"_s,   u"content"_s,
                          u"semaine"_s,  u"famille"_s,  u"histoire"_s, u"personne"_s, u"question"_s,
                          u"exemple"_s,  u"ensemble"_s, u"toujours"_s, u"pourquoi"_s, u"beaucoup"_s,
                          u"madame"_s,   u"monsieur"_s, u"comment"_s,  u"souvent"_s};
// Uses only the accented letters with a key of their own, é è à ç ù, because unit 4 draws from it
// before the dead keys are taught. Circumflex and tréma words belong in the two lists below.
const QStringList kAccent{u"été"_s,     u"café"_s,    u"élève"_s,   u"très"_s,    u"après"_s,
                          u"voilà"_s,   u"déjà"_s,    u"ça"_s,      u"garçon"_s,  u"leçon"_s,
                          u"français"_s, u"où"_s,     u"mère"_s,    u"père"_s,    u"frère"_s,
                          u"chère"_s,   u"écouter"_s, u"numéro"_s,  u"idée"_s,    u"année"_s,
                          u"journée"_s, u"matinée"_s, u"vérité"_s,  u"liberté"_s, u"égalité"_s,
                          u"réussir"_s, u"élégant"_s, u"présent"_s};
// Covers all five circumflex vowels. Some words, such as théâtre and côté, also need é, which unit
// 4 has taught by then.
const QStringList kCircumflex{u"âge"_s,    u"gâteau"_s, u"château"_s, u"théâtre"_s, u"bâton"_s,
                              u"pâte"_s,   u"être"_s,   u"fenêtre"_s, u"forêt"_s,   u"tête"_s,
                              u"même"_s,   u"rêve"_s,   u"bête"_s,    u"prêt"_s,    u"île"_s,
                              u"maître"_s, u"dîner"_s,  u"boîte"_s,   u"hôtel"_s,   u"côté"_s,
                              u"drôle"_s,  u"rôle"_s,   u"goûter"_s,  u"sûr"_s,     u"mûr"_s,
                              u"août"_s};
// Only aigüe has ü, so removing it would leave the combined review and test pools without that
// letter.
const QStringList kTrema{u"noël"_s,  u"canoë"_s,   u"maïs"_s,    u"naïf"_s,
                         u"naïve"_s, u"héroïne"_s, u"égoïste"_s, u"aigüe"_s};
// The words use the straight apostrophe, the same character that the apostrophe lesson gives as
// its new key. A typographic one would be a different character to type.
const QStringList kApostrophe{u"c'est"_s, u"j'ai"_s, u"l'eau"_s,  u"qu'il"_s,
                              u"d'un"_s,  u"n'est"_s, u"s'il"_s,  u"m'a"_s,
                              u"l'ami"_s, u"j'aime"_s, u"d'accord"_s, u"aujourd'hui"_s};
// Holds only letters of the AZERTY top and home rows, so no w, x, c, v, b or n, which come in unit
// 3. Words with m are fine, since m is on the home row.
const QStringList kTop{u"le"_s,     u"les"_s,    u"de"_s,      u"des"_s,    u"et"_s,     u"est"_s,
                       u"que"_s,    u"quel"_s,   u"mer"_s,     u"fer"_s,    u"jour"_s,   u"joue"_s,
                       u"roue"_s,   u"dire"_s,   u"lire"_s,    u"rire"_s,   u"sale"_s,   u"pile"_s,
                       u"file"_s,   u"type"_s,   u"fort"_s,    u"port"_s,   u"sort"_s,   u"gris"_s,
                       u"jupe"_s,   u"sirop"_s,  u"tapis"_s,   u"repas"_s,  u"salade"_s, u"partir"_s,
                       u"sortir"_s, u"plaisir"_s, u"dormir"_s, u"mardi"_s,  u"jeudi"_s,  u"soleil"_s,
                       u"famille"_s, u"sortie"_s, u"rapide"_s, u"simple"_s, u"timide"_s};
// Each word has at least one of w, x, c, v, b and n. The rarer ones hang on few words: w on wagon
// and kiwi, x on exemple.
const QStringList kBottom{u"avec"_s,    u"vous"_s,    u"nous"_s,     u"bien"_s,    u"vie"_s,
                          u"banc"_s,    u"blanc"_s,   u"comme"_s,    u"encore"_s,  u"novembre"_s,
                          u"vache"_s,   u"niveau"_s,  u"cheval"_s,   u"bravo"_s,   u"vivre"_s,
                          u"connu"_s,   u"change"_s,  u"branche"_s,  u"wagon"_s,   u"kiwi"_s,
                          u"voiture"_s, u"enfant"_s,  u"grand"_s,    u"blanche"_s, u"content"_s,
                          u"comment"_s, u"exemple"_s};
// Entries with a space, such as "5 €" or "{a b}", are single items and are picked whole. The
// doubled backslash is C++ escaping, so the learner sees c\d. Some entries need digits, taught in
// unit 5.
const QStringList kAltGr{u"chat@mer.fr"_s, u"a@b.fr"_s, u"5 €"_s,  u"10 €"_s, u"#1"_s,
                         u"#hashtag"_s,    u"{x}"_s,    u"{a b}"_s, u"[1]"_s,  u"[ok]"_s,
                         u"a|b"_s,         u"c\\d"_s,   u"€uro"_s,  u"contact@mail.fr"_s};

// The length of each title list must match the number of texts its recipe builds: three for new
// keys and pairs, two for accents, digits and dead keys.
EuroMember french()
{
    EuroMember m;
    m.code = u"fr"_s;
    // Seeds the one generator behind the drawn texts, so another value changes exercises
    // throughout the course.
    m.seed = 31;
    m.newKeyTitles = {u"Échauffement"_s, u"Groupes"_s, u"Avec repères"_s};
    m.pairTitles = {u"Étirement"_s, u"Groupes"_s, u"Mélange"_s};
    m.accentTitles = {u"Touche"_s, u"Mots"_s};
    m.digitTitles = {u"Touches (avec Maj)"_s, u"Mélange"_s};
    m.deadKeyTitles = {u"Touche morte + voyelle"_s, u"Mots"_s};
    // These four join the new keys in the mix of a pair lesson: for e and i the pool is e, i, s,
    // d, k, l. The f and j anchors come in through the groups exercise instead.
    m.homeAnchors = {u"s"_s, u"d"_s, u"k"_s, u"l"_s};
    m.accentFollowers = {u"e"_s, u"r"_s, u"s"_s};
    m.accentTarget = 16;
    // Digits need Shift on AZERTY; this and the three targets below are each two under the
    // defaults in EuroMember.
    m.digitPairTarget = 16;
    m.numbersTarget = 18;
    m.digitSpeedTarget = 20;
    m.digitTestTarget = 20;
    return m;
}

} // namespace french_parts


// Units are appended in display order, and their draws happen in that same order.
Curriculum buildFrenchCurriculum()
{
    using namespace french_parts;
    EuroBuilder b(french());
    // Must stay a reference. The recipes draw from the builder's own generator, and a copy here
    // would run its own sequence beside it.
    Gen& gen = b.gen();
    using T = LessonType;
    // On AZERTY a and q change places, as do z and w, and m ends the home row. The shared letter
    // row methods assume the other arrangement, so units 1 to 3 are written out here.
    const QStringList home{u"q"_s, u"s"_s, u"d"_s, u"f"_s, u"g"_s,
                           u"h"_s, u"j"_s, u"k"_s, u"l"_s, u"m"_s};
    const QStringList top{u"a"_s, u"z"_s, u"e"_s, u"r"_s, u"t"_s,
                          u"y"_s, u"u"_s, u"i"_s, u"o"_s, u"p"_s};
    Curriculum c;
    {
        // A fresh counter for each unit: the nine lessons below become frU1L1 to frU1L9. The
        // braces keep id and l local, so the next unit starts with an empty list.
        UnitIds id = b.unit(1);
        QList<Lesson> l;
        l << b.newKey(id.next(), u"Position : F et J"_s, {u"f"_s, u"j"_s});
        l << b.lesson(id.next(), 12, {u"fj jf ffj jjf fjf jfj fj jf"_s, gen.cluster({u"f"_s, u"j"_s}, 14)},
                      u"Exercice F J"_s, T::drill);
        l << b.newKey(id.next(), u"D et K"_s, {u"d"_s, u"k"_s});
        l << b.newKey(id.next(), u"S et L"_s, {u"s"_s, u"l"_s});
        l << b.newKey(id.next(), u"Q et M"_s, {u"q"_s, u"m"_s});
        l << b.newKey(id.next(), u"G et H"_s, {u"g"_s, u"h"_s});
        l << b.lesson(id.next(), 12, {u"qsdfg hjklm qsdfg hjklm"_s, gen.cluster(home, 16)},
                      u"Révision rangée de repos"_s, T::drill);
        {
            const QString groups = gen.cluster(home, 16);
            // Each entry joins a left-hand key to its mirror on the right, with q and m as the
            // outer pair on this layout.
            const QString pairs = gen.draw({u"fj"_s, u"dk"_s, u"sl"_s, u"gh"_s, u"qm"_s}, 14);
            l << b.lesson(id.next(), 12, {groups, pairs}, u"Exercice de groupes"_s, T::drill);
        }
        l << b.lesson(id.next(), 12, {gen.cluster(home, 18)}, u"Test Unité 1"_s, T::test);
        c.units << Unit{1, u"Rangée de repos"_s, u"La base : q s d f g h j k l m"_s, l};
    }
    {
        UnitIds id = b.unit(2);
        QList<Lesson> l;
        l << b.pairAnchored(id.next(), u"E et I"_s, u"e"_s, u"i"_s, u"d"_s, u"k"_s);
        l << b.lesson(id.next(), 14,
                      {u"die lie kid des ski rie"_s,
                       gen.cluster({u"e"_s, u"i"_s, u"d"_s, u"k"_s, u"f"_s, u"j"_s}, 14)},
                      u"Exercice E I"_s, T::drill);
        l << b.pairAnchored(id.next(), u"R et U"_s, u"r"_s, u"u"_s, u"f"_s, u"j"_s);
        l << b.pairAnchored(id.next(), u"T et Y"_s, u"t"_s, u"y"_s, u"f"_s, u"j"_s);
        // The anchors are the home keys for the same fingers, giving "szs lol zz oo zo oz".
        l << b.pairAnchored(id.next(), u"Z et O"_s, u"z"_s, u"o"_s, u"s"_s, u"l"_s);
        // Here a lies above q and p above m, so the line starts "qaq mpm", where a QWERTY plan
        // would anchor q on a.
        l << b.pairAnchored(id.next(), u"A et P"_s, u"a"_s, u"p"_s, u"q"_s, u"m"_s);
        l << b.lesson(id.next(), 16, {u"azert yuiop azert yuiop"_s, gen.cluster(top, 16)},
                      u"Révision rangée du haut"_s, T::drill);
        {
            const QString a = gen.sample(kTop, 8);
            const QString bb = gen.sample(kTop, 9);
            const QString cc = gen.sample(kTop, 8);
            l << b.lesson(id.next(), 16, {a, bb, cc}, u"Mots (haut + repos)"_s, T::words);
        }
        l << b.lesson(id.next(), 18, {gen.draw(kTop, 30)}, u"Vitesse rangée du haut"_s, T::speed);
        l << b.lesson(id.next(), 18, {gen.sample(kTop, 10)}, u"Test Unité 2"_s, T::test);
        c.units << Unit{2, u"Rangée du haut"_s, u"Vers le haut : a z e r t y u i o p"_s, l};
    }
    {
        UnitIds id = b.unit(3);
        QList<Lesson> l;
        l << b.pairFixed(id.next(), u"V et N"_s, {u"v"_s, u"n"_s}, u"fvf jnj vv nn vn nv vnv nvn"_s);
        l << b.pairFixed(id.next(), u"C et B"_s, {u"c"_s, u"b"_s}, u"dcd fbf cc bb cb bc cbc bcb"_s);
        l << b.pairFixed(id.next(), u"X et W"_s, {u"x"_s, u"w"_s}, u"sxs aza xx ww xw wx xwx wxw"_s);
        // Six keys make up the whole row, as m was already covered with the home row.
        l << b.lesson(id.next(), 18,
                      {u"wxcvbn wxcvbn wxcvbn"_s,
                       gen.cluster({u"w"_s, u"x"_s, u"c"_s, u"v"_s, u"b"_s, u"n"_s}, 16)},
                      u"Révision rangée du bas"_s, T::drill);
        {
            const QString a = gen.sample(kBottom, 7);
            const QString bb = gen.sample(kBottom, 8);
            const QString cc = gen.sample(kBottom, 7);
            l << b.lesson(id.next(), 18, {a, bb, cc}, u"Mots (alphabet complet)"_s, T::words);
        }
        l << b.lesson(id.next(), 20, {gen.draw(kBottom, 28)}, u"Vitesse rangée du bas"_s, T::speed);
        {
            // Hard words are drawn before the review words, and the two titles follow the same
            // order. The empty braces and nullopt fill the parameters for new keys and time limit
            // so that the titles can be given.
            const QString hard = gen.sample(kBottom, 9);
            const QString review = gen.sample(kTop, 8);
            l << b.lesson(id.next(), 20, {hard, review}, u"Test Unité 3 — Alphabet"_s, T::test, {},
                          std::nullopt, {u"Mots difficiles"_s, u"Révision"_s});
        }
        c.units << Unit{3, u"Rangée du bas"_s, u"Vers le bas : w x c v b n  (alphabet complet !)"_s, l};
    }
    {
        UnitIds id = b.unit(4);
        QList<Lesson> l;
        // The four words are shown as written, with no draw. The key line comes from
        // accentFollowers: "ééé éé é eé ré sé".
        l << b.accentKey(id.next(), u"É accent aigu"_s, u"é"_s,
                         {u"été"_s, u"café"_s, u"idée"_s, u"numéro"_s});
        l << b.accentKey(id.next(), u"È accent grave"_s, u"è"_s,
                         {u"très"_s, u"après"_s, u"mère"_s, u"père"_s});
        // déjà also contains é, so this lesson has to come after the one for é.
        l << b.accentKey(id.next(), u"À accent grave"_s, u"à"_s,
                         {u"voilà"_s, u"déjà"_s, u"à"_s, u"là"_s});
        l << b.accentKey(id.next(), u"Ç cédille"_s, u"ç"_s,
                         {u"ça"_s, u"garçon"_s, u"leçon"_s, u"français"_s});
        // où is the only word with ù in kAccent as well, so the word line is simply "où où où".
        l << b.accentKey(id.next(), u"Ù touche directe"_s, u"ù"_s, {u"où"_s, u"où"_s, u"où"_s});
        {
            const QString a = gen.sample(kAccent, 7);
            const QString bb = gen.sample(kAccent, 8);
            l << b.lesson(id.next(), 16, {a, bb}, u"Révision des accents"_s, T::drill);
        }
        {
            // Same pool as the drill before it, but a later pair of draws, so the two lessons do
            // not share their texts by construction.
            const QString a = gen.sample(kAccent, 8);
            const QString bb = gen.sample(kAccent, 8);
            l << b.lesson(id.next(), 16, {a, bb}, u"Mots accentués"_s, T::words);
        }
        l << b.lesson(id.next(), 18, {gen.sample(kAccent, 10)}, u"Test Unité 4"_s, T::test);
        c.units << Unit{4, u"Les accents"_s, u"Touches directes : é è à ç ù"_s, l};
    }
    // No patterns are passed, so each pair gets the built key line, such as "444 555 45 54 44 55".
    // The first five titles must keep to the order of the pairs in digitsUnit.
    c.units << Unit{5, u"Les chiffres"_s, u"Sur AZERTY, les chiffres demandent la touche Maj"_s,
                    b.digitsUnit(b.unit(5), {u"4 et 5"_s, u"3 et 6"_s, u"2 et 7"_s, u"1 et 8"_s,
                                             u"9 et 0"_s, u"Révision des chiffres"_s,
                                             u"Vitesse chiffres"_s, u"Test Unité 5"_s})};
    {
        UnitIds id = b.unit(6);
        QList<Lesson> l;
        l << b.lesson(id.next(), 16, {u"un, deux, trois. fin. non, oui."_s, u"a, b, c. d. e, f."_s},
                      u"Virgule et point"_s, T::newKeys, {u","_s, u"."_s});
        {
            // Both exercises are sampled from the same twelve entries, in two successive draws.
            const QString a = gen.sample(kApostrophe, 6);
            const QString bb = gen.sample(kApostrophe, 6);
            l << b.lesson(id.next(), 16, {a, bb}, u"Apostrophe"_s, T::newKeys, {u"'"_s});
        }
        // French puts a space before ? and !, as it does before the ; and : of the next lesson, so
        // the space is part of what is typed.
        l << b.lesson(id.next(), 16, {u"qui ? quoi ? où ? non !"_s, u"allons ! vite ! ça va ?"_s},
                      u"Point d'interrogation et exclamation"_s, T::newKeys, {u"?"_s, u"!"_s});
        l << b.lesson(id.next(), 16, {u"a ; b : c ; un : deux ;"_s, u"note : stop ; va ; fin :"_s},
                      u"Point-virgule et deux-points"_s, T::newKeys, {u";"_s, u":"_s});
        l << b.lesson(id.next(), 16, {u"(un) (deux) (a b) (oui)"_s, u"(le) (de) (et) (ou)"_s},
                      u"Parenthèses"_s, T::newKeys, {u"("_s, u")"_s});
        // Built as a drill without new keys, so the hyphen and equals sign are practised but not
        // listed as newly taught.
        l << b.lesson(id.next(), 16, {u"a-b c-d = sous-sol mi-temps"_s, u"x = y un-deux = trois"_s},
                      u"Tiret et signes"_s, T::drill);
        l << b.lesson(id.next(), 18, {u"c'est fini. qui ? oui !"_s, u"n'est-ce pas ? très bien ;"_s},
                      u"Révision ponctuation"_s, T::drill);
        // Half fixed and half drawn: the first line ensures that both ? and ! occur, whatever the
        // sample picks.
        l << b.lesson(id.next(), 18, {u"qui est là ? c'est moi !"_s, gen.sample(kApostrophe, 6)},
                      u"Test Unité 6"_s, T::test);
        c.units << Unit{6, u"Ponctuation"_s, u"Signes en touche directe et avec Maj"_s, l};
    }
    {
        // Displayed as unit 7, but its ids use 9, so the first lesson is frU9L1. Ids 7 and 8 go to
        // the last two units; changing one number alone would make two units share ids.
        UnitIds id = b.unit(9);
        QList<Lesson> l;
        // The key line is "ââ â êê ê". Each of these letters takes two strokes, the dead key and
        // then the vowel.
        l << b.deadKey(id.next(), u"Circonflexe : â ê"_s, {u"â"_s, u"ê"_s},
                       {u"âge"_s, u"pâte"_s, u"être"_s, u"tête"_s, u"même"_s, u"rêve"_s});
        l << b.deadKey(id.next(), u"Circonflexe : î ô û"_s, {u"î"_s, u"ô"_s, u"û"_s},
                       {u"île"_s, u"dîner"_s, u"hôtel"_s, u"côté"_s, u"goûter"_s, u"sûr"_s,
                        u"août"_s});
        // On AZERTY the tréma is the circumflex key with Shift, so these letters need one more key
        // held than those of the two lessons before.
        l << b.deadKey(id.next(), u"Tréma : ë ï ü"_s, {u"ë"_s, u"ï"_s, u"ü"_s},
                       {u"noël"_s, u"maïs"_s, u"naïf"_s, u"héroïne"_s, u"canoë"_s, u"aigüe"_s});
        {
            const QString a = gen.sample(kCircumflex, 6);
            // The first text is circumflex only; this pool adds the tréma words, which make up 8
            // of its 34 entries.
            const QString bb = gen.sample(kCircumflex + kTrema, 7);
            l << b.lesson(id.next(), 14, {a, bb}, u"Révision accents avancés"_s, T::drill);
        }
        {
            const QString a = gen.sample(kCircumflex, 7);
            const QString bb = gen.sample(kCircumflex + kTrema, 8);
            l << b.lesson(id.next(), 14, {a, bb}, u"Mots avec accents"_s, T::words);
        }
        // The title follows the displayed number 7 and not the 9 in the id.
        l << b.lesson(id.next(), 16, {gen.sample(kCircumflex + kTrema, 9)}, u"Test Unité 7"_s,
                      T::test);
        c.units << Unit{7, u"Accents avancés"_s, u"Touches mortes : ^ puis voyelle, ¨ puis voyelle"_s,
                        l};
    }
    {
        // Displayed as unit 8 with ids starting at frU10L1.
        UnitIds id = b.unit(10);
        QList<Lesson> l;
        l << b.lesson(id.next(), 16, {u"a@b.fr nom@site.fr"_s, u"5 € 10 € prix : 9 €"_s},
                      u"Arobase @ et euro €"_s, T::newKeys, {u"@"_s, u"€"_s});
        l << b.lesson(id.next(), 16, {u"#1 #2 #code {x} {y}"_s, u"{a b} #fin {ok}"_s},
                      u"Dièse # et accolades { }"_s, T::newKeys, {u"#"_s, u"{"_s, u"}"_s});
        // The doubled backslashes in the text, title and key list each stand for one character, so
        // the taught key is a single backslash.
        l << b.lesson(id.next(), 16, {u"[1] [ok] [a b]"_s, u"a|b c\\d x|y|z"_s},
                      u"Crochets [ ] et barres | \\"_s, T::newKeys,
                      {u"["_s, u"]"_s, u"|"_s, u"\\"_s});
        {
            const QString a = gen.sample(kAltGr, 6);
            const QString bb = gen.sample(kAltGr, 6);
            l << b.lesson(id.next(), 16, {a, bb}, u"Révision symboles AltGr"_s, T::symbols);
        }
        // Fixed text, so the test draws nothing; it repeats forms from the lessons above,
        // including @, €, braces, brackets, the bar and #.
        l << b.lesson(id.next(), 18, {u"contact@mail.fr 5 € {x}"_s, u"[ok] a|b #1"_s},
                      u"Test Unité 8"_s, T::test);
        c.units << Unit{8, u"Symboles AltGr"_s, u"Troisième niveau : maintenir AltGr"_s, l};
    }
    // Unit 9 on screen, frU7L1 to frU7L7 in the ids. Seven titles are needed: four for the blocks,
    // two for speed and one for the test.
    c.units << Unit{9, u"Mots courants"_s, u"Les mots français les plus fréquents"_s,
                    b.frequentWordsUnit(b.unit(7),
                                        {u"Mots fréquents I"_s, u"Mots fréquents II"_s,
                                         u"Mots fréquents III"_s, u"Mots fréquents IV"_s,
                                         u"Mots courts — vitesse"_s, u"Mots moyens — vitesse"_s,
                                         u"Test Unité 9"_s},
                                        kBlocks, kShort, kMedium)};
    // Unit 10 on screen with ids from frU8L1. kShort, kMedium and kAccent have the same type, so
    // swapping them would still compile but put the wrong words under the titles. The three
    // exercise titles belong to the final test alone.
    c.units << Unit{10, u"Vitesse et Certification"_s, u"Défis chronométrés et examen final"_s,
                    b.speedUnit(b.unit(8),
                                {u"1 min : mots faciles"_s, u"1 min : mots courants"_s,
                                 u"2 min : endurance"_s, u"Défi précision"_s, u"Vitesse chiffres"_s,
                                 u"Certification finale"_s},
                                {u"Mots"_s, u"Mots moyens"_s, u"Accents"_s}, kBlocks, kShort, kMedium,
                                kAccent)};
    return c;
}

} // namespace tavora::typing
