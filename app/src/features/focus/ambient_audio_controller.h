#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace tavora::focus {

// One looping sound as the platform plays it. It reports a failure at most once, either at
// once from start() or later (a file that cannot be decoded, no audio device).
class AmbientPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AmbientPlayer() override;

    // Starts looping `source` without end.
    virtual void start(const QString& source) = 0;
    virtual void stop() = 0;

signals:
    void failed(const QString& reason);
};

// Qt Multimedia's player, mixed with the other sounds of the desktop.
std::unique_ptr<AmbientPlayer> makeMediaAmbientPlayer();

// The window's one player of ambient loops, shared by the focus page and the mind games: at
// most one sound loops at a time, starting another replaces it, and a sound that cannot play
// shows as not playing.
class AmbientAudioController : public QObject {
    Q_OBJECT
public:
    using PlayerFactory = std::function<std::unique_ptr<AmbientPlayer>()>;

    // Without a factory, Qt Multimedia plays.
    explicit AmbientAudioController(PlayerFactory factory = {}, QObject* parent = nullptr);
    ~AmbientAudioController() override;

    bool playing() const { return m_playing; }
    const QString& currentTrack() const { return m_currentTrack; }
    // For tests: the player of the looping sound, if any.
    AmbientPlayer* player() const { return m_player.get(); }

    // Replaces whatever loops by the sound of that id, from its beginning (also when it is
    // the sound already playing). An id outside the catalogue is refused: nothing changes.
    void play(const QString& id);
    void stop();

    // What the user is told when a sound chosen to play cannot: for want of an audio output,
    // or for any other reason.
    static QString failureMessage(const QString& reason);
    static constexpr auto kNoOutput = "no audio output";

signals:
    void changed();
    // A sound that was started could not play; it already shows as not playing.
    void playFailed(const QString& track, const QString& reason);

private:
    void _release();
    void _onFailed(quint64 generation, const QString& reason);

    PlayerFactory m_factory;
    std::unique_ptr<AmbientPlayer> m_player;
    bool m_playing = false;
    QString m_currentTrack;
    quint64 m_generation = 0;
};

} // namespace tavora::focus
