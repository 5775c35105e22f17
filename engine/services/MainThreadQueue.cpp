// MainThreadQueue: one process-wide queue behind a mutex.
#include "engine/services/MainThreadQueue.h"

#include <mutex>

namespace eng::MainThreadQueue {

namespace {

std::mutex& queueMutex() {
    static std::mutex m;
    return m;
}

std::vector<std::function<void()>>& queue() {
    static std::vector<std::function<void()>> q;
    return q;
}

} // namespace

void post(std::function<void()> f) {
    if (!f) return;
    std::lock_guard<std::mutex> lock(queueMutex());
    queue().push_back(std::move(f));
}

std::vector<std::function<void()>> take() {
    std::vector<std::function<void()>> out;
    std::lock_guard<std::mutex> lock(queueMutex());
    out.swap(queue());
    return out;
}

void discard() {
    // Destroyed outside the lock: a function's captures may post again from their destructors.
    std::vector<std::function<void()>> dropped = take();
}

} // namespace eng::MainThreadQueue
