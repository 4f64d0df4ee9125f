/*
 * Builds the Arabic and Hebrew typing curricula from one shared shape: three units of letters,
 * then words, numbers and speed. Each public function fills an RtlPlan with its language's strings
 * and seed, and build turns the plan into Units, passing every lesson through lesson() to
 * makeLesson. The texts of units 4 and 6 are drawn from one Gen seeded by the plan, so the order
 * of its calls is part of the result: an added or moved draw changes the texts after it.
 */
#include "curricula.h"

#include "../model/content_generator.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::typing {
namespace rtl_parts {

std::optional<QList<TypeSegment>> rtlSegments(const QString& text)
{
    return charSegments(text);
}

// A letter lesson: its letters, then a drill of pairs; or a test with one text.
struct LetterLesson {
    QString id;
    QString title;
    QStringList texts;
    // Entries that leave this out, such as arU1L1, get false and become newKeys lessons with two
    // section titles.
    bool test = false;
};

// Holds what differs between the languages; speeds, draw counts and digit texts are fixed in
// build. build reads six entries of units, three of letterUnits and eight each of ids and titles
// by index, so shorter lists would be read out of bounds.
struct RtlPlan {
    int seed = 0;
    QString lettersTitle;
    QString drillTitle;
    // Titles and subtitles of the six units.
    QList<std::pair<QString, QString>> units;
    // Units 1 to 3.
    QList<QList<LetterLesson>> letterUnits;
    QStringList pool;
    // Ids and titles of the lessons of units 4 to 6, in order.
    QStringList ids;
    QStringList titles;
};

// The last two parameters stand the other way round in LessonSpec, where the time limit comes
// before the section titles.
Lesson lesson(const QString& id, int targetWpm, const QStringList& texts, const QString& title,
              LessonType type, const QStringList& titles = {},
              std::optional<int> timeLimitSeconds = std::nullopt)
{
    return makeLesson(LessonSpec{id, targetWpm, texts, title, type, {}, timeLimitSeconds, titles},
                      &rtlSegments);
}

Curriculum build(const RtlPlan& plan)
{
    SeededRandom random(static_cast<std::uint32_t>(plan.seed));
    Gen gen(random);
    using T = LessonType;
    Curriculum c;
    // Letter units draw nothing from gen, so editing them leaves the random texts of units 4 and 6
    // alone. The inner lists may have any length: Arabic has four lessons per unit, Hebrew three.
    for (int u = 0; u < 3; ++u) {
        QList<Lesson> lessons;
        for (const LetterLesson& l : plan.letterUnits[u]) {
            if (l.test)
                lessons << lesson(l.id, 12, l.texts, l.title, T::test);
            else
                lessons << lesson(l.id, 12, l.texts, l.title, T::newKeys,
                                  {plan.lettersTitle, plan.drillTitle});
        }
        c.units << Unit{u + 1, plan.units[u].first, plan.units[u].second, lessons};
    }
    // Index map: 0 to 2 belong to unit 4, 3 and 4 to unit 5, 5 to 7 to unit 6. An id inserted in a
    // plan shifts all the lessons after it.
    const QStringList& id = plan.ids;
    const QStringList& title = plan.titles;
    {
        QList<Lesson> lessons;
        for (int k = 0; k < 2; ++k) {
            // Drawn a before b, so k = 0 takes the first two draws, k = 1 the next two, and the
            // test below the fifth.
            const QString a = gen.sample(plan.pool, 6);
            const QString b = gen.sample(plan.pool, 6);
            lessons << lesson(id[k], 16, {a, b}, title[k], T::words);
        }
        lessons << lesson(id[2], 16, {gen.sample(plan.pool, 7)}, title[2], T::test);
        c.units << Unit{4, plan.units[3].first, plan.units[3].second, lessons};
    }
    c.units << Unit{5, plan.units[4].first, plan.units[4].second,
                    {lesson(id[3], 18, {u"1234 5678 90"_s, u"147 258 369"_s}, title[3], T::numbers),
                     lesson(id[4], 18, {u"1357 2468 2024 100"_s}, title[4], T::test)}};
    {
        QList<Lesson> lessons;
        lessons << lesson(id[5], 20, {gen.draw(plan.pool, 18)}, title[5], T::speed);
        // The only lesson here with a time limit: 120 seconds, the two minutes of its title. The
        // count of 32 is larger than either pool, which holds 29 words in Arabic and 30 in Hebrew.
        lessons << lesson(id[6], 20, {gen.draw(plan.pool, 32)}, title[6], T::speed, {}, 120);
        lessons << lesson(id[7], 20, {gen.sample(plan.pool, 8)}, title[7], T::test);
        c.units << Unit{6, plan.units[5].first, plan.units[5].second, lessons};
    }
    return c;
}

} // namespace rtl_parts


