#pragma once

#include <QList>
#include <QString>
#include <array>
#include <memory>

#include "typing_content.h"

namespace tavora::typing {

enum class CurriculumId {
    english,
    french,
    german,
    spanish,
    italian,
    polish,
    dutch,
    swiss,
    portuguese,
    brazil,
    japanese,
    korean,
    arabic,
    hebrew,
};
inline constexpr int kCurriculumCount = 14;

// One row of the catalogue, in the order shown to the learner.
struct CourseEntry {
    const char* id;
    const char* name;
    const char* flag;
    LayoutId layoutId;
    CurriculumId curriculum;
    bool rtl;
};
// All sixteen courses.
const std::array<CourseEntry, 16>& courseEntries();

// Builds each curriculum on first use and keeps it: one per trainer (and so per window), each
// holding identical content, since every curriculum draws from its own fixed seed.
class CourseCatalogue {
public:
    CourseCatalogue();
    ~CourseCatalogue();

    // The courses whose curriculum is written, in catalogue order; courses of one curriculum
    // share its object.
    QList<Course> buildCourses();
    // None for a curriculum not written yet.
    std::shared_ptr<const Curriculum> curriculum(CurriculumId id);

private:
    std::array<std::shared_ptr<const Curriculum>, kCurriculumCount> m_built;
};

// The curriculum builders; each makes a new curriculum from its seed.
Curriculum buildEnglishCurriculum(); // seed 1979, lesson ids "u1l1" to "u10l6"

} // namespace tavora::typing
