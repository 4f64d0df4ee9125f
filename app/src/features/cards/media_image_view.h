#pragma once

#include <QImage>
#include <QWidget>

#include "media_source.h"

namespace tavora::cards {

class ImageLoader;

// An attachment's picture: a spinner while it loads, a replacement when it cannot be shown,
// otherwise the image centred, scaled down to fit and never enlarged.
class MediaImageView : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, shown, failed };

    MediaImageView(const MediaSource& source, ImageLoader* loader, QString failedText,
                   QWidget* parent = nullptr);

    State state() const { return m_state; }
    const QImage& image() const { return m_image; }
    // Cover crops to the box (chips); otherwise the image is contained.
    void setCover(bool cover)
    {
        m_cover = cover;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showBytes(const QByteArray& bytes);

    State m_state = State::loading;
    QImage m_image;
    QString m_failedText;
    bool m_cover = false;
};

} // namespace tavora::cards
