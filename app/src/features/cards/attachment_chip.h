#pragma once

#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

#include "attachment_viewer.h"

class QMediaPlayer;
class QAudioOutput;

namespace tavora::cards {

// An 80 × 80 thumbnail of a draft's attachment: pictures open a preview, audio plays, and
// the corner badge removes it.
class AttachmentChip : public QWidget {
    Q_OBJECT
public:
    AttachmentChip(const CardAttachment& attachment, const CardMedia& media,
                   std::function<void()> onRemove, QWidget* parent = nullptr);

    bool isPlaying() const { return m_playing; }
    void activate();
    void remove();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void togglePlay();
    QCoro::Task<> showImagePreview();
    bool isVisual() const;

    CardAttachment m_attachment;
    CardMedia m_media;
    std::function<void()> m_onRemove;
    QWidget* m_badge = nullptr;
    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_output = nullptr;
    bool m_playing = false;
};

} // namespace tavora::cards
