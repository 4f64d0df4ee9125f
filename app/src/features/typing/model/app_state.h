#pragma once

#include <QList>
#include <optional>

#include "typing_content.h"

namespace tavora::typing {

class ProgressStore;

// The courses and the learner's progress, as every trainer screen reads them. Holds nothing
// else and does not notify: the progress store does.
class AppState {
public:
    AppState(QList<Course> courses, ProgressStore& progress);

    const QList<Course>& courses() const { return m_courses; }
    ProgressStore& progress() const { return m_progress; }

    // The first course with the id; the first course of the list when none has it.
    const Course& courseById(const QString& id) const;
    int lessonStars(const Lesson& lesson) const;
    int unitStars(const Unit& unit) const;
    int totalStars(const Course& course) const;
    static int unitMaxStars(const Unit& unit);
    static int totalMaxStars(const Course& course);
    // Every exercise done; a lesson without exercises is complete.
    bool lessonComplete(const Lesson& lesson) const;

private:
    QList<Course> m_courses;
    ProgressStore& m_progress;
};

// One row of the lesson path: a unit's header or one of its lessons.
struct PathRow {
    bool header = false;
    int unitIndex = 0;
    int lessonIndex = -1;  // within the unit; -1 on headers
    int globalIndex = 0;   // counting lessons across units from 0; 0 on headers
    bool complete = false;
    int stars = 0;
    int maxStars = 0;
    bool unlocked = false;
};

// The path of a course in curriculum order. A lesson opens once the lesson before it in the
// whole course (across unit ends too) is complete; the first lesson is always open.
QList<PathRow> buildPathRows(const AppState& state, const Course& course, bool unlockAll);
// The row of the first open lesson that is not complete; none when every lesson is complete.
std::optional<int> currentPathRow(const QList<PathRow>& rows);
// The small stars under a lesson: 0 to 3 by the share of stars earned.
int labelStars(int earned, int maximum);

// Where a node's 130-wide label goes on a path `width` wide: under the node, kept inside the
// path; a path too narrow for it keeps the label at the left margin.
double pathLabelLeft(double nodeCentreX, double width);

} // namespace tavora::typing
