#pragma once

#include <QColor>
#include <QRgb>
#include <QString>
#include <array>

#include "src/shared/models/rich_text.h"

class QAbstractButton;
class QFrame;
class QLabel;
class QPainter;
class QRect;
class QFont;
class QRectF;
class QWidget;

namespace tavora::notes {

// ---- Colours the inspector offers, in the order shown.
inline constexpr std::array<Argb, 7> kInspectorTextColors = {
    0xFF1F2933u, 0xFF0F766Eu, 0xFF2563EBu, 0xFF9333EAu, 0xFFEA580Cu, 0xFF16A34Au, 0xFFDC2626u};
inline constexpr std::array<Argb, 6> kInspectorFillColors = {0xFFFFF4E6u, 0xFFE6F7FFu, 0xFFEFF6FFu,
                                                             0xFFF5F3FFu, 0xFFF0FDF4u, 0xFFFFF1F2u};

// ---- The compact formatting bar's colours.
inline constexpr std::array<Argb, 3> kBarTextColors = {0xFFF44336u, 0xFF2196F3u, 0xFF4CAF50u};
inline constexpr std::array<Argb, 2> kBarHighlights = {0xFFFFEB3Bu, 0xFFB2FF59u};

// How a toolbar button looks beyond active and inactive.
enum class ToolbarTone { plain, active, recording, accent };

// The primary colour of the widget's theme.
QColor panelPrimary(const QWidget* widget);
// The icon colour of a toolbar box in `tone`.
QColor toolbarIconColor(const QWidget* widget, ToolbarTone tone, bool enabled = true);
// A box with rounded corners: tinted primary with a primary border while active, else white
// with a light grey border; disabled boxes lose their background. styleToolbarBox gives a
// button a sheet of its own; setToolbarTone picks the rules of the toolbar's sheet
// (styleToolbarBar) for a button inside the toolbar.
void styleToolbarBox(QAbstractButton* button, ToolbarTone tone);
void setToolbarTone(QAbstractButton* button, ToolbarTone tone);
// The grey round buttons of the title area, the captions, subtitles and the logo: inside a
// bar styled by styleToolbarBar.
void styleToolbarRoundButton(QAbstractButton* button);
// The compact bar's record control: a bare red record mark, or while recording the red chip
// with the stop mark and the time.
void styleRecordControl(QAbstractButton* button, bool recording);
void styleToolbarBar(QWidget* bar);
void styleToolbarCaption(QLabel* caption);
void styleToolbarSubtitle(QLabel* label);
void styleToolbarLogo(QLabel* logo);

// The inspector: a white panel with a grey left border, its cards and small buttons.
void styleInspectorPanel(QWidget* panel);
// A scroll area that shows what is under it.
void styleInspectorScroll(QWidget* scroll);
void styleInspectorCard(QFrame* card);
void styleInspectorMuted(QLabel* label);
void styleMiniButton(QAbstractButton* button, bool active);
// The floating card around a panel.
void styleFloatingCard(QFrame* card);
// A colour dot: `ring` draws a 32 ring around a 24 dot (the text colour row), else a 26 dot
// with a border; `marked` thickens the ring or border in black; `clear` draws the white dot
// with a small cross.
void paintColorDot(QPainter& painter, const QRectF& box, QColor color, bool ring, bool marked,
                   bool clear);

// The compact formatting bar.
void styleFormattingBar(QWidget* bar);
void styleBarButton(QAbstractButton* button, bool active);
// A 22 circle with a white text mark (text colours) or a 22 rounded square with a dark brush
// (highlights), centred in `box`.
void paintBarSwatch(QPainter& painter, const QRectF& box, QColor color, bool highlight);
void styleBarDivider(QFrame* line);

// The find bar: a raised white card with a light grey border, its borderless field and the
// match status (grey, or the theme's error colour for "No results").
void styleFindBar(QFrame* card);
void styleFindField(QWidget* field);
void styleFindStatus(QLabel* status, bool noResults);
void styleFindIcon(QLabel* icon);

// The symbol palette: the grip above the card, the card, its chips and keys.
void styleSymbolGrip(QWidget* grip);
QColor symbolGripBarColor();
void styleSymbolCard(QFrame* card);
void styleSymbolTitle(QLabel* title);
// The function sign in the header, in the theme's primary colour.
void styleSymbolSign(QLabel* sign);
// The palette's scroll areas show the card through them.
void styleSymbolScroll(QWidget* scroll);
void styleSymbolChip(QAbstractButton* chip, bool selected);
void styleSymbolKey(QAbstractButton* key);
QColor symbolCloseColor();

// ---- The editor's command palette.
// The dim layer over the editing area: black at 25 percent.
inline constexpr QRgb kPaletteScrim = 0x40000000u;
// The white panel with a light grey border and rounded corners.
void stylePalettePanel(QFrame* panel);
void stylePaletteSearch(QWidget* field);
// The selected segment is white with a faint shadow, its icon and label blue; the other is
// transparent and grey.
void stylePaletteSortSegment(QAbstractButton* segment, const QString& icon, bool selected);
void stylePaletteFooterRow(QAbstractButton* row);
void stylePaletteMuted(QLabel* label);
void stylePaletteDivider(QFrame* line);
// One entry row, 48 high: the tinted icon square, title and subtitle, the key chip and, on
// the selected row, a light blue background and the "↵" glyph.
struct PaletteRowPaint {
    QString title;
    QString subtitle;
    QString icon;
    QRgb color = 0;
    QString shortcut;
    bool selected = false;
};
void paintPaletteRow(QPainter& painter, const QRect& box, const PaletteRowPaint& row,
                     const QFont& base);

// ---- The keyboard shortcuts sheet.
void styleShortcutsCard(QWidget* card);
void styleShortcutsHeader(QWidget* header);
void styleShortcutsSection(QLabel* label);
void styleShortcutsLabel(QLabel* label);
void styleShortcutsNote(QLabel* label);
void styleShortcutsPlus(QLabel* label);
void styleKeyCap(QLabel* cap);

// ---- The export sheet: a white panel of rows, each an icon, a title and a subtitle.
void styleExportSheetPanel(QWidget* panel);
void styleExportSheetRow(QAbstractButton* row);
void styleExportSheetTexts(QLabel* icon, QLabel* title, QLabel* subtitle);

} // namespace tavora::notes
