#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <qcoro/qcorotask.h>

#include "src/shared/widgets/dialogs.h"
#include "typing_observer.h"

class QPushButton;

namespace tavora {
class PageStack;
}

namespace tavora::typing {

// How the typing trainer is opened.
struct TypingPracticeOptions {
    // Told of each finished exercise.
    std::function<void(TypingSessionResult)> onSession;
    // Every lesson open at once; else they unlock in sequence.
    bool unlockAll = false;
};
// Makes the trainer's entry page for `navigator`.
using TypingPracticeFactory =
    std::function<QWidget*(TypingPracticeOptions options, PageStack* navigator)>;
// The trainer's entry page for `navigator`, booted from the navigator's engine; "Back" pops it.
QWidget* makeTypingPracticePage(TypingPracticeOptions options, PageStack* navigator);

// The suggestion to train typing, quoting the observed speed. "Not now" just closes it;
// "Start training" closes it with true, and maybeShow then opens the trainer.
class TypingNudgeDialog final : public DialogCard {
    Q_OBJECT
public:
    static constexpr auto kTitle = "You could be studying twice as fast";

    TypingNudgeDialog(QWidget* anchor, double observedWpm);

    double observedWpm() const { return m_observedWpm; }
    QPushButton* notNowButton() const { return m_notNow; }
    QPushButton* startButton() const { return m_start; }

    // The dialog's text for a speed, rounded to a whole number (halves away from zero).
    static QString message(double observedWpm);

    // Shows the nudge over `context` when it is due, at most once per run and once for good
    // per user; completes when the dialog has closed, or at once when nothing is shown.
    // "Start training" pushes the trainer on the navigator that holds `context`.
    static QCoro::Task<> maybeShow(QWidget* context, TypingObserver& observer,
                                   TypingPracticeFactory practice = makeTypingPracticePage);

    // What a page does when the user has typed an answer: counts it, then after the next
    // frame offers the nudge. Neither is waited for.
    static void afterTypedAnswer(QWidget* page, TypingObserver& observer, int characters,
                                 std::chrono::microseconds elapsed);

private:
    double m_observedWpm;
    QPushButton* m_notNow;
    QPushButton* m_start;
};

} // namespace tavora::typing
