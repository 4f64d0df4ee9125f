#pragma once

#include <QString>
#include <QUrl>
#include <memory>

#include "src/shared/services/mirel_audio_service.h"

class QSoundEffect;

namespace tavora {

// The desktop's player: Qt Multimedia's low-latency effect player on the App's WAV resources.
// The effect object is made on the first play, so that an engine whose design never asks for
// sounds never opens the audio device.
class QtSoundEffectPlayer final : public SoundEffectPlayer {
public:
    QtSoundEffectPlayer();
    ~QtSoundEffectPlayer() override;

    void stop() override;
    void play(const QString& path) override;

    // Whether the last source has been read and can be heard.
    bool isLoaded() const;

    // ":/x.wav" is "qrc:/x.wav"; a file path becomes a file address.
    static QUrl sourceFor(const QString& path);

private:
    std::unique_ptr<QSoundEffect> m_effect;
};

} // namespace tavora
