#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace tavora {

struct FlashSet;

inline constexpr QStringView kSetTitleConflictMessage =
    u"The deck title or description conflicts with the Community Guidelines.";
inline constexpr QStringView kSetCardsConflictMessage =
    u"One or more cards conflict with the Community Guidelines.";
inline constexpr QStringView kExportConflictMessage =
    u"This export conflicts with the Community Guidelines.";

// The check before anything is made public: the first text that holds a blocked phrase
// decides the message to show, none when everything passes. The backend refuses the same
// phrases (assets/moderation/blocked_phrases.txt) with the same messages, so a client that
// skips this check gains nothing; here it spares the user a round trip.
class PublicContentModerationService {
public:
    // The set's own texts (name, description, subject, tags) give the title message, then
    // each card's question, answer, options, table cells and attachment labels the cards one.
    static std::optional<QString> issueIn(const FlashSet& set);
    static std::optional<QString> issueInExport(const QStringList& texts);

    // A phrase of the list, in any letter case, with one space, one hyphen or nothing between
    // its words, and no letter A-Z right before or after it.
    static bool containsBlockedPhrase(QStringView text);
};

} // namespace tavora
