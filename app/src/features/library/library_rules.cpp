/*
 * Works out what the library tab shows and what its editors store, as free functions that keep
 * nothing between calls. Results are new values. The exceptions are the two name sorts,
 * applyIconChange and initialSetIcon, which change an argument of the caller. The search functions
 * share one normalised query and keep the order of their input. For a move, one of the two entry
 * builders makes the rows, and confirmableMoveChoice checks a selection against such rows. A set's
 * icon passes through a draft: initialSetIcon starts it, applyIconChange updates it on every
 * report, and storedSetIcon turns it into the values to save.
 */
#include "library_rules.h"

#include <algorithm>
#include <cmath>

#include "library_look.h"
#include "src/core/text.h"
#include "src/shared/models/entities.h"

namespace tavora::library {

namespace {

const QString kAssetPrefix = QStringLiteral("lib/assets/");
const QString kSubjectIconPrefix = QStringLiteral("lib/assets/subject_icons/");

// A missing parent and an empty parent id both mean the root, so callers need not tell the two
// apart.
bool isRootFolder(const FlashFolder& folder)
{
    return !folder.parentId || folder.parentId->isEmpty();
}

// Blanks at the ends are dropped, so a query of blanks alone becomes empty and filters nothing
// out. Blanks inside stay and must match.
QString normalisedQuery(const QString& query)
{
    return query.trimmed().toLower();
}

// The opacity replaces the alpha byte already in argb; it does not multiply it.
QColor withAlpha(std::uint32_t argb, double opacity)
{
    QColor color = QColor::fromRgba(argb);
    color.setAlphaF(float(opacity));
    return color;
}

// Both names are lowered for each comparison, so rows keep their original spelling. The stable
// sort leaves names that differ only in case, such as "Bio" and "bio", in the order they had.
template <typename T, typename Name>
void sortByLowerName(QList<T>& rows, Name name)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const T& a, const T& b) { return name(a).toLower() < name(b).toLower(); });
}

} // namespace

TileLook tileLookFor(const QString& backdropId)
{
    if (backdropId == u"mirel_pure")
        return TileLook::Papyrus;
    if (backdropId == u"mirel_minimal")
        return TileLook::Minimal;
    return TileLook::Glass;
}

int effectiveWidth(double layoutWidth, int windowWidth)
{
    // Must come before the cast: converting infinity or NaN to int is undefined. A finite width
    // loses its fraction, so 640.9 gives 640.
    if (!std::isfinite(layoutWidth))
        return windowWidth;
    return int(layoutWidth);
}

QString relativeDate(const Timestamp& when, const Timestamp& now)
{
    // The LL suffix makes the whole product 64-bit; 86,400,000,000 does not fit in a 32-bit int.
    constexpr std::int64_t kDayMicros = 24LL * 3600 * 1000 * 1000;
    // The division drops the part day: 47 hours give 1, 23 hours give 0. These are elapsed
    // periods, not calendar days, so 23 hours ago is still "Today" even when midnight lies
    // between.
    const std::int64_t days =
        (now.microsecondsSinceEpoch() - when.microsecondsSinceEpoch()) / kDayMicros;
    // A `when` later than `now` gives zero or a negative count and also reads "Today".
    if (days <= 0)
        return QStringLiteral("Today");
    if (days == 1)
        return QStringLiteral("Yesterday");
    if (days < 7)
        return QString::number(days) + QStringLiteral(" days ago");
    // The tests run from small to large, so each branch relies on the ones above. 29 days give 29
    // / 7 = 4 weeks, and 30 days already move on to 30 / 30 = 1 month.
    if (days < 30)
        return QString::number(days / 7) + QStringLiteral(" weeks ago");
    return QString::number(days / 30) + QStringLiteral(" months ago");
}

QString countText(int count, const QString& singular)
{
    return countedNoun(count, singular);
}

QString folderCountText(int count)
{
    return countText(count, QStringLiteral("folder")) + QStringLiteral(" in your library");
}

