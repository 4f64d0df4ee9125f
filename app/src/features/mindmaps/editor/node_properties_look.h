#pragma once

// Colours of the node properties panel.

#include <QRgb>
#include <QString>
#include <QStringList>

class QWidget;
class QAbstractButton;

namespace tavora::mindmaps {

// The swatches of both colour rows, as colour texts the map stores, in display order.
inline const QStringList kPropertySwatches = {
    QStringLiteral("#FFFFFF"), QStringLiteral("#F5F5F5"), QStringLiteral("#E0E0E0"),
    QStringLiteral("#FFCDD2"), QStringLiteral("#F8BBD0"), QStringLiteral("#E1BEE7"),
    QStringLiteral("#BBDEFB"), QStringLiteral("#B3E5FC"), QStringLiteral("#B2EBF2"),
    QStringLiteral("#C8E6C9"), QStringLiteral("#DCEDC8"), QStringLiteral("#FFF9C4"),
    QStringLiteral("#FFE0B2"), QStringLiteral("#FFCCBC"), QStringLiteral("#D7CCC8"),
    QStringLiteral("#000000"), QStringLiteral("#212121"), QStringLiteral("#424242")};

// An unreadable stored colour shows as this.
inline constexpr QRgb kUnreadableSwatch = 0xFFFFFFFF;
inline constexpr QRgb kOpaque = 0xFF000000;
inline constexpr QRgb kSwatchCurrentBorder = 0xFF2196F3;
inline constexpr QRgb kSwatchBorder = 0xFF9E9E9E;

// A 40 x 40 swatch: its colour, a blue border of 3 when current, else a grey one of 1.
void styleColourSwatch(QAbstractButton* swatch, QRgb colour, bool current);

} // namespace tavora::mindmaps
