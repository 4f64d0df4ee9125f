/*
 * Pins down the generated practice texts, the shape of the English curriculum and the sharing of
 * curricula between courses. It works upward: first the draws and the lesson builder on small
 * inputs, then a whole curriculum with literal texts, then the catalogue, and last whether each
 * character can be typed on the course's keyboard. The literal texts depend on the seed and on the
 * order of draws, so a change in how the generator consumes random numbers shows up here.
 */
#include "course_catalogue.h"

#include <QSet>
#include <gtest/gtest.h>

#include "content_generator.h"

namespace tavora::typing {
namespace {

// Empty parts are dropped, so the counts below are counts of words even if spaces were doubled.
QStringList split(const QString& text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Unit and position count from 1, as in the lesson ids: (10, 3) is "u10l3". The pointer leads into
// the curriculum, which must outlive it.
const Lesson* findLesson(const Curriculum& curriculum, int unit, int position)
{
    const Unit& u = curriculum.units.at(unit - 1);
    return &u.lessons.at(position - 1);
}

TEST(ContentGeneratorTest, WarmupIsFixedAndDrawsFollowTheSeed)
{
    EXPECT_EQ(Gen::keyWarmup({QStringLiteral("f"), QStringLiteral("j")}),
              QStringLiteral("fff jjj fjf jfj fj jf ff jj"));
    EXPECT_EQ(Gen::keyWarmup({QStringLiteral("4")}), QStringLiteral("444 44"));
    // With three keys, c is repeated but takes no part in the alternating middle, which uses the
    // first two.
    EXPECT_EQ(Gen::keyWarmup(split(QStringLiteral("a b c"))),
              QStringLiteral("aaa bbb ccc aba bab ab ba aa bb cc"));

    // The generator's sequence is fixed by the standard (mt19937), so texts never drift.
    SeededRandom a(1979), b(1979);
    QList<int> first, second;
    for (int i = 0; i < 50; ++i) {
        first.append(a.below(7));
        second.append(b.below(7));
    }
    EXPECT_EQ(first, second);
    SeededRandom fixed(1979);
    Gen gen(fixed);
    // A literal result also catches a change that two equal generators would share, which the
    // comparison above cannot see.
    EXPECT_EQ(gen.draw(split(QStringLiteral("a b c d")), 8).toStdString(), "b b d a a b a a");

    SeededRandom random(7);
    Gen g(random);
    const QStringList six = split(QStringLiteral("one two three four five six"));
    // Asking for 8 of 6 words returns all six, shuffled; sorting both sides leaves only the
    // contents to compare.
    QStringList all = split(g.sample(six, 8));
    all.sort();
    QStringList sorted = six;
    sorted.sort();
    EXPECT_EQ(all, sorted);
    const QStringList ten = split(QStringLiteral("a b c d e f g h i j"));
    const QStringList eight = split(g.sample(ten, 8));
    EXPECT_EQ(eight.size(), 8);
    // A set drops duplicates, so a size of 8 proves that no position was taken twice.
    EXPECT_EQ(QSet<QString>(eight.begin(), eight.end()).size(), 8);
    EXPECT_EQ(g.sample(ten, 0), QString());

    const QStringList groups = split(g.cluster({QStringLiteral("f"), QStringLiteral("j")}, 14));
    EXPECT_EQ(groups.size(), 14);
    QSet<qsizetype> sizes;
    for (const QString& group : groups) {
        sizes.insert(group.size());
        EXPECT_TRUE(QString(group).remove(QLatin1Char('f')).remove(QLatin1Char('j')).isEmpty());
    }
    // Both lengths have to occur among the 14 groups. The seed is fixed, so the outcome is the
    // same on every run.
    EXPECT_EQ(sizes, (QSet<qsizetype>{2, 3}));
    EXPECT_THROW(g.pick({}), std::out_of_range);
    EXPECT_THROW(g.cluster({}, 2), std::out_of_range);
}

TEST(ContentGeneratorTest, LessonHelperIdsTitlesAndTimeLimits)
{
    // The values follow the field order of LessonSpec. The limit is left out on purpose to get the
    // 60 seconds of a speed lesson, and one title for two texts leaves the second exercise
    // untitled.
    const Lesson speed = makeLesson({QStringLiteral("u1l2"),
                                     14,
                                     {QStringLiteral("a"), QStringLiteral("b")},
                                     QStringLiteral("Speed"),
                                     LessonType::speed,
                                     {},
                                     std::nullopt,
                                     {QStringLiteral("First")}});
    EXPECT_EQ(speed.timeLimitSeconds, 60);
    ASSERT_EQ(speed.exercises.size(), 2);
    EXPECT_EQ(speed.exercises[0].id, QStringLiteral("u1l2-e1"));
    EXPECT_EQ(speed.exercises[0].title, QStringLiteral("First"));
    EXPECT_EQ(speed.exercises[1].title, std::nullopt);
    EXPECT_FALSE(speed.exercises[1].segments.has_value());
    // The fields left out keep their defaults, so this lesson has no new keys, limit or titles.
    const Lesson drill = makeLesson({QStringLiteral("x"),
                                     14,
                                     {QStringLiteral("a")},
                                     QStringLiteral("Drill"),
                                     LessonType::drill});
    EXPECT_EQ(drill.timeLimitSeconds, std::nullopt);
    // A lambda without captures converts to the plain function pointer that Segmenter is. Its
    // return type is spelled out because that conversion needs an exact match.
    const Lesson segmented = makeLesson(
        {QStringLiteral("y"), 14, {QStringLiteral("ab")}, QStringLiteral("S"), LessonType::test},
        [](const QString& text) -> std::optional<QList<TypeSegment>> {
            return charSegments(text);
        });
    EXPECT_EQ(segmented.exercises[0].segments->size(), 2);
}

TEST(EnglishCurriculumTest, ShapeIdsAndTimedLessons)
{
    const Curriculum english = buildEnglishCurriculum();
    ASSERT_EQ(english.units.size(), 10);
    QList<int> perUnit;
    QSet<QString> ids;
    int lessons = 0;
    for (const Unit& unit : english.units) {
        perUnit.append(static_cast<int>(unit.lessons.size()));
        for (qsizetype l = 0; l < unit.lessons.size(); ++l) {
            const Lesson& lesson = unit.lessons[l];
            ++lessons;
            EXPECT_FALSE(lesson.exercises.isEmpty());
            for (qsizetype e = 0; e < lesson.exercises.size(); ++e) {
                // The numbers come from the unit's own number and the positions in the lists, so
                // an inserted lesson renames those after it. Stars are recorded by exercise id, so
                // a renamed exercise would no longer match its saved result.
                const QString expected =
                    QStringLiteral("u%1l%2-e%3").arg(unit.number).arg(l + 1).arg(e + 1);
                EXPECT_EQ(lesson.exercises[e].id, expected);
                EXPECT_FALSE(lesson.exercises[e].text.isEmpty()) << expected.toStdString();
                // Texts are joined with single spaces, so an empty piece at either end would show
                // up as a space there.
                EXPECT_FALSE(lesson.exercises[e].text.startsWith(QLatin1Char(' ')));
                EXPECT_FALSE(lesson.exercises[e].text.endsWith(QLatin1Char(' ')));
                ids.insert(expected);
            }
            const QString lessonId = QStringLiteral("u%1l%2").arg(unit.number).arg(l + 1);
            // No value means untimed. The lesson with 120 seconds is tested first, so the type
            // does not matter for it.
            std::optional<int> limit;
            if (lessonId == QLatin1String("u10l3"))
                limit = 120;
            else if (lesson.type == LessonType::speed)
                limit = 60;
            EXPECT_EQ(lesson.timeLimitSeconds, limit) << lessonId.toStdString();
        }
    }
    EXPECT_EQ(lessons, 105);
    // These add up to the 105 lessons above; the list shows which unit changed when the total is
    // off.
    EXPECT_EQ(perUnit, (QList<int>{13, 14, 14, 5, 8, 14, 14, 10, 7, 6}));
    EXPECT_EQ(english.units[2].subtitle,
              QStringLiteral("Reach down: z x c v b n m , . /  (all letters!)"));

    const Lesson& first = *findLesson(english, 1, 1);
    EXPECT_EQ(first.type, LessonType::newKeys);
    EXPECT_EQ(first.targetWpm, 12);
    EXPECT_EQ(first.newKeys, (QStringList{QStringLiteral("f"), QStringLiteral("j")}));
    ASSERT_EQ(first.exercises.size(), 4);
    EXPECT_EQ(first.exercises[0].text, QStringLiteral("fff jjj fjf jfj fj jf ff jj"));
    QStringList titles;
    for (const Exercise& e : first.exercises)
        titles.append(e.title.value_or(QString()));
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Warm up"), QStringLiteral("Clusters"),
                                   QStringLiteral("With anchors"), QStringLiteral("Mix")}));
    EXPECT_EQ(findLesson(english, 2, 1)->exercises[0].text, QStringLiteral("ded kik ee ii ei ie"));
    EXPECT_EQ(findLesson(english, 4, 1)->newKeys, QStringList{QStringLiteral("shiftRight")});
    EXPECT_EQ(findLesson(english, 4, 2)->newKeys, QStringList{QStringLiteral("shiftLeft")});
    EXPECT_EQ(findLesson(english, 5, 5)->newKeys, QStringList{QStringLiteral(":")});
    EXPECT_EQ(findLesson(english, 7, 9)->title, QStringLiteral("Backtick & Tilde ` ~"));
    // In the C++ literal each double backslash is one character: the text holds a backslash
    // followed by n, not a line break.
    EXPECT_EQ(findLesson(english, 7, 7)->exercises[1].text, QStringLiteral("x|y \\n a\\b\\c"));

