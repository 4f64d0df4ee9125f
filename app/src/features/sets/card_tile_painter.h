#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

#include "src/shared/models/flash_entities.h"

class QPainter;

namespace tavora::sets {

enum class TileStyle { aurora, flat, mirel };
// "mirel_pure" parchment, "mirel_minimal" flat, anything else aurora.
TileStyle tileStyleFor(const QString& backdropId);

struct CardTileLook {
    TileStyle style = TileStyle::aurora;
    bool compact = false; // the small size, except in the flat style
    bool large = false;
    QColor accent;
    bool selectionMode = false;
    bool selected = false;
};

// "Not studied", "Struggling", "Learning", "Mastered" and their colours.
QString statusChipText(CardStatus status);
QColor statusChipColor(CardStatus status);
// The distinct attachment kinds in order of first appearance.
QList<AttachmentType> uniqueAttachmentTypes(const QList<CardAttachment>& attachments);
QString attachmentTooltip(AttachmentType type);

// Draws one card's tile; the hit areas below match what it draws.
void paintCardTile(QPainter& painter, const QRectF& rect, const FlashCard& card,
                   const CardTileLook& look);
void paintAddCardTile(QPainter& painter, const QRectF& rect, TileStyle style);
QRectF menuButtonRect(const QRectF& tile, const CardTileLook& look);
// The card's AI fact-check mark, empty when the tile draws none.
QRectF verdictMarkRect(const QRectF& tile, const FlashCard& card, const CardTileLook& look);

// What the fact-check mark of a card shows and says when tapped; none for a verdict that
// draws no mark ("correct", none or any other text).
struct VerdictNotice {
    QString icon;
    QColor color;
    QString title;
    QString text;
};
std::optional<VerdictNotice> verdictNotice(const std::optional<QString>& verdict,
                                           const std::optional<QString>& note);
QRectF checkboxRect(const QRectF& tile, const CardTileLook& look);

} // namespace tavora::sets
