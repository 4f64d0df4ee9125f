#pragma once

// Looks of the floating "Format" panel.

#include <QString>

class QAbstractButton;
class QWidget;

namespace tavora::mindmaps {

// White, a thin border, corner radius 8.
void styleFormatPanel(QWidget* panel);
// Active: filled blue with a white icon; else white, grey border, near-black icon. The icon
// is named by the button's "iconName" property.
void styleFormatButton(QAbstractButton* button, bool active);
// Pinned: a filled pin on light blue; else an outlined one on light grey.
void stylePinButton(QAbstractButton* button, bool pinned);
// A circle in the stored colour with a thin dark border.
void styleFormatSwatch(QAbstractButton* swatch, const QString& colourText);

} // namespace tavora::mindmaps