QList<std::shared_ptr<FlashFolder>>
visibleFolders(const QList<std::shared_ptr<FlashFolder>>& folders, const QString& query)
{
    const QString needle = normalisedQuery(query);
    QList<std::shared_ptr<FlashFolder>> shown;
    for (const auto& folder : folders) {
        if (!isRootFolder(*folder))
            continue;
        // The blank joins name and subtitle into one text, so a query may run across both: "chem
        // bio" finds the folder "Chem" with the subtitle "bio lab".
        if (needle.isEmpty() || (folder->name + u' ' + folder->subtitle).toLower().contains(needle))
            shown << folder;
    }
    return shown;
}

QList<SetSummary> visibleSets(const QList<SetSummary>& summaries, const QString& query)
{
    const QString needle = normalisedQuery(query);
    QList<SetSummary> shown;
    for (const SetSummary& summary : summaries) {
        // A set inside a folder is left out even while searching; an empty folder id counts as no
        // folder.
        if (summary.folderId && !summary.folderId->isEmpty())
            continue;
        const QString context =
            summary.context.isEmpty() ? QStringLiteral("Personal deck") : summary.context;
        if (needle.isEmpty() || (summary.name + u' ' + context).toLower().contains(needle))
            shown << summary;
    }
    return shown;
}

QString emptyFoldersText(bool libraryHasFolders)
{
    return libraryHasFolders
               ? QStringLiteral("No folders match your search.")
               : QStringLiteral("No folders yet. Tap the big plus to start your library.");
}

QString emptySetsText(bool libraryHasSets, const QString& query)
{
    // The query is trimmed as in the search itself, so typed blanks alone do not count as a
    // search.
    return libraryHasSets && !query.trimmed().isEmpty()
               ? QStringLiteral("No sets match your search.")
               : QStringLiteral("No sets yet. Create one to see it here.");
}

QString calendarBarSubtitle(int activeSets, bool autoSync)
{
    return countText(activeSets, QStringLiteral("set")) +
           (autoSync ? QStringLiteral(" · auto-syncs daily") : QStringLiteral(" selected"));
}

QList<FinderMoveEntry> folderMoveEntries(const QList<std::shared_ptr<FlashFolder>>& folders,
                                         const QString& movingFolderId)
{
    // The moving folder and everything below it.
    QSet<QString> excluded{movingFolderId};
    // Repeats until a pass adds nothing, because a child may be listed before its parent. With the
    // order grand, child, root and root moving, the first pass adds child, the second adds grand
    // and the third ends the loop. An id is added at most once, so even a circular parent chain
    // comes to an end.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& folder : folders) {
            if (!excluded.contains(folder->id) && folder->parentId &&
                excluded.contains(*folder->parentId)) {
                excluded.insert(folder->id);
                grew = true;
            }
        }
    }
    QList<FinderMoveEntry> entries;
    for (const auto& folder : folders) {
        if (excluded.contains(folder->id))
            continue;
        entries << FinderMoveEntry{
            .id = folder->id,
            .title = folder->name,
            .subtitle = folder->subtitle.isEmpty() ? QStringLiteral("Folder") : folder->subtitle,
            .leading = {.kind = MoveAvatarKind::FolderIcon,
                        .icon = folder->icon,
                        .background = withAlpha(folder->color, 0.2),
                        .foreground = QColor::fromRgba(folder->color)},
        };
    }
    return entries;
}

QList<FinderMoveEntry> setMoveEntries(const QList<std::shared_ptr<FlashFolder>>& folders)
{
    // The empty id stands for the workspace root. It is a real choice, unlike a missing selection,
    // and confirmableMoveChoice relies on that difference.
    QList<FinderMoveEntry> entries{FinderMoveEntry{
        .id = QString(),
        .title = QStringLiteral("No folder"),
        .subtitle = QStringLiteral("Keep in workspace root"),
        .leading = {.kind = MoveAvatarKind::Home,
                    .background = QColor::fromRgba(kLibrarySlate200),
                    .foreground = QColor::fromRgba(kLibrarySlate600)},
    }};
    // No folder is excluded here, subfolders included: a set holds no folders, so moving it cannot
    // make a circle.
    for (const auto& folder : folders) {
        entries << FinderMoveEntry{
            .id = folder->id,
            .title = folder->name,
            .subtitle = QString::number(folder->setIds.size()) + QStringLiteral(" sets"),
            .leading = {.kind = MoveAvatarKind::Folder,
                        .background = withAlpha(folder->color, 0.2),
                        .foreground = QColor::fromRgba(folder->color)},
        };
    }
    return entries;
}

