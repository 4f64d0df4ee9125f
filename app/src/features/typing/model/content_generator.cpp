/*
 * Turns key lists and word pools into practice texts and packs finished texts into lessons. Random
 * choices all come down to one bounded draw on a shared engine, so adding, removing or reordering
 * a call changes the texts made after it. Lesson building itself draws nothing.
 */
#include "content_generator.h"

#include <stdexcept>

namespace tavora::typing {

int SeededRandom::below(int bound)
{
    if (bound <= 0)
        throw std::out_of_range("random bound must be positive");
    // Rejection keeps every value equally likely.
    const auto range = static_cast<std::uint64_t>(std::mt19937::max()) + 1;
    // The largest multiple of the bound that fits the range. For a bound of 10 it is 4294967290,
    // so the six highest engine values are drawn again; without that, 0 to 5 would come up
    // slightly more often.
    const std::uint64_t limit = range - range % static_cast<std::uint64_t>(bound);
    std::uint64_t value;
    do {
        value = m_engine();
    } while (value >= limit);
    return static_cast<int>(value % static_cast<std::uint64_t>(bound));
}

QString Gen::pick(const QStringList& list)
{
    if (list.isEmpty())
        throw std::out_of_range("pick from an empty list");
    return list[m_random.below(static_cast<int>(list.size()))];
}

QString Gen::draw(const QStringList& list, int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out.append(pick(list));
    return out.join(QLatin1Char(' '));
}

QString Gen::sample(const QStringList& list, int n)
{
    QStringList copy = list;
    // A full shuffle from the end, done before cutting to n: the number of draws depends on the
    // list's size, not on n.
    for (qsizetype k = copy.size(); k >= 2; --k) {
        const int p = m_random.below(static_cast<int>(k));
        copy.swapItemsAt(k - 1, p);
    }
    if (n < copy.size())
        copy = copy.mid(0, std::max(0, n));
    return copy.join(QLatin1Char(' '));
}

QString Gen::cluster(const QStringList& keys, int n)
{
    if (keys.isEmpty())
        throw std::out_of_range("cluster of an empty key list");
    QStringList groups;
    for (int i = 0; i < n; ++i) {
        // The size is drawn before the group's keys; swapping the two would change every seeded
        // text.
        const int size = 2 + m_random.below(2);
        QString group;
        for (int j = 0; j < size; ++j)
            group += pick(keys);
        groups.append(group);
    }
    return groups.join(QLatin1Char(' '));
}

QString Gen::keyWarmup(const QStringList& keys)
{
    QStringList pieces;
    for (const QString& key : keys)
        pieces.append(key.repeated(3));
    // Only the first two keys alternate; a single key such as 4 gives just "444 44".
    if (keys.size() >= 2) {
        const QString& a = keys[0];
        const QString& b = keys[1];
        pieces << a + b + a << b + a + b << a + b << b + a;
    }
    for (const QString& key : keys)
        pieces.append(key.repeated(2));
    return pieces.join(QLatin1Char(' '));
}

Lesson makeLesson(const LessonSpec& spec, Segmenter segmenter)
{
    Lesson lesson;
    lesson.title = spec.title;
    lesson.type = spec.type;
    lesson.timeLimitSeconds = spec.timeLimitSeconds;
    // A limit given in the spec wins, even for a speed lesson.
    if (!lesson.timeLimitSeconds && spec.type == LessonType::speed)
        lesson.timeLimitSeconds = 60;
    lesson.newKeys = spec.newKeys;
    lesson.targetWpm = spec.targetWpm;
    for (qsizetype k = 0; k < spec.texts.size(); ++k) {
        Exercise exercise;
        exercise.id = spec.id + QStringLiteral("-e") + QString::number(k + 1);
        if (k < spec.titles.size())
            exercise.title = spec.titles[k];
        exercise.text = spec.texts[k];
        if (segmenter)
            exercise.segments = segmenter(exercise.text);
        lesson.exercises.append(std::move(exercise));
    }
    return lesson;
}

} // namespace tavora::typing
