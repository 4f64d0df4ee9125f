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

} // namespace

Json publicDeckSnapshot(const FlashSet& set, const LinkedFlashcardSelection& selection)
{
    Json cards = Json::array();
    if (selection.isWholeSet()) {
        for (const FlashCard& card : set.cards)
            cards.push_back(publicCardJson(card));
    } else {
        QSet<QString> taken;
        for (const QString& id : selection.cardIds) {
            const FlashCard* card = set.findCard(id);
            if (!card || taken.contains(id))
                continue;
            taken.insert(id);
            cards.push_back(publicCardJson(*card));
        }
    }
    return Json{{"name", set.name.toStdString()},
                {"emoji", set.emoji.toStdString()},
                {"cards", std::move(cards)}};
}

} // namespace tavora::sites
