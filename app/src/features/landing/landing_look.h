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

// The story's scenes: white type of several strengths over darkening shades.
QColor sceneGround();
QColor sceneEyebrow();
QColor sceneTitle();
QColor sceneBody();
QColor sceneNote();
QColor amberPillInk();
QColor finalVeil();
QColor productShadeTop();
QColor productShadeBottom();
QColor storyShadeClear();
QColor storyShadeBottom();
QColor storyShadeLeft();

} // namespace landinglook

// The drawn product mocks: light rounded windows, navy and grey text, a blue or purple
// accent, and the few colours of the screens they show.
namespace mock {

inline const QColor kNavy{0x18, 0x22, 0x3F};
inline const QColor kGrey{0x66, 0x70, 0x8F};
inline const QColor kBlue{0x4B, 0x6F, 0xFF};
inline const QColor kPurple{0x7C, 0x4D, 0xFF};
inline const QColor kGreen{0x10, 0xB9, 0x81};
inline const QColor kRed{0xEF, 0x44, 0x44};
inline const QColor kSky{0x38, 0xBD, 0xF8};
inline const QColor kPaper{Qt::white};
inline const QColor kOnAccent{Qt::white};
inline const QColor kHairline{0xE6, 0xE9, 0xF2};
inline const QColor kFrostedWhite{255, 255, 255, 220};
inline const QColor kChipEdge{0xDD, 0xE3, 0xF3};
// The mock window frame and the stage under the review and the plan.
inline const QColor kWindowShadow{20, 30, 70, 10};
inline const QColor kWindowEdge{255, 255, 255, 230};
inline const QColor kStageTop{0xF2, 0xF6, 0xFF};
inline const QColor kStageBottom{0xE3, 0xEC, 0xFF};
// The capture window: a notes page with a toolbar, a table and dictation.
inline const QColor kRecordRed{0xE5, 0x39, 0x35};
inline const QColor kRecordPill{0xFD, 0xE2, 0xE2};
inline const QColor kToolButton{0xF2, 0xF4, 0xFA};
inline const QColor kToolCell{0xF4, 0xF5, 0xFB};
inline const QColor kToolbar{255, 255, 255, 235};
inline const QColor kTableHeader{0xEE, 0xF1, 0xF8};
inline const QColor kTableRule{0xD9, 0xDE, 0xEA};
inline const QColor kNotesBackdropTop{0xF1, 0xF3, 0xFB};
inline const QColor kNotesBackdropBottom{0xE8, 0xEC, 0xF8};
inline const QColor kCallout{0xEF, 0xEA, 0xFF};
inline const QColor kTileAmber{0xD9, 0x77, 0x06};
inline const QColor kTileAmberFill{0xFF, 0xF8, 0xEA};
inline const QColor kTileRose{0xEF, 0x3F, 0x65};
inline const QColor kTileRoseFill{0xFF, 0xEE, 0xF1};
inline const QColor kTileGreen{0x16, 0xA5, 0x5B};
inline const QColor kTileGreenFill{0xEA, 0xFA, 0xF0};
inline const QColor kSetBackdropTop{0xEE, 0xF4, 0xFF};
inline const QColor kSetBackdropBottom{0xDD, 0xE9, 0xFF};
inline const QColor kToast{0x1E, 0x29, 0x3B};
// The collaboration inset: a folder tree and a shared set.
inline const QColor kConnector{0x9D, 0x9D, 0x9D};
inline const QColor kTreeRoot{0xB8, 0xBE, 0xCC};
inline const QColor kCell{0xF3, 0xF5, 0xFB};
inline const QColor kRow{0xF7, 0xF8, 0xFC};
inline const QColor kCollaborating{0x02, 0x84, 0xC7};
// The priority stage: the home's hero tiles and plan.
inline const QColor kPlanBlue{0x35, 0x6C, 0xFF};
inline const QColor kPlanTile{0xF5, 0xF7, 0xFD};
inline const QColor kPlanTileEdge{0xE4, 0xE9, 0xF5};
inline const QColor kJoinFrom{0x3B, 0x82, 0xF6};
inline const QColor kJoinTo{0x22, 0xD3, 0xEE};
inline const QColor kJoinSubtitle{255, 255, 255, 225};
inline const QColor kCreateFrom{0xFF, 0xD6, 0xBA};
inline const QColor kCreateTo{0xF4, 0xE3, 0xB5};
inline const QColor kNewBadge{255, 255, 255, 200};
inline const QColor kPlanPanel{255, 255, 255, 224};
inline const QColor kPlanPanelEdge{255, 255, 255, 240};
// The review stage: a card, the grades and the streak.
inline const QColor kStreakGreen{0x10, 0xB9, 0x81};
inline const QColor kStreakDone{0x15, 0x9B, 0x72};
inline const QColor kReviewGlass{255, 255, 255, 200};
inline const QColor kStatPanel{255, 255, 255, 190};
inline const QColor kCardBack{0xEA, 0xFB, 0xF3};
inline const QColor kCardFront{0xFB, 0xFA, 0xFF};
inline const QColor kProgressTrack{0xD6, 0xE0, 0xF5};
inline const QColor kAgain{0xF4, 0x3F, 0x5E};
inline const QColor kHard{0xF5, 0x9E, 0x0B};
inline const QColor kGotIt{0x10, 0xB9, 0x81};
inline const QColor kNextReviewFill{0xDC, 0xFC, 0xE7};
inline const QColor kNextReviewInk{0x15, 0x80, 0x3D};

} // namespace mock

} // namespace tavora::landing
