// The framework's version and the check that every scene factory makes against it.
#pragma once

// The version this build of the framework carries (printed "V3.406").
inline constexpr int QZ_VERSION_MAJOR = 3;
inline constexpr int QZ_VERSION_MINOR = 406;

// A scene factory passes the version it was compiled against, written out as qz_checkVersion(3, 406).
// Another pair shows the mismatch message box and ends the director (a programming error: the
// framework headers and library do not belong together).
void qz_checkVersion(int major, int minor);
