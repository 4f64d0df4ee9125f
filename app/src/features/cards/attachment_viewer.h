#pragma once

#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

#include "src/shared/models/flash_entities.h"

namespace tavora::cards {

class ImageLoader;
class MediaResolver;
class SpeechEngine;

// What the media views need from the engine.
struct CardMedia {
    std::shared_ptr<const MediaResolver> resolver;
    ImageLoader* images = nullptr;
    std::function<std::unique_ptr<SpeechEngine>()> speech;
};

// The attachments of one side of a card while it is studied, one tile each.
class AttachmentViewer : public QWidget {
    Q_OBJECT
public:
    AttachmentViewer(const QList<CardAttachment>& attachments, AttachmentSide side, bool isDark,
                     bool showHeader, const CardMedia& media, QWidget* parent = nullptr);

    // The attachments of this side (its own and those on both sides), in order.
    static QList<CardAttachment> filtered(const QList<CardAttachment>& attachments,
                                          AttachmentSide side);
    // Which tile an attachment gets.
    enum class Tile { image, audio, pronunciation, file, diagram, none };
    static Tile tileFor(const CardAttachment& attachment);
};

} // namespace tavora::cards
