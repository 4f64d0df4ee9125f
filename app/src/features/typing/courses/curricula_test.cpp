/*
 * Builds the typing curricula of thirteen layouts and checks them in two ways. One table-driven
 * test walks units, lessons and exercises and recomputes the expected ids, time limits and counts
 * from their positions; the others pin texts, titles and keys of chosen lessons. Both depend on
 * list order, so adding or moving a lesson shifts the ids after it in its unit as well as the
 * lookups here.
 */
#include "curricula.h"

#include <QSet>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tavora::typing {
namespace {

// Unit and position count from 1, as the ids do, but they refer to the place in the lists: French
// unit 7 is the seventh shown, although its ids say U9. The result points into the curriculum,
// which must outlive it, so don't pass a temporary.
const Lesson& lessonAt(const Curriculum& c, int unit, int position)
{
    return c.units.at(unit - 1).lessons.at(position - 1);
}

QStringList words(const QString& text)
{
    return text.split(u' ', Qt::SkipEmptyParts);
}

// Joins id and text into one entry per exercise, so comparing two lists covers the ids, the texts
// and their order at once.
QStringList allTexts(const Curriculum& c)
{
    QStringList out;
    for (const Unit& u : c.units)
        for (const Lesson& l : u.lessons)
            for (const Exercise& e : l.exercises)
                out << e.id + u'=' + e.text;
    return out;
}

// The expected outline of one curriculum. The length of lessonsPerUnit also fixes the number of
// units.
struct Shape {
    const char* name;
    std::function<Curriculum()> build;
    QString prefix;
    QList<int> lessonsPerUnit;
    int exercises; // -1: not checked
    // Shown unit number -> id number, where they differ.
    QList<std::pair<int, int>> renumbered;
    // Compared with the generated id, not the shown unit: "frU8L3" lies in the tenth French unit,
    // whose id number is 8.
    QString enduranceLesson; // the one speed lesson of 120 seconds
};

// Applies the same structural rules to all the curricula, so a new one needs just another row in
// the table.
TEST(CurriculaTest, UnitsLessonsIdsAndTimeLimits)
{
    const Shape shapes[] = {
        {"french", buildFrenchCurriculum, u"fr"_s, {9, 10, 7, 8, 8, 8, 6, 5, 7, 6}, -1,
         {{7, 9}, {8, 10}, {9, 7}, {10, 8}}, u"frU8L3"_s},
        {"german", buildGermanCurriculum, u"de"_s, {9, 10, 8, 7, 8, 7, 5, 7, 6}, -1, {}, u"deU9L3"_s},
        {"spanish", buildSpanishCurriculum, u"es"_s, {9, 9, 8, 4, 8, 8, 7, 4, 7, 6}, -1, {},
         u"esU10L3"_s},
        {"italian", buildItalianCurriculum, u"it"_s, {9, 9, 8, 7, 8, 6, 4, 7, 6}, -1, {}, u"itU9L3"_s},
        {"portuguese", buildPortugueseCurriculum, u"pt"_s, {6, 7, 6, 3, 6, 3, 4, 4}, 66, {},
         u"ptU8L3"_s},
        {"brazil", buildBrazilCurriculum, u"br"_s, {6, 7, 6, 3, 5, 3, 4, 4}, 64, {}, u"brU8L3"_s},
        {"dutch", buildDutchCurriculum, u"nl"_s, {6, 7, 6, 3, 3, 4, 4}, 55, {}, u"nlU7L3"_s},
        {"polish", buildPolishCurriculum, u"pl"_s, {6, 7, 6, 5, 3, 4, 4}, 59, {}, u"plU7L3"_s},
        {"swiss", buildSwissCurriculum, u"ch"_s, {6, 7, 6, 5, 3, 4, 4}, 59, {}, u"chU7L3"_s},
        {"japanese", buildJapaneseCurriculum, u"ja"_s, {3, 4, 4, 4, 5, 5, 4, 5, 5, 4}, -1, {},
         u"jaU10L3"_s},
        {"korean", buildKoreanCurriculum, u"ko"_s, {3, 3, 3, 3, 2, 4, 3}, -1, {}, u"koU7L2"_s},
        {"arabic", buildArabicCurriculum, u"ar"_s, {4, 4, 4, 3, 2, 3}, -1, {}, u"arU6L2"_s},
        {"hebrew", buildHebrewCurriculum, u"he"_s, {3, 3, 3, 3, 2, 3}, -1, {}, u"heU6L2"_s},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const Curriculum c = shape.build();
        QList<int> perUnit;
        int exercises = 0;
        // Created anew for each curriculum, so ids have to be unique within one curriculum only.
        QSet<QString> ids;
        for (int u = 0; u < c.units.size(); ++u) {
            const Unit& unit = c.units[u];
            EXPECT_EQ(unit.number, u + 1);
            perUnit << static_cast<int>(unit.lessons.size());
            // The id number equals the shown number unless the table says otherwise. French unit 9
            // maps to 7, so its first exercise must be "frU7L1-e1".
            int idNumber = unit.number;
            for (const auto& [shown, id] : shape.renumbered)
                if (shown == unit.number)
                    idNumber = id;
            for (int l = 0; l < unit.lessons.size(); ++l) {
                const Lesson& lesson = unit.lessons[l];
                const QString lessonId =
                    shape.prefix + u'U' + QString::number(idNumber) + u'L' + QString::number(l + 1);
                // An ASSERT leaves the whole test, so an empty lesson also stops the checks of the
                // curricula after it.
                ASSERT_FALSE(lesson.exercises.isEmpty()) << lessonId.toStdString();
                for (int e = 0; e < lesson.exercises.size(); ++e) {
                    const Exercise& exercise = lesson.exercises[e];
                    EXPECT_EQ(exercise.id, lessonId + u"-e"_s + QString::number(e + 1));
                    EXPECT_FALSE(exercise.text.isEmpty()) << exercise.id.toStdString();
                    // The learner has to type the text exactly, so blanks at the ends and, below,
                    // doubled spaces are ruled out.
                    EXPECT_EQ(exercise.text.trimmed(), exercise.text) << exercise.id.toStdString();
                    EXPECT_FALSE(exercise.text.contains(u"  "_s)) << exercise.id.toStdString();
                    // The lookup has to come before the insert, otherwise each id would find
                    // itself.
                    EXPECT_FALSE(ids.contains(exercise.id)) << exercise.id.toStdString();
                    ids.insert(exercise.id);
                    ++exercises;
                }
                std::optional<int> limit;
                // The endurance lesson is itself a speed lesson, so it must be tested first or 60
                // would be expected for it. Other lesson types must have no limit at all.
                if (lessonId == shape.enduranceLesson)
                    limit = 120;
                else if (lesson.type == LessonType::speed)
                    limit = 60;
                EXPECT_EQ(lesson.timeLimitSeconds, limit) << lessonId.toStdString();
            }
            EXPECT_EQ(unit.lessons.back().type, LessonType::test) << unit.title.toStdString();
        }
        EXPECT_EQ(perUnit, shape.lessonsPerUnit);
        if (shape.exercises >= 0) {
            EXPECT_EQ(exercises, shape.exercises);
        }
        // Another build (another window) gives the very same texts.
        EXPECT_EQ(allTexts(shape.build()), allTexts(c));
    }
}

// Pins exact drills for the letter, accent and digit recipes, so a change to a shared recipe shows
// up here in several languages.
TEST(CurriculaTest, RecipesOfTheEuropeanPlan)
{
    const Curriculum fr = buildFrenchCurriculum();
    EXPECT_EQ(lessonAt(fr, 1, 1).exercises[0].text, u"fff jjj fjf jfj fj jf ff jj"_s);
    EXPECT_EQ(lessonAt(fr, 1, 1).exercises[2].title, u"Avec repères"_s);
    EXPECT_EQ(lessonAt(fr, 2, 1).exercises[0].text, u"ded kik ee ii ei ie"_s);
    // This is the last of the ten lessons in the unit, hence its test, and it consists of a single
    // exercise.
    EXPECT_EQ(lessonAt(fr, 2, 10).exercises.size(), 1);
    EXPECT_EQ(lessonAt(fr, 4, 1).exercises[0].text, u"ééé éé é eé ré sé"_s);
    EXPECT_EQ(lessonAt(fr, 4, 5).exercises[1].text, u"où où où"_s);
    EXPECT_EQ(lessonAt(fr, 5, 1).exercises[0].text, u"444 555 45 54 44 55"_s);
    // The French digit lessons aim at 16 words per minute; the German and Spanish ones checked
    // below aim at 18.
    EXPECT_EQ(lessonAt(fr, 5, 1).targetWpm, 16);
    EXPECT_EQ(lessonAt(fr, 7, 1).exercises[0].text, u"ââ â êê ê"_s);
    EXPECT_EQ(lessonAt(fr, 3, 7).exercises[0].title, u"Mots difficiles"_s);
    EXPECT_EQ(lessonAt(fr, 10, 6).exercises[2].title, u"Accents"_s);
    // A pair lesson's mix uses only its keys and the French anchors (no "a").
    for (const QString& group : words(lessonAt(fr, 2, 1).exercises[2].text))
        for (QChar ch : group)
            EXPECT_TRUE(u"eisdkl"_s.contains(ch)) << group.toStdString();

    const Curriculum de = buildGermanCurriculum();
    EXPECT_EQ(lessonAt(de, 2, 4).title, u"Übung T Z"_s);
    EXPECT_EQ(lessonAt(de, 2, 4).exercises[0].id, u"deU2L4-e1"_s);
    EXPECT_EQ(lessonAt(de, 3, 4).newKeys, QStringList{u"x"_s});
    EXPECT_EQ(lessonAt(de, 3, 4).exercises[0].text, u"sxs xx x sx xs xax xsx"_s);
    EXPECT_EQ(lessonAt(de, 4, 1).exercises[0].text, u"üüü üü ü fü jü"_s);
    // Neighbouring lessons may name the same key as new: "g" comes with "a" here and again with
    // "h" in the next one.
    EXPECT_EQ(lessonAt(de, 1, 5).newKeys, (QStringList{u"a"_s, u"g"_s}));
    EXPECT_EQ(lessonAt(de, 1, 6).newKeys, (QStringList{u"g"_s, u"h"_s}));
    EXPECT_EQ(lessonAt(de, 9, 6).exercises.size(), 3);
    // Fixed digit patterns at 18 words per minute outside French.
    EXPECT_EQ(lessonAt(de, 5, 5).exercises[0].text, u"l9l ö0ö 99 00 90 09 9 0"_s);
    EXPECT_EQ(lessonAt(de, 5, 5).targetWpm, 18);

    const Curriculum es = buildSpanishCurriculum();
    EXPECT_EQ(lessonAt(es, 5, 1).exercises[0].text, u"ááá áá á"_s);
    EXPECT_EQ(lessonAt(es, 5, 4).newKeys, QStringList{u"ó"_s});
    EXPECT_EQ(lessonAt(es, 4, 3).timeLimitSeconds, 60);
    EXPECT_EQ(lessonAt(es, 4, 3).targetWpm, 18);

    const Curriculum it = buildItalianCurriculum();
    EXPECT_EQ(lessonAt(it, 4, 1).exercises[0].text, u"ààà àà à là jà"_s);
    EXPECT_EQ(lessonAt(it, 9, 6).exercises[0].id, u"itU9L6-e1"_s);

    // Frequent words: a sample of eight distinct words of the block, then the block itself.
    const Lesson& block = lessonAt(es, 9, 1);
    const QStringList sampled = words(block.exercises[0].text);
    EXPECT_EQ(sampled.size(), 8);
    // A set drops duplicates, so equal sizes mean that the eight sampled words are all different.
    EXPECT_EQ(QSet<QString>(sampled.begin(), sampled.end()).size(), 8);
    for (const QString& w : sampled)
        EXPECT_TRUE(words(block.exercises[1].text).contains(w));
}

TEST(CurriculaTest, RowPlanMembers)
{
    const Curriculum pt = buildPortugueseCurriculum();
    EXPECT_EQ(lessonAt(pt, 1, 1).title, u"F e J"_s);
    EXPECT_EQ(lessonAt(pt, 1, 1).exercises[0].text, u"fff jjj fjf jfj fj jf ff jj"_s);
    // Works on a copy because remove() changes the string. Once f and j are taken out nothing may
    // be left, so the mix uses these two keys only.
    for (const QString& group : words(lessonAt(pt, 1, 1).exercises[1].text))
        EXPECT_TRUE(QString(group).remove(u'f').remove(u'j').isEmpty());
    EXPECT_EQ(lessonAt(pt, 3, 4).title, u"X"_s);
    EXPECT_EQ(lessonAt(pt, 1, 6).title, u"Teste 1"_s);
    EXPECT_EQ(lessonAt(pt, 8, 4).title, u"Exame final"_s);
    EXPECT_EQ(lessonAt(pt, 8, 4).exercises[1].title, u"Acentos"_s);

    const Curriculum ch = buildSwissCurriculum();
    EXPECT_EQ(lessonAt(ch, 2, 3).title, u"T und Z"_s);
    EXPECT_EQ(lessonAt(ch, 3, 3).title, u"C und Y"_s);
    EXPECT_EQ(lessonAt(ch, 3, 4).exercises[0].text, u"xxx xx"_s);
    // The practice for x may use that key and the anchors f and j, but no letter from another
    // lesson.
    for (const QString& group : words(lessonAt(ch, 3, 4).exercises[1].text))
        EXPECT_TRUE(QString(group).remove(u'x').remove(u'f').remove(u'j').isEmpty());
    // Swiss spelling writes "ss" in place of this letter, so it may not occur in any text.
    for (const QString& text : allTexts(ch))
        EXPECT_FALSE(text.contains(u'ß')) << text.toStdString();

    const Curriculum pl = buildPolishCurriculum();
    EXPECT_EQ(words(lessonAt(pl, 2, 6).exercises[0].text).size(), 8);
    EXPECT_EQ(lessonAt(pl, 1, 2).title, u"D i K"_s);
    const Curriculum nl = buildDutchCurriculum();
    EXPECT_EQ(lessonAt(nl, 7, 4).exercises[1].title, u"Langer"_s);
}

// Covers scripts where one shown character can take several keystrokes; segments carry what may be
// typed for each piece.
TEST(CurriculaTest, KanaHangulAndRightToLeftSegments)
{
    const Curriculum ja = buildJapaneseCurriculum();
    const QStringList vowelWords = words(lessonAt(ja, 1, 2).exercises[1].text);
    EXPECT_EQ(QSet<QString>(vowelWords.begin(), vowelWords.end()),
              (QSet<QString>{u"あい"_s, u"いえ"_s, u"うえ"_s, u"あおい"_s, u"あう"_s, u"おい"_s}));
    // The set comparison ignores order and would also hide a repeated word, so the count of six
    // rules out repeats.
    EXPECT_EQ(vowelWords.size(), 6);
    const Exercise& greeting = lessonAt(ja, 8, 3).exercises[0];
    EXPECT_EQ(greeting.title, u"konnichiha"_s);
    // The segments are optional, and reading them when absent is undefined, so the test stops here
    // first.
    ASSERT_TRUE(greeting.segments.has_value());
    EXPECT_EQ(greeting.segments->first().accepts, QStringList{u"ko"_s});
    for (const Unit& u : ja.units)
        for (const Lesson& l : u.lessons) {
            // Japanese lessons introduce no single keys, and each exercise must carry segments.
            EXPECT_TRUE(l.newKeys.isEmpty());
            for (const Exercise& e : l.exercises)
                EXPECT_TRUE(e.segments.has_value()) << e.id.toStdString();
        }

    const Curriculum ko = buildKoreanCurriculum();
    const Exercise& batchim = lessonAt(ko, 4, 1).exercises[0];
    ASSERT_TRUE(batchim.segments.has_value());
    // One segment takes three letters, the initial, the vowel and the final consonant, so a
    // syllable with a final counts as one piece.
    EXPECT_EQ(batchim.segments->first().accepts, QStringList{u"ㅎㅏㄴ"_s});

    const Curriculum ar = buildArabicCurriculum();
    const Exercise& pairs = lessonAt(ar, 1, 1).exercises[1];
    ASSERT_TRUE(pairs.segments.has_value());
    // Here each character of the text, spaces included, has a segment of its own, so both sizes
    // must agree.
    EXPECT_EQ(pairs.segments->size(), pairs.text.size());
    EXPECT_EQ(lessonAt(ar, 4, 1).title, u"كلمات ١"_s);
    // The drill uses Western digits although the lesson title above is numbered with an Arabic
    // one.
    EXPECT_EQ(lessonAt(ar, 5, 1).exercises[0].text, u"1234 5678 90"_s);
    const Curriculum he = buildHebrewCurriculum();
    EXPECT_EQ(lessonAt(he, 1, 1).exercises[0].title, u"אותיות"_s);
}

} // namespace
} // namespace tavora::typing
