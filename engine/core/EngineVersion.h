// What identifies this build of the engine: its name and version, followed by the framework build
// it was made for. The framework refuses to run on an engine whose text differs.
#pragma once

namespace eng {

inline constexpr const char* kEngineVersionText = "eng 1.0 / QZOS V3.406";
inline const char* engineVersionText() { return kEngineVersionText; }

} // namespace eng