Curriculum buildArabicCurriculum()
{
    using namespace rtl_parts;
    RtlPlan plan;
    plan.seed = 223;
    plan.lettersTitle = u"الحروف"_s;
    plan.drillTitle = u"تمرين"_s;
    plan.units = {{u"الصف الأوسط"_s, u"Home row: ا ل ت ن م ب"_s},
                  {u"الصف العلوي"_s, u"Top row: ض ص ق ف ع ه"_s},
                  {u"الصف السفلي"_s, u"Bottom row: ر و ز ظ ة ى"_s},
                  {u"كلمات"_s, u"Words"_s},
                  {u"الأرقام"_s, u"Numbers"_s},
                  {u"السرعة"_s, u"Speed"_s}};
    // Strings are stored in reading order, so the first character of arU1L1's text is alef even if
    // an editor shows the line from the right. Each drill in these units uses only letters its own
    // lesson introduces.
    plan.letterUnits = {
        {{u"arU1L1"_s, u"ا ل ت ن"_s, {u"ا ل ت ن"_s, u"ال نت تا لن نا"_s}},
         {u"arU1L2"_s, u"م ب ي س"_s, {u"م ب ي س"_s, u"مب يس سي بم"_s}},
         {u"arU1L3"_s, u"ك ط ش"_s, {u"ك ط ش"_s, u"كش طك شط"_s}},
         {u"arU1L4"_s, u"اختبار 1"_s, {u"ا ل ت ن م ب ي س ك"_s}, true}},
        {{u"arU2L1"_s, u"ق ف ع ه"_s, {u"ق ف ع ه"_s, u"قف عه هق فع"_s}},
         {u"arU2L2"_s, u"ض ص ث غ"_s, {u"ض ص ث غ"_s, u"ضص ثغ غض"_s}},
         {u"arU2L3"_s, u"خ ح ج د"_s, {u"خ ح ج د"_s, u"خح جد دخ حج"_s}},
         {u"arU2L4"_s, u"اختبار 2"_s, {u"ق ف ع ه ض ص خ ح ج د"_s}, true}},
        {{u"arU3L1"_s, u"ر و ز"_s, {u"ر و ز"_s, u"رو وز زر"_s}},
         {u"arU3L2"_s, u"ظ ة ى"_s, {u"ظ ة ى"_s, u"ظة ةى ىظ"_s}},
         {u"arU3L3"_s, u"ئ ء ؤ"_s, {u"ئ ء ؤ"_s, u"ئء ءؤ ؤئ"_s}},
         {u"arU3L4"_s, u"اختبار 3"_s, {u"ر و ز ظ ة ى ئ ء ؤ"_s}, true}},
    };
    plan.pool = {u"سلام"_s, u"مرحبا"_s, u"شكرا"_s, u"كتاب"_s, u"بيت"_s,  u"ماء"_s,  u"مدرسة"_s,
                 u"صديق"_s, u"شمس"_s,   u"قمر"_s,  u"يوم"_s,  u"ليل"_s,  u"ولد"_s,  u"بنت"_s,
                 u"رجل"_s,  u"مدينة"_s, u"لغة"_s,  u"باب"_s,  u"قلم"_s,  u"نهار"_s, u"صباح"_s,
                 u"مساء"_s, u"خير"_s,   u"عمل"_s,  u"علم"_s,  u"سماء"_s, u"بحر"_s,  u"جبل"_s,
                 u"نور"_s};
    plan.ids = {u"arU4L1"_s, u"arU4L2"_s, u"arU4L3"_s, u"arU5L1"_s,
                u"arU5L2"_s, u"arU6L1"_s, u"arU6L2"_s, u"arU6L3"_s};
    plan.titles = {u"كلمات ١"_s,  u"كلمات ٢"_s,      u"اختبار 4"_s, u"أرقام"_s,
                   u"اختبار 5"_s, u"دقيقة: كلمات"_s, u"دقيقتان"_s,  u"الاختبار النهائي"_s};
    return build(plan);
}

