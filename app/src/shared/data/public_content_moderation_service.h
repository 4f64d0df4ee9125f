#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <stdexcept>

namespace tavora {

struct FlashCard;
struct FlashSet;

inline constexpr QStringView kSetTitleConflictMessage =
    u"The deck title or description conflicts with the Community Guidelines.";
inline constexpr QStringView kSetCardsConflictMessage =
    u"One or more cards conflict with the Community Guidelines.";
inline constexpr QStringView kExportConflictMessage =
    u"This export conflicts with the Community Guidelines.";

// An edit of a public set that the backend would refuse for its content; what() is the
// message to show.
class PublicContentRefusal : public std::runtime_error {
public:
    explicit PublicContentRefusal(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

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

    // What the backend refuses while a set is public: a change of its own texts that leaves
    // one holding a phrase gives the title message; a card whose own texts (question, answer,
    // options, cells) changed and hold a phrase, or a new attachment label with one, the cards
    // message. `before` is none for a card new to the set (added, copied or moved in).
    static std::optional<QString> issueInSetEdit(const FlashSet& before, const FlashSet& after);
    static std::optional<QString> issueInCardEdit(const FlashCard* before, const FlashCard& after);

    // A phrase of the list, in any letter case, with one space, one hyphen or nothing between
    // its words, and no letter A-Z right before or after it.
    static bool containsBlockedPhrase(QStringView text);
};

} // namespace tavora
