#pragma once

#include <QColor>
#include <QString>
#include <cstdint>

class QLabel;
class QWidget;

// The card screens' fixed colours and style sheets; what follows the design comes from the theme.
namespace tavora::cards {

inline constexpr QRgb kCardsInk = 0xFF1E2742;
// Attachment chips and the audio tile.
inline constexpr QRgb kChipFill = 0xFFF0F4FF;
inline constexpr QRgb kChipMutedInk = 0xFF6B75A1;
inline constexpr QRgb kAudioTileEdge = 0xFFE3E7F5;
inline constexpr QRgb kAudioTileFill = 0xFFF6F8FF;
inline constexpr QRgb kAudioTileDarkInk = 0xFF111C37;
inline constexpr QRgb kRemoveColour = 0xFFE53935;
// The pens of the drawing canvas and the text colours of the table editor, in their order.
inline constexpr QRgb kPenSwatches[] = {0xFF000000u, 0xFFFFFFFFu, 0xFFF44336u, 0xFFFF9800u,
                                        0xFFFFEB3Bu, 0xFF4CAF50u, 0xFF2196F3u, 0xFF9C27B0u,
                                        0xFF795548u, 0xFF9E9E9Eu};
inline constexpr QRgb kDefaultPenColour = 0xFF000000;
inline constexpr std::uint32_t kTextSwatches[] = {0xFF000000, 0xFFFFFFFF, 0xFFF44336, 0xFF4CAF50,
                                                  0xFF2196F3, 0xFFFFEB3B, 0xFFFF9800, 0xFF9C27B0,
                                                  0xFFE91E63, 0xFF9E9E9E, 0xFF009688, 0xFFFFC107};
inline constexpr std::uint32_t kDefaultTextColour = 0xFF000000;
// The table grid.
inline constexpr QRgb kTableHeaderBackground = 0xFFEEEEEE;
inline constexpr QRgb kTableHeaderBorder = 0xFFBDBDBD;
inline constexpr QRgb kTableFixedCell = 0xFFE0E0E0;
inline constexpr QRgb kTableFocus = 0xFF2196F3;
inline constexpr QRgb kTableEditingCell = 0xFFE3F2FD;
inline constexpr QRgb kTableSelectedCell = 0xFFBBDEFB;
inline constexpr QRgb kTableEvenRow = 0xFFFAFAFA;

// A text colour swatch of the table editor, framed when it is the pending choice.
void styleTextSwatch(QWidget* swatch, std::uint32_t colour, bool pending);
void stylePronunciationTile(QWidget* tile, QLabel* label, bool dark);

// The attachment viewer: the frame of an image or a file, a file's name, the header.
void styleAttachmentBox(QWidget* box, bool dark, int radius);
void styleAttachmentName(QLabel* name, bool dark);
void styleAttachmentHeader(QLabel* header, bool dark);

// Diagrams: the panel's colours by the design, then the sheets of its parts.
struct DiagramPalette {
    QColor background, border, header, nodeFill, nodeText, muted, accent;
};
DiagramPalette diagramPaletteFor(bool dark, const QColor& accent);
void styleDiagramPanel(QWidget* panel, const DiagramPalette& palette);
void styleDiagramText(QLabel* label, const QColor& color);
void styleDiagramBox(QWidget* box, const QColor& fill, const QColor& border);
void styleDiagramNumber(QLabel* number, const QColor& accent);
void styleDiagramConnector(QWidget* bar, const QColor& color);
void styleDiagramDot(QWidget* dot, const QColor& accent);

// The fixed style sheets of the card screens' widgets.
enum class CardsStyle {
    busyDimmer,
    busyLabel,
    draftTile,
    draftDivider,
    toggle,
    savedNote,
    generating,
    diagramBadge,
    placeholderCard,
    placeholderText,
    tableHelp,
    transparent,
};
void styleCards(QWidget* widget, CardsStyle style);

} // namespace tavora::cards
