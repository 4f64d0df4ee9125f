#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

#include "src/shared/widgets/glass_panel.h"

class QLabel;
class QPainter;
class QPushButton;
class QWidget;

// The set pages' fixed colours and style sheets; what follows the design comes from the theme.
namespace tavora::sets {

// Ink of the light pages: titles, labels and icons.
inline constexpr QRgb kSetInk = 0xFF1E2742;
inline constexpr QRgb kSetMutedInk = 0xFF7A8296;
inline constexpr QRgb kSetAccent = 0xFF5462D6;

// Card tiles, aurora style.
inline constexpr QRgb kTileQuestion = 0xFF111936;
inline constexpr QRgb kTileAnswer = 0xFF404B68;
inline constexpr QRgb kTileMenuIcon = 0xFF5F6B95;
inline constexpr QRgb kTileFlag = 0xFFFF6B35;
inline constexpr QRgb kAddTileTop = 0xFFF6F8FF;
inline constexpr QRgb kAddTileBottom = 0xFFE4ECFF;
inline constexpr QRgb kAddTileIcon = 0xFF6C7BFF;
inline constexpr QRgb kAddTileLabel = 0xFF46506C;
// Card tiles, parchment style ("mirel_pure").
inline constexpr QRgb kParchmentGold = 0xFFC8922A;
inline constexpr QRgb kParchmentSheet = 0xFFF4E8CC;
inline constexpr QRgb kParchmentEdge = 0xFFC8AA6A;
inline constexpr QRgb kParchmentInk = 0xFF3D2010;
inline constexpr QRgb kParchmentSoftInk = 0xFF6A5038;
inline constexpr QRgb kParchmentMarkInk = 0xFF7A5A30;
inline constexpr QRgb kParchmentFlag = 0xFFAA4820;
inline constexpr QRgb kParchmentCheckbox = 0xFFEAD4A0;
inline constexpr QRgb kParchmentRoller = 0xFFD4B870;
inline constexpr QRgb kParchmentRollerEnd = 0xFFB8903A;
inline constexpr QRgb kParchmentNeutralBar = 0xFFCCB890;
inline constexpr QRgb kParchmentLightInk = 0xFFF5E6C8;
// Card tiles, flat style ("mirel_minimal").
inline constexpr QRgb kFlatInk = 0xFF1A1917;
inline constexpr QRgb kFlatSoftInk = 0xFF6B6860;
inline constexpr QRgb kFlatEdge = 0xFFD4D1CB;
// A card's learning status: the aurora tile's tint, the bar of the other styles, the chip.
inline constexpr QRgb kStrugglingTint = 0xFFFFE2E8;
inline constexpr QRgb kLearningTint = 0xFFFFF2DB;
inline constexpr QRgb kMasteredTint = 0xFFDFF8E7;
inline constexpr QRgb kStrugglingBar = 0xFFC04040;
inline constexpr QRgb kLearningBar = 0xFFC07818;
inline constexpr QRgb kMasteredBar = 0xFF2D7A4A;
inline constexpr QRgb kStrugglingChip = 0xFFE23A61;
inline constexpr QRgb kLearningChip = 0xFFD57B11;
inline constexpr QRgb kMasteredChip = 0xFF1FA55A;
// The AI fact check's marks.
inline constexpr QRgb kVerdictIncorrect = 0xFFFF0000;
inline constexpr QRgb kVerdictImprecise = 0xFFFF9800;
// The line that says a set's last edit was not synced.
inline constexpr QRgb kSyncRefusalInk = 0xFFB42318;
inline constexpr QRgb kSyncRefusalFill = 0xFFFEF3F2;

// The set page's background by the window's design: the vault room under a dark veil for
// "mirel_pure", a flat fill for "mirel_minimal", the aurora gradient with the floating
// shapes for every other design.
enum class SetBackdropLook { vaultRoom, flat, aurora };
SetBackdropLook setBackdropLookFor(const QString& backdropId);

// The vault room of the parchment design, painted here (no picture file): stone walls, a
// round vault door lit by two lamps, gold on the floor. The same size gives the same picture.
QImage paintVaultRoom(QSize size, qreal devicePixelRatio = 1.0);

// The Greek-key (meander) band of the parchment design, filling `band`.
void paintGreekKey(QPainter& painter, const QRectF& band);

// The page's ground: the veil over the vault room (at `veil`), or the flat or aurora fill.
void paintSetBackdropGround(QPainter& painter, const QRect& rect, SetBackdropLook look, bool dark,
                            double veil);

// Set page.
void styleSetChip(QPushButton* chip, bool highlighted);
void styleSelectionToolbarButton(QPushButton* button, bool destructive);
void styleSetTitle(QLabel* title, bool onParchment);
void styleSetTopBar(QWidget* bar, bool parchment);
void styleCollaboratingPill(QLabel* pill);
void styleSyncRefusal(QLabel* line);
void styleTierPill(QLabel* pill);
void styleSetEmoji(QLabel* icon);
void styleSelectionToolbar(QWidget* bar, QLabel* count);
void styleMoreSheet(QWidget* panel, QLabel* title);
void styleMoreSheetRow(QPushButton* row);
void styleVerdictIcon(QLabel* icon, const QColor& color);
// The top bar's icons and the card-size switch.
QColor setBarIconColor(bool parchment);
QColor cardSizeIconColor(bool parchment, bool selected);

// Set analytics.
enum class AnalyticsText { hint, statName, statValue, body, heading, value };
void styleAnalyticsText(QLabel* label, AnalyticsText text);
void styleAnalyticsDivider(QWidget* line);
void styleAnalyticsBar(QWidget* bar, QLabel* title);
void styleAnalyticsScroll(QWidget* scroll);
void styleSelfReviewPill(QPushButton* pill, bool on);
void styleAnalyticsSectionHeader(QPushButton* header);
// The frosted panel the analytics lie on, and the page's diagonal backdrop.
GlassLook analyticsGlassLook();
void paintAnalyticsBackdrop(QPainter& painter, const QRect& rect);

// Texts of the set sheets and dialogs.
enum class SetText {
    sheetTitle,
    heading,
    rowTitle,
    rowText,
    toolTitle,
    note,
    smallNote,
    grey,
    greyCaption,
    greyText,
    strong,
    strongSmall,
    accent,
    divider,
};
void styleSetText(QWidget* widget, SetText text);
// A sheet's white panel, by its object name.
void styleWhitePanel(QWidget* panel);
void styleShareModeTile(QPushButton* tile);
void styleShareMethodTile(QPushButton* tile);
void styleAiMenuRow(QPushButton* row);
void styleAiToolRow(QPushButton* row);
void styleMnemonicQuality(QLabel* chip, const QColor& color);
// The duplicates dialog: a pair's label pill (red for a near-duplicate, orange for a similar
// pair), the cards' tiles, their answers and the divider between pairs.
struct DuplicateLabelLook {
    QColor ink;
    QColor fill;
    QColor edge;
};
DuplicateLabelLook duplicateLabelLook(bool near);
inline constexpr QRgb kDuplicateTileFill = 0xFFF1F3F9;
inline constexpr QRgb kDuplicateAnswerInk = 0xFF6B7280;
inline constexpr QRgb kDuplicateDivider = 0xFFE5E7EB;
void styleCardGrid(QWidget* grid);
// The marks of a mnemonic's quality: "good", "neutral", anything else.
inline constexpr QRgb kMnemonicGood = 0xFF43A047;
inline constexpr QRgb kMnemonicNeutral = 0xFFFB8C00;
inline constexpr QRgb kMnemonicPoor = 0xFFF44336;
inline constexpr QRgb kDonutLabel = 0xFF1A1A1A;
// Status colours of the analytics' card grid.
inline constexpr QRgb kAnalyticsGood = 0xFF3D9970;
inline constexpr QRgb kAnalyticsAverage = 0xFFE9A840;
inline constexpr QRgb kAnalyticsBad = 0xFFD94F4F;
inline constexpr QRgb kAnalyticsNeutral = 0xFFCDD1E0;
// "Remove access" in the analytics' lists of holders.
inline constexpr QRgb kRemoveAccessInk = 0xFFD94F4F;
// A cell of that grid: a translucent white card with a faint blue edge.
inline constexpr QColor kAnalyticsCellFill = QColor(255, 255, 255, 204);
inline constexpr QColor kAnalyticsCellEdge = QColor(48, 84, 255, 64);

} // namespace tavora::sets
