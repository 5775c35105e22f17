// The two 128 × 16 pictures of the loading bar, drawn in code: the bar's background and its fill.
#pragma once

namespace eng {
class Texture;
}

// Textures in the engine's texture cache (created on first use, under the keys
// "__qz_loading_bar_back" and "__qz_loading_bar_fill"); null when the graphics device makes none.
eng::Texture* qz_loadingBarBackTexture();
eng::Texture* qz_loadingBarFillTexture();

inline constexpr int QZ_LOADING_BAR_WIDTH = 128;
inline constexpr int QZ_LOADING_BAR_HEIGHT = 16;
