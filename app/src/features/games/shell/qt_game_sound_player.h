#pragma once

#include <memory>

#include "model/game_feedback.h"

class QSoundEffect;

namespace tavora::games {

// The desktop's effect player: Qt Multimedia's low-latency player, made on its first play so
// that a window that never plays a game never opens the audio device. Without an audio output
// it plays nothing.
class QtGameSoundPlayer final : public GameSoundPlayer {
public:
    QtGameSoundPlayer();
    ~QtGameSoundPlayer() override;

    void stop() override;
    void setVolume(double volume) override;
    void play(const QString& path) override;

private:
    std::unique_ptr<QSoundEffect> m_effect;
    double m_volume = 1.0;
};

} // namespace tavora::games
