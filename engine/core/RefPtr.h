// Intrusive smart pointer for Ref objects: retains while it holds, releases when it lets go.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>

namespace eng {

// Works with any type that has retain() and release() (every eng::Ref). Implicit construction
// from a raw pointer retains it (addRef = false adopts an existing reference instead).
template <class T>
class RefPtr {
public:
    using element_type = T;

    RefPtr() noexcept = default;
    RefPtr(std::nullptr_t) noexcept {}
    // Takes a reference of its own unless addRef is false. An object fresh from new has count 1:
    // RefPtr(p) raises it to 2 and the creator still owes a release, while RefPtr(p, false) leaves
    // it at 1, so letting go here deletes it.
    RefPtr(T* p, bool addRef = true) : m_ptr(p) {
        if (m_ptr && addRef) m_ptr->retain();
    }
    RefPtr(const RefPtr& o) : m_ptr(o.m_ptr) {
        if (m_ptr) m_ptr->retain();
    }
    // The source must be nulled, or its destructor would release the reference that now belongs
    // here.
    RefPtr(RefPtr&& o) noexcept : m_ptr(o.m_ptr) { o.m_ptr = nullptr; }
    template <class U>
    RefPtr(const RefPtr<U>& o) : m_ptr(o.get()) {
        if (m_ptr) m_ptr->retain();
    }
    // RefPtr<U> is a different class whose m_ptr is private here, so the reference is taken over
    // through detach(), with no change to the count.
    template <class U>
    RefPtr(RefPtr<U>&& o) noexcept : m_ptr(o.detach()) {}
    ~RefPtr() {
        if (m_ptr) m_ptr->release();
    }

    // The temporary retains the new object first, then carries the old one away and releases it on
    // destruction. Assigning a pointer to itself therefore takes a count of 1 to 2 and back, not
    // through 0.
    RefPtr& operator=(const RefPtr& o) {
        RefPtr(o).swap(*this);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        RefPtr(std::move(o)).swap(*this);
        return *this;
    }
    template <class U>
    RefPtr& operator=(const RefPtr<U>& o) {
        RefPtr(o).swap(*this);
        return *this;
    }
    // Retains p rather than adopting it; use reset(p, false) to take over a reference the caller
    // already owns.
    RefPtr& operator=(T* p) {
        RefPtr(p).swap(*this);
        return *this;
    }
    RefPtr& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    T* get() const noexcept { return m_ptr; }
    T& operator*() const noexcept { return *m_ptr; }
    T* operator->() const noexcept { return m_ptr; }
    explicit operator bool() const noexcept { return m_ptr != nullptr; }

    // The member is already null when the temporary releases the old object, so a destructor that
    // looks back at this pointer finds it empty.
    void reset() { RefPtr().swap(*this); }
    void reset(T* p) { RefPtr(p).swap(*this); }
    void reset(T* p, bool addRef) { RefPtr(p, addRef).swap(*this); }
    // Gives up the held reference without releasing it; the caller now owns it.
    T* detach() noexcept {
        T* p = m_ptr;
        m_ptr = nullptr;
        return p;
    }
    void swap(RefPtr& o) noexcept { std::swap(m_ptr, o.m_ptr); }

private:
    T* m_ptr = nullptr;
};

template <class T, class U>
bool operator==(const RefPtr<T>& a, const RefPtr<U>& b) { return a.get() == b.get(); }
template <class T, class U>
bool operator!=(const RefPtr<T>& a, const RefPtr<U>& b) { return a.get() != b.get(); }
template <class T, class U>
bool operator==(const RefPtr<T>& a, U* b) { return a.get() == b; }
template <class T, class U>
bool operator!=(const RefPtr<T>& a, U* b) { return a.get() != b; }
template <class T, class U>
bool operator==(T* a, const RefPtr<U>& b) { return a == b.get(); }
template <class T, class U>
bool operator!=(T* a, const RefPtr<U>& b) { return a != b.get(); }
// nullptr has no pointer type from which U* could be deduced, so comparisons with it need
// overloads of their own.
template <class T>
bool operator==(const RefPtr<T>& a, std::nullptr_t) { return !a; }
template <class T>
bool operator!=(const RefPtr<T>& a, std::nullptr_t) { return static_cast<bool>(a); }
template <class T>
bool operator==(std::nullptr_t, const RefPtr<T>& a) { return !a; }
template <class T>
bool operator!=(std::nullptr_t, const RefPtr<T>& a) { return static_cast<bool>(a); }
// Orders by address; std::less gives a total order even for unrelated objects, which the built-in
// < does not promise.
template <class T, class U>
bool operator<(const RefPtr<T>& a, const RefPtr<U>& b) { return std::less<const void*>()(a.get(), b.get()); }

template <class T>
void swap(RefPtr<T>& a, RefPtr<T>& b) noexcept { a.swap(b); }
template <class T>
T* get_pointer(const RefPtr<T>& p) noexcept { return p.get(); }
template <class T, class U>
RefPtr<T> static_pointer_cast(const RefPtr<U>& p) { return RefPtr<T>(static_cast<T*>(p.get())); }
// A failed cast yields an empty pointer; either way p keeps its own reference.
template <class T, class U>
RefPtr<T> dynamic_pointer_cast(const RefPtr<U>& p) { return RefPtr<T>(dynamic_cast<T*>(p.get())); }

} // namespace eng

template <class T>
struct std::hash<eng::RefPtr<T>> {
    // Hashes the address, in step with operator==: two pointers to one object are the same key,
    // whatever the object contains.
    size_t operator()(const eng::RefPtr<T>& p) const noexcept { return std::hash<T*>()(p.get()); }
};
