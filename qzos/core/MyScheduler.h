// The framework's frame scheduler: a frame longer than 0.2 s (a hitch, a debugger stop, the return
// from the background) advances timers and actions by one frame of 1/60 s only.
#pragma once

#include "engine/core/Scheduler.h"

class MyScheduler : public eng::Scheduler {
public:
    static constexpr float kLongestFrame = 0.2f;
    static constexpr float kFrame = 1.0f / 60.0f;

    void update(float dt) override;
    // dt as the scheduler passes it on.
    static float clamp(float dt) { return dt > kLongestFrame ? kFrame : dt; }
    // Makes a MyScheduler the director's scheduler, with the director's action manager scheduled on
    // it every frame at system priority. Nodes keep the scheduler they were made with: install it
    // before the first node.
    static void installOnDirector();
};
