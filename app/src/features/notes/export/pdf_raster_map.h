#pragma once

#include <QHash>
#include <QImage>
#include <QString>

namespace tavora::notes::exporting {

// The pictures of one PDF export by the keys of export_keys.h, made before any layout. A key is
// absent when nothing could be made; every reader falls back then. Every image is decoded (the
// PDF writer embeds any QImage, whatever file format the picture came in); its pixel size
// gives the aspect ratio, and rasters carry 3 pixels per logical pixel.
using PdfRasterMap = QHash<QString, QImage>;

} // namespace tavora::notes::exporting
