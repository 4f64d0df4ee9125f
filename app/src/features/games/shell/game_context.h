#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace tavora {
class Clock;
} // namespace tavora

namespace tavora::focus {
class AmbientAudioController;
} // namespace tavora::focus

namespace tavora::games {

class DailyPlay;
class GameFeedback;

// A word a game offers as a flashcard.
struct CaptureWord {
    QString front;
    QString back; // may be empty
    QString sourceLabel;
};
// Opens the quick-capture sheet over `anchor`; resolves with the name of the set the card
// went to, none when the sheet was closed without saving.
using CaptureOpener =
    std::function<QCoro::Task<std::optional<QString>>(QWidget* anchor, CaptureWord word)>;

// What every game page is made with: the window's progress, feedback and background sound
// (the engine's one ambient player, the focus page's), its clock, and the ways out of the page.
struct GameContext {
    DailyPlay& play;
    GameFeedback& feedback;
    focus::AmbientAudioController& ambient;
    Clock& clock;
    // Leaves the game page, back to the hub.
    std::function<void()> close;
    // The quick-capture sheet for the word games; empty where none is offered.
    CaptureOpener capture;
};

} // namespace tavora::games
