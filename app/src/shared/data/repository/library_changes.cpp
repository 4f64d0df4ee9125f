/*
 * Writes the given fields of a change onto a set or folder and leaves the others as they are.
 * SetChanges carries a folderId that is not applied here.
 */
#include "src/shared/data/repository/library_changes.h"

#include "src/shared/models/assign_if_given.h"

namespace tavora {

void SetChanges::applyTo(FlashSet& set) const
{
    // Clearing comes before the assignments, so with clearIconAsset and a new iconAsset both
    // given, the new one stays.
    if (clearIconAsset)
        set.iconAsset.reset();
    if (clearSubject)
        set.subject.reset();
    assignIfGiven(set.name, name);
    assignIfGiven(set.context, context);
    assignIfGiven(set.color, color);
    assignIfGiven(set.emoji, emoji);
    assignIfGiven(set.iconAsset, iconAsset);
    assignIfGiven(set.tags, tags);
    assignIfGiven(set.subject, subject);
    assignIfGiven(set.isShared, isShared);
    assignIfGiven(set.sharedMode, sharedMode);
    assignIfGiven(set.originSharedId, originSharedId);
}

void FolderChanges::applyTo(FlashFolder& folder) const
{
    if (clearIcon)
        folder.icon.reset();
    assignIfGiven(folder.name, name);
    assignIfGiven(folder.subtitle, subtitle);
    assignIfGiven(folder.color, color);
    assignIfGiven(folder.icon, icon);
}

} // namespace tavora
