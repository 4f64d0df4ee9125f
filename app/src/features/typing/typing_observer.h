#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/async.h"

namespace tavora {
class BackendClient;
class Clock;
class Preferences;
} // namespace tavora

namespace tavora::typing {

// What the typing trainer reports of one finished exercise.
struct TypingSessionResult {
    double wpm = 0; // the exercise's speed in words per minute
};

// The user's typing speed as the App sees it: the mean speed of every answer typed in the
// learning modes, the best trainer speed, and whether the trainer has been suggested. Kept
// in the preferences and, signed in, in the user's `typing_progress` row, which wins over
// the local copy at the first load of a run.
//
// One per engine, defined by the typing feature; it lives as long as its engine. Every
// operation loads the stored values once per run and never fails towards its caller.
class TypingObserver : public QObject {
    Q_OBJECT
public:
    static constexpr auto kAverageKey = "typing_observed_avg_wpm";
    static constexpr auto kCountKey = "typing_observed_count";
    static constexpr auto kBestKey = "typing_best_wpm";
    static constexpr auto kNudgeDoneKey = "typing_nudge_done_v1";
    static constexpr auto kTable = "typing_progress";

    // Shorter answers say nothing about typing speed.
    static constexpr int kMinCharacters = 5;
    static constexpr int kMinSeconds = 1;
    static constexpr int kMaxSeconds = 30;
    // The nudge needs more answers than this, all together slower than kNudgeBelowWpm.
    static constexpr int kNudgeMinCount = 2;
    static constexpr double kNudgeBelowWpm = 55;

    struct Values {
        double average = 0;
        qint64 count = 0;
        double best = 0;
        bool nudgeDone = false;

        bool operator==(const Values&) const = default;
    };

    // Without a client (or signed out) only the preferences are read and written.
    TypingObserver(Preferences& preferences, Clock& clock, BackendClient* client,
                   QObject* parent = nullptr);
    ~TypingObserver() override;

    // Words per minute of one typed answer, a word being five characters; the time counts
    // in whole seconds between 1 and 30. None for an answer shorter than five characters.
    static std::optional<double> answerSpeed(int characters, std::chrono::microseconds elapsed);
    // Whether the stored values call for the nudge.
    static bool nudgeDue(const Values& values);

    // Folds one typed answer into the average.
    QCoro::Task<> recordAnswer(int characters, std::chrono::microseconds elapsed);
    // Keeps the exercise's speed when it beats the best so far.
    QCoro::Task<> recordTypingSession(TypingSessionResult result);
    // The average speed, none before the first counted answer.
    QCoro::Task<std::optional<double>> observedWpm();
    // At most once per run, and never again once the nudge has been shown for the user.
    QCoro::Task<bool> shouldShowNudge();
    QCoro::Task<> markNudgeShown();

    // The values as the last load or change left them (tests, diagnostics).
    const Values& values() const { return m_values; }
    bool isLoaded() const { return m_loaded; }
    bool markedInThisRun() const { return m_markedInRun; }

signals:
    // After every change of the values (a load included).
    void changed();
    // A write of the values has ended: the preferences and, signed in, the backend row,
    // whether or not the backend took it.
    void stored();

private:
    QCoro::Task<> _ensureLoaded();
    QCoro::Task<> _runLoad(Completer<bool> done);
    QCoro::Task<> _load();
    // True when a row came back and was taken.
    QCoro::Task<bool> _loadFromSupabase(QString userId);
    void _readLocal();
    void _writeLocal();
    // Writes the values locally and, signed in, to the backend row; failures are ignored.
    QCoro::Task<> _push();
    void _pushInBackground();
    std::optional<QString> _userId() const;

    Preferences& m_preferences;
    Clock& m_clock;
    QPointer<BackendClient> m_client;
    Values m_values;
    bool m_loaded = false;
    bool m_markedInRun = false;
    // The load under way or done; every operation waits for it.
    std::optional<Completer<bool>> m_loading;
};

} // namespace tavora::typing
