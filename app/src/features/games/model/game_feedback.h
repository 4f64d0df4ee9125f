#pragma once

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace tavora {
class Preferences;
} // namespace tavora

namespace tavora::games {

// A haptic pulse. Desktops have none: the App's is the no-op one, kept so the games say what
// they would feel like where a device can.
class Haptics {
public:
    enum class Pulse { selectionClick, lightImpact, mediumImpact, heavyImpact };
    virtual ~Haptics();
    virtual void fire(Pulse pulse) = 0;
    // False where the platform has no haptics (every desktop).
    virtual bool isSupported() const = 0;
};

class NoHaptics final : public Haptics {
public:
    void fire(Pulse) override {}
    bool isSupported() const override { return false; }
};

// One short effect at a time, at a volume; a new play cuts off the one playing.
class GameSoundPlayer {
public:
    virtual ~GameSoundPlayer();
    virtual void stop() = 0;
    virtual void setVolume(double volume) = 0;
    // May throw; the caller swallows it.
    virtual void play(const QString& path) = 0;
};

// "NICE!", "3 IN A ROW!", "ON FIRE!", "COMBO ×n" from 5 on; none up to 1.
std::optional<QString> comboLabelFor(int count);

// The sound and haptic cue of every move. A pool of four players taken in turn, so up to
// four effects overlap and a fifth cuts off the oldest; the players are made once.
class GameFeedback {
public:
    using PlayerFactory = std::function<std::unique_ptr<GameSoundPlayer>(int index)>;
    static constexpr int kPoolSize = 4;
    static constexpr auto kEnabledKey = "mindgames_sfx_enabled";

    // Without a factory the players are silent.
    GameFeedback(Preferences& preferences, std::unique_ptr<Haptics> haptics,
                 PlayerFactory players = {});
    ~GameFeedback();

    // Reads the sound switch once per run; a missing key means on.
    void load();
    bool soundEnabled() const { return m_enabled; }

    void tap();
    void place();
    void correct();
    void wrong();
    void win();
    void combo(int count);
    // 0.6 + 0.1 × count, within 0.6 … 1.0.
    static double comboVolume(int count);

    // Releases the players; cues play nothing afterwards.
    void dispose();

    // ":/lib/assets/mindgames/sfx/<name>.wav"
    static QString assetPath(const QString& name);
    int nextPlayerIndex() const { return m_next; }
    GameSoundPlayer* player(int index) const;
    Haptics& haptics() const { return *m_haptics; }

private:
    void play(const char* name, double volume = 1.0);

    Preferences& m_preferences;
    std::unique_ptr<Haptics> m_haptics;
    std::array<std::unique_ptr<GameSoundPlayer>, kPoolSize> m_players;
    int m_next = 0;
    bool m_enabled = true;
    bool m_loaded = false;
};

} // namespace tavora::games
