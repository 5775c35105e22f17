// MainThreadQueue: functions handed from any thread to the main thread. The services (an HTTP answer,
// for one) post here; the core's scheduler runs the queue at the start of each tick
// (Scheduler::runOnMainThread is the core's name for post), so the services need nothing above them.
#pragma once

#include <functional>
#include <vector>

namespace eng::MainThreadQueue {

// Queues f; safe from any thread. Functions run in the order queued.
void post(std::function<void()> f);
// Takes every queued function out of the queue, in order, for the caller to run.
std::vector<std::function<void()>> take();
// Drops every queued function without running it (shutdown).
void discard();

} // namespace eng::MainThreadQueue
