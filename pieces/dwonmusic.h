// dwonmusic: the falling sound. However many pieces land together, at most one falling sound starts
// every four timer frames, cycling through "down0.wav" to "down3.wav".
#pragma once

#include <cstdint>

class dwonmusic {
public:
    int32_t nextSound = 0; // 0..3: the number of the next falling sound
    bool landed = false;   // a piece landed since the last falling sound

    // Created on first use; its per-frame function is registered with the timer under the state
    // itself with tag -1. Lives for the rest of the process.
    static dwonmusic* getInstance();
    // The per-frame function: on a frame that is a multiple of 4, a pending landing plays the next
    // falling sound.
    void update();
    // Both fields back to their start (a level begins, the board settled).
    void reset() {
        nextSound = 0;
        landed = false;
    }

private:
    dwonmusic() = default;
};
