// Picture files through SDL2_image (decoding, PNG output) and libjpeg (JPEG output, quality 90).
#pragma once

#include "engine/core/Image.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace eng {

// Any format SDL2_image reads, converted to RGBA top row first. False (out untouched) on bad data.
bool sdlDecodeImage(const uint8_t* data, size_t size, Image& out);
// PNG through SDL2_image; with `dropAlpha` an RGB PNG.
bool savePng(const Image& image, const std::string& path, bool dropAlpha);
// Baseline JPEG, three components (alpha dropped), through libjpeg. False when the file cannot be
// opened or written completely.
bool saveJpeg(const Image& image, const std::string& path, int quality = 90);

} // namespace eng
