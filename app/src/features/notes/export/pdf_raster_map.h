#pragma once

#include <QHash>
#include <QImage>
#include <QString>

namespace tavora::notes::exporting {

// The pictures of one PDF export by the keys of export_keys.h, made before any layout. A key is
// absent when nothing could be made; every reader falls back then. Every image is decoded (the
// PDF writer embeds any QImage, whatever file format the picture came in); its pixel size
// gives the aspect ratio. Rasters carry 3 pixels per logical pixel and say so in their device
// pixel ratio, so deviceIndependentSize() is their logical size; pictures have the ratio 1.
using PdfRasterMap = QHash<QString, QImage>;

} // namespace tavora::notes::exporting
