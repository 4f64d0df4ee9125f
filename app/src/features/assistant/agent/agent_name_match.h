#pragma once

#include <QList>
#include <QString>

namespace tavora::assistant {

// The items a name given by the model may mean, best step first: exact names, else names
// that start with the query, else names that contain it, else non-empty names the query
// contains. Case is ignored; the query is trimmed, names are not. List order is kept, so the
// first item is the primary candidate.
template <typename T, typename NameOf>
QList<T> bestByNameAll(const QList<T>& items, NameOf nameOf, const QString& query)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty() || items.isEmpty())
        return {};
    QList<QString> names;
    names.reserve(items.size());
    for (const T& item : items)
        names.append(QString(nameOf(item)).toLower());
    const auto collect = [&](auto matches) {
        QList<T> found;
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (matches(names[i]))
                found.append(items[i]);
        }
        return found;
    };
    if (auto exact = collect([&](const QString& n) { return n == q; }); !exact.isEmpty())
        return exact;
    if (auto prefix = collect([&](const QString& n) { return n.startsWith(q); }); !prefix.isEmpty())
        return prefix;
    if (auto contains = collect([&](const QString& n) { return n.contains(q); });
        !contains.isEmpty())
        return contains;
    return collect([&](const QString& n) { return !n.isEmpty() && q.contains(n); });
}

} // namespace tavora::assistant
