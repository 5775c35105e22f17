// rMap: a small associative list searched linearly in insertion order.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace __vesk__ {

// Meant for a handful of entries (the feed paths of one cell): a linear search beats a tree
// there, and insertion order is the iteration order the gravity code expects.
template <class K, class V>
class rMap {
public:
    using value_type = std::pair<K, V>;

    rMap() = default;
    rMap(const rMap&) = delete;
    rMap& operator=(const rMap&) = delete;
    ~rMap() { clear(); }

    // The value of the first pair with this key; a new default value is appended when none.
    V& operator[](const K& key) {
        if (value_type* p = find(key)) return p->second;
        m_items.push_back(new value_type(key, V{}));
        return m_items.back()->second;
    }

    value_type* find(const K& key) const {
        for (value_type* p : m_items)
            if (p->first == key) return p;
        return nullptr;
    }

    void clear() {
        for (value_type* p : m_items) delete p;
        m_items.clear();
    }

    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    // Iteration yields pointers to the (key, value) pairs in insertion order.
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<value_type*> m_items;
};

} // namespace __vesk__
