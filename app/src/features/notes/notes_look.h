#pragma once

#include <QColor>
#include <QRgb>

class QPainter;
class QRectF;
class QWidget;
class QLineEdit;
class QLabel;
class QAbstractButton;
class QAbstractScrollArea;

namespace tavora::notes {

// The folder page's "New note" tile.
inline constexpr QRgb kNewNoteTileColor = 0xFF0EA5E9;

// ---- The canvas: the page drawn as a sheet of paper.
inline constexpr QRgb kCanvasBackground = 0xFFF4F5F7;
inline constexpr QRgb kSheetColor = 0xFFFFFFFF;
inline constexpr QRgb kSheetBorder = 0xFFEEEEEE;
inline constexpr QRgb kChipOnBackground = 0xFFDCE7FF;
inline constexpr QRgb kChipOnIcon = 0xFF2563EB;
inline constexpr QRgb kChipOnText = 0xFF1D4ED8;
inline constexpr QRgb kChipOffBackground = 0xFFEEEEEE;
inline constexpr QRgb kChipOffIcon = 0xFF757575;
inline constexpr QRgb kChipOffText = 0xFF616161;
inline constexpr QRgb kDeleteRed = 0xFFE53935;

// ---- Ink over the sheet.
inline constexpr QRgb kInkDefaultPen = 0xFF1A1A1A;
inline constexpr QRgb kGridPaperLine = 0xFFE7ECF3;
inline constexpr QRgb kInkSelectionHalo = 0x553B82F6;
inline constexpr QRgb kInkLassoFill = 0x113B82F6;
inline constexpr QRgb kInkLassoLine = 0xFF3B82F6;

// ---- Block chrome in free layout.
inline constexpr QRgb kDragBarSelected = 0xFFDCE7FF;
inline constexpr QRgb kDragBar = 0xFFEFF1F4;
inline constexpr QRgb kDragBarIcon = 0xFF9E9E9E;
inline constexpr QRgb kCardBorderSelected = 0xFF93B4FF;
inline constexpr QRgb kCardBorder = 0xFFEEEEEE;
inline constexpr QRgb kResizeBar = 0xFFE0E0E0;

// ---- Text blocks.
inline constexpr QRgb kTextInk = 0xDE000000; // black at 87 %
inline constexpr QRgb kQuoteRule = 0xFFE0E0E0;
inline constexpr QRgb kQuoteMark = 0xFF9E9E9E;
inline constexpr QRgb kLinkText = 0xFF1976D2;
inline constexpr QRgb kLinkBackground = 0xFFF7F8FA;
inline constexpr QRgb kLinkBorder = 0xFFEEEEEE;
inline constexpr QRgb kLinkIcon = 0xFF2196F3;
inline constexpr QRgb kDropBorder = 0xFF42A5F5;
inline constexpr QRgb kCaret = 0xFF000000;
inline constexpr QRgb kPlaceholderBox = 0xFFF5F5F5;
inline constexpr QRgb kPlaceholderText = 0xFF757575;

// ---- The mind-map block: the inline diagram's frame and its floating buttons.
inline constexpr QRgb kMindmapFrameBackground = 0xFFFFFFFF;
inline constexpr QRgb kMindmapFrameIdle = 0x40808080;         // grey at 25 %
inline constexpr QRgb kMindmapToolbarBackground = 0xD9FFFFFF; // white at 85 %

// ---- File, audio and image blocks.
inline constexpr QRgb kFileChipBackground = 0xFFF3F6FB;
inline constexpr QRgb kFileChipBorder = 0xFFD6D6D6;
inline constexpr QRgb kFileIcon = 0xFF3F51B5; // indigo
inline constexpr QRgb kFileName = 0xFF212121;
inline constexpr QRgb kFileDetail = 0xFF757575;
inline constexpr QRgb kFileOpenMark = 0xFFBDBDBD;

// ---- Reminder, code, quote, divider, spacer and page-break blocks.
inline constexpr QRgb kReminderOpenBorder = 0xFF9E9E9E;
inline constexpr QRgb kCodePanel = 0xFF1E1E1E;
inline constexpr QRgb kCodeHeader = 0x4D000000; // black at 30 %
inline constexpr QRgb kCodeText = 0xFFD4D4D4;
inline constexpr QRgb kCodeHint = 0x73D4D4D4;
inline constexpr QRgb kBlockLabelGrey = 0xFFBDBDBD;
inline constexpr QRgb kQuoteText = 0xFF424242;
inline constexpr QRgb kQuoteHint = 0xFF9E9E9E;

// ---- The editor's bars.
inline constexpr QRgb kSavedMark = 0xFF43A047;
inline constexpr QRgb kSavingMark = 0xFF9E9E9E;

// The sheet: the page's background (white without one), a light border, a soft shadow on
// wide windows.
void paintSheet(QPainter& painter, const QRectF& sheet, QRgb background, bool compact);
// A rounded chip box.
void paintChip(QPainter& painter, const QRectF& box, bool on);
// The body of a text block: its background, accent bar or border.
void paintTextFrame(QPainter& painter, const QRectF& box, const QColor& background,
                    const QColor& accent, const QColor& border, int borderWidth, double radius);
// The free-layout card: drag bar, body and resize strip.
void paintFreeCard(QPainter& painter, const QRectF& card, double dragBarHeight, bool selected);
void paintResizeBar(QPainter& painter, const QRectF& strip, bool selected);
// The box of a block kind without a view of its own yet.
void paintPlaceholderBox(QPainter& painter, const QRectF& box);

// Widgets whose look is set by style sheet.
void styleTitleField(QLineEdit* field);
// A text block's editor: no frame, nothing drawn under its text.
void styleTextEditor(QAbstractScrollArea* editor);
void styleDeleteButton(QAbstractButton* button);
void styleEditorTopBar(QWidget* bar);
// The compact bar's mark: grey while saving, green once saved.
void styleSavingMark(QLabel* mark, bool saving);
// White text on the full-screen viewer's black.
void styleOnDark(QLabel* label);
// A label's own colour: the window's style sheet gives every label the body colour, and a
// palette cannot override a style sheet.
void styleLabelInk(QLabel* label, QRgb ink);

} // namespace tavora::notes
