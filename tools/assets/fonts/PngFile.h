// PNG files for the font pages and sample sheets: RGBA, 8 bits, no time stamp (same image, same bytes).
#pragma once

#include "BitmapFont.h"

#include <string>

namespace fontgen {

bool writePng(const std::string& path, const Image& image, std::string& error);
bool readPng(const std::string& path, Image& image, std::string& error);

} // namespace fontgen
