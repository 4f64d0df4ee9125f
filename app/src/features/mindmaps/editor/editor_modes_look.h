#pragma once

#include <QRgb>
#include <QString>
#include <QStringList>

class QLabel;
class QToolButton;
class QWidget;

namespace tavora::mindmaps {

// The verify table's marks.
inline constexpr QRgb kVerifyRight = 0xFF4CAF50;
inline constexpr QRgb kVerifyWrong = 0xFFF44336;

// What an unreadable colour text shows as.
inline constexpr QRgb kUnreadableColour = 0xFF9E9E9E;
// The create-connection dialog's colours: its default (no swatch) and its swatches in order.
inline const QString kDefaultConnectionColour = QStringLiteral("#999999");
const QStringList& connectionSwatches();

// The create-connection dialog's small grey caption.
void styleEditorCaption(QLabel* caption);
// A colour circle; a chosen one carries a white check mark.
void styleSwatch(QToolButton* swatch, QRgb colour, bool chosen);
void stylePreviewDot(QLabel* dot, QRgb colour);
// The verify table's header row, on light grey.
void styleVerifyHeader(QWidget* header);

} // namespace tavora::mindmaps
