#pragma once

#include <QString>
#include <QStringList>

namespace tavora::sites {

// The picker's answer: one of the user's sets and the cards chosen from it, in the order they
// were ticked. No card ids means the whole set.
struct LinkedFlashcardSelection {
    QString setId;
    QStringList cardIds;

    bool isWholeSet() const { return cardIds.isEmpty(); }
    bool operator==(const LinkedFlashcardSelection&) const = default;
};

} // namespace tavora::sites
