#pragma once

#include <QColor>
#include <QString>
#include <optional>

#include "session_queue.h"

class QLabel;
class QPainter;
class QPushButton;
class QRect;
class QRectF;
class QToolButton;
class QWidget;

namespace tavora::learn {

// The three looks of the learning screens, chosen by the window's backdrop.
enum class CardLook { scroll, minimal, glass };

inline constexpr char kScrollBackdrop[] = "mirel_pure";
inline constexpr char kMinimalBackdrop[] = "mirel_minimal";

CardLook cardLookFor(const QString& backdropId);

// The parchment, minimal or frosted page behind the card, drawn here.
void paintLearnBackground(QPainter& painter, const QRect& rect, CardLook look, bool dark);

// The learning card (SharedLearningCard).
// Its text colour: white on dark content, else the look's ink.
QString cardInk(CardLook look, bool contentDark);
enum class CardText {
    question,
    answer,
    plain,
    chosen,
    missing,
    correctHeading,
    yourHeading,
    selectedAnswer,
    tableHeading,
};
void styleCardText(QLabel* label, CardText text, const QString& ink);
// A widget that shows what lies behind it, by its object name.
void styleTransparentById(QWidget* widget);
void styleFlipButton(QPushButton* flip, CardLook look, bool contentDark);
void styleCardIconButton(QToolButton* button, CardLook look, bool contentDark, const QString& ink);
// A choice shown after the answer in the minimal look: the right one filled, the others struck.
void styleRevealedChoice(QLabel* box, bool right, bool dark);
void styleChoicePill(QPushButton* pill, bool selected, std::optional<bool> verdict, CardLook look,
                     bool dark);
// The card's sheet, its shadow and, on the scroll, the grain that brightens once flipped.
void paintLearningCard(QPainter& painter, const QRectF& box, CardLook look, bool dark,
                       bool flipped);

// Ratings: the dots of the rating buttons, the flash of the celebrations.
inline constexpr QRgb kScrollBadColour = 0xFFC4553E;
inline constexpr QRgb kScrollAverageColour = 0xFFD9A458;
inline constexpr QRgb kScrollPerfectColour = 0xFF7A8B5A;
inline constexpr QRgb kBadDotColour = 0xFFD67496;
inline constexpr QRgb kAverageColour = 0xFFE2AC58;
inline constexpr QRgb kPerfectColour = 0xFF54BE9E;
QColor ratingDotColour(Rating rating, bool scrollLook);
// Celebrations and progress.
inline constexpr QRgb kLearnAccent = 0xFF5462D6;
inline constexpr QRgb kLearnViolet = 0xFF8F6FE0;
inline constexpr QRgb kScrollGold = 0xFFC8922A;
inline constexpr QRgb kScrollBronze = 0xFF8C6D35;
inline constexpr QRgb kStampIndigo = 0xFF3949AB;
inline constexpr QRgb kLeafGoldLight = 0xFFF8D77A;
inline constexpr QRgb kLeafGoldDark = 0xFFB9862A;
inline constexpr QRgb kOliveTrack = 0xFF060200;
inline constexpr QRgb kOliveLeaf = 0xFF5E6B3A;
inline constexpr QRgb kOliveLeafEdge = 0xFFA9B86E;
inline constexpr QRgb kSparkleGlow = 0x33A5B4FC;
inline constexpr QRgb kSparkleInk = 0xFFA5B4FC;
// The cards stacked behind the session's card, and the drawing canvas over the page.
QColor ghostCardFill(bool scrollLook);
QColor ghostCardEdge(bool scrollLook);
inline constexpr QRgb kDrawingCanvasColour = 0xFFF4F7FF;

// Session page.
void styleAttemptEcho(QLabel* label, bool dark);
void styleSessionTitle(QLabel* title, bool darkForeground);
void styleKnewThisButton(QPushButton* button, bool scrollLook);
void styleRatingButton(QPushButton* button, const QColor& dot, bool scrollLook, bool suggested);
void styleAttachmentThumb(QLabel* label, bool dark);
void styleAttachmentStripTitle(QLabel* title, bool dark);
void styleTableGridCell(QLabel* cell, bool dark, bool attempt);
// The closing dialog's counts ("Got it", "Hard", "Again") and its insight.
inline constexpr char kClosingGotItColour[] = "#43A047";
inline constexpr char kClosingHardColour[] = "#FF9800";
inline constexpr char kClosingAgainColour[] = "#EF5350";
void styleClosingStatChip(QLabel* chip, const QString& colour);
void styleClosingInsight(QLabel* text, bool scrollLook);

// The AI helpers: hints, mnemonics, grades and explanations.
enum class AiHelpText { box, small, caption, body, quality, explanation };
void styleAiHelpText(QLabel* label, AiHelpText text, bool dark, const QString& colour);
void styleAiHelpButton(QPushButton* button, bool dark);
QString mnemonicQualityColour(const QString& quality);
inline constexpr char kAiMistakeColour[] = "#FB8C00";
inline constexpr char kAiTipColour[] = "#3949AB";

// The due-cards page.
enum class DueText { title, body, questionHeading, answerHeading, answer, choice, aiBox };
void styleDueText(QLabel* label, DueText text);
void styleDueRatingButton(QPushButton* button, CardStatus status);
inline constexpr char kDueMistakeColour[] = "#FFB74D";
inline constexpr char kDueTipColour[] = "#C9A400";

// The learning lobby and the self-graded test: their ink by the backdrop, the top bar's
// buttons and the box around the navigation toggle.
QString lobbyInk(bool lightForeground);
QString testInk(bool lightForeground);
void styleTopBarButton(QToolButton* button, const QString& ink, bool lightForeground,
                       bool inNavBox);
void styleNavBox(QWidget* box, bool lightForeground);
void styleLobbyTopBar(QWidget* bar, const QString& ink);
void styleLobbyColumn(QWidget* column, bool lightForeground, const QString& ink);
inline constexpr QRgb kLobbyBadgeColour = 0xFF4F46E5;
void styleSetBadge(QLabel* badge, const QColor& colour, bool dark);
void styleLobbySettings(QWidget* box, bool dark);
void styleTestButton(QPushButton* button, bool filled);
void styleTestTitle(QLabel* title, const QString& ink);
void styleTestContent(QWidget* host, const QString& ink);
void styleScoreBadge(QLabel* badge, int pixelSize);
void styleFinalMarkButton(QPushButton* button, bool correct, bool emphasised);

// The fixed style sheets of the learning pages' widgets.
enum class LearnStyle {
    mnemonicBox,
    emptyNote,
    trophy,
    completionTitle,
    completionScore,
    dueBack,
    dueTitle,
    transparentScroll,
    duePanel,
    dueRecall,
    dueLink,
    startButton,
    closingScrollCard,
    recallLabel,
    recallField,
    answerTool,
    recording,
    strong,
    aiSuggestion,
    revealCounter,
    fixedCell,
    caption,
    testAnswerField,
    testHeaderCell,
    testCellField,
    testRetryButton,
    testHeading,
    testChosen,
    studyHeaderCell,
    studyCellField,
    tableChip,
    shownCell,
    hiddenCell,
};
void styleLearn(QWidget* widget, LearnStyle style);

} // namespace tavora::learn
