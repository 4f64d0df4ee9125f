#pragma once

#include <QList>
#include <QWidget>

#include "media_source.h"

class QMediaPlayer;
class QAudioOutput;
class QLabel;

namespace tavora::cards {

// Hands `source` to `player`; false when there is nothing to play.
bool setPlayerSource(QMediaPlayer& player, const MediaSource& source);

// A clip with a play button, a seeded waveform that fills with the position, and its time.
class AudioAttachmentTile : public QWidget {
    Q_OBJECT
public:
    AudioAttachmentTile(MediaSource source, const QString& path, bool isDark,
                        QWidget* parent = nullptr);

    bool isPlaying() const { return m_playing; }
    qint64 position() const { return m_position; }
    qint64 duration() const { return m_duration; }
    QString timeText() const;
    void toggle();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ensurePlayer();

    MediaSource m_source;
    QList<double> m_bars;
    bool m_dark;
    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_output = nullptr;
    bool m_playing = false;
    bool m_loaded = false;
    qint64 m_position = 0;
    qint64 m_duration = 0;
};

} // namespace tavora::cards
