/*
 * Shows the workspace's folders and sets as two tile grids and turns clicks on them into
 * callbacks. Changes in the home state, the item counts, the calendar or the search text lead to
 * rebuild, which recomputes both entry lists, hands them to the models and then sizes the tiles.
 * Clicks come back from either grid through activate, which looks up the entry by row and calls
 * the matching callback or opens a menu. The menu is a coroutine, so it works on a copy of the
 * entry and checks that the view still exists before it acts.
 */
#include "folders_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "add_shadow_tile.h"
#include "calendar_sync_service.h"
#include "folder_content_tile.h"
#include "folder_tile.h"
#include "library_calendar_bar.h"
#include "library_look.h"
#include "library_tile_grid.h"
#include "library_tile_model.h"
#include "set_folder_tile.h"
#include "src/core/async.h"
#include "src/providers/home_state.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/menu.h"
#include "src/shared/widgets/snack_bar.h"

namespace tavora::library {

namespace {

constexpr int kGap = 20;
// rebuild compares the item kinds with these two names; a kind with another name adds no count to
// the folder tiles, even if it can count by folder.
constexpr QStringView kCountedMindmapKind = u"mindmap";
constexpr QStringView kCountedNoteKind = u"note";

// Starts hidden and without text; rebuild sets both, depending on what the search leaves over.
QLabel* libraryEmptyBox(int radius, QWidget* parent)
{
    auto* box = new QLabel(parent);
    box->setObjectName(QStringLiteral("libraryEmptyBox"));
    box->setWordWrap(true);
    box->setContentsMargins(20, 16, 20, 16);
    styleLibraryEmptyBox(box, radius);
    box->hide();
    return box;
}

// The section's layout has no margins of its own, so its content lines up with the other rows of
// the view. Callers add to it through layout().
QWidget* librarySection(const char* name, QWidget* parent)
{
    auto* section = new QWidget(parent);
    section->setObjectName(QString::fromLatin1(name));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    return section;
}

} // namespace

FoldersView::FoldersView(HomeState& home, QList<LibraryItemKind> kinds,
                         CalendarSyncService& calendar, LibraryCallbacks callbacks,
                         TileMaker typingTile, QWidget* parent)
    : QWidget(parent), m_home(home), m_kinds(std::move(kinds)), m_calendar(calendar),
      m_callbacks(std::move(callbacks)), m_typingTile(std::move(typingTile)),
      m_column(new QVBoxLayout(this)), m_heading(new QLabel(QStringLiteral("Workspace"), this)),
      m_setsHeading(new QLabel(QStringLiteral("Sets"), this)), m_count(new QLabel(this)),
      m_search(new QLineEdit(this))
{
    setObjectName(QStringLiteral("foldersView"));
    m_column->setContentsMargins(0, 0, 0, 24);
    m_column->setSpacing(14);
    auto* top = new QHBoxLayout;
    top->addWidget(m_heading);
    top->addStretch();
    auto* organize = new QPushButton(iconText(u"tune") + QStringLiteral("  Organize"), this);
    organize->setObjectName(QStringLiteral("libraryOrganize"));
    organize->setCursor(Qt::PointingHandCursor);
    styleLibraryOrganizeButton(organize);
    connect(organize, &QPushButton::clicked, this, [this] {
        if (m_callbacks.onOrganize)
            m_callbacks.onOrganize();
    });
    top->addWidget(organize);
    m_column->addLayout(top);
    m_count->setObjectName(QStringLiteral("libraryFolderCount"));
    m_column->addWidget(m_count);
    m_search->setObjectName(QStringLiteral("librarySearch"));
    m_search->setPlaceholderText(QStringLiteral("Search workspace"));
    m_search->addAction(makeIcon(u"search", QColor::fromRgba(kLibrarySearchIconInk), 20),
                        QLineEdit::LeadingPosition);
    m_search->setMinimumHeight(44);
    styleLibrarySearchField(m_search);
    // The rebuild needs the models and grids created further down. That holds because nothing in
    // the constructor changes the search text after this connection.
    connect(m_search, &QLineEdit::textChanged, this, &FoldersView::rebuild);
    m_column->addWidget(m_search);

    m_folderSection = librarySection("libraryFolderSection", this);
    m_emptyFolders = libraryEmptyBox(28, m_folderSection);
    m_folderSection->layout()->addWidget(m_emptyFolders);
    m_folderModel = new LibraryTileModel(this);
    m_folderGrid = new LibraryTileGrid(m_folderModel, kGap, m_folderSection);
    m_folderGrid->setObjectName(QStringLiteral("libraryFolderGrid"));
    m_folderSection->layout()->addWidget(m_folderGrid);
    m_column->addWidget(m_folderSection);

    m_column->addWidget(m_setsHeading);
    m_calendarBar = new LibraryCalendarBar(m_calendar, m_home.setEntities(), this);
    m_column->addWidget(m_calendarBar);

    m_setSection = librarySection("librarySetSection", this);
    m_emptySets = libraryEmptyBox(24, m_setSection);
    m_setSection->layout()->addWidget(m_emptySets);
    m_setModel = new LibraryTileModel(this);
    m_setGrid = new LibraryTileGrid(m_setModel, kGap, m_setSection);
    m_setGrid->setObjectName(QStringLiteral("librarySetGrid"));
    m_setSection->layout()->addWidget(m_setGrid);
    m_column->addWidget(m_setSection);
    m_column->addStretch();

    // The maker may be missing or may return null. In both cases m_typing stays null and rebuild
    // adds no typing entry. The widget is created as a child of the set grid, which also gets it
    // as its embedded widget.
    if (m_typingTile) {
        if (QWidget* typing = m_typingTile(m_setGrid)) {
            typing->setObjectName(QStringLiteral("libraryTypingTile"));
            m_typing = typing;
            m_setGrid->setEmbeddedWidget(typing);
        }
    }
    // Both grids share one handler. The grid is captured as well, because a row number means
    // nothing without it and the "add" entry acts differently in each.
    for (LibraryTileGrid* grid : {m_folderGrid, m_setGrid})
        connect(grid, &LibraryTileGrid::activated, this,
                [this, grid](int row, TilePart part) { activate(grid, row, part); });
    // The tab and the banner show nowhere here.
    connect(&m_home, &HomeState::changed, this, [this](const HomeChange& change) {
        if (change.has(HomeChange::library) || change.has(HomeChange::backdrop))
            rebuild();
    });
    // The folder tiles count the kinds' items.
    for (const LibraryItemKind& kind : std::as_const(m_kinds))
        if (kind.countsByFolder && kind.watch)
            kind.watch(this, [this] { rebuild(); });
    // The set tiles show their study reminder.
    connect(&m_calendar, &CalendarSyncService::changed, this, &FoldersView::rebuild);
    // The first fill has to come last, when the models, the grids, the calendar bar and the typing
    // tile are in place.
    rebuild();
}

// isHidden reports whether the box itself was hidden. isVisible would also be false while the view
// or its window is not showing, and the label would then seem to be missing.
QLabel* FoldersView::emptyFoldersLabel() const
{
    return m_emptyFolders->isHidden() ? nullptr : m_emptyFolders;
}

QLabel* FoldersView::emptySetsLabel() const
{
    return m_emptySets->isHidden() ? nullptr : m_emptySets;
}

void FoldersView::styleHeadings()
{
    // m_styledLight is empty at first and an empty optional never equals a bool, so the first call
    // always applies the styles.
    const bool light = m_home.prefersLightForeground();
    // Style sheets are costly to apply; the foreground rarely changes.
    if (m_styledLight == light)
        return;
    m_styledLight = light;
    styleLibraryHeading(m_heading, light, 26);
    styleLibraryHeading(m_setsHeading, light, 20);
    styleLibraryCount(m_count, light);
}

// Computes everything anew from the current state, so any signal can call it without saying what
// changed. The look is read first because sizeTiles passes it to the grids at the end.
void FoldersView::rebuild()
{
    m_look = tileLookFor(m_home.backdrop().id);
    styleHeadings();

    const QList<std::shared_ptr<FlashFolder>> folders = m_home.folderEntities();
    const QList<SetSummary>& summaries = m_home.setSummaries();
    const QList<std::shared_ptr<FlashSet>> sets = m_home.setEntities();
    // Counts all folders, not just those the search leaves visible.
    m_count->setText(folderCountText(int(folders.size())));
    m_calendarBar->setSets(sets);

    // Folders.
    const QList<std::shared_ptr<FlashFolder>> shownFolders =
        visibleFolders(folders, m_search->text());
    // The text depends on whether there are folders at all, so an empty workspace can read
    // differently from a search without matches. Visibility depends on the filtered list alone.
    m_emptyFolders->setText(emptyFoldersText(!folders.isEmpty()));
    m_emptyFolders->setVisible(shownFolders.isEmpty());
    // The tiles have a chip for the mind maps and one for the notes.
    QHash<QString, int> mindmapsPerFolder;
    QHash<QString, int> notesPerFolder;
    for (const LibraryItemKind& kind : std::as_const(m_kinds)) {
        if (!kind.countsByFolder)
            continue;
        // The counts are fetched once per rebuild as a map from folder id to number, not once per
        // folder. A folder missing from the map gets 0 from value().
        if (kind.kind == kCountedMindmapKind)
            mindmapsPerFolder = kind.countsByFolder();
        else if (kind.kind == kCountedNoteKind)
            notesPerFolder = kind.countsByFolder();
    }
    QList<LibraryTileEntry> folderEntries;
    // One more than the folders shown, for the "New folder" entry. It is added whatever the search
    // says, so this grid is never empty.
    folderEntries.reserve(shownFolders.size() + 1);
    for (const auto& folder : shownFolders) {
        LibraryTileEntry entry{.kind = LibraryTileEntry::Kind::folder, .id = folder->id};
        entry.folder = entities::FolderNode{.name = folder->name,
                                            .subtitle = folder->subtitle,
                                            .setCount = int(folder->setIds.size()),
                                            .mindmapCount = mindmapsPerFolder.value(folder->id),
                                            .noteCount = notesPerFolder.value(folder->id),
                                            .color = folder->color,
                                            .icon = folder->icon};
        folderEntries << entry;
    }
    folderEntries << LibraryTileEntry{.kind = LibraryTileEntry::Kind::add,
                                      .label = QStringLiteral("New folder")};
    m_folderModel->setEntries(folderEntries);

    // Sets.
    const QList<SetSummary> shownSets = visibleSets(summaries, m_search->text());
    m_emptySets->setText(emptySetsText(!summaries.isEmpty(), m_search->text()));
    m_emptySets->setVisible(shownSets.isEmpty());
    QHash<QString, std::optional<QString>> iconAssets;
    // The icon is taken from the set entities while the tiles are made from the summaries, so the
    // two are joined by id here. The hash avoids searching all sets for each tile; a set without
    // an icon yields an empty optional.
    iconAssets.reserve(sets.size());
    for (const auto& set : sets)
        if (set->iconAsset)
            iconAssets.insert(set->id, set->iconAsset);
    QList<LibraryTileEntry> setEntries;
    // Two extra places, for the typing tile and the "New set" entry that follow the sets.
    setEntries.reserve(shownSets.size() + 2);
    for (const SetSummary& summary : shownSets) {
        // A summary without an id gets an empty string. activate relies on this to tell a preview
        // from a set that can be opened.
        const QString id = summary.id.value_or(QString());
        setEntries << LibraryTileEntry{.kind = LibraryTileEntry::Kind::set,
                                       .id = id,
                                       .set = summary,
                                       .iconAsset = iconAssets.value(id),
                                       .reminderOn = m_calendar.isSetActive(id)};
    }
    // m_typing is a QPointer, so once the widget has been destroyed the next rebuild leaves its
    // entry out. The search does not filter this tile.
    if (m_typing)
        setEntries << LibraryTileEntry{.kind = LibraryTileEntry::Kind::typing};
    setEntries << LibraryTileEntry{.kind = LibraryTileEntry::Kind::add,
                                   .label = QStringLiteral("New set")};
    m_setModel->setEntries(setEntries);
    // The sizes are settled before the signal goes out, so listeners that look up positions work
    // with the new look and tile width.
    sizeTiles();
    emit rebuilt();
}

// The row comes from the grid's signal or from an outside caller, so it is checked against the
// model before the entry is read. The menu part is handled ahead of the switch, since it opens the
// same way for folders and sets.
void FoldersView::activate(LibraryTileGrid* grid, int row, TilePart part)
{
    if (row < 0 || row >= grid->tileModel()->rowCount())
        return;
    const LibraryTileEntry& entry = grid->tileModel()->entryAt(row);
    if (part == TilePart::menu) {
        detach(openTileMenu(grid, row), QStringLiteral("library tile menu"));
        return;
    }
    switch (entry.kind) {
    case LibraryTileEntry::Kind::folder:
        if (m_callbacks.onOpenFolder)
            m_callbacks.onOpenFolder(this, entry.id);
        break;
    case LibraryTileEntry::Kind::set:
        // The reminder part toggles the calendar for a set with an id and does nothing for one
        // without. Other parts open the set, or show a short message when there is no id to open.
        if (part == TilePart::reminder) {
            if (!entry.id.isEmpty())
                m_calendar.toggleSetCalendar(entry.id);
        } else if (!entry.id.isEmpty()) {
            if (m_callbacks.onOpenSet)
                m_callbacks.onOpenSet(entry.id);
        } else if (SnackBarHost* snacks = SnackBarHost::of(this)) {
            snacks->showMessage(QStringLiteral("Set preview only; no detail available."));
        }
        break;
    case LibraryTileEntry::Kind::add:
        // Both grids end in an "add" entry, so only the grid tells which kind to create. Passing
        // nullopt means that no folder was chosen for the new set; the folder menu passes the
        // folder's id instead.
        if (grid == m_folderGrid) {
            if (m_callbacks.onCreateFolder)
                m_callbacks.onCreateFolder();
        } else if (m_callbacks.onCreateSet) {
            m_callbacks.onCreateSet(std::nullopt);
        }
        break;
    case LibraryTileEntry::Kind::typing:
        break;
    }
}

QCoro::Task<> FoldersView::openTileMenu(LibraryTileGrid* grid, int row)
{
    // Taken before the wait, because the view may be destroyed while the menu is open.
    const QPointer<FoldersView> self(this);
    // The entry as it was when asked: the grid may change while the menu is open.
    const LibraryTileEntry entry = grid->tileModel()->entryAt(row);
    const QRect button = grid->partRect(row, TilePart::menu);
    auto* menu = new PopupMenu(window());
    const bool folder = entry.kind == LibraryTileEntry::Kind::folder;
    // This one list both builds the set menu and turns the chosen index back into a label below,
    // so the two cannot drift apart.
    const QStringList setLabels = SetFolderTile::menuLabels(true);
    for (const MenuItem& item :
         folder ? FolderTile::menuItems() : SetFolderTile::menuItems(setLabels))
        menu->addItem(item);
    // QRect::bottom() is the last row inside the rectangle: a button at 28 with height 34 has its
    // bottom at 61. The extra pixel gives 62, the first row below the button.
    auto choosing = menu->choose(grid->mapToGlobal(button.bottomLeft() + QPoint(0, 1)));
    const std::optional<int> chosen = co_await choosing;
    menu->deleteLater();
    // From here on members are used, so the view must still exist. A negative index is treated
    // like no choice.
    if (!self || !chosen || *chosen < 0)
        co_return;
    const QString id = entry.id;
    if (folder) {
        // Opening is not a menu entry, so that action stays empty. The lambdas that capture the
        // view are run at once by runMenuEntry, in the same turn as the check above.
        FolderTileActions actions{
            .open = {},
            .addSet =
                [this, id] {
                    if (m_callbacks.onCreateSet)
                        m_callbacks.onCreateSet(id);
                },
            .organize =
                [this] {
                    if (m_callbacks.onOrganize)
                        m_callbacks.onOrganize();
                },
            .editStyle =
                [this, id] {
                    if (m_callbacks.onEditFolder)
                        m_callbacks.onEditFolder(id);
                },
            .move =
                [this, id] {
                    if (m_callbacks.onMoveFolder)
                        m_callbacks.onMoveFolder(this, id);
                },
            .remove =
                [callback = m_callbacks.onDeleteFolder, id] {
                    // Deleting waits for the user's confirmation, which outlasts this coroutine.
                    // The lambda therefore holds copies of the callback and the id and does not
                    // reach through the view.
                    if (callback)
                        callback(id);
                },
        };
        FolderTile::runMenuEntry(*chosen, entry.folder.name, actions, this);
        co_return;
    }
    // The index is about to be used on the label list, so its upper bound is checked here. The
    // folder branch needs no such check, as its switch ignores unknown numbers.
    if (*chosen >= setLabels.size())
        co_return;
    SetTileActions actions{
        .open = m_callbacks.onOpenSet,
        .editStyle = m_callbacks.onEditSet,
        .move =
            [this](const QString& setId) {
                if (m_callbacks.onMoveSet)
                    m_callbacks.onMoveSet(this, setId);
            },
        .remove =
            [callback = m_callbacks.onDeleteSet, id] {
                // Like the folder's remove action, this uses its own copies of the callback and
                // the id, not the view.
                if (callback)
                    callback(id);
            },
    };
    SetFolderTile::runMenuEntry(setLabels[*chosen], entry.set, actions, this);
}

// Called for a new look as well as for a new width, so it always passes both to the two grids. A
// width of zero is treated as not yet known: infinity is passed in its place, next to the window's
// width.
void FoldersView::sizeTiles()
{
    const int available =
        effectiveWidth(width() > 0 ? double(width()) : qInf(), window() ? window()->width() : 1024);
    m_tileWidth = int(FolderContentTile::widthFor(available));
    for (LibraryTileGrid* grid : {m_folderGrid, m_setGrid}) {
        grid->setLook(m_look);
        grid->setTileWidth(m_tileWidth);
    }
}

// A resize changes only the tile width, so the entries are not rebuilt and rebuilt() is not
// emitted.
void FoldersView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    sizeTiles();
}

} // namespace tavora::library
