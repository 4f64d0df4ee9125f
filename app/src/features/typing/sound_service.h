#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

class QSoundEffect;

namespace tavora::typing {

// The trainer's key clicks and error tone, on Qt Multimedia's low-latency effect players. Four
// click players take turns so that quick keystrokes overlap. The players are children of the
// service, which belongs to one opening of the trainer: closing it releases them. A sound that
// cannot be loaded leaves the trainer silent; playback errors are ignored. (This desktop has
// no haptics, so `enabled` governs the sounds alone.)
class SoundService : public QObject {
    Q_OBJECT
public:
    static constexpr int kKeyPlayers = 4;

    SoundService(QUrl keySound, QUrl errorSound, QObject* parent = nullptr);
    ~SoundService() override;

    // Creates the players and starts loading; never fails.
    void init();
    void key();
    void error();
    void dispose();

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool loaded() const;
    int nextKey() const { return m_nextKey; }
    int playerCount() const { return static_cast<int>(m_keyPlayers.size()) + (m_error ? 1 : 0); }

    static QUrl keySoundUrl();
    static QUrl errorSoundUrl();

private:
    QUrl m_keySound;
    QUrl m_errorSound;
    QList<QSoundEffect*> m_keyPlayers;
    QSoundEffect* m_error = nullptr;
    int m_nextKey = 0;
    bool m_enabled = true;
};

} // namespace tavora::typing
