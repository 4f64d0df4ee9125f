#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "linked_flashcard_selection.h"
#include "src/shared/models/entities.h"
#include "src/shared/models/flash_entities.h"

namespace tavora {
class FlashRepository;
}

namespace tavora::sites {

// What the picker lists: only the user's own folders and sets, in the store's order.
struct PickerLibrary {
    QList<std::shared_ptr<FlashFolder>> folders;
    QList<std::shared_ptr<FlashSet>> sets;

    // Sets shared with the user are left out on purpose: they are not the user's to publish.
    static PickerLibrary ownOf(const FlashRepository& repository);
};

// The linked flashcard picker without widgets: three levels (folders, a folder's sets, a
// set's cards), one search over all of them, and the ticked cards. The upper levels are read
// from the library handed in at each call; the card level keeps the set as it was opened.
class LinkedFlashcardPicker {
public:
    enum class Level { top, folder, set };

    struct TopLevel {
        QList<std::shared_ptr<FlashFolder>> folders; // flat, nested ones included
        QList<std::shared_ptr<FlashSet>> setsWithoutFolder;
        bool isEmpty() const { return folders.isEmpty() && setsWithoutFolder.isEmpty(); }
    };

    // Case-insensitive containment of the trimmed search; a blank search matches everything.
    static bool matches(const QString& text, const QString& search);

    Level level() const;
    QString search() const { return m_search; }
    void setSearch(const QString& search) { m_search = search; }

    std::optional<QString> openFolderId() const { return m_folderId; }
    const std::optional<FlashSet>& openSet() const { return m_set; }

    void openFolder(const QString& folderId);
    // Starts with no card ticked.
    void openSet(const FlashSet& set);
    // One level up; false at the top level, where leaving closes the picker.
    bool back();

    QString title(const PickerLibrary& library) const;
    TopLevel topLevel(const PickerLibrary& library) const;
    QList<std::shared_ptr<FlashSet>> folderSets(const PickerLibrary& library) const;
    // The open set's cards that match, in the set's order; empty without an open set.
    QList<FlashCard> visibleCards() const;

    bool isTicked(const QString& cardId) const { return m_ticked.contains(cardId); }
    void setTicked(const QString& cardId, bool ticked);
    void toggle(const QString& cardId) { setTicked(cardId, !isTicked(cardId)); }
    // Ticks the cards the search shows, in the set's order after those already ticked.
    void selectAllVisible();
    void selectNone() { m_ticked.clear(); }
    // Includes ticked cards the search hides.
    int tickedCount() const { return int(m_ticked.size()); }
    QStringList tickedIds() const { return m_ticked; }
    QString selectButtonText() const;

    // None while no card is ticked or no set is open.
    std::optional<LinkedFlashcardSelection> chosenCards() const;
    static LinkedFlashcardSelection wholeSet(const FlashSet& set);

private:
    QString m_search;
    std::optional<QString> m_folderId;
    std::optional<FlashSet> m_set;
    QStringList m_ticked; // insertion order, no repeats
};

} // namespace tavora::sites
