#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "src/shared/models/flash_entities.h"
#include "src/shared/models/study_site/study_site_widget.h"

namespace tavora::sites {

// The visitor's own library (the flashcard repository): the set with this id when the visitor
// owns it, else none. Never a lookup of other users' sets.
using OwnSetLookup = std::function<std::optional<FlashSet>(const QString& setId)>;

struct ResolvedDeck {
    enum class Source { ownLibrary, siteSnapshot };

    FlashSet set;
    Source source = Source::siteSnapshot;

    // Only the visitor's own set can be opened in the app; a snapshot's id names no set of theirs.
    bool canOpen() const { return source == Source::ownLibrary && !set.id.isEmpty(); }
};

// Cards a snapshot may bring; a site is other users' content.
inline constexpr int kMaxSnapshotCards = 5000;
inline constexpr int kMaxSnapshotOptions = 50;

// The set a deck interaction shows: the visitor's live set, else the snapshot the site carries
// (its cards' question, answer and options only), narrowed to the chosen cards in the set's
// order. None: the interaction shows `kDeckUnavailable`.
std::optional<ResolvedDeck> resolveDeck(const studysite::StudySiteWidget& deck,
                                        const OwnSetLookup& ownSet);

inline constexpr char16_t kDeckUnavailable[] = u"The linked set is unavailable.";
inline constexpr char16_t kDeckWithoutCards[] = u"This deck has no cards yet.";

// Studying a deck on a site: the set's order, no shuffling, nothing recorded as a review.
class DeckStudy {
public:
    enum class ChoiceLook { untouched, right, wrong };

    explicit DeckStudy(FlashSet set = {});

    const FlashSet& set() const { return m_set; }
    int cardCount() const { return int(m_set.cards.size()); }
    bool isEmpty() const { return m_set.cards.isEmpty(); }
    int index() const { return m_index; }
    const FlashCard* current() const;
    // "3/12"; empty for an empty deck.
    QString position() const;

    // Two or more choices are shown as boxes; otherwise the answer is revealed on request.
    const QStringList& choices() const { return m_choices; }
    bool offersChoices() const { return m_choices.size() >= 2; }
    std::optional<int> selectedChoice() const { return m_selectedChoice; }
    bool canReveal() const { return !isEmpty() && !offersChoices() && !m_revealed; }
    bool isRevealed() const { return m_revealed; }
    bool isAnswerShown() const { return m_revealed || m_selectedChoice.has_value(); }

    void reveal();
    // The first tap is final; answers whether it counted.
    bool choose(int choice);
    ChoiceLook lookOf(int choice) const;

    // Both wrap around and hide the answer of the card shown next.
    void next();
    void previous();
    // Every card of the deck has been on screen.
    bool isDone() const;

    // The set was rebuilt (the library changed, the site re-rendered). The position is clamped;
    // an answer shown or a choice tapped stays only while the same card with the same choices
    // is shown.
    void setSet(FlashSet set);

private:
    void showCard(int index);

    FlashSet m_set;
    int m_index = 0;
    bool m_revealed = false;
    std::optional<int> m_selectedChoice;
    QStringList m_choices;
    QSet<QString> m_seenCardIds;
};

} // namespace tavora::sites
