// The measuring grid: eleven vertical and eleven horizontal lines over the visible screen (the
// middle ones red), on a layer above everything of the running scene. A touch on it logs where it
// landed as a ready-to-paste qz_vsAt(...) call. Developer builds toggle it with F2.
#pragma once

inline constexpr int QZ_SCAN_LINE_TAG = 187855235;

void qz_scanLineShow();
void qz_scanLineHide();
bool qz_scanLineIsShowing();
void qz_scanLineSwitch();
// Developer builds: F2 toggles the grid and F3 the outlines of framework nodes (QZRectHint) from
// now on (a keyboard listener on the director); while the outlines are on, every touch logs the
// framework nodes under it with their creation sites ("HINT: QZMenu meta/PageMap.cpp:120").
// Nothing otherwise.
void qz_scanLineInstallKey();
