#pragma once

#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <vector>

#include "model/daily_play.h"
#include "model/game_feedback.h"
#include "shell/game_context.h"
#include "src/core/clock.h"
#include "src/core/preferences.h"
#include "src/features/focus/ambient_audio_controller.h"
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

// Lists the loops it is asked to start, without any audio; `alive` holds the players that
// exist.
class ListingAmbientPlayer final : public focus::AmbientPlayer {
public:
    ListingAmbientPlayer(QStringList& started, std::vector<ListingAmbientPlayer*>& alive)
        : m_started(started), m_alive(alive)
    {
        m_alive.push_back(this);
    }
    ~ListingAmbientPlayer() override { std::erase(m_alive, this); }
    void start(const QString& source) override
    {
        m_started.append(source);
        looping = true;
    }
    void stop() override { looping = false; }

    bool looping = false;

private:
    QStringList& m_started;
    std::vector<ListingAmbientPlayer*>& m_alive;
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
    QStringList loops;
    std::vector<ListingAmbientPlayer*> loopPlayers;
    focus::AmbientAudioController ambient{
        [this] { return std::make_unique<ListingAmbientPlayer>(loops, loopPlayers); }};
    QWidget window;
    SnackBarHost* snacks = nullptr;
    int closes = 0;
};

} // namespace tavora::games
