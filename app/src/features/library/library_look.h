#pragma once

#include <QColor>
#include <cstdint>

class QLabel;
class QPushButton;
class QLineEdit;
class QWidget;

// The library's look: the fixed colours of its tiles, pages and sheets as named constants,
// and the style sheets of its widgets. What follows the window's design comes in as
// arguments (a light foreground over a dark backdrop, the theme's colours).
namespace tavora::library {

// The floating "Mirel" button, on light pages and over dark backdrops.
inline constexpr QRgb kMirelFab = 0xFF6366F1;
inline constexpr QRgb kMirelFabDark = 0xFF3D4A8A;
// The parchment look.
inline constexpr QRgb kPapyrusGold = 0xFFC8922A;
inline constexpr QRgb kPapyrusDeepGold = 0xFF8B6914;
inline constexpr QRgb kPapyrusInk = 0xFF3D2010;
inline constexpr QRgb kPapyrusBrown = 0xFF7A5A38;
inline constexpr QRgb kPapyrusStatusInk = 0xFF9A8060;
inline constexpr QRgb kPapyrusParchment = 0xFFF5EDD6;
inline constexpr QRgb kPapyrusRollerLight = 0xFFD4B870;
inline constexpr QRgb kPapyrusRollerDark = 0xFFB8903A;
// The flat look.
inline constexpr QRgb kMinimalText = 0xFF1A1917;
inline constexpr QRgb kMinimalSecondary = 0xFF6B6860;
inline constexpr QRgb kMinimalBorder = 0xFFD4D1CB;
inline constexpr QRgb kMinimalBadgeFill = 0xFFF0EEEA;
// The glass look's tiles.
inline constexpr QRgb kTileTitleInk = 0xFF121733;
inline constexpr QRgb kTileBodyInk = 0xFF526081;
inline constexpr QRgb kTileBadgeWhiteEnd = 0xFFF7F9FF;
inline constexpr QRgb kFolderGlassBackTop = 0xFF7A5CFF;
inline constexpr QRgb kFolderGlassBackBottom = 0xFF3F8CFF;
inline constexpr QRgb kFolderBadgeBackEnd = 0xFF4C8DFF;
inline constexpr QRgb kAddTileBackTop = 0xFFDEE6F9;
inline constexpr QRgb kAddTileBackBottom = 0xFFC7D4F1;
inline constexpr QRgb kAddTileGlow = 0x6685A2FF;
inline constexpr QRgb kAddTilePlusStart = 0xFF7391FF;
inline constexpr QRgb kAddTilePlusEnd = 0xFFAEC1FF;
inline constexpr QRgb kReminderOnInk = 0xFF4B7BFF;
inline constexpr QRgb kTileFocusRing = 0xFF4B7BFF;
// Pages and sheets.
inline constexpr QRgb kLibraryNavyInk = 0xFF1E2742;
inline constexpr QRgb kLibraryMutedInk = 0xFF45516F;
inline constexpr QRgb kLibraryPageBackground = 0xFFF4F7FF;
inline constexpr QRgb kLibrarySearchIconInk = 0xFF6B7280;
inline constexpr QRgb kLibraryGrey400 = 0xFF9CA3AF;
inline constexpr QRgb kLibraryGrey500 = 0xFF6B7280;
inline constexpr QRgb kLibraryGrey700 = 0xFF374151;
inline constexpr QRgb kLibraryGrey800 = 0xFF1F2937;
inline constexpr QRgb kLibraryGrey900 = 0xFF111827;
inline constexpr QRgb kLibrarySlate200 = 0xFFE2E8F0;
inline constexpr QRgb kLibrarySlate600 = 0xFF475569;
inline constexpr QRgb kLibraryBlue600 = 0xFF2563EB;
inline constexpr QRgb kLibrarySelectedFill = 0xFFEFF4FF;
inline constexpr QRgb kLibraryIndigo50 = 0xFFEEF2FF;
inline constexpr QRgb kLibraryIndigo400 = 0xFF818CF8;
inline constexpr QRgb kLibrarySky400 = 0xFF38BDF8;
inline constexpr QRgb kCalendarBarBorder = 0xFFDDE3F5;
// The colours offered for a new set or folder, in order.
inline constexpr std::uint32_t kAccentPalette[] = {0xFF5E8BFF, 0xFFFF8C42, 0xFF34D6B6,
                                                   0xFF9C6BFF, 0xFFE85A71, 0xFF1E2742};

// Style sheets that take nothing but the widget.
enum class LibrarySheet {
    createSheetRow,     // a row of the create sheet
    whitePanel,         // a sheet's panel
    sheetHeading,       // a sheet's title
    listOption,         // a choice in a list of sets
    caption,            // a small grey line under a title
    semiBold,           // a section title in a dialog
    calendarTitle,      // the calendar bar's title
    calendarSubtitle,   // the calendar bar's count line
    calendarSyncButton, // "Sync now"
    transparentList,    // the organizer's lists
    organizerHeader,    // "FOLDERS", "SETS"
    organizerWand,      // the organizer's symbol
    organizerTitle,     // "Organize library"
    divider,            // a thin rule
    mutedText,          // "No folders" and the like
    organizerCancel,    // "Cancel"
    organizerApply,     // "Apply changes"
    folderSectionTitle, // a section of the folder page
    greyIcon,           // the folder page's error symbol
    transparentScroll,  // the folder page's scroll area
    transparent,        // the folder page's scrolled column
    whiteCard,          // a card of the folder page's empty state
    folderCardIcon,     // its symbol
    folderEmpty,        // the folder page's empty line
    sortSheetTitle,     // the sort sheet's title
};
void styleLibraryWidget(QWidget* widget, LibrarySheet sheet);

// Style sheets that follow a state.
void styleLibraryHeading(QLabel* label, bool light, int pixelSize);
void styleLibraryCount(QLabel* label, bool light);
void styleLibraryEmptyBox(QLabel* box, int radius);
void styleLibraryOrganizeButton(QPushButton* button);
void styleLibrarySearchField(QLineEdit* field);
// A create sheet row's symbol, title and detail line (none: no detail), greyed when off.
void styleCreateRowTexts(QLabel* glyph, QLabel* heading, QLabel* detail, bool on, bool warning);
// A button in the danger colour of the theme.
void styleDangerTextButton(QPushButton* button, const QColor& danger);
// The calendar bar's symbol, blue while reminders sync by themselves.
void styleCalendarGlyph(QLabel* glyph, bool autoSync);
// The organizer's sort buttons, in the theme's tonal colours.
void styleTonalButton(QPushButton* button, const QColor& fill, const QColor& ink,
                      const QColor& hover);
// The folder page's buttons: blue filled, or light.
void styleFolderPageButton(QPushButton* button, bool filled);
void styleFolderTitle(QLabel* title, const QColor& foreground);
void styleFolderKindTab(QPushButton* tab, bool selected);
// A sort order in the sort sheet; the current one blue and bold.
void styleSortOption(QPushButton* option, bool current);

} // namespace tavora::library
