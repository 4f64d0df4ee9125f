#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <initializer_list>
#include <optional>
#include <utility>

namespace tavora {

// A set that keeps insertion order; adding an element already present changes nothing.
// Equality is order-sensitive, as the JSON form is.
template <typename T>
class OrderedSet {
public:
    OrderedSet() = default;
    OrderedSet(std::initializer_list<T> items)
    {
        for (const T& item : items)
            insert(item);
    }

    // False when the element was already present.
    bool insert(const T& item)
    {
        if (m_index.contains(item))
            return false;
        m_index.insert(item);
        m_items.append(item);
        return true;
    }
    bool remove(const T& item)
    {
        if (!m_index.remove(item))
            return false;
        m_items.removeOne(item);
        return true;
    }
    bool contains(const T& item) const { return m_index.contains(item); }
    qsizetype size() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    void reserve(qsizetype count)
    {
        m_items.reserve(count);
        m_index.reserve(count);
    }
    void clear()
    {
        m_items.clear();
        m_index.clear();
    }

    const QList<T>& items() const { return m_items; }
    auto begin() const { return m_items.cbegin(); }
    auto end() const { return m_items.cend(); }

    bool operator==(const OrderedSet& other) const { return m_items == other.m_items; }

private:
    QList<T> m_items;
    QSet<T> m_index;
};

// A map that keeps insertion order. Putting a value under a key already present replaces the
// value but keeps the key's position, which the library file's readers rely on. Lookups are
// O(1); removal is O(n), which is fine for a library. Equality is order-sensitive.
template <typename K, typename V>
class OrderedMap {
public:
    using Entry = std::pair<K, V>;

    // Adds at the end, or replaces in place.
    void insert(const K& key, V value)
    {
        const auto it = m_index.constFind(key);
        if (it != m_index.cend()) {
            m_entries[*it].second = std::move(value);
            return;
        }
        m_index.insert(key, m_entries.size());
        m_entries.emplace_back(key, std::move(value));
    }

    std::optional<V> take(const K& key)
    {
        const auto it = m_index.find(key);
        if (it == m_index.end())
            return std::nullopt;
        const qsizetype at = *it;
        m_index.erase(it);
        V value = std::move(m_entries[at].second);
        m_entries.remove(at);
        for (qsizetype i = at; i < m_entries.size(); ++i)
            m_index[m_entries[i].first] = i;
        return value;
    }
    bool remove(const K& key) { return take(key).has_value(); }

    // nullptr when absent; valid until the map changes.
    const V* find(const K& key) const
    {
        const auto it = m_index.constFind(key);
        return it == m_index.cend() ? nullptr : &m_entries[*it].second;
    }
    V* find(const K& key)
    {
        const auto it = m_index.constFind(key);
        return it == m_index.cend() ? nullptr : &m_entries[*it].second;
    }
    V value(const K& key, const V& fallback = V()) const
    {
        const V* found = find(key);
        return found ? *found : fallback;
    }
    bool contains(const K& key) const { return m_index.contains(key); }
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype indexOf(const K& key) const { return m_index.value(key, -1); }
    void reserve(qsizetype count)
    {
        m_entries.reserve(count);
        m_index.reserve(count);
    }
    void clear()
    {
        m_entries.clear();
        m_index.clear();
    }

    QList<K> keys() const
    {
        QList<K> out;
        out.reserve(m_entries.size());
        for (const Entry& e : m_entries)
            out.append(e.first);
        return out;
    }
    QList<V> values() const
    {
        QList<V> out;
        out.reserve(m_entries.size());
        for (const Entry& e : m_entries)
            out.append(e.second);
        return out;
    }

    // Rearranges the entries: `order` first (keys that are absent or repeated are skipped),
    // then every other key in its previous order.
    void reorder(const QList<K>& order)
    {
        QList<Entry> next;
        next.reserve(m_entries.size());
        QList<bool> placed(m_entries.size(), false);
        for (const K& key : order) {
            const qsizetype at = indexOf(key);
            if (at >= 0 && !placed[at]) {
                placed[at] = true;
                next.append(std::move(m_entries[at]));
            }
        }
        for (qsizetype i = 0; i < m_entries.size(); ++i)
            if (!placed[i])
                next.append(std::move(m_entries[i]));
        m_entries = std::move(next);
        for (qsizetype i = 0; i < m_entries.size(); ++i)
            m_index[m_entries[i].first] = i;
    }

    // Calls f(key, value) in order.
    template <typename F>
    void forEach(F&& f) const
    {
        for (const Entry& e : m_entries)
            f(e.first, e.second);
    }

    const QList<Entry>& entries() const { return m_entries; }
    auto begin() const { return m_entries.cbegin(); }
    auto end() const { return m_entries.cend(); }

    bool operator==(const OrderedMap& other) const { return m_entries == other.m_entries; }

private:
    QList<Entry> m_entries;
    QHash<K, qsizetype> m_index;
};

} // namespace tavora
