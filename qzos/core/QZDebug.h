// Developer switches of the framework. On the phone every one of them is off; the desktop program
// turns the developer aids on in developer builds (without NDEBUG) unless the phone's host took over
// at start-up (qz_osUseJavaHost turns them off).
#pragma once

#include <functional>

// True while the developer aids are on (the desktop's stand-in for "a debugger is attached").
bool qz_dbgIsDebuggerPresent();
bool qz_osIsDebuggerPresent();
// System fonts in place of the bitmap fonts: never.
bool qz_dbgIsSystemFontEnabled();
// Whether the Ctrl key was held when the program started: asks qz_osIsCtrlDown once and keeps the
// answer for the rest of the run.
bool qz_dbgIsBootupWithCtrl();
// Whether Ctrl is held right now: the query installed by the window's backend, false without one.
bool qz_osIsCtrlDown();
void qz_osSetCtrlDownQuery(std::function<bool()> query);

// Whether this is a developer build (compiled without NDEBUG).
bool qz_osIsDeveloperBuild();
// Switches the developer aids on or off (start-up and tests); the first answer of
// qz_dbgIsBootupWithCtrl is forgotten too.
void qz_osSetDeveloperAids(bool on);
