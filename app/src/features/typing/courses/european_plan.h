#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "../model/content_generator.h"
#include "../model/typing_content.h"

namespace tavora::typing {

// What sets one member of the European plan apart: its exercise titles, anchors and targets.
struct EuroMember {
    QString code; // "fr", the lesson ids' prefix
    int seed = 0;
    QStringList newKeyTitles;    // warm-up, groups, with anchors
    QStringList pairTitles;      // stretch, groups, mix
    QStringList accentTitles;    // key, words
    QStringList digitTitles;     // keys, mix
    QStringList deadKeyTitles;   // dead key + vowel, words
    QStringList homeAnchors;     // the mix of the pair lessons
    QStringList accentFollowers; // the keys written before c at the end of an accent pattern
    int accentTarget = 14;
    int digitPairTarget = 18;
    int numbersTarget = 20;
    int digitSpeedTarget = 22;
    int digitTestTarget = 22;
};

// Lesson ids of one unit: code, "U", the unit's id number, "L" and the position.
class UnitIds {
public:
    UnitIds(QString code, int idNumber) : m_code(std::move(code)), m_unit(idNumber) {}
    QString next();

private:
    QString m_code;
    int m_unit;
    int m_position = 1;
};

// The recipes and the shared unit plans of the European curricula. Every draw goes through
// the member's one generator, in the order the lessons and exercises are built.
class EuroBuilder {
public:
    explicit EuroBuilder(EuroMember member);

    Gen& gen() { return m_gen; }
    const EuroMember& member() const { return m_member; }
    UnitIds unit(int idNumber) const { return {m_member.code, idNumber}; }

    static Lesson lesson(const QString& id, int targetWpm, const QStringList& texts,
                         const QString& title, LessonType type, const QStringList& newKeys = {},
                         std::optional<int> timeLimitSeconds = std::nullopt,
                         const QStringList& titles = {});

    Lesson newKey(const QString& id, const QString& title, const QStringList& keys);
    Lesson pairAnchored(const QString& id, const QString& title, const QString& k1,
                        const QString& k2, const QString& leftAnchor, const QString& rightAnchor);
    Lesson pairFixed(const QString& id, const QString& title, const QStringList& keys,
                     const QString& stretch);
    Lesson accentKey(const QString& id, const QString& title, const QString& c,
                     const QStringList& words);
    // The pattern is built when none is given.
    Lesson digitPair(const QString& id, const QString& title, const QString& d1,
                     const QString& d2, const std::optional<QString>& pattern = std::nullopt);
    Lesson deadKey(const QString& id, const QString& title, const QStringList& chars,
                   const QStringList& words);

    // The home row a s d f g h j k l: pairs f j, d k, s l, a g, g h around a drill, then a
    // review, first words (fixed) and the test; titles in that order (nine).
    QList<Lesson> homeRowUnit(UnitIds ids, const QStringList& titles, const QStringList& firstWords);
    // The top row with pairs e i, r u, t y, w o and q p (right anchor given), a review, words,
    // speed and the test; titles in that order (nine).
    QList<Lesson> topRowUnit(UnitIds ids, const QStringList& titles, const QString& pAnchor,
                             const QStringList& topWords);
    // The bottom row with pairs v n, b m, c z, a lesson for x (fixed texts), a review, words,
    // speed and the test; titles in that order (eight), then the test's two exercise titles.
    QList<Lesson> bottomRowUnit(UnitIds ids, const QStringList& titles, const QStringList& xTexts,
                                const QStringList& bottomWords, const QStringList& topWords,
                                const QStringList& testTitles);
    // Five digit pairs, numbers, speed and the unit test; titles in that order (eight).
    QList<Lesson> digitsUnit(UnitIds ids, const QStringList& titles,
                             const QList<std::optional<QString>>& patterns = {});
    // Four block lessons, two speed lessons and the test; titles in that order (seven).
    QList<Lesson> frequentWordsUnit(UnitIds ids, const QStringList& titles,
                                    const QList<QStringList>& blocks, const QStringList& shortWords,
                                    const QStringList& mediumWords);
    // Five speed lessons and the final test; titles in that order (six), then the final
    // test's three exercise titles.
    QList<Lesson> speedUnit(UnitIds ids, const QStringList& titles, const QStringList& finalTitles,
                            const QList<QStringList>& blocks, const QStringList& shortWords,
                            const QStringList& mediumWords, const QStringList& accentWords);

private:
    EuroMember m_member;
    SeededRandom m_random;
    Gen m_gen;
};

} // namespace tavora::typing
