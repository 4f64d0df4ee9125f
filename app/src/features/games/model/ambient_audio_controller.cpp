/*
 * Holds at most one loop player and replaces it on each accepted choice. play() checks the id
 * against trackIds(), drops the old player, records the choice, emits changed() and then starts
 * the file that assetPath() names; stop() takes all of that back. m_playing and m_track are both
 * set before the signal goes out, so a slot reads a matching pair.
 */
#include "ambient_audio_controller.h"

#include <exception>

namespace tavora::games {

AmbientLoopPlayer::~AmbientLoopPlayer() = default;

AmbientAudioController::AmbientAudioController(PlayerFactory players, QObject* parent)
    : QObject(parent), m_factory(std::move(players))
{
}

AmbientAudioController::~AmbientAudioController()
{
    if (m_player)
        m_player->stop();
}

void AmbientAudioController::play(const QString& id)
{
    // An unknown id returns before anything is touched, so the current track plays on.
    if (!trackIds().contains(id))
        return;
    // The old player is stopped and freed before the factory runs. Choosing the current track
    // again takes the same path and starts it from a new player.
    if (m_player) {
        m_player->stop();
        m_player.reset();
    }
    if (m_factory)
        m_player = m_factory();
    m_playing = true;
    m_track = id;
    emit changed();
    // Tested after the signal because a slot may have called stop() and freed the player. A
    // missing factory or a null result ends here too.
    if (!m_player)
        return;
    try {
        m_player->playLooped(assetPath(id));
    } catch (const std::exception&) {
        // A track that cannot start is silent; the choice stays so it can be stopped.
    }
}

void AmbientAudioController::stop()
{
    if (m_player) {
        m_player->stop();
        m_player.reset();
    }
    // With no track current there is nothing to announce, so a repeated stop() emits nothing.
    if (!m_playing && m_track.isEmpty())
        return;
    m_playing = false;
    m_track.clear();
    emit changed();
}

QStringList AmbientAudioController::trackIds()
{
    return {QStringLiteral("mirel_library"),     QStringLiteral("mirel_chamber"),
            QStringLiteral("alpha_waves"),       QStringLiteral("babbling_brook"),
            QStringLiteral("brown_noise"),       QStringLiteral("calming_rain"),
            QStringLiteral("cicadas"),           QStringLiteral("cinematic"),
            QStringLiteral("fireplace"),         QStringLiteral("forest_birds"),
            QStringLiteral("forest_wind_birds"), QStringLiteral("frogs_at_night"),
            QStringLiteral("gamma_waves_rain"),  QStringLiteral("grey_noise"),
            QStringLiteral("lofi_rain"),         QStringLiteral("mystery_sound"),
            QStringLiteral("ocean_waves"),       QStringLiteral("pink_noise"),
            QStringLiteral("rain_and_birds"),    QStringLiteral("river"),
            QStringLiteral("thunder"),           QStringLiteral("thunder_rain"),
            QStringLiteral("train_journey"),     QStringLiteral("water_runoff"),
            QStringLiteral("white_noise"),       QStringLiteral("wind")};
}

QString AmbientAudioController::labelFor(const QString& id)
{
    // SkipEmptyParts leaves no empty word, so word[0] exists: "a__b" gives "A B".
    QStringList words = id.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    for (QString& word : words)
        word[0] = word[0].toUpper();
    return words.join(QLatin1Char(' '));
}

QString AmbientAudioController::assetPath(const QString& id)
{
    return QStringLiteral(":/lib/assets/ambient_sounds/audio/") + id + QStringLiteral(".wav");
}

} // namespace tavora::games
