#pragma once

#include <QHash>
#include <QList>
#include <algorithm>
#include <optional>
#include <utility>

namespace tavora {

// A map that remembers insertion order. Putting a value under a key that is already present
// replaces the value but keeps the key's position, which the library file's readers rely on.
// Lookups are O(1); removal is O(n) in the number of keys, which is fine for libraries.
template <typename K, typename V>
class OrderedMap {
public:
    qsizetype size() const { return m_keys.size(); }
    bool isEmpty() const { return m_keys.isEmpty(); }
    bool contains(const K& key) const { return m_values.contains(key); }

    // Adds at the end, or replaces in place.
    void insert(const K& key, V value)
    {
        auto it = m_values.find(key);
        if (it != m_values.end()) {
            *it = std::move(value);
            return;
        }
        m_keys.append(key);
        m_values.insert(key, std::move(value));
    }

    std::optional<V> take(const K& key)
    {
        auto it = m_values.find(key);
        if (it == m_values.end())
            return std::nullopt;
        V value = std::move(*it);
        m_values.erase(it);
        m_keys.removeOne(key);
        return value;
    }

    bool remove(const K& key) { return take(key).has_value(); }

    // nullptr when absent; valid until the map is next changed.
    const V* find(const K& key) const
    {
        auto it = m_values.constFind(key);
        return it == m_values.constEnd() ? nullptr : &*it;
    }
    V* find(const K& key)
    {
        auto it = m_values.find(key);
        return it == m_values.end() ? nullptr : &*it;
    }

    // The value, or a default-constructed one when absent.
    V value(const K& key) const { return m_values.value(key); }

    const QList<K>& keys() const { return m_keys; }
    QList<V> values() const
    {
        QList<V> out;
        out.reserve(m_keys.size());
        for (const K& key : m_keys)
            out.append(m_values.value(key));
        return out;
    }
    qsizetype indexOf(const K& key) const { return m_keys.indexOf(key); }

    void clear()
    {
        m_keys.clear();
        m_values.clear();
    }

    // Rearranges the entries: `order` first (keys that are absent or repeated are skipped),
    // then every other key in its previous order.
    void reorder(const QList<K>& order)
    {
        QList<K> next;
        next.reserve(m_keys.size());
        QHash<K, bool> placed;
        for (const K& key : order) {
            if (m_values.contains(key) && !placed.contains(key)) {
                placed.insert(key, true);
                next.append(key);
            }
        }
        for (const K& key : std::as_const(m_keys))
            if (!placed.contains(key))
                next.append(key);
        m_keys = std::move(next);
    }

    // Calls f(key, value) in order.
    template <typename F>
    void forEach(F&& f) const
    {
        for (const K& key : m_keys)
            f(key, *m_values.constFind(key));
    }

private:
    QList<K> m_keys;
    QHash<K, V> m_values;
};

} // namespace tavora
