#pragma once

// Draws a node label with its character spans, and gives the character formats the in-place
// editor uses for the same spans, so box and editor show a label alike.

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QTextCharFormat>

#include "rich_label.h"
#include "src/features/mindmaps/model/mindmap_model.h"

class QPainter;

namespace tavora::mindmaps {

// Longer display texts are cut before layout: a box shows three lines at most.
inline constexpr int kMaxLaidOutLabelChars = 2'000;
inline constexpr int kMaxLabelLines = 3;

// The node style's weight, slant and lines at the given pixel size.
QFont labelFont(const mindmap::NodeStyle& style, double pixelSize);
// What a run's attributes change over the base style: weight 700 for "b", italic for "i", and
// underline and line-through as present, replacing the base's lines, when "u" or "s" is there.
QTextCharFormat runFormat(const QStringList& attrs);

// Centred lines, at most `maxLines`, the last one ending in an ellipsis when the text is longer;
// clipped to `rect`.
void paintRichLabel(QPainter* painter, const QRectF& rect, const QString& text,
                    const TextSpans& spans, const QFont& font, QColor color,
                    int maxLines = kMaxLabelLines);

} // namespace tavora::mindmaps
