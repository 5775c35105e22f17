// ScreenReport: what the desktop host tells a test that drives the game in a window with the mouse.
//
//   linkgame [--screen title|map] --seed S --report-screens DIR
//
// --seed S starts every random source from S as each level is made (the board, the framework's
// numbers, the particles, the timer's coin), so that a level played from the map always deals the
// same board. --report-screens DIR names each screen of a level on standard error once it has
// settled, "SCREEN: win", after saving that frame as DIR/win.png (a name seen again gets "-2",
// "-3", ...: dialog-2.png), the win screen followed by "SCREEN: won score <s> stars <n> reward
// <masonry>"; and each time the board waits for a chain, a line
//
//   SCREEN: ready <n> moves <m> scripted x y x y ... spare x y x y x y
//
// with the n-th wait, the moves left, the scripted player's chain and a chain of three that no
// open goal counts ("spare" and its cells left out when the board has none), as design points
// (x, y up) of the cells' centres.
#pragma once

#include <cstdint>
#include <string>

namespace eng {
class SdlApp;
}

namespace host {

struct ScreenReportOptions {
    bool seeded = false;
    uint32_t seed = 0;
    std::string folder;  // absolute; empty: no reports
};

// Reads --seed S or --report-screens DIR at argv[i] (advancing i over its value); false when
// argv[i] is neither. `bad` is set for a missing or bad value.
bool parseScreenReportOption(int argc, char** argv, int& i, ScreenReportOptions& o, bool& bad);
// Installs what `o` asks for on the started app (its onStep and the level flow's hooks).
void installScreenReport(eng::SdlApp& app, const ScreenReportOptions& o);
// Takes the hooks off again.
void removeScreenReport(eng::SdlApp& app);

} // namespace host
