#pragma once

#include <QAbstractListModel>
#include <QList>

#include "src/shared/models/models.h"

namespace tavora::home {

// How one list of carousel entries becomes the next: the rows kept at both ends are matched
// by set id (the placeholder has none), the rows between are replaced, and kept rows whose
// entry differs are changed. Rows are counted in the new list, except `removed`, which counts
// the old one's rows from `first`.
struct DeckRowDiff {
    int first = 0;
    int removed = 0;
    int inserted = 0;
    QList<int> changed; // rows of the new list, ascending

    bool isEmpty() const { return removed == 0 && inserted == 0 && changed.isEmpty(); }
    bool operator==(const DeckRowDiff&) const = default;
};

DeckRowDiff diffDeckRows(const QList<DeckInfo>& before, const QList<DeckInfo>& after);

// The entries of one carousel, one row each in the given order. A new list is applied as its
// diff, so the view repaints only the rows that changed and keeps its scroll position.
class DeckCarouselModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The whole entry of a row, as a `DeckInfo`.
    static constexpr int kDeckRole = Qt::UserRole + 1;

    explicit DeckCarouselModel(QObject* parent = nullptr);

    void setDecks(const QList<DeckInfo>& decks);
    const QList<DeckInfo>& decks() const { return m_decks; }
    const DeckInfo& deckAt(int row) const { return m_decks[row]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<DeckInfo> m_decks;
};

} // namespace tavora::home

Q_DECLARE_METATYPE(tavora::DeckInfo)