std::optional<QString> confirmableMoveChoice(const QList<FinderMoveEntry>& entries,
                                             const std::optional<QString>& selected)
{
    // No selection is answered before the lookup. A selected empty id goes on and matches the "No
    // folder" entry, so the caller must test whether there is a value, not whether the text is
    // empty.
    if (!selected)
        return std::nullopt;
    for (const FinderMoveEntry& entry : entries)
        if (entry.id == *selected)
            return selected;
    return std::nullopt;
}

QString folderMoveTitle(const QString& folderName)
{
    return QStringLiteral("Move \"") + folderName + QStringLiteral("\" into");
}

QString setMoveTitle(const QString& setName)
{
    return QStringLiteral("Move \"") + setName + u'"';
}

void sortFoldersByName(QList<library::FolderNode>& folders)
{
    sortByLowerName(folders, [](const library::FolderNode& node) { return node.name; });
}

void sortSetsByName(QList<SetSummary>& sets)
{
    sortByLowerName(sets, [](const SetSummary& summary) { return summary.name; });
}

QStringList subjects()
{
    return {QStringLiteral("Mathematics"), QStringLiteral("Sciences"),
            QStringLiteral("Languages"),   QStringLiteral("History"),
            QStringLiteral("Geography"),   QStringLiteral("Literature"),
            QStringLiteral("Arts"),        QStringLiteral("Computer Science"),
            QStringLiteral("Economics"),   QStringLiteral("Law"),
            QStringLiteral("Medicine"),    QStringLiteral("Other")};
}

QStringList suggestedEmoji()
{
    // The list is cut at single blanks, so the literal pieces need their trailing blank: without
    // it two emoji would merge into one entry, and a doubled blank would add an empty one.
    return QStringLiteral(
               "📚 🧠 🎯 🔬 🧬 📐 🌍 🏛️ 🎨 🎵 💻 ⚗️ 🔭 📝 💡 "
               "🗺️ "
               "⚔️ "
               "🏆 "
               "🎓 "
               "💼 "
               "🧪 "
               "🩺 🇫🇷 🇩🇪 🇯🇵 "
               "🇺🇸 🇪🇸 🌱 ⚽ 🚀")
        .split(u' ');
}

QStringList iconPickerEmoji()
{
    return QStringLiteral("📘 📗 📕 📙 📓 📔 🧠 🎯 🔬 🧬 📐 🌍 🏛️ 🎨 🎵 💻 ⚗️ 🔭 📝 "
                          "💡 "
                          "🗺️ "
                          "⚔️ "
                          "🏆 "
                          "🎓 "
                          "💼 🧪 🩺 🌱 ⚽ 🚀 📊 📈 🔑 ⭐ ❤️ 🔥 🌟 📎")
        .split(u' ');
}

QString defaultSetEmoji()
{
    return QStringLiteral("📚");
}

QString newFolderName(int folderCount)
{
    return QStringLiteral("Folder ") + QString::number(folderCount + 1);
}

QString newSetName(int setCount)
{
    return QStringLiteral("Set ") + QString::number(setCount + 1);
}

// Only the ends of a part are trimmed, so "year 2" stays one tag. Order and repeated tags are
// kept.
QStringList parseTags(const QString& text)
{
    QStringList tags;
    for (const QString& part : text.split(u',')) {
        const QString tag = part.trimmed().toLower();
        if (!tag.isEmpty())
            tags << tag;
    }
    return tags;
}

