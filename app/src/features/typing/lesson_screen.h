#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "lesson_displays.h"
#include "model/desktop_dead_keys.h"
#include "model/lesson_runner.h"
#include "model/physical_keys.h"

class QCheckBox;
class QLabel;
class QScrollArea;

namespace tavora::typing {

class AccentHint;
class ExerciseView;
class HandsView;
class ResultsCard;
class StatsBar;
class TrainerAppBar;
class VirtualKeyboard;
struct TrainerSession;

// One lesson, exercise after exercise: the text, the live figures, the finger guide and the
// on-screen keyboard, the countdown of timed lessons and the results card. The desktop's
// input method is off while it has the keyboard; "Keys by position" reads each key by where
// it sits, as the course's keyboard would type it.
class LessonScreen : public QWidget {
    Q_OBJECT
public:
    LessonScreen(TrainerSession& session, const Course& course, int unitIndex, int lessonIndex,
                 QWidget* parent = nullptr);
    ~LessonScreen() override;

    LessonRunner& runner() const { return *m_runner; }
    VirtualKeyboard* keyboard() const { return m_keyboard; }
    HandsView* hands() const { return m_hands; }
    ResultsCard* resultsCard() const { return m_card; }
    StatsBar* statsBar() const { return m_stats; }
    ExerciseView* exerciseView() const { return m_text; }
    TrainerAppBar* appBar() const { return m_bar; }
    QCheckBox* physicalToggle() const { return m_physicalToggle; }
    bool physicalMode() const;
    // A key as the desktop delivers it (the tests send synthetic scan codes through here too).
    void handleKey(QKeyEvent* event);
    // Tells the desktop's input method there is nothing to compose into.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void applyColors();
    void showResultsCard();
    void hideResultsCard();
    void placeResultsCard();
    void close();
    void playOutcome(LessonInput::Outcome outcome);
    void focusChanged(QWidget* old, QWidget* now);

    TrainerSession& m_session;
    std::unique_ptr<LessonRunner> m_runner;
    std::unique_ptr<PhysicalKeys> m_physical;
    DesktopDeadKeys m_desktopDead;
    TrainerAppBar* m_bar = nullptr;
    QLabel* m_strip = nullptr;
    QLabel* m_exerciseTitle = nullptr;
    ExerciseView* m_text = nullptr;
    StatsBar* m_stats = nullptr;
    HandsView* m_hands = nullptr;
    VirtualKeyboard* m_keyboard = nullptr;
    QLabel* m_typeHint = nullptr;
    AccentHint* m_accent = nullptr;
    QCheckBox* m_physicalToggle = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_countdownVeil = nullptr;
    QWidget* m_resultsVeil = nullptr;
    QPointer<ResultsCard> m_card;
    const TypingEngine* m_shownEngine = nullptr;
    bool m_altGrDown = false;
    bool m_closing = false;
};

} // namespace tavora::typing
