/*
 * Plays one audio clip and paints its state. A left click reaches toggle(), which creates the
 * player on first use and pauses, resumes or loads the clip. The player's signals then write the
 * position, the duration and the playing flag and ask for a repaint, and paintEvent draws purely
 * from those fields without querying the player. setPlayerSource stands apart from the tile and
 * works with any QMediaPlayer.
 */
#include "audio_attachment_tile.h"

#include <QAudioOutput>
#include <QBuffer>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "cards_look.h"
#include "src/core/log.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/theme.h"
#include "waveform.h"

namespace tavora::cards {

// Only sets the source; the caller starts playback. True does not mean the clip can be decoded:
// such failures arrive later through the player's errorOccurred signal.
bool setPlayerSource(QMediaPlayer& player, const MediaSource& source)
{
    switch (source.kind) {
    case MediaSource::Kind::none:
        return false;
    case MediaSource::Kind::bytes: {
        // The player does not take ownership of a source device. As its child, the buffer stays
        // alive while the player reads from it.
        auto* buffer = new QBuffer(&player);
        buffer->setData(source.bytes);
        buffer->open(QIODevice::ReadOnly);
        player.setSourceDevice(buffer);
        return true;
    }
    case MediaSource::Kind::localFile:
        player.setSource(QUrl::fromLocalFile(source.file));
        return true;
    case MediaSource::Kind::url:
        player.setSource(source.url);
        return true;
    }
    return false;
}

AudioAttachmentTile::AudioAttachmentTile(MediaSource source, const QString& path, bool isDark,
                                         QWidget* parent)
    : QWidget(parent), m_source(std::move(source)), m_bars(waveform::barsFor(path)), m_dark(isDark)
{
    setCursor(Qt::PointingHandCursor);
    // The box is 70 high and the 12 below it are an empty gap, which paintEvent subtracts again;
    // change both together.
    setFixedHeight(70 + 12);
    setMinimumWidth(200);
}

QString AudioAttachmentTile::timeText() const
{
    return waveform::timeText(m_position, m_duration, m_playing);
}

// Does nothing once a player exists, so a tile that is never clicked creates no audio objects and
// the signals are connected just once.
void AudioAttachmentTile::ensurePlayer()
{
    if (m_player)
        return;
    m_player = new QMediaPlayer(this);
    m_output = new QAudioOutput(this);
    m_player->setAudioOutput(m_output);
    connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
        m_duration = ms;
        update();
    });
    connect(m_player, &QMediaPlayer::positionChanged, this, [this](qint64 ms) {
        m_position = ms;
        update();
    });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::EndOfMedia) {
            m_playing = false;
            // Position 0 empties the waveform and also makes the next toggle() take the loading
            // branch instead of resuming.
            m_position = 0;
            update();
        }
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& message) {
                logLine(LogKind::Failure, QStringLiteral("Audio play failed: ") + message);
                m_playing = false;
                update();
            });
}

void AudioAttachmentTile::toggle()
{
    ensurePlayer();
    if (m_playing) {
        m_player->pause();
        m_playing = false;
    } else if (m_loaded && m_position > 0 && m_position < m_duration) {
        // Resumes only in mid-clip: 4000 of 10000 ms continues from there, while position 0 or
        // 10000 falls through to a fresh load.
        m_player->play();
        m_playing = true;
    } else {
        m_player->stop();
        if (!setPlayerSource(*m_player, m_source)) {
            logLine(LogKind::Failure, QStringLiteral("Audio play failed: no playable source"));
            m_playing = false;
            update();
            return;
        }
        m_loaded = true;
        m_player->play();
        m_playing = true;
    }
    update();
}

void AudioAttachmentTile::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is dragged off the tile before release does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        toggle();
}

void AudioAttachmentTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor foreground = m_dark ? QColor(Qt::white) : QColor::fromRgba(kCardsInk);
    const QColor accent = Theme::of(this).palette.primary;
    // The half-pixel inset centres the 1-pixel outline on whole pixels, which keeps it sharp.
    const QRectF boxRect = QRectF(0, 0, width(), height() - 12).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(m_dark ? QColor(255, 255, 255, 31) : QColor::fromRgba(kAudioTileEdge), 1));
    p.setBrush(m_dark ? QColor(255, 255, 255, 13) : QColor::fromRgba(kAudioTileFill));
    p.drawRoundedRect(boxRect, 16, 16);

    const QRectF circle(14, boxRect.center().y() - 23, 46, 46);
    p.setPen(Qt::NoPen);
    p.setBrush(foreground);
    p.drawEllipse(circle);
    p.setFont(iconFont(26));
    p.setPen(m_dark ? QColor::fromRgba(kAudioTileDarkInk) : QColor(Qt::white));
    p.drawText(circle, Qt::AlignCenter, iconText(m_playing ? u"pause" : u"play_arrow"));

    QFont timeFont = font();
    timeFont.setPixelSize(12);
    timeFont.setWeight(QFont::DemiBold);
    const QString time = timeText();
    const int timeWidth = QFontMetrics(timeFont).horizontalAdvance(time);
    const double stripLeft = circle.right() + 14;
    // The bars fill what the button and the time leave over. At width 400 with a time 60 wide, the
    // strip starts at 14 + 46 + 14 = 74 and is 400 - 14 - 60 - 14 - 74 = 238 wide; a very narrow
    // tile gives 0, not a negative width.
    const double stripWidth = std::max(0.0, width() - 14 - timeWidth - 14 - stripLeft);
    const int count = waveform::barCount(stripWidth);
    const double progress = waveform::progress(m_position, m_duration);
    // The last 3-pixel bar ends flush with the strip: 48 bars in 238 pixels stand 235 / 47 = 5
    // apart. A single bar would divide by zero, hence the test.
    const double step = count > 1 ? (stripWidth - 3) / (count - 1) : 0;
    for (int i = 0; i < count; ++i) {
        // A bar value of 0.5 gives a height of 21. barCount must not return more than m_bars
        // holds, because the index is not checked here.
        const double h = 6 + 30 * m_bars[i];
        QColor color = waveform::isHighlighted(i, count, progress) ? accent : foreground;
        if (!waveform::isHighlighted(i, count, progress))
            color.setAlphaF(m_playing ? 0.38f : 0.28f);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(stripLeft + i * step, boxRect.center().y() - h / 2, 3, h), 2, 2);
    }
    QColor timeColor = foreground;
    timeColor.setAlphaF(0.6f);
    p.setPen(timeColor);
    p.setFont(timeFont);
    p.drawText(QRectF(width() - 14 - timeWidth, boxRect.top(), timeWidth, boxRect.height()),
               Qt::AlignVCenter | Qt::AlignRight, time);
}

} // namespace tavora::cards
