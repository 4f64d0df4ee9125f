#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "keyboard_layout.h"

namespace tavora::typing {

// What the learner types for one piece of the shown text: the first accepted input is the
// canonical one (it counts towards the exercise's length and the hints follow it).
struct TypeSegment {
    QString display;
    QStringList accepts; // never empty
    std::optional<QString> ownHint;

    QString hint() const { return ownHint ? *ownHint : accepts.value(0); }
    bool operator==(const TypeSegment&) const = default;
};

// One segment per UTF-16 code unit, each accepting only itself.
QList<TypeSegment> charSegments(const QString& text);

struct Exercise {
    QString id; // the progress key; stable between builds
    std::optional<QString> title;
    QString text;
    std::optional<QList<TypeSegment>> segments; // none: typed character by character

    bool operator==(const Exercise&) const = default;
};

// Positions matter: the lesson path picks an icon by them.
enum class LessonType { newKeys, drill, words, numbers, symbols, test, speed };
enum class CharStatus { pending, current, correct, corrected };
QString toString(LessonType value); // "LessonType.drill"
QString toString(CharStatus value); // "CharStatus.corrected"

struct Lesson {
    QString title;
    LessonType type = LessonType::drill;
    std::optional<int> timeLimitSeconds;
    QStringList newKeys;
    int targetWpm = 0;
    QList<Exercise> exercises;
};

struct Unit {
    int number = 0;
    QString title;
    QString subtitle;
    QList<Lesson> lessons;
};

struct Curriculum {
    QList<Unit> units;
};

struct Course {
    bool rtl = false;
    QString id;
    QString name;
    QString flag;
    LayoutId layoutId = LayoutId::qwerty;
    // Shared between the courses of one curriculum, and with the cache that built it.
    std::shared_ptr<const Curriculum> curriculum;

    const KeyboardLayout& layout() const { return KeyboardLayout::byId(layoutId); }
    const KeyboardLayout& layoutFor(OsVariant variant) const
    {
        return KeyboardLayout::forCourse(layoutId, variant);
    }
};

} // namespace tavora::typing
