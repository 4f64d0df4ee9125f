/*
 * Builds the ten-unit English typing course as plain data: each lesson gets an id, a title, a
 * type, a numeric target and one or more texts. Word pools at the top feed an EnglishBuilder,
 * whose helpers turn a few new keys into a whole lesson and whose build() lists the lessons unit
 * by unit. Fixed texts are written inline, while the random ones come from one generator shared by
 * the helpers and build(), so each such call moves the random state on for whatever follows.
 * buildEnglishCurriculum() makes a new builder per call, which restarts that state from the same
 * seed.
 */
#include "content_generator.h"
#include "course_catalogue.h"

// The English course: home row, top and bottom rows, Shift, punctuation, digits, symbols,
// common words and timed tests. Every random text is drawn here in build order, so adding,
// removing or reordering a draw changes every later text (never the ids).

namespace tavora::typing {
namespace {

// Splits on spaces and drops empty parts, so doubled spaces do no harm, but an entry can never
// contain a space itself. Adjacent literals are glued together before the split: each pool line
// must end in a space, or its last word fuses with the first word of the next line.
QStringList words(const char* spaced)
{
    return QString::fromUtf8(spaced).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Uses only the letters a s d f g h j k l, so unit 1 can draw from it before another row is
// taught. A new word must keep to those letters; "jak" is the one entry that exercises j.
const QStringList kHomePool = words(
    "as ask dad fad gas had lad sad all fall gall hall flask glass salad gala haha shall flash "
    "dash lash half add lass jak flag");
// Top-row and home-row letters only, with nothing from the bottom row, because unit 2 uses this
// pool before unit 3 introduces those keys.
const QStringList kTopPool = words(
    "we you type were with your quiet power equip write pretty output their three where quote "
    "water tower wider tutor whip they this shop ship trip");
// These words need letters from all three rows, so the first lesson to use them is u3l12, after
// every bottom-row pair has been taught.
const QStringList kBottomPool = words(
    "jumble vortex banjo quartz zigzag jacket vacuum complex brazen oxygen fjord mizzen nymph "
    "galvanize jovial kayak wizard buzzer jacked vexing");
// One name for each initial except X and Y, so the capitals fall on both hands and call for both
// Shift keys.
const QStringList kNamePool = words(
    "Anna Ben Chris Dana Erik Faith Grace Henry Iris Jack Kate Liam Maya Noah Olive Paul Quinn "
    "Rosa Sam Tara Uma Vera Will Zoe");
// The apostrophes are the plain ASCII character, the same one that u5l2 declares as its new key. A
// curly apostrophe would be a different character and would not match it.
const QStringList kContractions =
    words("it's don't we'll they're can't I'm isn't you're didn't won't she'll that's");
// The four blocks hold ten words each and share none, so joining blocks never repeats a word.
// Their order is visible to the user, because unit 8 also types each block exactly as listed.
const QStringList kBlock1 = words("the of and a to in is you that it");
const QStringList kBlock2 = words("he was for on are as with his they at");
const QStringList kBlock3 = words("be this have from or one had by word but");
const QStringList kBlock4 = words("not what all were we when your can said there");
// Twenty words of two or three letters, used by the timed lessons u8l8 and u10l1.
const QStringList kShortPool =
    words("go do me up so no if at an be cat dog run sun top big red box cup map");
// Every word here has six letters, which keeps the medium-speed texts even in length.
const QStringList kMediumPool = words(
    "people before little around family always school father mother animal should planet number "
    "follow");
const QStringList kBigrams = words("th he in er an re on at en nd");
const QStringList kTrigrams = words("the and ing ion ent her for tha nth int");
const QStringList kDoubles = words("ll ss ee oo tt ff mm nn pp rr");
// Includes the semicolon, which the home-row word pool cannot cover, so the review and test
// clusters are where unit 1 practises all ten keys together.
const QStringList kHomeTen = words("a s d f g h j k l ;");
const QStringList kTopTen = words("q w e r t y u i o p");

// One builder serves one build(): a second call would carry on from the random state left by the
// first and give different texts for the same ids.
class EnglishBuilder {
public:
    Curriculum build();

private:
    using T = LessonType;

    // Only texts, keys and titles that differ from the defaults need passing, but the optional
    // arguments are positional: a lesson that sets a limit must first pass {} for newKeys and
    // titles, as u10l3 does. Where titles are given, there is one per text, in the same order.
    Lesson lesson(const char* id, const char* title, T type, int target, QStringList texts,
                  QStringList newKeys = {}, QStringList titles = {},
                  std::optional<int> limit = std::nullopt)
    {
        // The initialiser follows the field order that makeLesson expects, not the parameter order
        // above: target and texts come before title and type. Titles are read as UTF-8 because the
        // one of u3l14 contains a long dash, while ids are plain ASCII.
        return makeLesson({QString::fromLatin1(id), target, std::move(texts),
                           QString::fromUtf8(title), type, std::move(newKeys), limit,
                           std::move(titles)});
    }

    // Unit 1: two new keys, warmed up, clustered, anchored on f and j, mixed.
    Lesson newKeyLesson(const char* id, const char* title, const QStringList& keys)
    {
        QStringList texts;
        // Called on the type and not on m_gen, so the warm-up does not use this builder's
        // generator; the three texts after it do.
        texts << Gen::keyWarmup(keys);
        texts << m_gen.cluster(keys + keys, 10);
        // Adds f and j to the new keys so that the fingers return to their base position. For the
        // very first lesson, where the keys are f and j themselves, the list is simply f j f j.
        texts << m_gen.cluster(keys + words("f j"), 12);
        // The pool holds each key doubled and then each key alone: for d and k it is dd, kk, d, k.
        QStringList mix;
        for (const QString& key : keys)
            mix << key + key;
        mix << keys;
        texts << m_gen.draw(mix, 14);
        // The underscores stand in for spaces because words() splits on spaces: "With_anchors"
        // survives as one entry and then becomes "With anchors". That yields four titles for the
        // four texts.
        return lesson(id, title, T::newKeys, 12, texts, keys,
                      words("Warm_up Clusters With_anchors Mix")
                          .replaceInStrings(QStringLiteral("_"), QStringLiteral(" ")));
    }

    // Shared by units 2 and 3, which differ only in how the reach text is made and in the target.
    // The reach is fixed text, so just the two clusters use the random state.
    Lesson pairLesson(const char* id, const char* title, const QString& k0, const QString& k1,
                      const QString& reach, int target)
    {
        QStringList texts;
        texts << reach;
        // The new keys are listed twice and the anchors once, so four of the six entries are new
        // keys. The next text lists them once among five home keys, which makes it a more mixed
        // exercise.
        texts << m_gen.cluster({k0, k1, k0, k1, QStringLiteral("f"), QStringLiteral("j")}, 12);
        texts << m_gen.cluster(QStringList{k0, k1} + words("a s d k l"), 12);
        return lesson(id, title, T::newKeys, target, texts, {k0, k1}, words("Reach Clusters Mix"));
    }

    // Unit 2: the reach is built around two anchor letters.
    Lesson anchoredPair(const char* id, const char* title, const char* key0, const char* key1,
                        const char* anchor0, const char* anchor1)
    {
        const QString k0 = QString::fromUtf8(key0), k1 = QString::fromUtf8(key1);
        const QString a0 = QString::fromUtf8(anchor0), a1 = QString::fromUtf8(anchor1);
        const QString reach =
            QStringList{a0 + k0 + a0, a1 + k1 + a1, k0 + k0, k1 + k1, k0 + k1, k1 + k0}.join(
                QLatin1Char(' '));
        return pairLesson(id, title, k0, k1, reach, 14);
    }

    // Takes the reach ready-made instead of building it from anchors, so the caller must write
    // text that fits the two keys. The comma reach, for instance, starts "dcd k,k".
    Lesson fixedPair(const char* id, const char* title, const char* key0, const char* key1,
                     const char* reach)
    {
        return pairLesson(id, title, QString::fromUtf8(key0), QString::fromUtf8(key1),
                          QString::fromUtf8(reach), 16);
    }

    // Has two texts instead of the three that pairLesson makes, and no home-key cluster: the
    // anchors appear only in the fixed reach text.
    Lesson digitPair(const char* id, const char* title, const char* digit0, const char* digit1,
                     const char* reach)
    {
        const QString d0 = QString::fromUtf8(digit0), d1 = QString::fromUtf8(digit1);
        QStringList texts;
        texts << QString::fromUtf8(reach);
        // For 4 and 5 the pool is 44, 55, 45, 54, so every group has two digits and both orders of
        // the pair occur in it.
        texts << m_gen.draw({d0 + d0, d1 + d1, d0 + d1, d1 + d0}, 12);
        return lesson(id, title, T::newKeys, 18, texts, {d0, d1}, words("Reach Mix"));
    }

    // Callers pass their local list as it stands, so the unit gets a copy and the list in build()
    // stays intact.
    Unit unit(int number, const char* title, const char* subtitle, QList<Lesson> lessons)
    {
        return {number, QString::fromUtf8(title), QString::fromUtf8(subtitle), std::move(lessons)};
    }

    static QString s(const char* text) { return QString::fromUtf8(text); }

    // Members are initialised in the order they are declared, so m_random must stay above m_gen,
    // whose initialiser uses it. Changing the seed changes the random texts of the whole course.
    SeededRandom m_random{1979};
    Gen m_gen{m_random};
};

// Lessons appear in the course in the order they are appended here, and their ids follow it: u3l5
// is the fifth lesson of unit 3. The ids are literals, so moving a lesson does not renumber it.
Curriculum EnglishBuilder::build()
{
    Curriculum out;
    // An alias and not a second generator: the inline g calls and the helper methods draw from the
    // same state, so swapping two lesson statements also alters their random texts.
    Gen& g = m_gen;

    QList<Lesson> u1;
    u1 << newKeyLesson("u1l1", "Home Position: F & J", words("f j"));
    // The texts sit in braces, which C++ evaluates from left to right, so cluster runs before
    // draw. Passing the same calls as separate function arguments would leave their order open,
    // and the texts could differ between compilers.
    u1 << lesson("u1l2", "F & J Drill", T::drill, 12,
                 {g.cluster(words("f j"), 14), s("fj jf ffj jjf fjf jfj fj jf"),
                  g.draw(words("fj jf ff jj"), 14)});
    u1 << newKeyLesson("u1l3", "D & K", words("d k"));
    u1 << lesson("u1l4", "D K F J Drill", T::drill, 12,
                 {s("dkfj jfkd fdkj kjfd djkf"), g.cluster(words("d k f j"), 14),
                  g.draw(words("dk fj kd jf"), 14)});
    u1 << newKeyLesson("u1l5", "S & L", words("s l"));
    u1 << lesson("u1l6", "S L Drill", T::drill, 12,
                 {s("sl ls sdf jkl fjsl lskf"), g.cluster(words("s l d k f j"), 14),
                  g.draw(words("sl ls dk fj"), 14)});
    u1 << newKeyLesson("u1l7", "A & Semicolon", words("a ;"));
    u1 << lesson("u1l8", "A ; Drill", T::drill, 12,
                 {s("a;sldkfj asdf jkl; a;a;"), g.cluster(words("a ; s l"), 14),
                  s("asdf jkl; asdf jkl; fdsa ;lkj")});
    u1 << newKeyLesson("u1l9", "G & H", words("g h"));
    u1 << lesson("u1l10", "Home Row Review", T::drill, 12,
                 {g.cluster(kHomeTen, 16), s("asdfg hjkl; asdfg hjkl;"),
                  g.draw(words("as jk df kl gh"), 14)});
    u1 << lesson("u1l11", "Home Row Words", T::words, 12,
                 {g.sample(kHomePool, 8), g.sample(kHomePool, 9), g.sample(kHomePool, 8)});
    // Calls draw with 34 on a pool of 26 words, while the sample calls in this course use counts
    // below the size of their pool.
    u1 << lesson("u1l12", "Home Row Speed Drill", T::speed, 14, {g.draw(kHomePool, 34)});
    // The empty braces skip newKeys to reach the titles, which label the two texts "Words" and
    // "Drills".
    u1 << lesson("u1l13", "Unit 1 Test", T::test, 14,
                 {g.sample(kHomePool, 10), g.cluster(kHomeTen, 16)}, {}, words("Words Drills"));
    out.units << unit(1, "Home Row", "The foundation: a s d f g h j k l ;", u1);

    QList<Lesson> u2;
    u2 << anchoredPair("u2l1", "E & I", "e", "i", "d", "k");
    u2 << lesson("u2l2", "E I Drill", T::drill, 14,
                 {s("die lie kid fed led ski ride"), g.cluster(words("e i d k f j"), 14)});
    // Each of the next two drills mixes its own pair with the one before it: R U brings back e and
    // i, and T Y brings back r and u.
    u2 << anchoredPair("u2l3", "R & U", "r", "u", "f", "j");
    u2 << lesson("u2l4", "R U Drill", T::drill, 14,
                 {s("rug rue fur sure ruse user"), g.cluster(words("r u e i f j"), 14)});
    u2 << anchoredPair("u2l5", "T & Y", "t", "y", "f", "j");
    u2 << lesson("u2l6", "T Y Drill", T::drill, 14,
                 {s("try toy sty stay tidy duty"), g.cluster(words("t y r u f j"), 14)});
    u2 << anchoredPair("u2l7", "W & O", "w", "o", "s", "l");
    u2 << lesson("u2l8", "W O Drill", T::drill, 14,
                 {s("low owl word work wool slow"), g.cluster(words("w o s l d k"), 14)});
    // The semicolon serves as the anchor for p, which is possible because u1l7 has already taught
    // it.
    u2 << anchoredPair("u2l9", "Q & P", "q", "p", "a", ";");
    u2 << lesson("u2l10", "Q P Drill", T::drill, 14,
                 {s("quip prop quit pique quote"), g.cluster(words("q p w o a"), 14)});
    // The fixed text runs along the row in key order, five keys per hand, before the cluster mixes
    // the same ten keys.
    u2 << lesson("u2l11", "Top Row Review", T::drill, 16,
                 {s("qwert yuiop qwert yuiop"), g.cluster(kTopTen, 16)});
    u2 << lesson("u2l12", "Top + Home Words", T::words, 16,
                 {g.sample(kTopPool, 8), g.sample(kTopPool, 9), g.sample(kTopPool, 8)});
    u2 << lesson("u2l13", "Top Row Speed Drill", T::speed, 18, {g.draw(kTopPool, 34)});
    u2 << lesson("u2l14", "Unit 2 Test", T::test, 18,
                 {g.sample(kTopPool, 10), g.cluster(kTopTen, 14)}, {}, words("Words Drills"));
    out.units << unit(2, "Top Row", "Reach up: q w e r t y u i o p", u2);

    QList<Lesson> u3;
    u3 << fixedPair("u3l1", "B & N", "b", "n", "fbf jnj bb nn bn nb bnb nbn");
    u3 << lesson("u3l2", "B N Drill", T::drill, 16,
                 {s("ban bun nab nub bin urban"), g.cluster(words("b n f j"), 14)});
    u3 << fixedPair("u3l3", "V & M", "v", "m", "fvf jmj vv mm vm mv vmv mvm");
    u3 << lesson("u3l4", "V M Drill", T::drill, 16,
                 {s("van vim mob move vibe maven"), g.cluster(words("v m b n"), 14)});
    u3 << fixedPair("u3l5", "C & Comma", "c", ",", "dcd k,k cc ,, c, ,c c,c ,c,");
    // The cluster here holds letters only, so the comma is practised through the fixed words. The
    // X and Z drills below treat the period and the slash the same way.
    u3 << lesson("u3l6", "C , Drill", T::drill, 16,
                 {s("cab, cut, act, cot, ice, cape"), g.cluster(words("c v b"), 14)});
    u3 << fixedPair("u3l7", "X & Period", "x", ".", "sxs l.l xx .. x. .x x.x .x.");
    u3 << lesson("u3l8", "X . Drill", T::drill, 16,
                 {s("fix. mix. box. fox. tax. flex."), g.cluster(words("x c v"), 14)});
    u3 << fixedPair("u3l9", "Z & Slash", "z", "/", "aza ;/; zz // z/ /z z/z /z/");
    u3 << lesson("u3l10", "Z / Drill", T::drill, 16,
                 {s("zip zoo size lazy a/b n/a haze"), g.cluster(words("z x c"), 14)});
    u3 << lesson("u3l11", "Bottom Row Review", T::drill, 18,
                 {s("zxcvb nm,./ zxcvb nm,./"), g.cluster(words("z x c v b n m"), 16)});
    u3 << lesson("u3l12", "All-Letters Words", T::words, 18,
                 {g.sample(kBottomPool, 7), g.sample(kBottomPool, 8), g.sample(kBottomPool, 7)});
    u3 << lesson("u3l13", "Bottom Row Speed Drill", T::speed, 20, {g.draw(kBottomPool, 30)});
    // The second text joins the pools of units 1 and 2, so the test also covers earlier rows. The
    // titles are built with s() because they contain spaces, which words() would split.
    u3 << lesson("u3l14", "Unit 3 Test — All Letters", T::test, 20,
                 {g.sample(kBottomPool, 9), g.sample(kHomePool + kTopPool, 9)}, {},
                 {s("Hard words"), s("Review words")});
    out.units << unit(3, "Bottom Row", "Reach down: z x c v b n m , . /  (all letters!)", u3);

    QList<Lesson> u4;
    // The new key is given by the name "shiftRight", since Shift types no character of its own.
    // The capitals in both texts are left-hand letters, so the opposite hand holds Shift; u4l2
    // mirrors this for the right-hand letters.
    u4 << lesson("u4l1", "Right Shift (caps A S D F G)", T::newKeys, 16,
                 {s("Aa Ss Dd Ff Gg Aa Ss Dd"), s("As Sad Fad Gas Dad Add")}, {s("shiftRight")});
    u4 << lesson("u4l2", "Left Shift (caps J K L H)", T::newKeys, 16,
                 {s("Jj Kk Ll Hh Jj Kk Ll Hh"), s("Jak Kel Lad Had Hall Hill")}, {s("shiftLeft")});
    u4 << lesson("u4l3", "Both Shifts Drill", T::drill, 16,
                 {s("The Sun And Sky Are Wide"), s("Big Red Box On Top Now")});
    u4 << lesson("u4l4", "Capitalized Words & Names", T::words, 16,
                 {g.sample(kNamePool, 7), g.sample(kNamePool, 8), g.sample(kNamePool, 7)});
    u4 << lesson("u4l5", "Unit 4 Test", T::test, 18,
                 {g.sample(kNamePool, 8), s("Anna And Ben Sat Here")});
    out.units << unit(4, "Shift & Capitals", "Hold Shift with the opposite hand", u4);

    QList<Lesson> u5;
    // A drill and not a new-key lesson, because u3l5 and u3l7 already introduced the comma and the
    // period.
    u5 << lesson("u5l1", "Period & Comma Drills", T::drill, 18,
                 {s("end. next, go. up, in. out,"), s("one, two, three. stop. wait,")});
    u5 << lesson("u5l2", "Apostrophe", T::newKeys, 18,
                 {g.sample(kContractions, 6), g.sample(kContractions, 7)}, {s("'")});
    u5 << lesson("u5l3", "Question Mark", T::newKeys, 18,
                 {s("who? why? how? what? when?"), s("is it? are you? can we?")}, {s("?")});
    u5 << lesson("u5l4", "Exclamation Mark", T::newKeys, 18,
                 {s("go! stop! now! yes! wow!"), s("run! jump! look! help!")}, {s("!")});
    // Lists only the colon as new: the semicolon was taught in u1l7 and is here for contrast, on
    // the same key without Shift on a US keyboard.
    u5 << lesson("u5l5", "Colon & Semicolon", T::newKeys, 18,
                 {s("a: b; c: d; one: two;"), s("note: stop; go; wait;")}, {s(":")});
    u5 << lesson(
        "u5l6", "Quotation Marks", T::newKeys, 18,
        {s("\"hi\" \"ok\" \"go\" \"yes\" \"no\""), s("\"stop\" \"wait\" \"come\" \"here\"")},
        {s("\"")});
    u5 << lesson("u5l7", "Punctuation Review", T::drill, 18,
                 {s("it's here. why? go! \"ok\""), s("don't, can't; won't. yes!")});
    u5 << lesson("u5l8", "Unit 5 Test", T::test, 20,
                 {s("who's there? it's me!"), g.sample(kContractions, 6)});
    out.units << unit(5, "Punctuation", "Marks as key-drills and punctuated words", u5);

    QList<Lesson> u6;
    // Both digits are reached from f, so this reach uses one anchor twice. The later pairs take
    // one anchor from each hand, except 9 and 0, which use l and the semicolon.
    u6 << digitPair("u6l1", "4 & 5", "4", "5", "f4f f5f 44 55 45 54 4 5");
    u6 << lesson("u6l2", "4 5 Drill", T::drill, 18, {s("454 545 44 55 45 54 455 544")});
    u6 << digitPair("u6l3", "3 & 6", "3", "6", "d3d j6j 33 66 36 63 3 6");
    u6 << lesson("u6l4", "3 6 Drill", T::drill, 18, {s("363 636 33 66 36 63 336 663")});
    u6 << digitPair("u6l5", "2 & 7", "2", "7", "s2s j7j 22 77 27 72 2 7");
    u6 << lesson("u6l6", "2 7 Drill", T::drill, 18, {s("272 727 22 77 27 72 227 772")});
    u6 << digitPair("u6l7", "1 & 8", "1", "8", "a1a k8k 11 88 18 81 1 8");
    u6 << lesson("u6l8", "1 8 Drill", T::drill, 18, {s("181 818 11 88 18 81 118 881")});
    u6 << digitPair("u6l9", "9 & 0", "9", "0", "l9l ;0; 99 00 90 09 9 0");
    u6 << lesson("u6l10", "9 0 Drill", T::drill, 18, {s("909 090 99 00 90 09 900 090")});
    u6 << lesson("u6l11", "Numbers Review", T::numbers, 20,
                 {s("1234 5678 90 13579 24680"), g.draw(words("12 34 56 78 90"), 12)});
    u6 << lesson("u6l12", "Numbers in Context", T::numbers, 20,
                 {s("2026 42 100 7 365 24 60"), s("1024 256 512 64 128")});
    // The seven groups together contain all ten digits, so a replacement group must not drop the
    // only use of one, such as the 0 shared by 480 and 920.
    u6 << lesson("u6l13", "Numbers Speed Drill", T::speed, 22,
                 {g.draw(words("147 258 369 480 159 736 920"), 30)});
    u6 << lesson("u6l14", "Unit 6 Test", T::test, 22,
                 {s("1357 2468 90 1234 5678"), s("2026 100 42 365 7")});
    out.units << unit(6, "Number Row", "Reach to the digits: 1 2 3 4 5 6 7 8 9 0", u6);

    QList<Lesson> u7;
    u7 << lesson("u7l1", "Hyphen - & Equals =", T::newKeys, 20,
                 {s("a-b 1=1 x-y-z a=b"), s("12-34 5=5 up-to-date")}, words("- ="));
    // This lesson and the three after it follow the shifted digits from 1 to 0 on a US keyboard,
    // which is why the exclamation mark is listed here as well as in u5l4.
    u7 << lesson("u7l2", "! @ #", T::newKeys, 20, {s("! @ # !@ #! @#"), s("no! a@b #1 #2 yes!")},
                 words("! @ #"));
    u7 << lesson("u7l3", "$ % ^", T::newKeys, 20, {s("$5 50% 2^3 $9 75%"), s("$100 99% 4^2")},
                 words("$ % ^"));
    u7 << lesson("u7l4", "& * (", T::newKeys, 20, {s("a & b (c*d) 2*3"), s("(a) & (b) x*y")},
                 words("& * ("));
    u7 << lesson("u7l5", ") _ +", T::newKeys, 20, {s("(x) a_b a+b 1+1"), s("a_b_c (1+2) end_")},
                 words(") _ +"));
    u7 << lesson("u7l6", "Brackets [ ] { }", T::newKeys, 20,
                 {s("[1] {2} [a] {b}"), s("[x] {y} [ok] {go}")}, words("[ ] { }"));
    // The backslashes are escaped for C++: the first text is typed as a\b c|d e\f, and the \\n in
    // the second is a backslash followed by the letter n, not a line break.
    u7 << lesson("u7l7", "Backslash \\ & Pipe |", T::newKeys, 20,
                 {s("a\\b c|d e\\f"), s("x|y \\n a\\b\\c")}, words("\\ |"));
    // Declares no new keys, since each of the four marks was introduced in unit 1, 3 or 5.
    u7 << lesson("u7l8", "/ ? : ; mixed", T::drill, 20,
                 {s("a/b c? d: e; f/g"), s("who? a: b; n/a")});
    u7 << lesson("u7l9", "Backtick & Tilde ` ~", T::newKeys, 20,
                 {s("`x` ~y `a` ~b"), s("`code` ~tilde ~9")}, words("` ~"));
    u7 << lesson("u7l10", "< > comparison", T::drill, 20,
                 {s("a < b > c x < y"), s("1 < 2 > 0 a > b")});
    u7 << lesson("u7l11", "Symbols Review", T::symbols, 20,
                 {s("a@b #1 $5 50% & (x) [y]"), s("a+b=c; x_y |z| ~q `r`")});
    u7 << lesson("u7l12", "Email & URL Tokens", T::symbols, 20,
                 {s("anna@example.com ben.k@example.org"),
                  s("https://example.com/docs/start www.example.net")});
    u7 << lesson("u7l13", "Code Symbols", T::symbols, 20,
                 {s("x=(a+b)*c; arr[i]++;"), s("fn(a,b){return a+b;}")});
    u7 << lesson("u7l14", "Unit 7 Test", T::test, 22,
                 {s("team@example.com $9.99 50% (x+y)"), s("arr[0]={1,2}; a&b|c")});
    out.units << unit(7, "Symbols", "Shifted digits, brackets and signs", u7);

    QList<Lesson> u8;
    // Joins a block as listed and uses no random values, so each of the four lessons below takes
    // just one sample from the generator.
    const auto inOrder = [](const QStringList& block) { return block.join(QLatin1Char(' ')); };
    u8 << lesson("u8l1", "Top Words I", T::words, 28, {g.sample(kBlock1, 8), inOrder(kBlock1)});
    u8 << lesson("u8l2", "Top Words II", T::words, 28, {g.sample(kBlock2, 8), inOrder(kBlock2)});
    u8 << lesson("u8l3", "Top Words III", T::words, 28, {g.sample(kBlock3, 8), inOrder(kBlock3)});
    u8 << lesson("u8l4", "Top Words IV", T::words, 28, {g.sample(kBlock4, 8), inOrder(kBlock4)});
    u8 << lesson("u8l5", "Common Bigrams", T::drill, 28, {g.draw(kBigrams, 14)});
    u8 << lesson("u8l6", "Common Trigrams", T::drill, 28, {g.draw(kTrigrams, 12)});
    u8 << lesson("u8l7", "Double Letters", T::drill, 28, {g.draw(kDoubles, 14)});
    u8 << lesson("u8l8", "Short Words Speed", T::speed, 32, {g.draw(kShortPool, 40)});
    u8 << lesson("u8l9", "Medium Words Speed", T::speed, 30, {g.draw(kMediumPool, 28)});
    // Covers blocks 1 to 3 only; block 4 returns in u10l2.
    u8 << lesson("u8l10", "Unit 8 Test", T::test, 32, {g.sample(kBlock1 + kBlock2 + kBlock3, 12)});
    out.units << unit(8, "Fluency: Common Words", "The most frequent English words", u8);

    QList<Lesson> u9;
    u9 << lesson("u9l1", "Letters + Numbers", T::numbers, 26,
                 {s("room101 page42 win7 lvl9"), s("a1 b2 c3 x9 y8 z7")});
    u9 << lesson("u9l2", "Currency & Math", T::symbols, 26,
                 {s("$19.99 3+4=7 50% $5"), s("$1.50 10*2=20 99%")});
    u9 << lesson("u9l3", "Dates & Times", T::numbers, 26,
                 {s("06/27/2026 9:30 12:00"), s("01/15 23:59 7:45 3:00")});
    u9 << lesson("u9l4", "Phone & Codes", T::numbers, 26,
                 {s("(555)123-4567 #A1 #B2"), s("800-555-0199 zip 90210")});
    u9 << lesson("u9l5", "Passwords", T::symbols, 24,
                 {s("P@ssw0rd! Xk9#mQ2"), s("Dr@g0nfly&7 b7K!qz")});
    u9 << lesson("u9l6", "Code Tokens", T::symbols, 24,
                 {s("if(x>0){y=x;} a==b"), s("for(i=0;i<n;i++){}")});
    u9 << lesson("u9l7", "Unit 9 Test", T::test, 26,
                 {s("$42.50 06/27 (555)123"), s("arr[i]=x*2; 99% done")});
    out.units << unit(9, "Numbers & Symbols Mastery", "Real-world tokens", u9);

    QList<Lesson> u10;
    u10 << lesson("u10l1", "1-min: Easy Words", T::speed, 35, {g.draw(kShortPool, 44)});
    u10 << lesson("u10l2", "1-min: Common Words", T::speed, 40,
                  {g.draw(kBlock1 + kBlock2 + kBlock3 + kBlock4, 48)});
    // The one lesson that sets its own limit, 120 for two minutes. All others leave it empty and
    // so hand the decision to makeLesson.
    u10 << lesson("u10l3", "2-min: Word Endurance", T::speed, 40,
                  {g.draw(kBlock1 + kBlock2 + kMediumPool, 90)}, {}, {}, 120);
    u10 << lesson("u10l4", "Accuracy Challenge", T::speed, 35,
                  {g.draw(kMediumPool + kBottomPool, 34)});
    u10 << lesson("u10l5", "Numbers Speed", T::speed, 35,
                  {g.draw(words("123 456 789 024 680 917 352"), 32)});
    // The three titles match the three texts by position, so adding or removing a text means
    // changing the titles too.
    u10 << lesson(
        "u10l6", "Final Certification", T::test, 40,
        {g.sample(kBlock1 + kBlock2, 12), g.sample(kMediumPool, 8), s("1234 $9.99 50% (x+y)")}, {},
        {s("Words"), s("Harder words"), s("Numbers & symbols")});
    out.units << unit(10, "Speed & Certification", "Timed challenges and the final exam", u10);
    return out;
}

} // namespace

// The pools above are filled during static initialisation, so this must not be called from another
// file's static initialiser, which might run first and find them empty.
Curriculum buildEnglishCurriculum()
{
    return EnglishBuilder().build();
}

} // namespace tavora::typing
