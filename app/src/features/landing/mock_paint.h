#pragma once

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>

namespace tavora::landing::mock {

// The shared look of the drawn product mocks: light rounded windows, navy and grey text, a
// blue or purple accent.
inline const QColor kNavy{0x18, 0x22, 0x3F};
inline const QColor kGrey{0x66, 0x70, 0x8F};
inline const QColor kBlue{0x4B, 0x6F, 0xFF};
inline const QColor kPurple{0x7C, 0x4D, 0xFF};
inline const QColor kGreen{0x10, 0xB9, 0x81};
inline const QColor kRed{0xEF, 0x44, 0x44};
inline const QColor kSky{0x38, 0xBD, 0xF8};

QColor tint(const QColor& color, double alpha);

// A rounded window with a soft shadow and a white border.
void window(QPainter& p, const QRectF& r, const QBrush& fill, double radius = 16);
void roundRect(QPainter& p, const QRectF& r, const QBrush& fill, double radius,
               const QColor& border = Qt::transparent, double borderWidth = 1);
// The pale blue panel the review and the plan stand on.
void stagePanel(QPainter& p, const QRectF& r);

QFont font(double pixelSize, int weight = QFont::Normal);
// Text in `r`; `flags` as for QPainter::drawText. Elided to `maxLines` when they overflow.
void text(QPainter& p, const QRectF& r, const QString& s, double size, const QColor& color,
          int weight = QFont::Normal, int flags = Qt::AlignLeft | Qt::AlignVCenter,
          int maxLines = 1);
// A glyph of the icon font centred in `r`.
void icon(QPainter& p, const QRectF& r, const char* name, double size, const QColor& color);

} // namespace tavora::landing::mock
