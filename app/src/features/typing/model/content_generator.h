#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <random>

#include "typing_content.h"

namespace tavora::typing {

// A curriculum's seeded random source: the same seed gives the same draws on every start and
// in every window. Uniform below any positive bound.
class SeededRandom {
public:
    explicit SeededRandom(std::uint32_t seed) : m_engine(seed) {}
    int below(int bound); // in [0, bound); bound must be positive

private:
    std::mt19937 m_engine; // its sequence is fixed by the C++ standard
};

// Turns key lists and word pools into practice texts; every draw of one curriculum goes
// through its one generator, so the texts depend on the order of the calls.
class Gen {
public:
    explicit Gen(SeededRandom& random) : m_random(random) {}

    QString pick(const QStringList& list);             // throws std::out_of_range on an empty list
    QString draw(const QStringList& list, int n);      // n picks, repeats allowed
    QString sample(const QStringList& list, int n);    // up to n distinct positions, shuffled
    QString cluster(const QStringList& keys, int n);   // n groups of 2 or 3 keys
    static QString keyWarmup(const QStringList& keys); // fixed pattern, no draws

private:
    SeededRandom& m_random;
};

// Makes the segments of an exercise's text; none for curricula typed character by character.
using Segmenter = std::optional<QList<TypeSegment>> (*)(const QString& text);

struct LessonSpec {
    QString id;
    int targetWpm = 0;
    QStringList texts;
    QString title;
    LessonType type = LessonType::drill;
    QStringList newKeys;
    std::optional<int> timeLimitSeconds; // none: 60 for a speed lesson, else untimed
    QStringList titles;                  // the k-th exercise's title, where given
};

// Exercise ids are the lesson id, "-e" and the 1-based position.
Lesson makeLesson(const LessonSpec& spec, Segmenter segmenter = nullptr);

} // namespace tavora::typing