Curriculum buildHebrewCurriculum()
{
    using namespace rtl_parts;
    RtlPlan plan;
    // Changing the seed alters the drawn texts of units 4 and 6 and nothing else in the course.
    plan.seed = 229;
    plan.lettersTitle = u"אותיות"_s;
    plan.drillTitle = u"תרגול"_s;
    plan.units = {{u"שורת הבית"_s, u"Home row: ש ד ג כ ע י ח ל"_s},
                  {u"השורה העליונה"_s, u"Top row: ק ר א ט ו פ"_s},
                  {u"השורה התחתונה"_s, u"Bottom row: ז ס ב ה נ מ צ ת"_s},
                  {u"מילים"_s, u"Words"_s},
                  {u"מספרים"_s, u"Numbers"_s},
                  {u"מהירות"_s, u"Speed"_s}};
    plan.letterUnits = {
        {{u"heU1L1"_s, u"ש ד ג כ"_s, {u"ש ד ג כ"_s, u"שד גכ כש דג"_s}},
         {u"heU1L2"_s, u"ע י ח ל"_s, {u"ע י ח ל"_s, u"עי חל לע יח"_s}},
         {u"heU1L3"_s, u"מבחן 1"_s, {u"ש ד ג כ ע י ח ל"_s}, true}},
        {{u"heU2L1"_s, u"ק ר א ט"_s, {u"ק ר א ט"_s, u"קר את טא רק"_s}},
         {u"heU2L2"_s, u"ו ן ם פ"_s, {u"ו ן ם פ"_s, u"וף ןם מו"_s}},
         {u"heU2L3"_s, u"מבחן 2"_s, {u"ק ר א ט ו פ"_s}, true}},
        {{u"heU3L1"_s, u"ז ס ב ה"_s, {u"ז ס ב ה"_s, u"זס בה הז סב"_s}},
         {u"heU3L2"_s, u"נ מ צ ת"_s, {u"נ מ צ ת"_s, u"נמ צת תנ מצ"_s}},
         {u"heU3L3"_s, u"מבחן 3"_s, {u"ז ס ב ה נ מ צ ת"_s}, true}},
    };
    plan.pool = {u"שלום"_s, u"תודה"_s, u"בית"_s,  u"מים"_s,  u"ספר"_s,  u"ילד"_s,  u"ילדה"_s,
                 u"יום"_s,  u"לילה"_s, u"שמש"_s,  u"עיר"_s,  u"ארץ"_s,  u"איש"_s,  u"גדול"_s,
                 u"קטן"_s,  u"טוב"_s,  u"אבא"_s,  u"אמא"_s,  u"אור"_s,  u"דלת"_s,  u"כלב"_s,
                 u"חתול"_s, u"מלך"_s,  u"מלכה"_s, u"דרך"_s,  u"נהר"_s,  u"הר"_s,   u"ים"_s,
                 u"שדה"_s,  u"עץ"_s};
    // Same order as titles below, since build pairs the two lists by index.
    plan.ids = {u"heU4L1"_s, u"heU4L2"_s, u"heU4L3"_s, u"heU5L1"_s,
                u"heU5L2"_s, u"heU6L1"_s, u"heU6L2"_s, u"heU6L3"_s};
    plan.titles = {u"מילים א"_s, u"מילים ב"_s,   u"מבחן 4"_s,   u"מספרים"_s,
                   u"מבחן 5"_s,  u"דקה: מילים"_s, u"שתי דקות"_s, u"המבחן הסופי"_s};
    return build(plan);
}

} // namespace tavora::typing
