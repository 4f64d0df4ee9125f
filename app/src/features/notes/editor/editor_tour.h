#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace tavora::onboarding {
class AppTutorialService;
} // namespace tavora::onboarding

namespace tavora::notes {

class NotesEditorState;

// Opens the editor's guided tour in a practice document of its own: by itself on the first
// start, and whenever the user asks. Hands the editor's reports of user actions to the tour.
//
// Only practice documents this tour made (their ids are kept in the editor settings) are
// removed, when the tour ends or a new one is made, so a note the user happened to call
// "Tutorial practice", or a practice document renamed since, is never deleted. When the tour
// ends the document that was open before it comes back.
class EditorTour : public QObject {
    Q_OBJECT
public:
    static constexpr auto kPracticeName = "Tutorial practice";
    static constexpr auto kShownKey = "appTutorialShown";
    static constexpr auto kPracticeIdsKey = "tutorialPracticeIds";
    static constexpr auto kSmallScreenText =
        "The guided tutorial needs a larger screen — open it on a tablet or computer.";
    static constexpr auto kConfirmTitle = "Start the tutorial?";
    static constexpr auto kConfirmText =
        "Your current document is saved. The tutorial opens a fresh “Tutorial practice” page "
        "so you can try everything without changing your notes.";
    static constexpr auto kConfirmLabel = "Start tutorial";
    static constexpr auto kKeyboardTipKey = "floatKbTipShown";
    static constexpr auto kKeyboardTipText =
        "Tip: keyboard covering your text? On iPad, pinch the keyboard with two fingers (or "
        "long-press the keyboard key) to make it float. On Android, open your keyboard menu and "
        "choose the floating / one-handed mode — then drag it aside.";
    static constexpr auto kKeyboardTipAction = "Got it";

    struct Hooks {
        // The screen's shorter side is below 600 logical pixels.
        std::function<bool()> smallScreen;
        // Asks kConfirmTitle; true only when the user chose to start.
        std::function<QCoro::Task<bool>()> confirm;
        std::function<void(const QString&)> snack;
        // Touch platforms get the floating-keyboard tip; a desktop never does.
        bool touchPlatform = false;
        // Shows kKeyboardTipText for 10 seconds with kKeyboardTipAction, which only
        // dismisses it.
        std::function<void()> keyboardTip;
    };

    EditorTour(NotesEditorState& state, onboarding::AppTutorialService& service, Hooks hooks,
               QObject* parent = nullptr);
    // The tour belongs to this editor: it ends when the editor goes.
    ~EditorTour() override;

    onboarding::AppTutorialService& service() const { return m_service; }

    // Saves the open document, asks first when `announce`, then opens a fresh practice
    // document, removes the earlier ones this tour made and starts the tour. Whether it
    // started.
    QCoro::Task<bool> openTutorial(bool announce = true);
    // Once per installation on a large enough screen: opens the tour without asking.
    QCoro::Task<> maybeShowFirstRunTutorial();
    // Once per installation, when the symbol palette opens on a touch platform.
    void maybeShowFloatingKeyboardTip();

private:
    // The tour ended: its practice document goes, the earlier document comes back.
    QCoro::Task<> removePractice();

    NotesEditorState& m_state;
    onboarding::AppTutorialService& m_service;
    Hooks m_hooks;
    bool m_opening = false;
    bool m_tourRunning = false;
    bool m_closing = false;
    std::optional<QString> m_practiceId;
    std::optional<QString> m_returnTo;
};

} // namespace tavora::notes
