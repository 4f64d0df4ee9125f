#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "l10n/app_localizations.h"
#include "library_rules.h"
#include "src/core/timestamp.h"

// The folder page's decisions, without widgets: the grid's orders and entries, the actions
// row, the palette commands and the create sheet's rows and set picker.
namespace tavora::library {

enum class FolderSortMode { manual, date, alpha, kind };

struct SortModeEntry {
    FolderSortMode mode;
    QString icon;
    QString title;
    QString subtitle;
};
// In the order the Organize sheet lists them.
QList<SortModeEntry> sortModeEntries();

// The kinds a folder holds come from the features that own them (LibraryItemKind); here a
// kind is its index in the folder page's tab order.
struct FolderItem {
    int kind = 0;
    QString id;
    QString name;
    Timestamp updatedAt;
};

// One cell of the item grid: an item, or the add tile of a kind.
struct FolderGridEntry {
    bool isAddTile = false;
    int kind = 0;
    FolderItem item;
};

// Each kind's items in their given orders (the owner's; newest first), kinds in tab order,
// ordered by `mode`, then the add tiles the order shows. Empty means "Nothing here yet".
QList<FolderGridEntry> folderGridEntries(const QList<QList<FolderItem>>& itemsByKind,
                                         FolderSortMode mode, int kindTab);
inline constexpr auto kNothingHereYet = "Nothing here yet";

// ---- Actions row and palette

enum class FolderAction {
    organize,
    publish,
    publicLink,
    newNote,
    newMindmap,
    addSubfolder,
    editFolder,
    newSet
};

struct FolderActionButton {
    FolderAction action;
    QString label;
    QString icon;
    bool iconOnly = false;
    bool filled = false; // a filled button, the others tonal
};
// Narrow below 600 points.
bool isNarrowWidth(int width);
QList<FolderActionButton> folderActionButtons(bool narrow, bool published);

struct FolderCommandSpec {
    FolderAction action;
    QString title;
    QString icon;
    QStringList keywords;
};
// `folderName`: none until the folder has been found ("this folder").
QList<FolderCommandSpec> folderCommandSpecs(const std::optional<QString>& folderName,
                                            bool published);
QString folderPaletteTitle(const std::optional<QString>& folderName);

// The folder page's set move: "Workspace root" (the empty id) first, then every folder.
QList<FinderMoveEntry> folderPageSetMoveEntries(const QList<std::shared_ptr<FlashFolder>>& folders);
// A note's or mind map's move: every folder (their items live in folders).
QList<FinderMoveEntry> folderPageItemMoveEntries(const QList<std::shared_ptr<FlashFolder>>& folders);

// ---- Create sheet

enum class CreateOption { folder, set, card, importZuvire, notesDoc, mindmapDoc };

struct CreateSheetRow {
    CreateOption option;
    QString icon;
    QString title;
    QString subtitle; // empty: none
    bool enabled = true;
    bool subtitleIsWarning = false;
};
// In the sheet's order; the card row only with sets.
QList<CreateSheetRow> createSheetRows(bool hasSets, const AppLocalizations& texts);

struct PickableSet {
    QString id;
    QString name;
    QString folderName; // "No folder" at the root
};
struct PickerSetInput {
    QString id;
    QString name;
    std::optional<QString> folderId;
};
// By lower-cased name in plain code-unit order; folder names looked up in `folderNames`
// (id, name pairs).
QList<PickableSet> pickableSets(QList<PickerSetInput> sets,
                                const QList<std::pair<QString, QString>>& folderNames);

} // namespace tavora::library
