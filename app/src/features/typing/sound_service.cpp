/*
 * Plays short sounds for the trainer from players that are created once and reused. Until init has
 * run, and again after dispose, key and error do nothing. A request that comes while its sound is
 * still loading is dropped, not queued.
 */
#include "sound_service.h"

#include <QSoundEffect>

namespace tavora::typing {

SoundService::SoundService(QUrl keySound, QUrl errorSound, QObject* parent)
    : QObject(parent), m_keySound(std::move(keySound)), m_errorSound(std::move(errorSound))
{
}

SoundService::~SoundService() = default;

QUrl SoundService::keySoundUrl()
{
    return QUrl(QStringLiteral("qrc:/lib/assets/typing/sounds/key.wav"));
}

QUrl SoundService::errorSoundUrl()
{
    return QUrl(QStringLiteral("qrc:/lib/assets/typing/sounds/error.wav"));
}

void SoundService::init()
{
    // A second call keeps the existing players. An empty key URL leaves the whole service without
    // players, the error tone included.
    if (!m_keyPlayers.isEmpty() || m_keySound.isEmpty())
        return;
    for (int i = 0; i < kKeyPlayers; ++i) {
        auto* player = new QSoundEffect(this);
        player->setSource(m_keySound);
        player->setVolume(0.5f);
        m_keyPlayers.append(player);
    }
    m_error = new QSoundEffect(this);
    m_error->setSource(m_errorSound);
    m_error->setVolume(0.6f);
}

bool SoundService::loaded() const
{
    if (m_keyPlayers.isEmpty() || !m_error)
        return false;
    for (const QSoundEffect* player : m_keyPlayers)
        if (player->status() != QSoundEffect::Ready)
            return false;
    return m_error->status() == QSoundEffect::Ready;
}

void SoundService::key()
{
    if (!m_enabled || m_keyPlayers.isEmpty())
        return;
    QSoundEffect* player = m_keyPlayers[m_nextKey];
    // Advances even when the click is dropped; with four players index 3 wraps to 0.
    m_nextKey = (m_nextKey + 1) % static_cast<int>(m_keyPlayers.size());
    if (player->status() == QSoundEffect::Ready)
        player->play();
}

void SoundService::error()
{
    if (!m_enabled || !m_error)
        return;
    if (m_error->status() == QSoundEffect::Ready)
        m_error->play();
}

void SoundService::dispose()
{
    qDeleteAll(m_keyPlayers);
    // Emptying the list and nulling m_error lets a repeated dispose or a later init work.
    m_keyPlayers.clear();
    delete m_error;
    m_error = nullptr;
}

} // namespace tavora::typing
