/*
 * Plays sounds through one QSoundEffect that is created on the first play and then reused, with
 * paths turned into the URLs it expects.
 */
#include "src/shared/services/qt_sound_effect_player.h"

#include <QSoundEffect>

namespace tavora {

// Both are defined here because the header only forward-declares QSoundEffect, and destroying the
// unique_ptr needs the complete type.
QtSoundEffectPlayer::QtSoundEffectPlayer() = default;
QtSoundEffectPlayer::~QtSoundEffectPlayer() = default;

void QtSoundEffectPlayer::stop()
{
    if (m_effect)
        m_effect->stop();
}

void QtSoundEffectPlayer::play(const QString& path)
{
    if (!m_effect)
        m_effect = std::make_unique<QSoundEffect>();
    m_effect->stop();
    const QUrl source = sourceFor(path);
    // The same source is already set, so it replays without being loaded again.
    if (m_effect->source() == source)
        m_effect->play();
    else {
        // A new source loads in the background; it plays once loaded.
        m_effect->setSource(source);
        m_effect->play();
    }
}

bool QtSoundEffectPlayer::isLoaded() const
{
    return m_effect && m_effect->status() == QSoundEffect::Ready;
}

QUrl QtSoundEffectPlayer::sourceFor(const QString& path)
{
    if (path.startsWith(QLatin1String(":/")))
        return QUrl(QStringLiteral("qrc") + path);
    return QUrl::fromLocalFile(path);
}

} // namespace tavora
