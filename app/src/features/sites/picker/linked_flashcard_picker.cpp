/*
 * Holds where the user is in a browse over folders, sets and cards, and works out what each level
 * lists. The position is not stored as such: level() derives it from an optional folder id and an
 * optional copy of a set. The search text outlives every move between levels, while the ticked ids
 * belong to the open set, so opening or leaving a set clears them.
 */
#include "linked_flashcard_picker.h"

#include "src/shared/data/flash_repository.h"

namespace tavora::sites {

PickerLibrary PickerLibrary::ownOf(const FlashRepository& repository)
{
    return {repository.folders(), repository.sets()};
}

bool LinkedFlashcardPicker::matches(const QString& text, const QString& search)
{
    const QString needle = search.trimmed().toLower();
    return needle.isEmpty() || text.toLower().contains(needle);
}

LinkedFlashcardPicker::Level LinkedFlashcardPicker::level() const
{
    // The set is tested first because a set opened from a folder leaves m_folderId filled.
    if (m_set)
        return Level::set;
    return m_folderId ? Level::folder : Level::top;
}

void LinkedFlashcardPicker::openFolder(const QString& folderId)
{
    m_folderId = folderId;
    m_set.reset();
    m_ticked.clear();
}

void LinkedFlashcardPicker::openSet(const FlashSet& set)
{
    // m_folderId stays as it is, so back() returns to the folder the set was opened from, or to
    // the top level if there was none.
    m_set = set;
    m_ticked.clear();
}

bool LinkedFlashcardPicker::back()
{
    if (m_set) {
        m_set.reset();
        m_ticked.clear();
        return true;
    }
    if (m_folderId) {
        m_folderId.reset();
        return true;
    }
    return false;
}

QString LinkedFlashcardPicker::title(const PickerLibrary& library) const
{
    if (m_set)
        return m_set->name;
    if (m_folderId) {
        for (const auto& folder : library.folders) {
            if (folder && folder->id == *m_folderId)
                return folder->name;
        }
        // Reached when the open folder's id is no longer in the library.
        return QStringLiteral("Folder");
    }
    return QStringLiteral("Choose flashcards");
}

LinkedFlashcardPicker::TopLevel LinkedFlashcardPicker::topLevel(const PickerLibrary& library) const
{
    TopLevel level;
    for (const auto& folder : library.folders) {
        if (folder && matches(folder->name, m_search))
            level.folders << folder;
    }
    for (const auto& set : library.sets) {
        if (set && !set->isShared && !set->folderId && matches(set->name, m_search))
            level.setsWithoutFolder << set;
    }
    return level;
}

QList<std::shared_ptr<FlashSet>>
LinkedFlashcardPicker::folderSets(const PickerLibrary& library) const
{
    QList<std::shared_ptr<FlashSet>> result;
    if (!m_folderId)
        return result;
    for (const auto& set : library.sets) {
        // m_folderId holds a value here, so a set without a folder cannot compare equal.
        if (set && !set->isShared && set->folderId == m_folderId && matches(set->name, m_search))
            result << set;
    }
    return result;
}

QList<FlashCard> LinkedFlashcardPicker::visibleCards() const
{
    QList<FlashCard> result;
    if (!m_set)
        return result;
    for (const FlashCard& card : m_set->cards) {
        if (matches(card.question + u' ' + card.answer, m_search))
            result << card;
    }
    return result;
}

void LinkedFlashcardPicker::setTicked(const QString& cardId, bool ticked)
{
    // Only cards of the open set can be chosen.
    if (!m_set || !m_set->findCard(cardId))
        return;
    if (!ticked)
        m_ticked.removeAll(cardId);
    else if (!m_ticked.contains(cardId))
        m_ticked << cardId;
}

void LinkedFlashcardPicker::selectAllVisible()
{
    // Going through setTicked() keeps earlier ticks in place: with c3 ticked and c1, c2, c3 shown,
    // the result is c3, c1, c2.
    for (const FlashCard& card : visibleCards())
        setTicked(card.id, true);
}

QString LinkedFlashcardPicker::selectButtonText() const
{
    return QStringLiteral("Select %1 cards").arg(tickedCount());
}

std::optional<LinkedFlashcardSelection> LinkedFlashcardPicker::chosenCards() const
{
    // An empty id list must not get out as a choice of cards, because wholeSet() uses exactly that
    // to mean the entire set.
    if (!m_set || m_ticked.isEmpty())
        return std::nullopt;
    return LinkedFlashcardSelection{m_set->id, m_ticked};
}

LinkedFlashcardSelection LinkedFlashcardPicker::wholeSet(const FlashSet& set)
{
    return {set.id, {}};
}

} // namespace tavora::sites
