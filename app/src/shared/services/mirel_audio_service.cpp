#include "src/shared/services/mirel_audio_service.h"

namespace tavora {

SoundEffectPlayer::~SoundEffectPlayer() = default;

MirelAudioService::MirelAudioService(std::unique_ptr<SoundEffectPlayer> player)
    : m_player(player ? std::move(player) : std::make_unique<SilentSoundEffectPlayer>())
{
}

void MirelAudioService::setTheme(const QString& themeId)
{
    m_enabled = themeId == QLatin1String(kThemeId);
    if (m_enabled)
        return;
    try {
        m_player->stop();
    } catch (...) {
        // A player that cannot stop has nothing to stop.
    }
}

void MirelAudioService::correct()
{
    playSfx(kCorrectSound);
}

void MirelAudioService::cardFlip()
{
    playSfx(kCardFlipSound);
}

QString MirelAudioService::assetPath(const QString& name)
{
    return QStringLiteral(":/lib/assets/mirel_pure/audio/") + name + QStringLiteral(".wav");
}

void MirelAudioService::playSfx(const char* name)
{
    if (!m_enabled)
        return;
    // A missing or unplayable sound is no reason to disturb the study session.
    try {
        m_player->stop();
        m_player->play(assetPath(QString::fromLatin1(name)));
    } catch (...) {
    }
}

} // namespace tavora
