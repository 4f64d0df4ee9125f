#pragma once

#include <QColor>
#include <QString>

class QWidget;

namespace tavora::games {
struct AppPalette;
}

// Colours and style sheets of find-the-country, category sort and word ladder.
namespace tavora::games::wordlook {

// Gives `widget` one of the style sheets below.
void apply(QWidget* widget, const QString& styleSheet);

QColor highlight(bool dark); // the asked country, a selected word, the active rung
QColor right();              // green: a right answer, a good rung
QColor wrong();              // red: a wrong answer, a bad rung
QColor onColour();           // text on a coloured fill

// World map and country shape.
QColor mapBackground(bool dark);
QColor mapFill(bool dark);
QColor mapOutline(bool dark);

// Category sort: the group colours by colour index, at the solved bar's opacity.
QColor group(int colorIndex);
QString solvedBar(int colorIndex);
QString wordTile(bool selected, const AppPalette& palette);
QColor mistakeDot(const AppPalette& palette, bool left);

// Word ladder: a row's tile by its state.
enum class Rung { Neutral, Good, GoodEnd, Bad };
QString ladderTile(Rung rung, bool activeBorder, const AppPalette& palette);
QString key(const AppPalette& palette);
QString clueBanner(const AppPalette& palette);

// Find the country: an answer option and the feedback bar.
QString option(const AppPalette& palette);
QString feedbackBar(bool correct);
QString feedbackMark(bool correct);
QString textField(const AppPalette& palette);

} // namespace tavora::games::wordlook
