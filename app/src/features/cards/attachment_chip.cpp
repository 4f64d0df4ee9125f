/*
 * Shows one attachment as a small square tile with a remove button. A click opens a preview for a
 * picture and starts or pauses a sound; other kinds do nothing. Images and sounds are located
 * through the media resolver, and without one an empty source is passed on. The player is made at
 * the first play, and its state signal keeps the painted glyph up to date.
 */
#include "attachment_chip.h"

#include <QAudioOutput>
#include <QBuffer>
#include <QDialog>
#include <QLabel>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "audio_attachment_tile.h"
#include "cards_look.h"
#include "media_image_view.h"
#include "media_source.h"
#include "src/core/async.h"
#include "src/shared/models/attachment_kinds.h"
#include "src/shared/widgets/dialog_answer.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::cards {

AttachmentChip::AttachmentChip(const CardAttachment& attachment, const CardMedia& media,
                               std::function<void()> onRemove, QWidget* parent)
    : QWidget(parent), m_attachment(attachment), m_media(media), m_onRemove(std::move(onRemove))
{
    setObjectName(QStringLiteral("attachmentChip"));
    // Set before the image view below takes rect() as its geometry, so that it covers the full 80
    // by 80.
    setFixedSize(80, 80);
    setCursor(Qt::PointingHandCursor);
    setToolTip(attachment.filename());
    if (isVisual()) {
        const MediaSource source =
            m_media.resolver ? m_media.resolver->chipImage(attachment) : MediaSource{};
        auto* view = new MediaImageView(source, m_media.images, QStringLiteral("⚠"), this);
        view->setCover(true);
        view->setGeometry(rect());
        // The image covers the whole chip, so clicks have to pass through it to reach
        // mouseReleaseEvent.
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Created after the image view, so it lies above it and stays clickable.
    auto* close = new IconButton(QStringLiteral("close"), QStringLiteral("Remove"), this);
    close->setObjectName(QStringLiteral("removeAttachment"));
    close->setGlyphSize(14);
    close->setGeometry(56, 2, 22, 22);
    connect(close, &QAbstractButton::clicked, this, &AttachmentChip::remove);
}

bool AttachmentChip::isVisual() const
{
    return isPictureAttachment(m_attachment.type);
}

// The chip does not take itself away: it only tells its owner. Without a callback the button does
// nothing.
void AttachmentChip::remove()
{
    if (m_onRemove)
        m_onRemove();
}

void AttachmentChip::activate()
{
    // The preview is a coroutine that lasts as long as its dialog, so it is detached and the click
    // returns at once.
    if (isVisual())
        detach(showImagePreview(), QStringLiteral("image preview"));
    else if (isSoundAttachment(m_attachment.type))
        togglePlay();
}

void AttachmentChip::mouseReleaseEvent(QMouseEvent* event)
{
    // Acts on release, and only inside the chip, so a press can be called off by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        activate();
}

void AttachmentChip::togglePlay()
{
    if (!m_player) {
        m_player = new QMediaPlayer(this);
        m_output = new QAudioOutput(this);
        m_player->setAudioOutput(m_output);
        // The flag follows the player and not the click, so the glyph also changes back when the
        // sound ends by itself.
        connect(m_player, &QMediaPlayer::playbackStateChanged, this,
                [this](QMediaPlayer::PlaybackState state) {
                    m_playing = state == QMediaPlayer::PlayingState;
                    update();
                });
    }
    if (m_player->playbackState() == QMediaPlayer::PlayingState) {
        m_player->pause();
        return;
    }
    // A paused sound goes on where it stopped; setting the source again would start it from the
    // beginning.
    if (m_player->playbackState() == QMediaPlayer::PausedState) {
        m_player->play();
        return;
    }
    // Reached only when stopped, at the first play or after the end, so the source is resolved
    // anew each time.
    const MediaSource source =
        m_media.resolver ? m_media.resolver->chipAudio(m_attachment.path) : MediaSource{};
    // Without a usable source the player stays stopped, and the next click tries again from here.
    if (!setPlayerSource(*m_player, source))
        return;
    m_player->play();
}

QCoro::Task<> AttachmentChip::showImagePreview()
{
    auto* dialog = new QDialog(dialogOwner(this));
    dialog->setWindowTitle(m_attachment.filename());
    // Sized from the window the chip is in: 1000 by 800 gives a dialog of 800 by 600.
    const QSize area = window()->size();
    dialog->resize(int(area.width() * 0.8), int(area.height() * 0.75));
    auto* layout = new QVBoxLayout(dialog);
    auto* close = new IconButton(QStringLiteral("close"), QStringLiteral("Close preview"), dialog);
    connect(close, &QAbstractButton::clicked, dialog, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    const MediaSource source =
        m_media.resolver ? m_media.resolver->chipImage(m_attachment) : MediaSource{};
    layout->addWidget(
        new MediaImageView(source, m_media.images, QStringLiteral("Image unavailable"), dialog), 1);
    // The preview reads nothing of the chip once open: a chip gone meanwhile leaves it as is.
    auto answer = dialogAccepted(dialog);
    co_await answer;
}

void AttachmentChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 12, 12);
    p.setClipPath(clip);
    p.fillRect(rect(), QColor::fromRgba(kChipFill));
    // A picture is drawn by its own child view; the rest get an icon and a name here.
    if (!isVisual()) {
        p.setFont(iconFont(24));
        p.setPen(QColor::fromRgba(kChipMutedInk));
        const AttachmentKind& kind = attachmentKind(m_attachment.type);
        p.drawText(QRect(0, 8, 80, 30), Qt::AlignCenter, iconText(kind.chipIcon));
        QFont small = font();
        small.setPixelSize(10);
        p.setFont(small);
        p.setPen(QColor::fromRgba(kCardsInk));
        // A diagram goes by its label, or by "diagram" when it has none, instead of its file name.
        const QString name = kind.view == AttachmentView::diagram
                                 ? m_attachment.label.value_or(QStringLiteral("diagram"))
                                 : m_attachment.filename();
        // The text box is 72 wide and wraps, so 140 is just under two full lines (144); longer
        // names end in an ellipsis.
        const QString elided = QFontMetrics(small).elidedText(name, Qt::ElideRight, 140);
        p.drawText(QRect(4, 40, 72, 30), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                   elided);
    }
    if (isVisual() || isSoundAttachment(m_attachment.type)) {
        const QRectF badge(4, 56, 20, 20);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 140));
        p.drawEllipse(badge);
        p.setFont(iconFont(14));
        p.setPen(Qt::white);
        // For a sound the glyph shows what a click will do: pause while it plays, play when it is
        // paused or stopped.
        p.drawText(badge, Qt::AlignCenter,
                   iconText(isVisual()  ? u"search"
                            : m_playing ? u"pause"
                                        : u"play_arrow"));
    }
}

} // namespace tavora::cards