std::optional<QString> initialSetFolder(const std::optional<QString>& setFolderId,
                                        const std::optional<QString>& presetFolderId,
                                        const QList<std::shared_ptr<FlashFolder>>& folders)
{
    // An id counts only when a folder in the list carries it, so the id of a deleted folder falls
    // through to the next candidate.
    const auto exists = [&](const std::optional<QString>& id) {
        return id && std::any_of(folders.begin(), folders.end(),
                                 [&](const auto& folder) { return folder->id == *id; });
    };
    if (exists(setFolderId))
        return setFolderId;
    if (exists(presetFolderId))
        return presetFolderId;
    return std::nullopt;
}

bool isAssetIcon(const QString& icon)
{
    return icon.startsWith(kAssetPrefix);
}

// May change the caller's `assets`: a set's own icon that the list lacks is put in front, so that
// the list offers it. An empty list stays empty.
SetIconDraft initialSetIcon(bool isNewSet, const std::optional<QString>& iconAsset,
                            const QString& emoji, QStringList& assets)
{
    SetIconDraft draft{.iconAsset = iconAsset,
                       .emoji = emoji.isEmpty() ? defaultSetEmoji() : emoji};
    if (iconAsset && !assets.isEmpty() && !assets.contains(*iconAsset))
        assets.prepend(*iconAsset);
    // An existing set keeps the emoji it shows; only a new one starts on a subject icon.
    if (!iconAsset && isNewSet && !assets.isEmpty())
        draft.iconAsset = assets.first();
    return draft;
}

// Marks the draft as touched even when the report equals the current icon; storedSetIcon reads
// that mark.
void applyIconChange(SetIconDraft& draft, const std::optional<QString>& reported)
{
    draft.touched = true;
    if (reported && isAssetIcon(*reported)) {
        // The draft keeps its emoji beside the asset; storedSetIcon swaps in the default one when
        // saving.
        draft.iconAsset = reported;
    } else if (reported && !reported->isEmpty()) {
        draft.emoji = *reported;
        draft.iconAsset.reset();
    } else {
        // An empty string is treated like no report at all.
        draft.iconAsset.reset();
        draft.emoji = defaultSetEmoji();
    }
}

StoredSetIcon storedSetIcon(const SetIconDraft& draft, bool haveSubjectIcons, bool isNewSet)
{
    StoredSetIcon stored;
    // Goes first, since the emoji and the clear flag below both depend on whether an asset
    // remains. Without subject icons the draft's asset is not written, even if it has one.
    stored.iconAsset = haveSubjectIcons ? draft.iconAsset : std::nullopt;
    stored.emoji = stored.iconAsset ? defaultSetEmoji() : draft.emoji;
    // Without subject icons an untouched icon keeps the set's asset as it is.
    stored.clearIconAsset = !isNewSet && !stored.iconAsset && (haveSubjectIcons || draft.touched);
    return stored;
}

// Prefix and extension are compared case-sensitively, so "c.PNG" is dropped.
QStringList subjectIconPaths(const QStringList& paths, bool withSvg)
{
    QStringList extensions{QStringLiteral(".png"), QStringLiteral(".jpg"), QStringLiteral(".jpeg"),
                           QStringLiteral(".webp")};
    if (withSvg)
        extensions << QStringLiteral(".svg");
    QStringList kept;
    for (const QString& path : paths) {
        if (!path.startsWith(kSubjectIconPrefix))
            continue;
        if (std::any_of(extensions.begin(), extensions.end(),
                        [&](const QString& ext) { return path.endsWith(ext); }))
            kept << path;
    }
    // Sorting makes the result independent of the order the paths came in. That matters to a
    // caller that hands the list to initialSetIcon, which gives a new set the first entry.
    std::sort(kept.begin(), kept.end());
    return kept;
}

QString quotedQuestion(const QString& verb, const QString& name)
{
    return verb + QStringLiteral(" \"") + name + QStringLiteral("\"?");
}

} // namespace tavora::library
