/*
 * Reduces a flashcard set to the JSON a published site carries, and reads such JSON back into a
 * set. Writing names each field it copies, so anything else on a set or card stays out until it is
 * listed here. Reading takes nothing about the shape as given: types are checked, entries counted
 * and texts cut before they enter the set.
 */
#include "public_deck_snapshot.h"

#include <QSet>

namespace tavora::sites {

namespace {

Json publicCardJson(const FlashCard& card)
{
    Json options = Json::array();
    for (const QString& option : card.options)
        options.push_back(option.toStdString());
    return Json{{"question", card.question.toStdString()},
                {"answer", card.answer.toStdString()},
                {"options", std::move(options)}};
}

// Never cuts a character written as two UTF-16 units in half.
QString snapshotCapped(const std::string& utf8, int maxChars)
{
    QString text = QString::fromStdString(utf8);
    if (text.size() > maxChars) {
        // Lengths count UTF-16 units, and maxChars must be at least 1 for this lookup. With a
        // limit of 4, "x🧬🧬" has 5 units and index 3 is the first half of the second emoji, so 3
        // units are kept.
        const int keep = text.at(maxChars - 1).isHighSurrogate() ? maxChars - 1 : maxChars;
        text.truncate(keep);
    }
    return text;
}

QString snapshotText(const Json& obj, const char* key, int maxChars)
{
    const auto it = obj.find(key);
    if (it == obj.end() || !it->is_string())
        return {};
    return snapshotCapped(it->get<std::string>(), maxChars);
}

} // namespace

Json publicDeckSnapshot(const FlashSet& set, const LinkedFlashcardSelection& selection)
{
    Json cards = Json::array();
    if (selection.isWholeSet()) {
        for (const FlashCard& card : set.cards)
            cards.push_back(publicCardJson(card));
    } else {
        // The set's order, as the owner's own view of the deck shows it; ticks only choose.
        const QSet<QString> chosen(selection.cardIds.cbegin(), selection.cardIds.cend());
        for (const FlashCard& card : set.cards) {
            // Testing the set's cards against the ids, not the reverse, lets an unknown id match
            // nothing and a repeated one add its card once.
            if (chosen.contains(card.id))
                cards.push_back(publicCardJson(card));
        }
    }
    return Json{{"name", set.name.toStdString()},
                {"emoji", set.emoji.toStdString()},
                {"cards", std::move(cards)}};
}

std::optional<FlashSet> readPublicDeckSnapshot(const Json& snapshot)
{
    if (!snapshot.is_object())
        return std::nullopt;
    const auto cards = snapshot.find("cards");
    if (cards == snapshot.end() || !cards->is_array())
        return std::nullopt;
    FlashSet set;
    set.id.clear();
    set.name = snapshotText(snapshot, "name", kSnapshotMaxTextChars);
    const QString emoji = snapshotText(snapshot, "emoji", kSnapshotMaxEmojiChars);
    // A missing, non-string or empty emoji leaves the value a new FlashSet starts with.
    if (!emoji.isEmpty())
        set.emoji = emoji;
    for (const Json& entry : *cards) {
        // The limit counts cards taken, not entries seen. Skipped entries neither use it up nor
        // advance the numbering: in [42, {...}] the object becomes "card-1".
        if (set.cards.size() >= kSnapshotMaxCards)
            break;
        if (!entry.is_object())
            continue;
        FlashCard card;
        card.id = QStringLiteral("card-%1").arg(set.cards.size() + 1);
        card.question = snapshotText(entry, "question", kSnapshotMaxTextChars);
        card.answer = snapshotText(entry, "answer", kSnapshotMaxTextChars);
        const auto options = entry.find("options");
        if (options != entry.end() && options->is_array()) {
            for (const Json& option : *options) {
                if (card.options.size() >= kSnapshotMaxOptions)
                    break;
                if (option.is_string())
                    card.options << snapshotCapped(option.get<std::string>(),
                                                   kSnapshotMaxTextChars);
            }
        }
        set.cards << card;
    }
    return set;
}

} // namespace tavora::sites
