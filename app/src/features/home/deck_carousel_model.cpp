/*
 * Supplies carousel entries to the view and defines when two rows are the same deck. Both the diff
 * function and setDecks() use that one rule, so they match rows alike.
 */
#include "deck_carousel_model.h"

namespace tavora::home {

namespace {

bool sameDeckRow(const DeckInfo& a, const DeckInfo& b)
{
    // Title or subtitle may differ: that is a changed row, not a new one. Two entries without an
    // id match too.
    return a.setId == b.setId;
}

} // namespace

DeckRowDiff diffDeckRows(const QList<DeckInfo>& before, const QList<DeckInfo>& after)
{
    return diffRows(before, after, sameDeckRow);
}

DeckCarouselModel::DeckCarouselModel(QObject* parent) : DiffedListModel(parent)
{
}

void DeckCarouselModel::setDecks(const QList<DeckInfo>& decks)
{
    replaceRows(decks, sameDeckRow);
}

QVariant DeckCarouselModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const DeckInfo& deck = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return deck.title;
    case kDeckRole:
        return QVariant::fromValue(deck);
    default:
        return {};
    }
}

} // namespace tavora::home
