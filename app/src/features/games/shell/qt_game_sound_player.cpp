#include "qt_game_sound_player.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace tavora::games {

QtGameSoundPlayer::QtGameSoundPlayer() = default;
QtGameSoundPlayer::~QtGameSoundPlayer() = default;

void QtGameSoundPlayer::stop()
{
    if (m_effect)
        m_effect->stop();
}

void QtGameSoundPlayer::setVolume(double volume)
{
    m_volume = volume;
    if (m_effect)
        m_effect->setVolume(float(volume));
}

void QtGameSoundPlayer::play(const QString& path)
{
    // Without an output an effect has nowhere to play, and Qt would log that for each one.
    if (QMediaDevices::defaultAudioOutput().isNull())
        return;
    if (!m_effect)
        m_effect = std::make_unique<QSoundEffect>();
    m_effect->setVolume(float(m_volume));
    const QUrl source(QStringLiteral("qrc") + path);
    if (m_effect->source() != source)
        m_effect->setSource(source); // loads in the background, plays once loaded
    m_effect->play();
}

} // namespace tavora::games
