// hVlist: an owning list of heap-allocated elements, optionally drawn from memory_cache.
#pragma once

#include "board/memory_cache.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace __vesk__ {

// Element addresses stay valid while the list grows (they live on the heap, the list holds
// pointers). With `pooled` the elements come from memory_cache<T> and go back to it.
template <class T, bool pooled = false>
class hVlist {
public:
    hVlist() = default;
    hVlist(const hVlist&) = delete;
    hVlist& operator=(const hVlist&) = delete;
    hVlist(hVlist&& o) noexcept : m_items(std::move(o.m_items)) { o.m_items.clear(); }
    hVlist& operator=(hVlist&& o) noexcept {
        if (this != &o) {
            clear();
            m_items = std::move(o.m_items);
            o.m_items.clear();
        }
        return *this;
    }
    ~hVlist() { clear(); }

    // Appends a new default (or, pooled, cleared) element and returns it.
    T& push_back() {
        T* t = pooled ? memory_cache<T>::getInstance().take() : new T();
        m_items.push_back(t);
        return *t;
    }

    void clear() {
        for (T* t : m_items) {
            if constexpr (pooled)
                memory_cache<T>::getInstance().give(t);
            else
                delete t;
        }
        m_items.clear();
    }

    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    T& operator[](std::size_t i) { return *m_items[i]; }
    const T& operator[](std::size_t i) const { return *m_items[i]; }
    T& back() { return *m_items.back(); }
    const T& back() const { return *m_items.back(); }
    // Iteration yields the element pointers, in list order.
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<T*> m_items;
};

} // namespace __vesk__
