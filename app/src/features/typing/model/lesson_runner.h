#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "lesson_input.h"
#include "src/core/clock.h"
#include "typing_content.h"
#include "typing_engine.h"

namespace tavora::typing {

class ProgressStore;

// The lesson runner's behaviour without widgets: one lesson's exercises in turn, the 3-2-1
// countdown of timed lessons, the keys (which count, which arm the dead-key hint), the
// results card with retry and next, and the clock paused while the window is away.
class LessonRunner : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kCountdownStep{1};

    // `onSession` (may be empty) hears each finished exercise's speed once it is saved.
    LessonRunner(Course course, int unitIndex, int lessonIndex, OsVariant variant,
                 ProgressStore& progress, Clock& clock,
                 std::function<void(double wpm)> onSession, QObject* parent = nullptr);
    ~LessonRunner() override;

    // Opening: a timed lesson counts down first.
    void start();

    LessonInput::Outcome onKey(const KeyEvent& event);
    LessonInput::Outcome type(const QString& text);
    void armCompose();
    void retry();
    // The next exercise; after the last one the runner asks to close.
    void next();

    // The window lost or regained the keyboard: the clock stops while away. While a dialog
    // is over the lesson keys do not count either.
    void setFocused(bool focused);
    void setDialogOpen(bool open);

    const Course& course() const { return m_course; }
    const Unit& unit() const;
    const Lesson& lesson() const;
    const KeyboardLayout& shownLayout() const { return m_shown; }
    int index() const { return m_index; }
    int exerciseCount() const { return static_cast<int>(lesson().exercises.size()); }
    bool hasNext() const { return m_index + 1 < exerciseCount(); }
    TypingEngine& engine() const { return *m_engine; }
    int countdown() const { return m_countdown; }
    bool showingResults() const { return m_result.has_value(); }
    const std::optional<ExerciseResult>& result() const { return m_result; }
    // False when the finished exercise could not be saved.
    bool resultSaved() const { return m_saved; }
    bool paused() const { return !m_focused; }
    bool composeArmed() const { return m_input->composeArmed(); }
    std::optional<KeyTarget> litKey() const { return m_input->litKey(); }
    // The dead-key sequence of the next character on the course's keyboard, if it needs one.
    std::optional<ComposeSeq> pendingCompose() const;

signals:
    void changed();
    void closeRequested();

private:
    void makeEngine();
    void startCountdown();
    void countdownTick();
    void onEngineChanged();
    void completeExercise();
    void updateBlocked();

    Course m_course;
    int m_unit;
    int m_lesson;
    const KeyboardLayout& m_shown;
    ProgressStore& m_progress;
    Clock& m_clock;
    std::function<void(double)> m_onSession;
    std::unique_ptr<LessonInput> m_input;
    std::unique_ptr<TypingEngine> m_engine;
    int m_index = 0;
    int m_countdown = 0;
    std::optional<Clock::TimerId> m_countdownTimer;
    std::optional<ExerciseResult> m_result;
    bool m_saved = true;
    bool m_focused = true;
    bool m_dialogOpen = false;
};

} // namespace tavora::typing
