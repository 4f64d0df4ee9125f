#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "library_rules.h"
#include "src/shell/feature_slots.h"

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tavora {
class HomeState;
} // namespace tavora

namespace tavora::library {

class CalendarSyncService;
class LibraryCalendarBar;
class LibraryTileGrid;
class LibraryTileModel;
struct LibraryTileEntry;
enum class TilePart;

// What the library tab's commands do; the window's library commands fill them in.
struct LibraryCallbacks {
    std::function<void()> onOrganize;
    std::function<void()> onCreateFolder;
    std::function<void(const std::optional<QString>& folderId)> onCreateSet;
    std::function<void(const QString& folderId)> onEditFolder;
    std::function<void(const QString& setId)> onEditSet;
    std::function<void(QWidget* context, const QString& setId)> onMoveSet;
    std::function<void(QWidget* context, const QString& folderId)> onMoveFolder;
    std::function<void(QWidget* context, const QString& folderId)> onOpenFolder;
    std::function<void(const QString& setId)> onDeleteSet;
    std::function<void(const QString& folderId)> onDeleteFolder;
    std::function<void(const QString& setId)> onOpenSet;
};

// Tab 1 of the home page: the workspace's root folders and sets as tiles, with a search
// field, the calendar bar and the typing trainer tile. It reads the window's HomeState and
// follows it whenever it notifies: the tiles are painted from two models, which change only
// the entries that differ, so thousands of sets cost no widgets. Every change goes out
// through the callbacks.
class FoldersView : public QWidget {
    Q_OBJECT
public:
    using TileMaker = std::function<QWidget*(QWidget* parent)>;

    // `kinds` are the library item kinds whose counts the folder tiles show; `typingTile`
    // makes the typing trainer's tile (none: no tile). The services outlive the view.
    FoldersView(HomeState& home, QList<LibraryItemKind> kinds, CalendarSyncService& calendar,
                LibraryCallbacks callbacks, TileMaker typingTile, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    QLabel* countLabel() const { return m_count; }
    // None while the grid has tiles to show.
    QLabel* emptyFoldersLabel() const;
    QLabel* emptySetsLabel() const;
    LibraryTileGrid* folderGrid() const { return m_folderGrid; }
    LibraryTileGrid* setGrid() const { return m_setGrid; }
    LibraryCalendarBar* calendarBar() const { return m_calendarBar; }
    QWidget* folderSection() const { return m_folderSection; }
    QWidget* typingTile() const { return m_typing; }
    TileLook look() const { return m_look; }
    int tileWidth() const { return m_tileWidth; }

    // Brings the grids up to the home state and the search text.
    void rebuild();
    // What a click or key on a grid's tile does.
    void activate(LibraryTileGrid* grid, int row, TilePart part);

protected:
    void resizeEvent(QResizeEvent* event) override;

signals:
    // The view followed a change (the tour's targets may have moved).
    void rebuilt();

private:
    void sizeTiles();
    void styleHeadings();
    QCoro::Task<> openTileMenu(LibraryTileGrid* grid, int row);

    HomeState& m_home;
    QList<LibraryItemKind> m_kinds;
    CalendarSyncService& m_calendar;
    LibraryCallbacks m_callbacks;
    TileMaker m_typingTile;
    QVBoxLayout* m_column;
    QLabel* m_heading;
    QLabel* m_setsHeading;
    QLabel* m_count;
    QLineEdit* m_search;
    QWidget* m_folderSection = nullptr;
    QWidget* m_setSection = nullptr;
    QLabel* m_emptyFolders = nullptr;
    QLabel* m_emptySets = nullptr;
    LibraryTileModel* m_folderModel = nullptr;
    LibraryTileModel* m_setModel = nullptr;
    LibraryTileGrid* m_folderGrid = nullptr;
    LibraryTileGrid* m_setGrid = nullptr;
    LibraryCalendarBar* m_calendarBar = nullptr;
    QPointer<QWidget> m_typing;
    TileLook m_look = TileLook::Glass;
    std::optional<bool> m_styledLight; // the foreground the headings were styled for
    int m_tileWidth = 0;
};

} // namespace tavora::library
