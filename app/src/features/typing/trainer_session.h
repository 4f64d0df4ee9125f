#pragma once

#include <QPointer>
#include <functional>
#include <memory>

#include "model/app_state.h"
#include "model/progress_store.h"
#include "model/settings_store.h"
#include "sound_service.h"
#include "typing_look.h"
#include "typing_observer.h"

namespace tavora {
class Clock;
class PageStack;
} // namespace tavora

namespace tavora::typing {

// What the host gives one opening of the trainer.
struct TrainerHooks {
    std::function<void(TypingSessionResult)> onSession; // may be empty
    bool unlockAll = false;
};

// Everything one opening of the trainer shares between its screens: booted once, owned by
// the TypingPractice view and gone with it.
struct TrainerSession {
    Clock& clock;
    ProgressStore& progress;
    SettingsStore& settings;
    AppState& state;
    SoundService& sound;
    TrainerHooks hooks;
    // The trainer's own navigator and the way out of the whole trainer.
    QPointer<PageStack> navigator;
    std::function<void()> leave;

    trainerlook::TrainerColors colors() const { return trainerlook::trainerColors(settings.darkMode()); }
    const Course& course() const { return state.courseById(settings.courseId()); }
};

} // namespace tavora::typing
