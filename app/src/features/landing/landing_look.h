#pragma once

#include <QColor>

class QWidget;

namespace tavora::landing {

// The signed-out pages' look: white type over near-black scenes, amber for what leads on.
namespace landinglook {

QColor amber();
QColor amberLight(); // the far end of the pulsing dot
QColor onDark();     // type and icons over the scenes
QColor downloadBackground();
// The story's scene accents, first to last.
QColor rose();
QColor violet();
QColor emerald();
QColor sky();

// The download page's platform cards: a faint white ground, amber-edged when highlighted.
QColor cardFill(bool highlighted);
QColor cardEdge(bool highlighted);

enum class Sheet {
    // The download page.
    transparentScroll,
    eyebrow,
    headline,
    lead,
    footnote,
    backButton,
    iconTile,
    platformBadge,
    cardTitle,
    cardSubtitle,
    amberButton,
    webCard, // object name "downloadWebCard"
    webCardText,
    webButton,
    // The prompt to get the app.
    promptBanner, // object name "downloadPromptBanner"
    promptTitle,
    promptLine,
    promptButton,
    // The top bar of the story.
    topBarText,
    topBarClose,
};
void style(QWidget* widget, Sheet sheet);

} // namespace landinglook

} // namespace tavora::landing
