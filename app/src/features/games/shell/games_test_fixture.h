#pragma once

#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

#include "model/ambient_audio_controller.h"
#include "model/daily_play.h"
#include "model/game_feedback.h"
#include "shell/game_context.h"
#include "src/core/clock.h"
#include "src/core/preferences.h"
#include "src/shared/widgets/snack_bar.h"

namespace tavora::games {

// Counts the effects a game plays, without any audio.
class CountingSoundPlayer final : public GameSoundPlayer {
public:
    explicit CountingSoundPlayer(QStringList& played) : m_played(played) {}
    void stop() override {}
    void setVolume(double) override {}
    void play(const QString& path) override { m_played.append(path); }

private:
    QStringList& m_played;
};

// A window with a snack bar host and the frame's services, on a fake clock; the effects
// played are listed in `sounds`.
struct GamesFixture {
    GamesFixture()
    {
        window.resize(900, 800);
        snacks = new SnackBarHost(&window, clock);
        window.show();
    }

    GameContext context()
    {
        return GameContext{.play = play,
                           .feedback = feedback,
                           .ambient = ambient,
                           .clock = clock,
                           .close = [this] { ++closes; },
                           .capture = {}};
    }

    QTemporaryDir dir;
    Preferences prefs{dir.filePath(QStringLiteral("prefs.ini"))};
    FakeClock clock{Timestamp::fromParts(2026, 12, 15, 10, 0)};
    DailyPlay play{prefs, clock};
    QStringList sounds;
    GameFeedback feedback{prefs, std::make_unique<NoHaptics>(),
                          [this](int) { return std::make_unique<CountingSoundPlayer>(sounds); }};
    AmbientAudioController ambient;
    QWidget window;
    SnackBarHost* snacks = nullptr;
    int closes = 0;
};

} // namespace tavora::games
