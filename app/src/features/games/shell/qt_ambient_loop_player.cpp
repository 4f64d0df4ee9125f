/*
 * Loops one compiled-in sound through an effect object that the first play creates and later plays
 * reuse.
 */
#include "qt_ambient_loop_player.h"

#include <QSoundEffect>
#include <QUrl>

namespace tavora::games {

QtAmbientLoopPlayer::QtAmbientLoopPlayer() = default;
// Defined here because the unique_ptr's deleter needs the full QSoundEffect type.
QtAmbientLoopPlayer::~QtAmbientLoopPlayer() = default;

void QtAmbientLoopPlayer::playLooped(const QString& path)
{
    if (!m_effect)
        m_effect = std::make_unique<QSoundEffect>();
    m_effect->setLoopCount(QSoundEffect::Infinite);
    m_effect->setVolume(0.6f);
    m_effect->setSource(QUrl(QStringLiteral("qrc") + path));
    m_effect->play();
}

void QtAmbientLoopPlayer::stop()
{
    if (m_effect)
        m_effect->stop();
}

} // namespace tavora::games
