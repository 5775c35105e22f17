// memory_cache: a process-wide pool of reusable objects of one type, grown 64 at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace __vesk__ {

// Objects taken from the pool are cleared (`clear()` for containers, value-reset otherwise) and
// stay owned by the pool: callers hand them back with `give`, and the blocks are freed only when
// the process ends. Main thread only.
template <class T>
class memory_cache {
public:
    static constexpr std::size_t blockSize = 64;

    static memory_cache& getInstance() {
        static memory_cache instance;
        return instance;
    }

    // Pops the last free object, allocating a new block of 64 when none is free.
    T* take() {
        if (m_free.empty()) grow();
        T* t = m_free.back();
        m_free.pop_back();
        if constexpr (requires(T& v) { v.clear(); })
            t->clear();
        else
            *t = T{};
        return t;
    }

    void give(T* t) {
        if (t) m_free.push_back(t);
    }

    std::size_t blockCount() const { return m_blocks.size(); }
    std::size_t freeCount() const { return m_free.size(); }

private:
    memory_cache() = default;

    void grow() {
        m_blocks.push_back(std::make_unique<T[]>(blockSize));
        T* block = m_blocks.back().get();
        for (std::size_t i = 0; i < blockSize; ++i) m_free.push_back(&block[i]);
    }

    std::vector<std::unique_ptr<T[]>> m_blocks;
    std::vector<T*> m_free;
};

} // namespace __vesk__
