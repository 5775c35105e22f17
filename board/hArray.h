// hArray: a fixed array of N elements stored inline (the board grid, per-cell integer grids).
#pragma once

#include <cstddef>
#include <type_traits>

namespace __vesk__ {

// No bounds check and no state besides the elements, so an hArray of trivially copyable
// elements is itself trivially copyable and has exactly the size of its elements (the level
// record relies on that for its byte layout).
template <class T, std::size_t N>
struct hArray {
    T elems[N]{};

    constexpr T& operator[](std::size_t i) { return elems[i]; }
    constexpr const T& operator[](std::size_t i) const { return elems[i]; }
    static constexpr std::size_t size() { return N; }
    constexpr T* begin() { return elems; }
    constexpr T* end() { return elems + N; }
    constexpr const T* begin() const { return elems; }
    constexpr const T* end() const { return elems + N; }
    constexpr T* data() { return elems; }
    constexpr const T* data() const { return elems; }

    // Assigning one value sets every element, recursively through nested arrays:
    // `hArray<hArray<int,7>,9> g; g = 0;` clears all 63 cells.
    template <class U>
        requires(!std::is_same_v<std::remove_cvref_t<U>, hArray> && std::is_assignable_v<T&, const U&>)
    constexpr hArray& operator=(const U& v) {
        for (T& e : elems) e = v;
        return *this;
    }
};

} // namespace __vesk__
