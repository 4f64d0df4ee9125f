#pragma once

#include <memory>

#include "model/ambient_audio_controller.h"

class QSoundEffect;

namespace tavora::games {

// Loops a background sound with Qt Multimedia until stopped.
class QtAmbientLoopPlayer final : public AmbientLoopPlayer {
public:
    QtAmbientLoopPlayer();
    ~QtAmbientLoopPlayer() override;

    void playLooped(const QString& path) override;
    void stop() override;

private:
    std::unique_ptr<QSoundEffect> m_effect;
};

} // namespace tavora::games
