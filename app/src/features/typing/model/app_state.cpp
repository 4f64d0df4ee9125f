/*
 * Works out stars, totals and open lessons from the courses and the progress store, and caches
 * none of it, so answers follow the store as it changes. Stars add up from lesson to unit to
 * course. buildPathRows flattens a course into header and lesson rows, and currentPathRow searches
 * that list. The store is held by reference and must outlive the AppState.
 */
#include "app_state.h"

#include <algorithm>

#include "progress_store.h"

namespace tavora::typing {

namespace {

QStringList exerciseIds(const Lesson& lesson)
{
    QStringList ids;
    ids.reserve(lesson.exercises.size());
    for (const Exercise& exercise : lesson.exercises)
        ids.append(exercise.id);
    return ids;
}

} // namespace

AppState::AppState(QList<Course> courses, ProgressStore& progress)
    : m_courses(std::move(courses)), m_progress(progress)
{
}

const Course& AppState::courseById(const QString& id) const
{
    for (const Course& course : m_courses)
        if (course.id == id)
            return course;
    // Needs at least one course in the list. The returned reference points into m_courses and
    // lasts no longer than this object.
    return m_courses.front();
}

int AppState::lessonStars(const Lesson& lesson) const
{
    return m_progress.starsForExercises(exerciseIds(lesson));
}

int AppState::unitStars(const Unit& unit) const
{
    int sum = 0;
    for (const Lesson& lesson : unit.lessons)
        sum += lessonStars(lesson);
    return sum;
}

int AppState::totalStars(const Course& course) const
{
    int sum = 0;
    if (course.curriculum)
        for (const Unit& unit : course.curriculum->units)
            sum += unitStars(unit);
    return sum;
}

// Each exercise is worth up to 5 stars: lessons of 4 and 6 exercises give 20 + 30 = 50.
int AppState::unitMaxStars(const Unit& unit)
{
    int sum = 0;
    for (const Lesson& lesson : unit.lessons)
        sum += 5 * static_cast<int>(lesson.exercises.size());
    return sum;
}

int AppState::totalMaxStars(const Course& course)
{
    int sum = 0;
    if (course.curriculum)
        for (const Unit& unit : course.curriculum->units)
            sum += unitMaxStars(unit);
    return sum;
}

bool AppState::lessonComplete(const Lesson& lesson) const
{
    return std::all_of(lesson.exercises.begin(), lesson.exercises.end(),
                       [this](const Exercise& e) { return m_progress.isExerciseDone(e.id); });
}

QList<PathRow> buildPathRows(const AppState& state, const Course& course, bool unlockAll)
{
    QList<PathRow> rows;
    if (!course.curriculum)
        return rows;
    // Not reset at a new unit. With units of 2 and 3 lessons, the second unit's first lesson has
    // global index 2 and waits for lesson 1.
    const Lesson* previous = nullptr;
    int global = 0;
    const QList<Unit>& units = course.curriculum->units;
    for (int u = 0; u < units.size(); ++u) {
        PathRow header;
        header.header = true;
        header.unitIndex = u;
        rows.append(header);
        for (int l = 0; l < units[u].lessons.size(); ++l) {
            const Lesson& lesson = units[u].lessons[l];
            PathRow row;
            row.unitIndex = u;
            row.lessonIndex = l;
            row.globalIndex = global;
            // The order of the tests matters: previous is still null at the first lesson, and
            // global == 0 ends the test before it is dereferenced.
            row.unlocked = unlockAll || global == 0 || state.lessonComplete(*previous);
            row.complete = state.lessonComplete(lesson);
            row.stars = state.lessonStars(lesson);
            row.maxStars = 5 * static_cast<int>(lesson.exercises.size());
            rows.append(row);
            previous = &lesson;
            ++global;
        }
    }
    return rows;
}

// The result indexes the whole list, headers included, so the very first lesson is row 1.
std::optional<int> currentPathRow(const QList<PathRow>& rows)
{
    for (int i = 0; i < rows.size(); ++i)
        if (!rows[i].header && rows[i].unlocked && !rows[i].complete)
            return i;
    return std::nullopt;
}

int labelStars(int earned, int maximum)
{
    if (maximum <= 0 || earned <= 0)
        return 0;
    // Of 15 stars, 10 give 0.67 and 3 small stars, 5 give 0.33 and 2, and a single one still gives
    // 1.
    const double r = static_cast<double>(earned) / maximum;
    if (r >= 0.66)
        return 3;
    if (r >= 0.33)
        return 2;
    return 1;
}

double pathLabelLeft(double nodeCentreX, double width)
{
    // std::clamp with a high bound below the low one is undefined: a narrow path keeps 8.
    const double high = std::max(8.0, width - 138.0);
    // 65 is half the label and 138 its width plus a margin of 8. On a path 300 wide, a node at 150
    // gives 85 and one at 280 is held at 162.
    return std::clamp(nodeCentreX - 65.0, 8.0, high);
}

} // namespace tavora::typing
