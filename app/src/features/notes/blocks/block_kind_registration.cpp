/*
 * Carries block kinds through the feature registry and back: each kind goes in under its stored
 * name, and a window's set is made from whatever holds those names afterwards.
 */
#include "src/features/notes/blocks/block_kind_registration.h"

#include "src/shell/feature_registry.h"

namespace tavora::notes {

void registerBlockKinds(FeatureRegistry& registry, const BlockKinds& kinds)
{
    for (const BlockKind* kind : kinds.all()) {
        NoteBlockKind entry;
        entry.kind =
            QString::fromLatin1(kind->storedKind().data(), qsizetype(kind->storedKind().size()));
        entry.title = kind->title();
        // Stored as exactly `const BlockKind*`, the type the any_cast in registeredBlockKinds()
        // asks for; another pointer type would be skipped there.
        entry.behaviour = kind;
        registry.addNoteBlockKind(std::move(entry));
    }
}

BlockKinds registeredBlockKinds(const FeatureRegistry& registry)
{
    std::vector<const BlockKind*> kinds;
    for (const QString& name : registry.noteBlockKinds()) {
        const NoteBlockKind* entry = registry.noteBlockKind(name);
        // Another feature's object under the slot is not a kind this document reads.
        if (const auto* kind = std::any_cast<const BlockKind*>(&entry->behaviour))
            kinds.push_back(*kind);
    }
    return BlockKinds(kinds);
}

} // namespace tavora::notes
