#pragma once

#include <QList>

#include "src/shared/models/models.h"
#include "src/shared/widgets/diffed_list_model.h"

namespace tavora::home {

// The rows kept at both ends of a new list are matched by set id (the placeholder has none).
using DeckRowDiff = RowDiff;
DeckRowDiff diffDeckRows(const QList<DeckInfo>& before, const QList<DeckInfo>& after);

// The entries of one carousel, one row each in the given order. A new list is applied as its
// diff, so the view repaints only the rows that changed and keeps its scroll position.
class DeckCarouselModel : public DiffedListModel<DeckInfo> {
    Q_OBJECT
public:
    // The whole entry of a row, as a `DeckInfo`.
    static constexpr int kDeckRole = Qt::UserRole + 1;

    explicit DeckCarouselModel(QObject* parent = nullptr);

    void setDecks(const QList<DeckInfo>& decks);
    const QList<DeckInfo>& decks() const { return rows(); }
    const DeckInfo& deckAt(int row) const { return rowAt(row); }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

} // namespace tavora::home

Q_DECLARE_METATYPE(tavora::DeckInfo)
