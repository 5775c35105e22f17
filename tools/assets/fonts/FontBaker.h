// Bakes a TrueType face into a styled BitmapFont with FreeType (glyphs, outline) and HarfBuzz
// (kerning from the face's positioning tables).
#pragma once

#include "BitmapFont.h"

#include <string>
#include <vector>

namespace fontgen {

// The look of the glyphs: a white fill (so labels can be tinted) that darkens slightly towards the
// bottom, a soft dark outline and a soft drop shadow. Lengths in pixels.
struct FontStyle {
    int size = 32;                  // pixels per em
    double outline = 2.0;           // outline width
    double softness = 0.8;          // blur of outline and shadow (Gaussian sigma)
    int shadowY = 2;                // shadow offset downwards
    double shadowAlpha = 0.45;
    uint8_t outlineColor[3] = {48, 28, 84};
    double gradientBottom = 0.85;   // fill brightness at the descender line (1 at the ascender)
};

class FontBaker {
public:
    FontBaker();
    ~FontBaker();
    FontBaker(const FontBaker&) = delete;
    FontBaker& operator=(const FontBaker&) = delete;

    // Opens the face; false with `error` set when the file is missing or not a font.
    bool open(const std::string& fontFile, std::string& error);

    // Bakes the characters (code points) in the style. False with `error` naming the first code
    // point that the face has no glyph for.
    bool bake(const std::vector<uint32_t>& chars, const FontStyle& style, BitmapFont& out, std::string& error);

private:
    struct Impl;
    Impl* m_impl;
};

} // namespace fontgen
