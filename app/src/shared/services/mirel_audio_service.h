#pragma once

#include <QString>
#include <memory>

namespace tavora {

// Plays one short sound at a time. The engine's is Qt Multimedia's (QtSoundEffectPlayer);
// tests and machines without audio can hand in the silent one.
class SoundEffectPlayer {
public:
    virtual ~SoundEffectPlayer();
    virtual void stop() = 0;
    // Plays the resource at `path` from its beginning; may throw.
    virtual void play(const QString& path) = 0;
};

class SilentSoundEffectPlayer final : public SoundEffectPlayer {
public:
    void stop() override {}
    void play(const QString&) override {}
};

// The assistant's sound effects, heard only while the "mirel_pure" design is selected. A new
// effect cuts off the one playing.
class MirelAudioService {
public:
    static constexpr auto kThemeId = "mirel_pure";
    static constexpr auto kCorrectSound = "sfx_scroll_illuminates";
    static constexpr auto kCardFlipSound = "sfx_card_turn";

    // Without a player the service is silent.
    explicit MirelAudioService(std::unique_ptr<SoundEffectPlayer> player = nullptr);

    // Effects play exactly while `themeId` is the assistant's design; any other stops the
    // one playing at once.
    void setTheme(const QString& themeId);
    bool isEnabled() const { return m_enabled; }

    // The user rated a card "Perfect".
    void correct();
    // A card was flipped.
    void cardFlip();

    // ":/lib/assets/mirel_pure/audio/<name>.wav"
    static QString assetPath(const QString& name);

private:
    void playSfx(const char* name);

    std::unique_ptr<SoundEffectPlayer> m_player;
    bool m_enabled = false;
};

} // namespace tavora
