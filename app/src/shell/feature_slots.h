#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <any>
#include <functional>
#include <optional>

#include "src/core/json.h"
#include "src/core/timestamp.h"
#include "src/shell/palette_order.h"
#include "src/shell/screen_request.h"

class QObject;
class QPainter;
class QWidget;

// The kinds that features contribute to places other features show: note blocks, importers
// and exporters by file type, home tiles, settings sections, library item kinds and search
// providers. The records are widget-light (a factory answers a QWidget*) and every callable
// may be empty, so that a place shows what a kind offers and skips the rest.
namespace tavora {

class WindowTree;

// ---- Note block kinds

// One kind of block of a notes document, by its stored kind. What a block of the kind is and
// does is the notes feature's own object, which the shell passes on without looking inside.
struct NoteBlockKind {
    QString kind;
    QString title; // as the insert menu lists it
    QString icon;
    std::any behaviour;
};

// ---- Importers and exporters by file type

// A way to bring files in (or write them out): what it opens, and how. Every existing
// importer is a screen (a page or an opener that runs a flow); `request` opens it, with the
// destination's id added under "setId" or "folderId" where the place offering it knows one.
struct FileConverter {
    QString id;
    QString title;
    QString icon;
    QStringList keywords;
    QStringList suffixes; // lower case, without the dot
    QStringList mimeTypes;
    ScreenRequest request;
    // The palette offers it in its "Import" group; `intoSetTitle` adds a second entry that
    // lists the sets to import into (each titled `intoSetPrefix` + the set's name).
    bool inPalette = false;
    QString intoSetTitle;
    QString intoSetPrefix;
    QStringList intoSetKeywords;     // the parent entry's
    QStringList intoSetItemKeywords; // each set's entry's, before the set's name
};

// ---- Home tiles

// A tile a feature puts on the home. `place` names where: kLibrarySetGrid is the Library
// tab's grid of sets (after the sets).
struct HomeTile {
    static constexpr auto kLibrarySetGrid = "librarySetGrid";

    QString id; // also the tile's object name
    QString place;
    // Made anew at each rebuild of the place.
    std::function<QWidget*(WindowTree& window, QWidget* parent)> make;
};

// ---- Settings sections

// A section of the profile settings dialog, after the account's own sections.
struct SettingsSection {
    QString id;
    QString title;
    std::function<QWidget*(WindowTree& window, QWidget* parent)> make;
};

// ---- Library item kinds

// One item of a kind in a folder, as the folder page lists and orders it.
struct LibraryItem {
    QString id;
    QString name;
    Timestamp updatedAt;
    std::optional<QString> icon;
    std::optional<QString> preview; // the cover's text when there is no icon
    // Paints the cover when there is no icon (a mind map's preview); empty: the default.
    std::function<void(QPainter& painter, const QRectF& area)> cover;
};

// What the folder page's document tile does with an item; each may be empty. Screens open on
// the page's navigator.
struct LibraryItemActions {
    std::function<ScreenRequest(const QString& itemId)> open;
    std::function<void(const QString& itemId, const QString& name)> rename;
    std::function<void(const QString& itemId, const std::optional<QString>& icon)> setIcon;
    // Into another folder, by its id.
    std::function<void(const QString& itemId, const QString& folderId)> move;
    std::function<ScreenRequest(const QString& itemId)> exportItem;
    std::function<ScreenRequest(const QString& itemId)> togglePublish;
    std::function<void(const QString& itemId)> remove;
};

// A kind of item that folders hold (sets, mind maps, notes): its tab on the folder page, its
// items and what its tiles do. The folder page draws the owner's items as document tiles;
// the library draws its own sets.
struct LibraryItemKind {
    QString kind;
    int order = 0; // the tabs' order, low first
    QString tabTitle;
    QString icon;
    // The word for one item in the tile's dialogs ("Rename mindmap"); a "note" tile shows its
    // preview on the cover.
    QString itemWord;
    std::function<QList<LibraryItem>(const QString& folderId)> items;
    // How many items each folder holds, by folder id, for the Library tab's folder tiles;
    // empty: the tiles do not count them.
    std::function<QHash<QString, int>()> countsByFolder;
    // Asks the backend for a folder's items, or for every folder's; empty: nothing to load.
    std::function<void(const QString& folderId)> load;
    std::function<void()> loadAll;
    // Calls `onChange` (in `context`) whenever the items may have changed.
    std::function<QMetaObject::Connection(QObject* context, std::function<void()> onChange)> watch;
    LibraryItemActions actions;
    // The "New …" tile at the end of the grid: its label, icon and colour, and what it opens.
    QString addLabel;
    QString addIcon;
    unsigned int addColor = 0;
    std::function<ScreenRequest(const QString& folderId)> create;
};

// ---- Search providers

struct SearchResult {
    QString title;
    QString subtitle;
    QString icon;
    QStringList keywords;
    ScreenRequest request;
};

// Answers a query with results; an empty query answers every item it knows.
struct SearchProvider {
    QString id;
    std::function<QList<SearchResult>(const QString& query)> search;
    // Where the palette's Open group lists the results (palette_order.h).
    int palettePriority = palette::kOpenLibrary;
    // Its screens read the window's home state (the folders): left out where there is none.
    bool needsHomeState = false;
};

} // namespace tavora
