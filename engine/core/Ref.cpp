// Reference counting and the autorelease pools.
#include "engine/core/Ref.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>

namespace eng {

// Stack of pools, innermost last. The default pool lives as long as the process.
struct PoolStack {
    std::vector<AutoreleasePool*> pools;
    static PoolStack& get() {
        static PoolStack s;
        return s;
    }
    AutoreleasePool& defaultPool() {
        static AutoreleasePool pool{AutoreleasePool::DefaultTag{}};
        return pool;
    }
};

Ref::~Ref() = default;

Ref* Ref::autorelease() {
    AutoreleasePool::current().addObject(this);
    return this;
}

AutoreleasePool::AutoreleasePool() {
    PoolStack::get().pools.push_back(this);
}

AutoreleasePool::AutoreleasePool(DefaultTag) : m_isDefault(true) {}

AutoreleasePool::~AutoreleasePool() {
    clear();
    if (!m_isDefault) {
        auto& pools = PoolStack::get().pools;
        auto it = std::find(pools.begin(), pools.end(), this);
        if (it != pools.end()) pools.erase(it);
    }
}

void AutoreleasePool::addObject(Ref* object) { m_objects.push_back(object); }

void AutoreleasePool::clear() {
    m_clearing = true;
    // Releasing may destroy objects whose destructors autorelease others: loop until empty.
    while (!m_objects.empty()) {
        std::vector<Ref*> objects;
        objects.swap(m_objects);
        for (Ref* r : objects) r->release();
    }
    m_clearing = false;
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

AutoreleasePool& AutoreleasePool::current() {
    auto& stack = PoolStack::get();
    if (!stack.pools.empty()) return *stack.pools.back();
    return stack.defaultPool();
}

} // namespace eng
