#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

#include "src/core/json.h"
#include "src/core/ordered_map.h"
#include "typing_engine.h"

namespace tavora {
class Preferences;
}

namespace tavora::typing {

// The best of every attempt at one exercise; each best on its own.
struct ExerciseProgress {
    int stars = 0; // 0 (never finished) to 5
    double bestWpm = 0;
    double bestAccuracy = 0;
    int attempts = 0;

    Json toJson() const;
    // Throws JsonTypeError on a member of the wrong kind.
    static ExerciseProgress fromJson(const Json& json);
    bool operator==(const ExerciseProgress&) const = default;
};

// Running totals of one course.
struct AggregateStats {
    static constexpr int kHistoryLength = 60;

    OrderedMap<QString, qint64> keyPresses; // per expected character
    OrderedMap<QString, qint64> keyErrors;  // only keys missed at least once
    qint64 totalChars = 0;
    qint64 totalErrors = 0;
    qint64 totalMillis = 0;
    qint64 exercisesCompleted = 0;
    QList<double> wpmHistory; // the last 60 exercises, oldest first, one decimal

    void addResult(const ExerciseResult& result);
    qint64 totalPresses() const;
    double overallAccuracy() const; // 0 to 1; 0 without presses
    double bestWpm() const;
    double avgWpm() const;
    std::chrono::milliseconds totalTime() const { return std::chrono::milliseconds(totalMillis); }
    std::optional<double> errorRate(const QString& key) const;

    Json toJson() const;
    static AggregateStats fromJson(const Json& json); // throws JsonTypeError
    bool operator==(const AggregateStats&) const = default;
};

// The learner's progress in the preference "typing_progress_v3": bests per exercise id (so
// courses sharing a curriculum share them) and totals per course id. Every change is saved
// at once. A stored entry that cannot be read is skipped, and the stored text is kept under
// a backup key before anything can overwrite it.
class ProgressStore : public QObject {
    Q_OBJECT
public:
    static constexpr auto kKey = "typing_progress_v3";
    static constexpr auto kBackupKey = "typing_progress_v3_backup";
    static constexpr int kBackupSlots = 9;

    explicit ProgressStore(Preferences& preferences, QObject* parent = nullptr);
    ~ProgressStore() override;

    // Folds one result in and saves; false when the preference could not be written (the
    // memory holds the result either way).
    bool record(const QString& courseId, const QString& exerciseId, const ExerciseResult& result);
    AggregateStats& aggregateFor(const QString& courseId);
    int starsForExercise(const QString& id) const;
    int starsForExercises(const QStringList& ids) const;
    bool isExerciseDone(const QString& id) const { return starsForExercise(id) > 0; }
    bool resetAll();

    const OrderedMap<QString, ExerciseProgress>& exercises() const { return m_exercises; }
    const OrderedMap<QString, AggregateStats>& aggregates() const { return m_aggregates; }
    // The JSON text as saved.
    std::string encode() const;
    // Where the unreadable text went at load; empty when everything was read.
    const QString& backupKey() const { return m_backupKey; }

signals:
    void changed();

private:
    void load();
    bool save();
    void keepBackup(const QString& text);

    Preferences& m_preferences;
    OrderedMap<QString, ExerciseProgress> m_exercises;
    OrderedMap<QString, AggregateStats> m_aggregates;
    QString m_backupKey;
};

} // namespace tavora::typing
