#include "deck_carousel_model.h"

namespace tavora::home {

namespace {

bool sameDeckRow(const DeckInfo& a, const DeckInfo& b)
{
    return a.setId == b.setId;
}

} // namespace

DeckRowDiff diffDeckRows(const QList<DeckInfo>& before, const QList<DeckInfo>& after)
{
    const int oldCount = int(before.size());
    const int newCount = int(after.size());
    int head = 0;
    while (head < oldCount && head < newCount && sameDeckRow(before[head], after[head]))
        ++head;
    int tail = 0;
    while (tail < oldCount - head && tail < newCount - head &&
           sameDeckRow(before[oldCount - 1 - tail], after[newCount - 1 - tail]))
        ++tail;

    DeckRowDiff diff;
    diff.first = head;
    diff.removed = oldCount - head - tail;
    diff.inserted = newCount - head - tail;
    for (int row = 0; row < head; ++row)
        if (before[row] != after[row])
            diff.changed.append(row);
    for (int back = tail; back > 0; --back)
        if (before[oldCount - back] != after[newCount - back])
            diff.changed.append(newCount - back);
    return diff;
}

DeckCarouselModel::DeckCarouselModel(QObject* parent) : QAbstractListModel(parent)
{
}

void DeckCarouselModel::setDecks(const QList<DeckInfo>& decks)
{
    const DeckRowDiff diff = diffDeckRows(m_decks, decks);
    if (diff.removed > 0) {
        beginRemoveRows({}, diff.first, diff.first + diff.removed - 1);
        m_decks.remove(diff.first, diff.removed);
        endRemoveRows();
    }
    if (diff.inserted > 0) {
        beginInsertRows({}, diff.first, diff.first + diff.inserted - 1);
        m_decks.insert(diff.first, diff.inserted, DeckInfo{});
        std::copy(decks.cbegin() + diff.first, decks.cbegin() + diff.first + diff.inserted,
                  m_decks.begin() + diff.first);
        endInsertRows();
    }
    // Changed rows in runs, one signal per run.
    for (qsizetype i = 0; i < diff.changed.size();) {
        qsizetype end = i + 1;
        while (end < diff.changed.size() && diff.changed[end] == diff.changed[end - 1] + 1)
            ++end;
        for (qsizetype k = i; k < end; ++k)
            m_decks[diff.changed[k]] = decks[diff.changed[k]];
        emit dataChanged(index(diff.changed[i]), index(diff.changed[end - 1]));
        i = end;
    }
}

int DeckCarouselModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_decks.size());
}

QVariant DeckCarouselModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_decks.size())
        return {};
    const DeckInfo& deck = m_decks[index.row()];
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
