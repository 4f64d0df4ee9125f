/*
 * Shows a card's attachments for one side as a row of small widgets. makeAttachmentView is the
 * entry: it hands the work to a given maker or builds an AttachmentStrip, whose constructor
 * filters by side and picks a widget by attachment type. The strip counts what it adds, and that
 * count decides whether the caller gets a view or null.
 */
#include "attachment_strip.h"
#include "learn_look.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMediaPlayer>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>

#include "src/shared/models/attachment_kinds.h"
#include <QVBoxLayout>

namespace tavora::learn {

namespace {

// A path such as "/a/b.mp3" has no scheme, so it has to be turned into a file URL; anything else
// is parsed as the URL it already is.
QUrl sourceUrl(const QString& path)
{
    if (path.startsWith(u'/'))
        return QUrl::fromLocalFile(path);
    return QUrl(path);
}

QWidget* imageTile(const CardAttachment& attachment, bool dark, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFixedSize(160, 120);
    label->setAlignment(Qt::AlignCenter);
    // The image stays null if the path is of neither kind or the data cannot be decoded, and the
    // tile then falls back to the file name.
    QImage image;
    if (attachment.path.startsWith(u'/'))
        image.load(attachment.path);
    else if (attachment.path.startsWith(u"data:")) {
        // The payload starts after the first comma: in "data:image/png;base64,AAAA" the comma is
        // at index 21 and decoding begins at 22.
        const qsizetype comma = attachment.path.indexOf(u',');
        if (comma > 0)
            image.loadFromData(QByteArray::fromBase64(attachment.path.mid(comma + 1).toLatin1()));
    }
    if (image.isNull()) {
        label->setText(attachment.filename());
        label->setWordWrap(true);
    } else {
        // The picture is fitted into the tile with its proportions kept: 800×400 becomes 160×80.
        // Smaller pictures are enlarged in the same way.
        label->setPixmap(QPixmap::fromImage(
            image.scaled(160, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    styleAttachmentThumb(label, dark);
    return label;
}

QWidget* audioButton(const CardAttachment& attachment, QWidget* parent)
{
    auto* button = new QPushButton(QStringLiteral("▶ ") + attachment.filename(), parent);
    button->setObjectName(QStringLiteral("attachmentPlay"));
    // The player is made on the first tap: a card full of audio costs nothing until played.
    QObject::connect(button, &QPushButton::clicked, button, [button, path = attachment.path] {
        // The player is a child of the button, so later taps find it here and it is deleted
        // together with the button.
        auto* player = button->findChild<QMediaPlayer*>();
        if (!player) {
            player = new QMediaPlayer(button);
            player->setAudioOutput(new QAudioOutput(button));
        }
        // A tap during playback stops it; the next tap sets the source again and plays from the
        // start.
        if (player->playbackState() == QMediaPlayer::PlayingState) {
            player->stop();
            return;
        }
        player->setSource(sourceUrl(path));
        player->play();
    });
    return button;
}

} // namespace

AttachmentStrip::AttachmentStrip(const QList<CardAttachment>& attachments, AttachmentSide side,
                                 bool dark, bool heading, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    if (heading) {
        auto* title =
            new QLabel(side == AttachmentSide::question ? QStringLiteral("Question attachments")
                                                        : QStringLiteral("Answer attachments"),
                       this);
        styleAttachmentStripTitle(title, dark);
        column->addWidget(title);
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    column->addLayout(row);
    for (const CardAttachment& attachment : attachments) {
        // An attachment marked for both sides passes this filter on either side.
        if (attachment.side != side && attachment.side != AttachmentSide::both)
            continue;
        // Counts attachments only; the heading alone does not make a strip worth showing.
        ++m_shown;
        if (isSoundAttachment(attachment.type))
            row->addWidget(audioButton(attachment, this));
        else if (isPictureAttachment(attachment.type))
            row->addWidget(imageTile(attachment, dark, this));
        else
            row->addWidget(new QLabel(attachment.filename(), this));
    }
    row->addStretch();
}

QWidget* makeAttachmentView(const AttachmentViewMaker& maker,
                            const QList<CardAttachment>& attachments, AttachmentSide side,
                            bool dark, bool heading, QWidget* parent)
{
    // The maker's result is returned as it is, null included, so callers must test the pointer
    // before adding it to a layout.
    if (maker)
        return maker(attachments, side, dark, heading, parent);
    auto* strip = new AttachmentStrip(attachments, side, dark, heading, parent);
    if (strip->shownCount() == 0) {
        delete strip;
        return nullptr;
    }
    return strip;
}

} // namespace tavora::learn
