#pragma once

#include <QColor>

class QWidget;

namespace tavora::games {
struct AppPalette;
} // namespace tavora::games

namespace tavora::games::gridlook {

// Colours of the grid puzzles' boards. `dark` is the games palette's scheme.
QColor clash(int alphaPercent);                             // clashing cells and digits
QColor ink(bool dark);                                      // givens, numbers
QColor shade(bool dark, int darkPercent, int lightPercent); // black at one of two strengths
QColor line(bool dark, int alphaPercent);                   // white on dark, black on light
QColor withAlpha(const QColor& colour, int alphaPercent);
QColor queensRegion(int region); // nine colours, region mod 9
QColor zipNumberFill(bool dark);
QColor tangoMarkFill(bool dark);
QColor tangoMarkEdge(bool dark);
QColor tangoMarkText(bool dark);
// A difficulty pill: filled with the accent when chosen, pale with a faint border otherwise.
void stylePill(QWidget* pill, bool chosen, const AppPalette& palette);

} // namespace tavora::games::gridlook
