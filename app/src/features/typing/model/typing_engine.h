#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

#include "src/core/clock.h"
#include "src/core/ordered_map.h"
#include "src/core/timestamp.h"
#include "typing_content.h"

namespace tavora::typing {

struct KeyStat {
    int presses = 0;
    int misses = 0;
    bool operator==(const KeyStat&) const = default;
};

struct KeyMiss {
    QString key; // the character, the space shown as "␣"
    int misses = 0;
    bool operator==(const KeyMiss&) const = default;
};

struct ExerciseResult {
    double wpm = 0;      // never negative
    double accuracy = 1; // 0 to 1
    std::chrono::milliseconds elapsed{0};
    int totalInputChars = 0;
    int correctChars = 0;
    int errors = 0;
    int stars = 1; // 1 to 5
    QList<KeyMiss> problemKeys;
    OrderedMap<QString, KeyStat> keyStats; // in first-press order
    bool timedOut = false;
};

// One exercise typed key by key: which inputs are accepted, which segments were missed, the
// clock and the score. A wrong key is charged to the character that was expected; there is
// no deletion. The clock starts with the first keystroke; a ticker (every 250 ms on the
// given clock) ends a timed exercise and moves the on-screen clock.
class TypingEngine : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kTick{250};

    TypingEngine(Exercise exercise, int targetWpm,
                 std::optional<std::chrono::milliseconds> timeLimit, Clock& clock,
                 QObject* parent = nullptr);
    ~TypingEngine() override;

    // One keystroke's text; true when accepted. A finished engine takes nothing.
    bool handleChar(const QString& text);
    std::optional<QChar> expectedChar() const;

    std::chrono::milliseconds elapsed() const;
    std::chrono::milliseconds remaining() const;
    double wpm() const;
    double accuracy() const;
    double progress() const;

    ExerciseResult buildResult() const;
    QList<KeyMiss> problemKeys() const;
    void restart();
    void dispose();
    // Stops the clock while the learner is away (the window lost focus); resume() takes up
    // where it stopped, so the time away counts for nothing. Both are no-ops when not needed.
    void pause();
    void resume();
    bool isPaused() const { return m_pausedAt.has_value(); }

    // Stars for an accuracy (0..1) and a speed against the lesson's target; always 1 to 5.
    static int starsFor(double accuracy, double wpm, int targetWpm);

    const Exercise& exercise() const { return m_exercise; }
    int targetWpm() const { return m_targetWpm; }
    std::optional<std::chrono::milliseconds> timeLimit() const { return m_timeLimit; }
    const QList<TypeSegment>& segments() const { return m_segments; }
    const QList<bool>& missed() const { return m_missed; }
    int totalInputChars() const { return m_totalInputChars; }
    int index() const { return m_index; }
    const QString& pending() const { return m_pending; }
    int presses() const { return m_presses; }
    int errors() const { return m_errors; }
    int correctChars() const { return m_correctChars; }
    bool isFinished() const { return m_finishedAt.has_value(); }
    bool isStarted() const { return m_startedAt.has_value(); }
    CharStatus statusAt(int segment) const;

signals:
    void changed();

private:
    // The first accepted input that starts with what is typed so far, else the first one.
    const QString* activeInput() const;
    void startTicker();
    void stopTicker();
    void tick();
    void finish();

    Exercise m_exercise;
    int m_targetWpm;
    std::optional<std::chrono::milliseconds> m_timeLimit;
    Clock& m_clock;
    QList<TypeSegment> m_segments;
    QList<bool> m_missed;
    int m_totalInputChars = 0;
    int m_index = 0;
    QString m_pending;
    // Per expected character, in first-seen order.
    OrderedMap<QChar, int> m_keyMisses;
    OrderedMap<QChar, int> m_keyPresses;
    int m_presses = 0;
    int m_errors = 0;
    int m_correctChars = 0;
    std::optional<Timestamp> m_startedAt;
    std::optional<Timestamp> m_finishedAt;
    std::optional<Timestamp> m_pausedAt;
    std::optional<Clock::TimerId> m_ticker;
};

} // namespace tavora::typing
