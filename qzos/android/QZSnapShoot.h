// Screenshots of the current frame: the whole frame or at half size, as an image, a texture, a
// sprite spanning the visible width, or a file in the save directory.
#pragma once

#include "engine/core/Image.h"

#include <cstdint>
#include <string>

namespace eng {
class Texture;
}
class QZSprite;

// The frame's bytes as read back (RGBA, rows bottom up, w × h) turned into an upright image: rows
// flipped through one scratch row; at half size (w / 2) × (h / 2), each channel of a pixel the
// rounded-up mean (sum + 2) >> 2 of its 2 × 2 block (an odd last row or column is dropped).
// Autoreleased.
eng::Image* qz_snapShootFromFrame(const uint8_t* bottomUpRgba, int width, int height, bool half);

// The running scene as the frame shows it, frame size in pixels (`option` has no effect). Without
// pixels to read (no renderer that keeps them) the picture is transparent, with a log line.
eng::Image* qz_snapShootImage(bool half, bool option);
eng::Texture* qz_snapShootTexture(bool half, bool option);
// A sprite of that texture scaled to span the visible width.
QZSprite* qz_snapShootSprite(bool half);
// Writes the screenshot into the save directory as
// "%04d-%02d-%02d_%02d-%02d-%02d_%03d_%dx%d.jpg" (or .png): local date and time with milliseconds,
// then width and height. Returns the path written, "" when it could not be written (logged).
std::string qz_snapShootAndSaveJpg(bool half, bool option);
std::string qz_snapShootAndSavePng(bool half, bool option);
// The file name of a screenshot of that size taken now, with `extension` ("jpg" or "png").
std::string qz_snapShootFileName(int width, int height, const char* extension);
