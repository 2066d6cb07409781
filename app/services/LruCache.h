/*
 * Keeps the entries in a list ordered from most to least recently used, plus a hash from each key
 * to its list node, so lookup, moving an entry to the front and dropping the oldest need no
 * search. List iterators stay valid while other nodes are spliced or erased, which lets the index
 * keep them. Reads are not const: find and value move the entry to the front, while contains
 * leaves the order alone.
 */
#pragma once
#include <QHash>
#include <list>
#include <optional>
#include <utility>

// A map of at most `capacity` entries; inserting beyond it drops the entry used longest ago.
// Reading an entry counts as using it.
template <typename K, typename V> class LruCache {
public:
    explicit LruCache(qsizetype capacity)
        : m_capacity(capacity > 0 ? capacity : 1) {}

    std::optional<V> find(const K &key) {
        const auto it = m_index.constFind(key);
        if (it == m_index.cend())
            return std::nullopt;
        m_items.splice(m_items.begin(), m_items, *it);
        return m_items.front().second;
    }
    V value(const K &key, const V &fallback = V()) { return find(key).value_or(fallback); }
    bool contains(const K &key) const { return m_index.contains(key); }

    void insert(const K &key, V value) {
        const auto it = m_index.constFind(key);
        if (it != m_index.cend())
            m_items.erase(*it);
        m_items.emplace_front(key, std::move(value));
        m_index.insert(key, m_items.begin());
        // With capacity 2, inserting a and b, reading a and then inserting c drops b.
        while (m_items.size() > size_t(m_capacity)) {
            m_index.remove(m_items.back().first);
            m_items.pop_back();
        }
    }
    void remove(const K &key) {
        const auto it = m_index.constFind(key);
        if (it == m_index.cend())
            return;
        m_items.erase(*it);
        m_index.erase(it);
    }
    void clear() {
        m_items.clear();
        m_index.clear();
    }
    qsizetype size() const { return qsizetype(m_items.size()); }
    qsizetype capacity() const { return m_capacity; }

private:
    using Items = std::list<std::pair<K, V>>;
    qsizetype m_capacity;
    Items m_items; // most recently used first
    QHash<K, typename Items::iterator> m_index;
};
