// Developer switches of the framework. On the phone every one of them is off; the desktop program
// turns the developer aids on in developer builds (without NDEBUG) unless the phone's host took over
// at start-up (qz_osUseJavaHost turns them off).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Where a framework object was created. Filled in desktop developer builds only; on the phone the
// file is always empty and the line 0.
struct QZStackInfo {
    std::string file;  // relative to the source tree, e.g. "meta/PageMap.cpp"
    int32_t line = 0;
};

// A place in the code (file and line) taken by the compiler: as a defaulted argument,
// `const QZSourceSite& site = QZSourceSite::current()`, it is the place that called the function.
struct QZSourceSite {
    const char* fileName = "";
    int line = 0;
    static constexpr QZSourceSite current(const char* f = __builtin_FILE(), int l = __builtin_LINE()) { return {f, l}; }
};

// The creation site `site` (a create function's caller) while the developer aids are on; empty
// otherwise. The create functions take it as a defaulted QZSourceSite::current() argument, so the
// place recorded is always the code that called them.
QZStackInfo qz_dbgStackInfo(const QZSourceSite& site);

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
