// qz_init: the framework's one-time start-up, run from the application's launch handler before the
// first scene: the text self-test, the engine hooks (atlases, UTF-8 to GBK, one touch at a time),
// the audio wake-up, the engine build check, the resource walk, the frame-clamping scheduler, the
// background and foreground behaviour, the design resolution, the INI check and the first heartbeat.
#pragma once

// Later calls do nothing.
void qz_init();
bool qz_initIsDone();

// The engine build check: true when `engineText` is the version text of the engine build that
// matches this framework.
bool qz_initEngineMatches(const char* engineText);

// Tests: forgets that the start-up ran (its hooks stay registered with the old director).
void qz_initResetForTest();
