#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "library_look.h"
#include "src/core/timestamp.h"
#include "src/shared/models/folder_node.h"
#include "src/shared/models/models.h"

namespace tavora {
struct FlashFolder;
}

// The library tab's decisions, without widgets: looks, widths, texts, the search rule, the
// move destinations and the editors' defaults.
namespace tavora::library {

enum class TileLook { Glass, Papyrus, Minimal };
// "mirel_pure" parchment, "mirel_minimal" flat, anything else glass.
TileLook tileLookFor(const QString& backdropId);

// The grid width to lay tiles out in: the layout's own, or the window's when unbounded.
int effectiveWidth(double layoutWidth, int windowWidth);

// "Today", "Yesterday", "n days ago", "n weeks ago", "n months ago" (whole 24-hour periods).
QString relativeDate(const Timestamp& when, const Timestamp& now);

// "n folder(s) in your library".
QString folderCountText(int count);
// "n card(s)" / "n set(s)"; singular only for exactly one.
QString countText(int count, const QString& singular);

// Root items only, matched case-insensitively against "<name> <subtitle|context>".
QList<std::shared_ptr<FlashFolder>>
visibleFolders(const QList<std::shared_ptr<FlashFolder>>& folders, const QString& query);
QList<SetSummary> visibleSets(const QList<SetSummary>& summaries, const QString& query);
QString emptyFoldersText(bool libraryHasFolders);
// Speaks of the search only while one is typed: with none, every set can lie in a folder.
QString emptySetsText(bool libraryHasSets, const QString& query);

// The calendar bar's subtitle: "n set(s) · auto-syncs daily" or "n set(s) selected".
QString calendarBarSubtitle(int activeSets, bool autoSync);

// ---- Move destinations

enum class MoveAvatarKind { Folder, FolderIcon, Home };

// The round avatar of a destination row.
struct MoveAvatar {
    MoveAvatarKind kind = MoveAvatarKind::Folder;
    std::optional<QString> icon; // the folder's emoji or asset (FolderIcon)
    QColor background;
    QColor foreground;
};

struct FinderMoveEntry {
    QString id;
    QString title;
    QString subtitle;
    MoveAvatar leading;
};

// Every folder the moving one may go into: neither itself nor one below it (that would make
// the tree circular).
QList<FinderMoveEntry> folderMoveEntries(const QList<std::shared_ptr<FlashFolder>>& folders,
                                         const QString& movingFolderId);
// "No folder" (the empty id) first, then every folder.
QList<FinderMoveEntry> setMoveEntries(const QList<std::shared_ptr<FlashFolder>>& folders);
// The choice a confirm may return: the selected id when an entry offers it, else none.
std::optional<QString> confirmableMoveChoice(const QList<FinderMoveEntry>& entries,
                                             const std::optional<QString>& selected);
// `Move "name" into` and `Move "name"`.
QString folderMoveTitle(const QString& folderName);
QString setMoveTitle(const QString& setName);

// ---- Organizer

// A row dropped from `from` onto `to` (counted before the removal).
template <typename T>
void moveRow(QList<T>& rows, qsizetype from, qsizetype to)
{
    if (from < 0 || from >= rows.size() || to < 0 || to > rows.size())
        return;
    if (from < to)
        --to;
    T row = rows.takeAt(from);
    rows.insert(to, std::move(row));
}
// By lower-cased name, in plain code-unit order; stable.
void sortFoldersByName(QList<library::FolderNode>& folders);
void sortSetsByName(QList<SetSummary>& sets);

// ---- Editors

// kAccentPalette: library_look.h.
QStringList subjects();
QStringList suggestedEmoji();
// The stand-alone icon picker's suggestions (notes and mind maps).
QStringList iconPickerEmoji();
QString defaultSetEmoji();

QString newFolderName(int folderCount);
QString newSetName(int setCount);
// Split at commas, trimmed, lower-cased, empty parts dropped.
QStringList parseTags(const QString& text);
// The set's folder when it exists, else the preset when it exists, else none.
std::optional<QString> initialSetFolder(const std::optional<QString>& setFolderId,
                                        const std::optional<QString>& presetFolderId,
                                        const QList<std::shared_ptr<FlashFolder>>& folders);

// The set editor's icon: an asset path (a subject icon) or an emoji.
struct SetIconDraft {
    std::optional<QString> iconAsset;
    QString emoji;
    bool touched = false;
};
bool isAssetIcon(const QString& icon);
// A new set starts on the first subject icon; an existing one on exactly what it shows.
SetIconDraft initialSetIcon(bool isNewSet, const std::optional<QString>& iconAsset,
                            const QString& emoji, QStringList& assets);
// What the icon section reported: an asset, an emoji, or nothing (back to the default emoji).
void applyIconChange(SetIconDraft& draft, const std::optional<QString>& reported);

// What a saved set stores; `clearIconAsset` asks the repository to remove an old asset.
struct StoredSetIcon {
    std::optional<QString> iconAsset;
    QString emoji;
    bool clearIconAsset = false;
};
StoredSetIcon storedSetIcon(const SetIconDraft& draft, bool haveSubjectIcons, bool isNewSet);

// Subject icons among resource paths: under "lib/assets/subject_icons/" with an image
// extension (".svg" only when `withSvg`), sorted.
QStringList subjectIconPaths(const QStringList& paths, bool withSvg);

// "Delete "name"?" and friends.
QString quotedQuestion(const QString& verb, const QString& name);

} // namespace tavora::library
