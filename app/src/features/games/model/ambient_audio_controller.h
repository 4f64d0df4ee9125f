#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace tavora::games {

// Loops one sound until stopped.
class AmbientLoopPlayer {
public:
    virtual ~AmbientLoopPlayer();
    // May throw; the controller logs nothing and stays on the track (the sheet shows it).
    virtual void playLooped(const QString& path) = 0;
    virtual void stop() = 0;
};

// The one looping background sound of a window, chosen from the games' title bar. A track
// keeps playing when a game is left.
class AmbientAudioController : public QObject {
    Q_OBJECT
public:
    using PlayerFactory = std::function<std::unique_ptr<AmbientLoopPlayer>()>;

    // Without a factory nothing is heard, but the current track is still kept.
    explicit AmbientAudioController(PlayerFactory players = {}, QObject* parent = nullptr);
    ~AmbientAudioController() override;

    bool isPlaying() const { return m_playing; }
    // Empty when no track is current.
    const QString& currentTrack() const { return m_track; }

    // Stops the current track and loops `id`, made afresh. An unknown id is refused.
    void play(const QString& id);
    void stop();

    // The 26 sounds, in the sheet's order.
    static QStringList trackIds();
    // "forest_wind_birds" gives "Forest Wind Birds".
    static QString labelFor(const QString& id);
    // ":/lib/assets/ambient_sounds/audio/<id>.wav"
    static QString assetPath(const QString& id);

signals:
    void changed();

private:
    PlayerFactory m_factory;
    std::unique_ptr<AmbientLoopPlayer> m_player;
    bool m_playing = false;
    QString m_track;
};

} // namespace tavora::games
