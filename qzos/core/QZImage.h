// Image utilities of the framework: bilinear and stepped resampling, cutting out a rectangle, and
// saving as a baseline JPEG through libjpeg. Images are the engine's RGBA pictures, rows top down.
#pragma once

#include "engine/core/Image.h"
#include "engine/math/Vec2.h"

#include <cstdint>
#include <string>
#include <vector>

// The image resampled bilinearly to `size` (whole pixels); alpha of the result is 255. An empty
// image, or a target with no pixels, gives an empty image. Autoreleased.
eng::Image* qz_imageScale_linear(eng::Image* image, const eng::Size& size);
// Resampling in steps of at most 1.7 per dimension towards `size` (see qz_imageScaleSteps).
eng::Image* qz_imageScale(eng::Image* image, const eng::Size& size);
// The sizes qz_imageScale passes through, the target last (none when already there).
std::vector<std::pair<int, int>> qz_imageScaleSteps(int width, int height, int targetWidth, int targetHeight);
// The pixels inside `rect` (x, y from the top-left corner, clipped to the image); autoreleased.
eng::Image* qz_imageCut(eng::Image* image, const eng::Rect& rect);
eng::Image* qz_imageCutAndScale(eng::Image* image, const eng::Rect& rect, const eng::Size& size);
// Writes a baseline JPEG of quality 90, three components (alpha dropped). A file that cannot be
// opened is skipped with a log line; false then, or when the image is empty.
bool qz_imageSaveToFile(eng::Image* image, const std::string& path);
// An empty data block.
std::vector<uint8_t> qz_imageToJpg(eng::Image* image);
