/*
 * Plays one looping sound at a time and reports when it fails. The controller asks its factory for
 * a fresh player on each accepted play(), marks the sound as playing, emits changed() and only
 * then starts the player. Failures return through a queued connection with the generation number
 * of their start, which _onFailed() checks before it resets the state. _release() is the shared
 * way out for play(), stop(), a failure and destruction.
 */
#include "ambient_audio_controller.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

#include "ambient_catalogue.h"
#include "src/core/log.h"

namespace tavora::focus {

AmbientPlayer::~AmbientPlayer() = default;

namespace {

class MediaAmbientPlayer final : public AmbientPlayer {
public:
    MediaAmbientPlayer()
    {
        m_player.setAudioOutput(&m_output);
        m_output.setVolume(0.8f);
        m_player.setLoops(QMediaPlayer::Infinite);
        connect(&m_player, &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error error, const QString& text) {
                    if (error != QMediaPlayer::NoError)
                        report(text.isEmpty() ? QStringLiteral("playback error") : text);
                });
        connect(&m_player, &QMediaPlayer::mediaStatusChanged, this,
                [this](QMediaPlayer::MediaStatus status) {
                    if (status == QMediaPlayer::InvalidMedia)
                        report(QStringLiteral("invalid media"));
                });
    }
    ~MediaAmbientPlayer() override
    {
        // Disconnected first, so that nothing emitted while stopping reaches report() in an object
        // being destroyed.
        m_player.disconnect(this);
        m_player.stop();
    }

    void start(const QString& source) override
    {
        if (QMediaDevices::defaultAudioOutput().isNull()) {
            // Nothing to play into: say so after the caller has shown the sound as started.
            QMetaObject::invokeMethod(
                this, [this] { report(QString::fromLatin1(AmbientAudioController::kNoOutput)); },
                Qt::QueuedConnection);
            return;
        }
        m_player.setSource(QUrl(source));
        m_player.play();
    }
    void stop() override { m_player.stop(); }

private:
    void report(const QString& reason)
    {
        // One bad file can raise both errorOccurred and InvalidMedia; this latch lets only the
        // first through.
        if (m_reported)
            return;
        m_reported = true;
        emit failed(reason);
    }

    // Declared before the player that points to it, and therefore destroyed after it.
    QAudioOutput m_output;
    QMediaPlayer m_player;
    bool m_reported = false;
};

} // namespace

std::unique_ptr<AmbientPlayer> makeMediaAmbientPlayer()
{
    return std::make_unique<MediaAmbientPlayer>();
}

AmbientAudioController::AmbientAudioController(PlayerFactory factory, QObject* parent)
    : QObject(parent), m_factory(std::move(factory))
{
    if (!m_factory)
        m_factory = [] { return makeMediaAmbientPlayer(); };
}

AmbientAudioController::~AmbientAudioController()
{
    _release();
}

void AmbientAudioController::play(const QString& id)
{
    const QString source = ambientSoundSource(id);
    if (source.isEmpty())
        return;
    // The old player goes before the new one starts: never two loops at once.
    _release();
    m_player = m_factory();
    AmbientPlayer* player = m_player.get();
    // Each start has its own number: a failure reported late for an earlier player (whose
    // address a new one may even share) changes nothing.
    const quint64 generation = ++m_generation;
    connect(
        player, &AmbientPlayer::failed, this,
        [this, generation](const QString& reason) { _onFailed(generation, reason); },
        Qt::QueuedConnection);
    m_playing = true;
    m_currentTrack = id;
    emit changed();
    // A slot on changed() may itself call stop() or play(), which destroys this player; the
    // pointer is therefore compared before it is used.
    if (m_player.get() == player)
        player->start(source);
}

void AmbientAudioController::stop()
{
    _release();
    m_playing = false;
    m_currentTrack.clear();
    emit changed();
}

void AmbientAudioController::_release()
{
    if (!m_player)
        return;
    // A failure already queued by the old player now carries an outdated number, so _onFailed()
    // drops it.
    ++m_generation;
    // Moved out before stopping, so m_player is already empty if stop() leads back into the
    // controller.
    std::unique_ptr<AmbientPlayer> old = std::move(m_player);
    old->disconnect(this);
    old->stop();
}

void AmbientAudioController::_onFailed(quint64 generation, const QString& reason)
{
    if (generation != m_generation || !m_player)
        return;
    logTagged(u"Focus",
              QStringLiteral("ambient sound %1 could not play: %2").arg(m_currentTrack, reason));
    // Copied before the state is cleared, because playFailed still needs the id after changed()
    // has gone out.
    const QString track = m_currentTrack;
    _release();
    m_playing = false;
    m_currentTrack.clear();
    emit changed();
    emit playFailed(track, reason);
}

QString AmbientAudioController::failureMessage(const QString& reason)
{
    // The reason text doubles as a key: a player must report kNoOutput word for word to get this
    // message.
    if (reason == QLatin1String(kNoOutput))
        return QStringLiteral("No sound can play: this computer has no audio output.");
    return QStringLiteral("This sound could not play.");
}

} // namespace tavora::focus
