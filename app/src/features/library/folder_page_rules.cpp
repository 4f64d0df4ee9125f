/*
 * Works out, as plain lists, what the folder page and its menus, palette, move lists and pickers
 * offer. The functions build their results from their arguments and keep no state between calls,
 * so a caller asks again when the folder, the width or the publication changes. Two of them are
 * tied together: the move list for items is the one for sets without its first entry. The sorts
 * are stable and work on copies, so ties keep the order the caller gave.
 */
#include "folder_page_rules.h"

#include <algorithm>

#include "library_look.h"
#include "src/shared/models/entities.h"

namespace tavora::library {

// The descriptions tell the user what folderGridEntries does in each mode, so a change to the
// ordering there needs a change here.
QList<SortModeEntry> sortModeEntries()
{
    return {
        {FolderSortMode::manual, QStringLiteral("drag_indicator"), QStringLiteral("Manual"),
         QStringLiteral("Drag handles to reorder")},
        {FolderSortMode::date, QStringLiteral("access_time"), QStringLiteral("By date"),
         QStringLiteral("Most recently updated first")},
        {FolderSortMode::alpha, QStringLiteral("sort_by_alpha"), QStringLiteral("A → Z"),
         QStringLiteral("Alphabetical order")},
        {FolderSortMode::kind, QStringLiteral("category"), QStringLiteral("By kind"),
         QStringLiteral("Separate tabs for Cards, Mindmaps and Notes")},
    };
}

// Gathers the items kind by kind, sorts them if the mode asks for it, then adds the "new" tiles.
// With the lists {A, B} and {C}, manual gives A, B, C, new 0, new 1; kind with tab 1 gives C, new
// 1; date and alpha give the three items alone. Each item's kind must equal the index of its list,
// since items are filtered by the former and "new" tiles by the latter.
QList<FolderGridEntry> folderGridEntries(const QList<QList<FolderItem>>& itemsByKind,
                                         FolderSortMode mode, int kindTab)
{
    // The tab counts in kind mode only. A tab that matches no kind then leaves the grid empty,
    // without even a "new" tile.
    const auto visible = [&](int kind) { return mode != FolderSortMode::kind || kind == kindTab; };
    QList<FolderItem> items;
    for (const QList<FolderItem>& list : itemsByKind)
        for (const FolderItem& item : list)
            if (visible(item.kind))
                items << item;
    // Newest first; items with equal times stay in kind order, then in list order.
    if (mode == FolderSortMode::date) {
        std::stable_sort(items.begin(), items.end(), [](const FolderItem& a, const FolderItem& b) {
            return a.updatedAt.microsecondsSinceEpoch() > b.updatedAt.microsecondsSinceEpoch();
        });
    } else if (mode == FolderSortMode::alpha) {
        // Compares lowercased text by character code and not by the rules of a language, so
        // "apple" comes before "Banana", but "Écoles" comes after "zoo".
        std::stable_sort(items.begin(), items.end(), [](const FolderItem& a, const FolderItem& b) {
            return a.name.toLower() < b.name.toLower();
        });
    }
    QList<FolderGridEntry> entries;
    for (const FolderItem& item : items)
        entries << FolderGridEntry{.isAddTile = false, .kind = item.kind, .item = item};
    // The "new" tiles follow all the items together, not each kind's own. The two sorted modes
    // have none.
    if (mode == FolderSortMode::manual || mode == FolderSortMode::kind) {
        for (int kind = 0; kind < int(itemsByKind.size()); ++kind)
            if (visible(kind))
                entries << FolderGridEntry{.isAddTile = true, .kind = kind, .item = {}};
    }
    return entries;
}

bool isNarrowWidth(int width)
{
    // A width of exactly 600 is already wide.
    return width < 600;
}

// The order of the list is the order built here. Wide and unpublished gives seven buttons;
// publishing adds the link, and a narrow page drops "New set", so narrow and published is seven
// again.
QList<FolderActionButton> folderActionButtons(bool narrow, bool published)
{
    QList<FolderActionButton> buttons{
        {FolderAction::organize, QStringLiteral("Organize"), QStringLiteral("tune")},
        {FolderAction::publish,
         published ? QStringLiteral("Unpublish folder") : QStringLiteral("Publish folder"),
         published ? QStringLiteral("public_off") : QStringLiteral("public")},
    };
    if (published)
        buttons << FolderActionButton{FolderAction::publicLink, QStringLiteral("Public link"),
                                      QStringLiteral("link")};
    buttons << FolderActionButton{FolderAction::newNote, QStringLiteral("New note"),
                                  QStringLiteral("article")}
            << FolderActionButton{FolderAction::newMindmap, QStringLiteral("New mindmap"),
                                  QStringLiteral("account_tree")}
            << FolderActionButton{FolderAction::addSubfolder, QStringLiteral("Add sub folder"),
                                  QStringLiteral("create_new_folder"), narrow}
            << FolderActionButton{FolderAction::editFolder, QStringLiteral("Edit folder"),
                                  QStringLiteral("edit"), narrow};
    if (!narrow)
        buttons << FolderActionButton{FolderAction::newSet, QStringLiteral("New set"),
                                      QStringLiteral("add"), false, true};
    return buttons;
}

QList<FolderCommandSpec> folderCommandSpecs(const std::optional<QString>& folderName,
                                            bool published)
{
    // Only a missing name is replaced; an empty one is used as it is.
    const QString name = folderName.value_or(QStringLiteral("this folder"));
    const auto words = [](std::initializer_list<const char*> list) {
        QStringList out;
        for (const char* word : list)
            out << QString::fromUtf8(word);
        return out;
    };
    // Publication changes just the title of the publish command. Its icon and search words stay
    // the same, so "publish" also finds the command that unpublishes.
    return {
        {FolderAction::newNote, QStringLiteral("New note in ") + name, QStringLiteral("article"),
         words({"new", "note", "document", "here", "this"})},
        {FolderAction::newMindmap, QStringLiteral("New mindmap in ") + name,
         QStringLiteral("account_tree"), words({"new", "mindmap", "mind map", "here", "this"})},
        {FolderAction::newSet, QStringLiteral("New set in ") + name, QStringLiteral("style"),
         words({"new", "set", "deck", "here", "this"})},
        {FolderAction::editFolder, QStringLiteral("Edit folder ") + name, QStringLiteral("edit"),
         words({"edit", "folder", "rename", "style", "this"})},
        {FolderAction::publish,
         (published ? QStringLiteral("Unpublish folder ") : QStringLiteral("Publish folder ")) +
             name,
         QStringLiteral("public"), words({"publish", "public", "export", "folder", "search"})},
    };
}

QString folderPaletteTitle(const std::optional<QString>& folderName)
{
    return folderName.value_or(QStringLiteral("This folder"));
}

QList<FinderMoveEntry> folderPageItemMoveEntries(const QList<std::shared_ptr<FlashFolder>>& folders)
{
    QList<FinderMoveEntry> entries = folderPageSetMoveEntries(folders);
    // Drops the workspace root, leaving only real folders to choose from. The list is never empty
    // at this point because the root is always added, but with no folders the result is empty.
    entries.removeFirst();
    return entries;
}

// The root must stay the first entry, because folderPageItemMoveEntries removes the first one
// blindly. The folders follow in the order given, and none of the pointers may be null.
QList<FinderMoveEntry> folderPageSetMoveEntries(const QList<std::shared_ptr<FlashFolder>>& folders)
{
    QList<FinderMoveEntry> entries{FinderMoveEntry{
        .id = QString(),
        .title = QStringLiteral("Workspace root"),
        .subtitle = QStringLiteral("Keep this set outside of folders"),
        .leading = {.kind = MoveAvatarKind::Home,
                    .background = QColor::fromRgba(kLibrarySlate200),
                    .foreground = QColor::fromRgba(kLibraryGrey800)},
    }};
    for (const auto& folder : folders) {
        QColor background = QColor::fromRgba(folder->color);
        // Sets the tint to a quarter opacity whatever alpha the stored colour has; the foreground
        // keeps the stored one.
        background.setAlphaF(0.25f);
        entries << FinderMoveEntry{
            .id = folder->id,
            .title = folder->name,
            .subtitle = folder->subtitle.isEmpty() ? QStringLiteral("Folder") : folder->subtitle,
            .leading = {.kind = folder->icon ? MoveAvatarKind::FolderIcon : MoveAvatarKind::Folder,
                        .icon = folder->icon,
                        .background = background,
                        .foreground = QColor::fromRgba(folder->color)},
        };
    }
    return entries;
}

QList<CreateSheetRow> createSheetRows(bool hasSets, const AppLocalizations& texts)
{
    // Only the card row depends on hasSets: without a set to put the card in, it shows the hint,
    // and its two closing flags swap values.
    return {
        {CreateOption::folder, QStringLiteral("folder"), texts.createFolder(), {}},
        {CreateOption::set, QStringLiteral("style"), texts.createSet(), {}},
        {CreateOption::card, QStringLiteral("note_add"), texts.createCard(),
         hasSets ? QString() : QStringLiteral("Create a set first"), hasSets, !hasSets},
        {CreateOption::notesDoc, QStringLiteral("article"), QStringLiteral("New notes document"),
         QStringLiteral("Rich text editor with AI card export")},
        {CreateOption::mindmapDoc, QStringLiteral("account_tree"), QStringLiteral("New mindmap"),
         QStringLiteral("Visual mind map with AI card export")},
        {CreateOption::importZuvire, QStringLiteral("download"),
         QStringLiteral("Import Vovava CSV"),
         QStringLiteral("Audio, image or text vocabulary cards")},
    };
}

// Takes the sets by value so that sorting leaves the caller's list alone. Names that differ only
// in case keep their given order.
QList<PickableSet> pickableSets(QList<PickerSetInput> sets,
                                const QList<std::pair<QString, QString>>& folderNames)
{
    std::stable_sort(sets.begin(), sets.end(),
                     [](const PickerSetInput& a, const PickerSetInput& b) {
                         return a.name.toLower() < b.name.toLower();
                     });
    QList<PickableSet> out;
    for (const PickerSetInput& set : sets) {
        // This label also remains when the set's folder id is not among folderNames. The search
        // runs to the end, so if an id occurs twice, the later name wins.
        QString folder = QStringLiteral("No folder");
        if (set.folderId && !set.folderId->isEmpty())
            for (const auto& [id, name] : folderNames)
                if (id == *set.folderId)
                    folder = name;
        out << PickableSet{set.id, set.name, folder};
    }
    return out;
}

} // namespace tavora::library