    // The first exercise samples 8 different words out of the 10 that the second shows in full,
    // hence the checks on size, on duplicates and on membership.
    const Lesson& topWords = *findLesson(english, 8, 1);
    const QStringList sampled = split(topWords.exercises[0].text);
    const QStringList block = split(topWords.exercises[1].text);
    EXPECT_EQ(block, split(QStringLiteral("the of and a to in is you that it")));
    EXPECT_EQ(sampled.size(), 8);
    EXPECT_EQ(QSet<QString>(sampled.begin(), sampled.end()).size(), 8);
    for (const QString& word : sampled)
        EXPECT_TRUE(block.contains(word));
    EXPECT_EQ(findLesson(english, 10, 6)->exercises[2].title, QStringLiteral("Numbers & symbols"));
    EXPECT_EQ(split(findLesson(english, 10, 3)->exercises[0].text).size(), 90);
    EXPECT_EQ(split(findLesson(english, 10, 5)->exercises[0].text).size(), 32);
}

// These texts come from units 1, 6 and 10, so a shift in the draws that starts after the first
// lessons can still be noticed. If a text changes on purpose, the literals of other lessons may
// change with it, since they share one generator.
TEST(EnglishCurriculumTest, SeededTextsAreFixed)
{
    const Curriculum english = buildEnglishCurriculum();
    EXPECT_EQ(findLesson(english, 1, 1)->exercises[1].text.toStdString(),
              "jjf jf jj jfj jff jf fff ffj fjj jjf");
    EXPECT_EQ(findLesson(english, 1, 11)->exercises[0].text.toStdString(),
              "ask jak hall had sad flask fad fall");
    EXPECT_EQ(
        findLesson(english, 6, 13)->exercises[0].text.toStdString(),
        "147 480 480 920 736 920 920 147 147 369 369 736 159 369 736 736 159 258 736 147 147 480 "
        "736 736 369 147 736 369 159 369");
    EXPECT_EQ(findLesson(english, 10, 6)->exercises[1].text.toStdString(),
              "before animal follow always little mother should planet");
}

