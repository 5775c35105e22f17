// runPlayLevel: the host's way straight into one level — played with the mouse in a window,
// replayed headless from a recorded list of touches, or played headless by a simple scripted player.
#pragma once

namespace host {

// linkgame --level N [--seed S] [--record FILE]          a window; FILE gets the game's touches
// linkgame --level N [--seed S] --bot [--record FILE]    headless, a scripted player to the end
// linkgame --replay FILE [--screenshot OUT.png]          headless, prints score, stars and goals
// linkgame --replay FILE --until F --screenshot OUT.png   the game as it stood at frame F
// plus the shared options of HostLoop.h (--headless, --frames N, ...). N is the level as the map
// shows it (1..135). S seeds the board's generator and every other random source; without it the
// seed is 1. Returns the process exit status (0 also when SIGTERM or SIGINT ended the game).
int runPlayLevel(int argc, char** argv);

// Whether the command line asks for runPlayLevel (it holds --level, --replay or --bot).
bool wantsPlayLevel(int argc, char** argv);

} // namespace host
