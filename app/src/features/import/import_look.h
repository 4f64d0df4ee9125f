#pragma once

#include <QColor>
#include <QtGlobal>

class QWidget;

namespace tavora {
struct Theme;
}

namespace tavora::import {

// The import screens' look: the capture sheet, the card previews and the document import pages.
namespace importlook {

// The colour of the capture inbox's folders and sets.
inline constexpr QRgb kCaptureInboxColour = 0xFF9B59B6;

enum class Sheet {
    captureSheet, // object name "captureSheet"
    captureTitle,
    captureLanguage,
    captureSource,
    captureError,
    captureSave,
    previewPicture, // a picture while it loads
    previewPictureLoaded,
    truncatedBanner, // object name "documentImportTruncated"
};
void style(QWidget* widget, Sheet sheet);

void styleSmallChip(QWidget* chip, const Theme& theme, bool bold);
void styleSourceChip(QWidget* chip, const Theme& theme);
void stylePasteButton(QWidget* button, const Theme& theme);
// A card preview's frame, thicker and in the accent when chosen.
void stylePreviewTile(QWidget* tile, const QColor& surface, const QColor& primary, bool selected);

} // namespace importlook

} // namespace tavora::import
