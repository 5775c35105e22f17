// hVeset: a vector used as a small set, iterated in insertion order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace __vesk__ {

template <class T>
class hVeset {
public:
    // Appends v unless an equal element is already present; true when appended.
    bool insert(const T& v) {
        if (contains(v)) return false;
        m_items.push_back(v);
        return true;
    }
    bool contains(const T& v) const { return std::find(m_items.begin(), m_items.end(), v) != m_items.end(); }
    void clear() { m_items.clear(); }
    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    const T& operator[](std::size_t i) const { return m_items[i]; }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<T> m_items;
};

} // namespace __vesk__