TEST(CourseCatalogueTest, CoursesShareCurriculaAndEachCatalogueBuildsOnce)
{
    EXPECT_EQ(courseEntries().size(), 16u);
    CourseCatalogue catalogue;
    const QList<Course> courses = catalogue.buildCourses();
    // Stops the test before the indexing below. The bound is 2 and not 16 because rows without a
    // curriculum are left out.
    ASSERT_GE(courses.size(), 2);
    EXPECT_EQ(courses[0].id, QStringLiteral("en"));
    EXPECT_EQ(courses[1].id, QStringLiteral("en-uk"));
    EXPECT_EQ(courses[1].layoutId, LayoutId::qwertyUk);
    // Addresses are compared, not contents: the two English courses must hold the same object, and
    // so must a second list from the same catalogue.
    EXPECT_EQ(courses[0].curriculum.get(), courses[1].curriculum.get());
    EXPECT_EQ(catalogue.buildCourses()[0].curriculum.get(), courses[0].curriculum.get());
    EXPECT_EQ(catalogue.curriculum(CurriculumId::english).get(), courses[0].curriculum.get());
    EXPECT_EQ(&courses[1].layout(), &KeyboardLayout::byId(LayoutId::qwertyUk));

    // Another window builds its own copy, with the same texts.
    CourseCatalogue other;
    const QList<Course> again = other.buildCourses();
    // Both lists are still alive here, so different addresses really mean two objects and not
    // reused memory.
    EXPECT_NE(again[0].curriculum.get(), courses[0].curriculum.get());
    // Flattens a curriculum into its texts in lesson order, so that equal lists mean equal texts
    // in equal places.
    const auto texts = [](const Curriculum& c) {
        QStringList out;
        for (const Unit& u : c.units)
            for (const Lesson& l : u.lessons)
                for (const Exercise& e : l.exercises)
                    out.append(e.text);
        return out;
    };
    EXPECT_EQ(texts(*again[0].curriculum), texts(*courses[0].curriculum));

    QSet<QString> ids;
    for (const Course& course : courses)
        ids.insert(course.id);
    // The reverse direction: a row whose curriculum exists must have become a course.
    for (const CourseEntry& entry : courseEntries())
        if (catalogue.curriculum(entry.curriculum)) {
            EXPECT_TRUE(ids.contains(QString::fromUtf8(entry.id))) << entry.id;
        }
}

