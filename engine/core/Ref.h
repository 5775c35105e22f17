// Reference counting for engine objects: retain/release, autorelease and the per-frame pool.
#pragma once

#include <cassert>

#include <cstddef>
#include <vector>

namespace eng {

// Base of every shared engine object (nodes, actions, listeners, textures, ...).
// A new object starts with one reference owned by whoever created it; create() functions hand
// that reference to the current autorelease pool, which the director drains once per frame.
// Main thread only: the count is not atomic.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    // Inline: the scene walk retains and releases every child of every frame.
    void retain() {
        assert(m_refCount > 0 && "retain of a released object");
        ++m_refCount;
    }
    // Deletes the object when the last reference goes.
    void release() {
        assert(m_refCount > 0 && "release of a released object: one release too many");
        if (--m_refCount == 0) delete this;
    }
    // Puts one reference into the current autorelease pool; it is released when the pool drains.
    Ref* autorelease();
    unsigned getReferenceCount() const { return m_refCount; }

protected:
    Ref() = default;

public:
    virtual ~Ref();

private:
    unsigned m_refCount = 1;
};

// A pool of deferred releases. Pools nest: constructing one makes it current until it is destroyed.
class AutoreleasePool {
public:
    AutoreleasePool();
    ~AutoreleasePool();
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    void addObject(Ref* object);
    // Releases every object once, in the order they were added. Objects autoreleased while the
    // pool drains are released in the same call.
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const { return m_objects.size(); }
    bool isClearing() const { return m_clearing; }

    // The innermost pool; a process-wide default pool exists from first use.
    static AutoreleasePool& current();

private:
    std::vector<Ref*> m_objects;
    bool m_clearing = false;
    bool m_isDefault = false;
    friend struct PoolStack;
    struct DefaultTag {};
    explicit AutoreleasePool(DefaultTag);
};

} // namespace eng
