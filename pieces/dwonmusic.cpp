// dwonmusic: falling sounds paced by the timer's frame counter.
#include "pieces/dwonmusic.h"

#include "vesk/hSNode.h"
#include "vesk/hTimer.h"

#include <cstdio>

dwonmusic* dwonmusic::getInstance() {
    static dwonmusic instance;
    // A new timer comes with every director (a restarted host, each test): register with the one
    // that runs now unless it already calls us.
    // (A registration made during the timer's round shows only after it, hence the frame check.)
    // Timers are told apart by serial: a new one may stand at the address of the one before.
    static uint64_t lastTimer = 0;
    static uint32_t lastFrame = 0;
    __vesk__::hTimer* timer = __vesk__::hTimer::getInstance();
    bool pending = timer->serial == lastTimer && timer->frame == lastFrame;
    if (!pending && !timer->auto_func_isRuningByTag(&instance, -1)) {
        timer->auto_func(&instance, [] { instance.update(); }, -1);
        lastTimer = timer->serial;
        lastFrame = timer->frame;
    }
    return &instance;
}

void dwonmusic::update() {
    __vesk__::hTimer* timer = __vesk__::hTimer::peekInstance();
    if (!landed || !timer || timer->frame % 4 != 0) return;
    landed = false;
    char name[16];
    std::snprintf(name, sizeof name, "down%d.wav", nextSound);
    __vesk__::hSNode::_playmusic(name);
    nextSound = (nextSound + 1) % 4;
}