// Every course joins this check as soon as its curriculum is written.
TEST(CourseCatalogueTest, EveryCharacterOfEveryCourseIsTypableOnItsLayout)
{
    CourseCatalogue catalogue;
    for (const Course& course : catalogue.buildCourses()) {
        // Characters can sit on different keys on the two systems, so both variants are tried.
        for (OsVariant variant : {OsVariant::windows, OsVariant::mac}) {
            const KeyboardLayout& layout = course.layoutFor(variant);
            SCOPED_TRACE(course.id.toStdString() + " on " + layout.name().toStdString());
            // A character counts as typable if one key gives it, or if a dead key followed by a
            // base character does. It is checked per UTF-16 unit, so a character outside the basic
            // plane would be looked up as two halves and not as itself.
            const auto typable = [&](QChar c) {
                const QString character(c);
                if (layout.resolve(character))
                    return true;
                // The sequence comes from the course's main layout, but its dead key and base are
                // looked up on the variant under test, which must have both.
                const auto seq = course.layout().composeFor(character);
                return seq && layout.keyById(seq->deadKeyId) && layout.resolve(seq->base);
            };
            for (const Unit& unit : course.curriculum->units)
                for (const Lesson& lesson : unit.lessons) {
                    for (const QString& key : lesson.newKeys) {
                        // The two shift keys are named by key id because they type no character;
                        // other new keys must be exactly one character. The size is tested first,
                        // so front() is not called on an empty string.
                        const bool isKeyId =
                            key == QLatin1String("shiftLeft") || key == QLatin1String("shiftRight");
                        EXPECT_TRUE(isKeyId ? layout.keyById(key) != nullptr
                                            : key.size() == 1 && typable(key.front()))
                            << key.toStdString();
                    }
                    for (const Exercise& exercise : lesson.exercises) {
                        // Without segments of its own an exercise is typed character by character,
                        // so the same split is made here.
                        const QList<TypeSegment> segments =
                            exercise.segments ? *exercise.segments : charSegments(exercise.text);
                        // Only the first accepted spelling of a segment is checked; alternatives
                        // may contain characters this layout lacks.
                        for (const TypeSegment& segment : segments)
                            for (const QChar c : segment.accepts.first())
                                EXPECT_TRUE(typable(c)) << exercise.id.toStdString() << ": "
                                                        << QString(c).toStdString();
                    }
                }
        }
    }
}

} // namespace
} // namespace tavora::typing
