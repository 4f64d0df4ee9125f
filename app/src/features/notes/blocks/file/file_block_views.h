#pragma once

#include <QPointer>
#include <QUrl>
#include <functional>

#include "src/features/notes/canvas/simple_block_views.h"

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QSlider;
class QToolButton;

namespace tavora::notes::canvas {

// The text after the last "." of `name`, lower case; "" without a ".".
QString fileExtension(const QString& name);
bool isAudioExtension(const QString& ext);
// The icon name of a file chip by extension.
QString fileIconName(const QString& ext);
// "" below one byte, "1023 B", "1.5 KB", ... up to GB.
QString humanSize(qint64 bytes);
// "mm:ss" of the minutes within the hour and seconds within the minute.
QString playerTime(qint64 milliseconds);

enum class FileOpenCheck { allowed, notFound, outsideDataFolder, refused };

// Whether `path` may be handed to the desktop: only an existing regular file inside
// `dataFolder` (after links are resolved) that is neither executable nor a script or launcher.
FileOpenCheck checkFileToOpen(const QString& path, const QString& dataFolder);

// Where file and audio blocks take their services; tests replace the desktop opener.
struct FileBlockServices {
    QString dataFolder;
    std::function<bool(const QUrl&)> openUrl; // empty: the desktop's default application
};

// A chip with the file's icon, name and size that opens the file; audio files get a player.
class FileBlockView : public SimpleBlockView {
    Q_OBJECT
public:
    FileBlockView(FileContent* content, Inputs inputs, FileBlockServices services,
                  QWidget* parent = nullptr);

    QString iconName() const { return m_iconName; }
    QString dataFolder() const { return m_services.dataFolder; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* sizeLabel() const { return m_size; }
    QWidget* chip() const { return m_chip; }
    void open();
    void syncFromContent() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    FileContent* m_content;
    FileBlockServices m_services;
    QString m_iconName;
    QWidget* m_chip = nullptr;
    QLabel* m_icon = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_size = nullptr;
};

// A small player: play/pause, a seek slider, elapsed and total time. Each bar owns its
// player, which stops when the bar goes away.
class AudioPlayerBar : public SimpleBlockView {
    Q_OBJECT
public:
    enum class PlayerState { stopped, playing, paused };

    AudioPlayerBar(FileContent* content, Inputs inputs, QWidget* parent = nullptr);
    ~AudioPlayerBar() override;

    // A web address for "http…" and "blob…" paths, else a local file.
    static QUrl sourceFor(const QString& path);

    void toggle();
    PlayerState playerState() const { return m_state; }
    QToolButton* playButton() const { return m_play; }
    QSlider* slider() const { return m_slider; }
    QLabel* positionLabel() const { return m_positionLabel; }
    QLabel* durationLabel() const { return m_durationLabel; }
    QMediaPlayer* player() const { return m_player; } // none before the first play
    void syncFromContent() override;

    // What the player reports; public so that the bar can be driven without a sound device.
    void applyState(PlayerState state);
    void applyPosition(qint64 milliseconds);
    void applyDuration(qint64 milliseconds);
    void applyCompleted();
    void applyError();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshControls();
    QMediaPlayer* ensurePlayer();

    FileContent* m_content;
    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_output = nullptr;
    PlayerState m_state = PlayerState::stopped;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    bool m_settingSlider = false;
    QToolButton* m_play = nullptr;
    QLabel* m_name = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_positionLabel = nullptr;
    QLabel* m_durationLabel = nullptr;
};

// Shows a message at the bottom of the window, when the window has a snack bar host.
void showBlockMessage(const QWidget* view, const QString& text);

} // namespace tavora::notes::canvas
