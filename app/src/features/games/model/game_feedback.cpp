/*
 * Turns game events into a haptic pulse plus a sound. Each cue method fires its pulse first and
 * then hands an asset name to play(), which takes the next slot of a rotating pool. The sound
 * switch silences play() but leaves the pulses alone. It keeps its default until load() has read
 * the stored value, so load() belongs before the first cue.
 */
#include "game_feedback.h"

#include <algorithm>
#include <exception>

#include "src/core/preferences.h"

namespace tavora::games {

Haptics::~Haptics() = default;
GameSoundPlayer::~GameSoundPlayer() = default;

std::optional<QString> comboLabelFor(int count)
{
    switch (count) {
    case 2:
        return QStringLiteral("NICE!");
    case 3:
        return QStringLiteral("3 IN A ROW!");
    case 4:
        return QStringLiteral("ON FIRE!");
    default:
        break;
    }
    // Counts below 2, negatives included, pass the switch and this test and get no label.
    if (count >= 5)
        return QStringLiteral("COMBO ×%1").arg(count);
    return std::nullopt;
}

// Null haptics are replaced by the no-op kind, so the cues can use m_haptics without a check.
GameFeedback::GameFeedback(Preferences& preferences, std::unique_ptr<Haptics> haptics,
                           PlayerFactory players)
    : m_preferences(preferences),
      m_haptics(haptics ? std::move(haptics) : std::make_unique<NoHaptics>())
{
    if (players)
        for (int i = 0; i < kPoolSize; ++i)
            m_players[std::size_t(i)] = players(i);
}

GameFeedback::~GameFeedback() = default;

void GameFeedback::load()
{
    if (m_loaded)
        return;
    // Set before the read, so a missing key also counts as loaded and is not looked up again.
    m_loaded = true;
    if (const std::optional<bool> enabled = m_preferences.getBool(QString::fromLatin1(kEnabledKey)))
        m_enabled = *enabled;
}

QString GameFeedback::assetPath(const QString& name)
{
    return QStringLiteral(":/lib/assets/mindgames/sfx/") + name + QStringLiteral(".wav");
}

GameSoundPlayer* GameFeedback::player(int index) const
{
    if (index < 0 || index >= kPoolSize)
        return nullptr;
    return m_players[std::size_t(index)].get();
}

void GameFeedback::play(const char* name, double volume)
{
    if (!m_enabled)
        return;
    GameSoundPlayer* player = m_players[std::size_t(m_next)].get();
    // The turn moves on even when the slot is empty, as without a factory or after dispose();
    // while sounds are off it stands still.
    m_next = (m_next + 1) % kPoolSize;
    if (!player)
        return;
    try {
        player->stop();
        player->setVolume(volume);
        player->play(assetPath(QString::fromLatin1(name)));
    } catch (const std::exception&) {
        // A sound that cannot play leaves the game silent, never stopped.
    }
}

void GameFeedback::tap()
{
    m_haptics->fire(Haptics::Pulse::selectionClick);
    play("mg_tap", 0.5);
}

void GameFeedback::place()
{
    m_haptics->fire(Haptics::Pulse::selectionClick);
    play("mg_place", 0.85);
}

void GameFeedback::correct()
{
    m_haptics->fire(Haptics::Pulse::lightImpact);
    play("mg_correct");
}

void GameFeedback::wrong()
{
    m_haptics->fire(Haptics::Pulse::heavyImpact);
    play("mg_wrong");
}

void GameFeedback::win()
{
    m_haptics->fire(Haptics::Pulse::mediumImpact);
    play("mg_win");
}

void GameFeedback::combo(int count)
{
    m_haptics->fire(Haptics::Pulse::mediumImpact);
    play("mg_combo", comboVolume(count));
}

double GameFeedback::comboVolume(int count)
{
    // A count of 3 gives 0.9, 4 reaches the ceiling of 1.0, and negative counts stay at 0.6.
    return std::clamp(0.6 + 0.1 * count, 0.6, 1.0);
}

void GameFeedback::dispose()
{
    for (auto& player : m_players) {
        if (player)
            player->stop();
        player.reset();
    }
}

} // namespace tavora::games
