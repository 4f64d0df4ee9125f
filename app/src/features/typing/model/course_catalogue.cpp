/*
 * Lists the courses and pairs each with its curriculum, which is built on first request and then
 * kept. Building the course list walks the fixed table, fetches each row's curriculum through the
 * same cache and skips rows that have none. Courses that name the same curriculum, such as the two
 * English ones, therefore end up holding one shared object, while layout, name and flag stay their
 * own.
 */
#include "course_catalogue.h"

#include "../courses/curricula.h"

namespace tavora::typing {

const std::array<CourseEntry, 16>& courseEntries()
{
    // The row order is the order of the course list. The array's size is fixed at 16: a new row
    // needs a new size here and in the header, and a removed row without a smaller size would
    // leave an empty entry with null strings.
    static constexpr std::array<CourseEntry, 16> kEntries{{
        {"en", "English (US)", "🇺🇸", LayoutId::qwerty, CurriculumId::english, false},
        {"en-uk", "English (UK)", "🇬🇧", LayoutId::qwertyUk, CurriculumId::english, false},
        {"fr", "Français", "🇫🇷", LayoutId::azerty, CurriculumId::french, false},
        {"de", "Deutsch", "🇩🇪", LayoutId::qwertz, CurriculumId::german, false},
        {"es", "Español (España)", "🇪🇸", LayoutId::qwertyEs, CurriculumId::spanish, false},
        {"es-419", "Español (Latinoamérica)", "🇲🇽", LayoutId::qwertyLatam, CurriculumId::spanish,
         false},
        {"it", "Italiano", "🇮🇹", LayoutId::qwertyIt, CurriculumId::italian, false},
        {"pt", "Português", "🇵🇹", LayoutId::qwertyPt, CurriculumId::portuguese, false},
        {"nl", "Nederlands", "🇳🇱", LayoutId::qwerty, CurriculumId::dutch, false},
        {"pl", "Polski", "🇵🇱", LayoutId::qwertyPl, CurriculumId::polish, false},
        {"ch", "Schweiz", "🇨🇭", LayoutId::qwertzCh, CurriculumId::swiss, false},
        {"pt-br", "Português (Brasil)", "🇧🇷", LayoutId::qwertyBr, CurriculumId::brazil, false},
        {"ja", "日本語", "🇯🇵", LayoutId::qwerty, CurriculumId::japanese, false},
        {"ko", "한국어", "🇰🇷", LayoutId::korean, CurriculumId::korean, false},
        {"ar", "العربية", "🇸🇦", LayoutId::arabic, CurriculumId::arabic, true},
        {"he", "עברית", "🇮🇱", LayoutId::hebrew, CurriculumId::hebrew, true},
    }};
    return kEntries;
}

namespace {

std::shared_ptr<const Curriculum> made(Curriculum curriculum)
{
    return std::make_shared<const Curriculum>(std::move(curriculum));
}

} // namespace

CourseCatalogue::CourseCatalogue() = default;
CourseCatalogue::~CourseCatalogue() = default;

std::shared_ptr<const Curriculum> CourseCatalogue::curriculum(CurriculumId id)
{
    // A reference into the cache, so the assignments below fill it for later calls. The enum's
    // value is the index, so the enumerators must stay contiguous from 0 and kCurriculumCount must
    // grow with them.
    std::shared_ptr<const Curriculum>& slot = m_built[static_cast<size_t>(id)];
    if (!slot) {
        // An id without a case leaves the slot empty: the caller gets null, and buildCourses()
        // leaves out its courses.
        switch (id) {
        case CurriculumId::english: slot = made(buildEnglishCurriculum()); break;
        case CurriculumId::french: slot = made(buildFrenchCurriculum()); break;
        case CurriculumId::german: slot = made(buildGermanCurriculum()); break;
        case CurriculumId::spanish: slot = made(buildSpanishCurriculum()); break;
        case CurriculumId::italian: slot = made(buildItalianCurriculum()); break;
        case CurriculumId::polish: slot = made(buildPolishCurriculum()); break;
        case CurriculumId::dutch: slot = made(buildDutchCurriculum()); break;
        case CurriculumId::swiss: slot = made(buildSwissCurriculum()); break;
        case CurriculumId::portuguese: slot = made(buildPortugueseCurriculum()); break;
        case CurriculumId::brazil: slot = made(buildBrazilCurriculum()); break;
        case CurriculumId::japanese: slot = made(buildJapaneseCurriculum()); break;
        case CurriculumId::korean: slot = made(buildKoreanCurriculum()); break;
        case CurriculumId::arabic: slot = made(buildArabicCurriculum()); break;
        case CurriculumId::hebrew: slot = made(buildHebrewCurriculum()); break;
        }
    }
    return slot;
}

QList<Course> CourseCatalogue::buildCourses()
{
    // English and Spanish first, as their curricula serve two courses each; since every
    // curriculum has its own generator the order changes no text.
    curriculum(CurriculumId::english);
    curriculum(CurriculumId::spanish);
    QList<Course> courses;
    for (const CourseEntry& entry : courseEntries()) {
        std::shared_ptr<const Curriculum> content = curriculum(entry.curriculum);
        if (!content)
            continue;
        // The fields are filled by position, and three neighbouring ones are strings, so a swap
        // would still compile. Moving the content gives up only this local pointer; the cache
        // keeps its own.
        courses.append(Course{entry.rtl, QString::fromUtf8(entry.id), QString::fromUtf8(entry.name),
                              QString::fromUtf8(entry.flag), entry.layoutId, std::move(content)});
    }
    return courses;
}

} // namespace tavora::typing
