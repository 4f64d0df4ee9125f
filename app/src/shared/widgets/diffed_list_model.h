#pragma once

#include <QAbstractListModel>
#include <QList>
#include <algorithm>

namespace tavora {

// How one list of rows becomes the next: the rows kept at both ends are matched by the
// caller's identity (`same`), the rows between are replaced, and kept rows whose value differs
// are changed. Rows are counted in the new list, except `removed`, which counts the old one's
// rows from `first`.
struct RowDiff {
    int first = 0;
    int removed = 0;
    int inserted = 0;
    QList<int> changed; // rows of the new list, ascending

    bool isEmpty() const { return removed == 0 && inserted == 0 && changed.isEmpty(); }
    bool operator==(const RowDiff&) const = default;
};

template <typename Row, typename Same>
RowDiff diffRows(const QList<Row>& before, const QList<Row>& after, Same same)
{
    const int oldCount = int(before.size());
    const int newCount = int(after.size());
    int head = 0;
    while (head < oldCount && head < newCount && same(before[head], after[head]))
        ++head;
    int tail = 0;
    while (tail < oldCount - head && tail < newCount - head &&
           same(before[oldCount - 1 - tail], after[newCount - 1 - tail]))
        ++tail;

    RowDiff diff;
    diff.first = head;
    diff.removed = oldCount - head - tail;
    diff.inserted = newCount - head - tail;
    for (int row = 0; row < head; ++row)
        if (!(before[row] == after[row]))
            diff.changed.append(row);
    for (int back = tail; back > 0; --back)
        if (!(before[oldCount - back] == after[newCount - back]))
            diff.changed.append(newCount - back);
    return diff;
}

// A flat list model whose rows follow each new list by its diff, so that views repaint only
// the rows that changed and keep their scroll position.
template <typename Row>
class DiffedListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    const QList<Row>& rows() const { return m_rows; }
    const Row& rowAt(int row) const { return m_rows[row]; }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

protected:
    template <typename Same>
    void replaceRows(const QList<Row>& rows, Same same)
    {
        const RowDiff diff = diffRows(m_rows, rows, same);
        if (diff.removed > 0) {
            beginRemoveRows({}, diff.first, diff.first + diff.removed - 1);
            m_rows.remove(diff.first, diff.removed);
            endRemoveRows();
        }
        if (diff.inserted > 0) {
            beginInsertRows({}, diff.first, diff.first + diff.inserted - 1);
            m_rows.insert(diff.first, diff.inserted, Row{});
            std::copy(rows.cbegin() + diff.first, rows.cbegin() + diff.first + diff.inserted,
                      m_rows.begin() + diff.first);
            endInsertRows();
        }
        // Changed rows in runs, one signal per run.
        for (qsizetype i = 0; i < diff.changed.size();) {
            qsizetype end = i + 1;
            while (end < diff.changed.size() && diff.changed[end] == diff.changed[end - 1] + 1)
                ++end;
            for (qsizetype k = i; k < end; ++k)
                m_rows[diff.changed[k]] = rows[diff.changed[k]];
            emit dataChanged(index(diff.changed[i]), index(diff.changed[end - 1]));
            i = end;
        }
    }

    QList<Row> m_rows;
};

} // namespace tavora
