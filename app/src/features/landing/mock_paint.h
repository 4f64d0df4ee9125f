#pragma once

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>

#include "landing_look.h"

namespace tavora::landing::mock {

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
