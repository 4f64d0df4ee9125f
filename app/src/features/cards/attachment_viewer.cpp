/*
 * Turns the attachments of one card side into a column of widgets. The constructor filters the
 * list by side, asks tileFor which kind of tile an attachment gets and adds the matching widget,
 * so choosing a tile and building it are two separate switches that must agree. Pictures and sound
 * get their source from the resolver in CardMedia; without a resolver their tiles receive a
 * default MediaSource. The column is built once, in the constructor, so showing other attachments
 * takes a new viewer.
 */
#include "attachment_viewer.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "audio_attachment_tile.h"
#include "cards_look.h"
#include "diagram_renderer.h"
#include "media_image_view.h"
#include "media_source.h"
#include "pronunciation_tile.h"
#include "speech_engine.h"
#include "src/shared/models/attachment_kinds.h"
#include "src/shared/widgets/icon_button.h"

namespace tavora::cards {

namespace {

QWidget* imageCard(const CardAttachment& attachment, bool dark, const CardMedia& media,
                   QWidget* parent)
{
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("imageAttachment"));
    styleAttachmentBox(box, dark, 16);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(10, 10, 10, 10);
    const MediaSource source =
        media.resolver ? media.resolver->viewerImage(attachment) : MediaSource{};
    auto* view = new MediaImageView(source, media.images, QStringLiteral("Image unavailable"), box);
    const QScreen* screen =
        parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    // The picture takes 22% of the window height, kept between 120 and 240 pixels: a window 500
    // high gives 110, raised to 120, and one 1200 high gives 264, cut to 240. The screen height
    // counts only when there is no parent, because window() returns the widget itself when it has
    // no ancestor.
    const int windowHeight = parent && parent->window() ? parent->window()->height()
                                                        : (screen ? screen->size().height() : 800);
    view->setFixedHeight(std::clamp(int(windowHeight * 0.22), 120, 240));
    layout->addWidget(view);
    return box;
}

QWidget* fileChip(const CardAttachment& attachment, bool dark, QWidget* parent)
{
    auto* chip = new QFrame(parent);
    chip->setObjectName(QStringLiteral("fileAttachment"));
    styleAttachmentBox(chip, dark, 12);
    auto* layout = new QHBoxLayout(chip);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(6);
    auto* icon = new IconButton(QStringLiteral("description"), QString(), chip);
    icon->setGlyphSize(16);
    icon->setEnabled(false);
    layout->addWidget(icon);
    auto* name = new QLabel(attachment.label.value_or(attachment.filename()), chip);
    // QLabel would otherwise guess the format and could render a name that contains tags as rich
    // text.
    name->setTextFormat(Qt::PlainText);
    styleAttachmentName(name, dark);
    layout->addWidget(name);
    return chip;
}

} // namespace

// Passing both as the side returns just the attachments marked both, since the two tests then
// coincide.
QList<CardAttachment> AttachmentViewer::filtered(const QList<CardAttachment>& attachments,
                                                 AttachmentSide side)
{
    QList<CardAttachment> out;
    for (const CardAttachment& a : attachments)
        if (a.side == side || a.side == AttachmentSide::both)
            out.append(a);
    return out;
}

AttachmentViewer::Tile AttachmentViewer::tileFor(const CardAttachment& attachment)
{
    switch (attachmentKind(attachment.type).view) {
    case AttachmentView::picture:
        return Tile::image;
    case AttachmentView::sound:
        // Generated speech is stored by address and plays like any clip; only a note of
        // plain text is read aloud.
        return attachment.label == u"pronunciation" && isSpeakableText(attachment.path)
                   ? Tile::pronunciation
                   : Tile::audio;
    case AttachmentView::file:
        return Tile::file;
    case AttachmentView::diagram:
        // Parsing here only tests the text. The constructor parses it again and dereferences the
        // result unchecked, so text that fails must end up as Tile::none.
        return Diagram::parse(attachment.path) ? Tile::diagram : Tile::none;
    }
    return Tile::none;
}

AttachmentViewer::AttachmentViewer(const QList<CardAttachment>& attachments, AttachmentSide side,
                                   bool isDark, bool showHeader, const CardMedia& media,
                                   QWidget* parent)
    : QWidget(parent)
{
    const QList<CardAttachment> shown = filtered(attachments, side);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // An explicit hide() outlasts a later show() of the parent, and layouts skip hidden widgets,
    // so a side without attachments takes no space.
    if (shown.isEmpty()) {
        hide();
        return;
    }
    if (showHeader) {
        auto* header =
            new QLabel(side == AttachmentSide::question ? QStringLiteral("Question attachments")
                                                        : QStringLiteral("Answer attachments"),
                       this);
        header->setObjectName(QStringLiteral("attachmentHeader"));
        QFont font = header->font();
        font.setPixelSize(18);
        font.setBold(true);
        header->setFont(font);
        styleAttachmentHeader(header, isDark);
        layout->addWidget(header);
    }
    for (const CardAttachment& attachment : shown) {
        switch (tileFor(attachment)) {
        case Tile::image:
            layout->addWidget(imageCard(attachment, isDark, media, this));
            break;
        case Tile::audio: {
            const MediaSource source =
                media.resolver ? media.resolver->viewerAudio(attachment.path) : MediaSource{};
            layout->addWidget(new AudioAttachmentTile(source, attachment.path, isDark, this));
            break;
        }
        case Tile::pronunciation:
            // Here the path holds the words to speak, not a location. The factory is called once
            // per tile, so each tile is handed its own engine, or null when there is no factory.
            layout->addWidget(new PronunciationTile(
                attachment.path.trimmed(), media.speech ? media.speech() : nullptr, isDark, this));
            break;
        case Tile::file:
            // Left alignment keeps the chip at its natural width instead of stretching it across
            // the column.
            layout->addWidget(fileChip(attachment, isDark, this), 0, Qt::AlignLeft);
            break;
        case Tile::diagram:
            layout->addWidget(new DiagramRenderer(*Diagram::parse(attachment.path), isDark, this));
            break;
        case Tile::none:
            break;
        }
    }
}

} // namespace tavora::cards
