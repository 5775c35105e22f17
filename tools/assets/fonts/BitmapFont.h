// A baked bitmap font: styled glyph images packed into one RGBA page, its metrics and kerning,
// written as an AngelCode text .fnt with a PNG page.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fontgen {

// Straight (not premultiplied) RGBA, 8 bits per channel, rows top to bottom.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(size_t(w) * h * 4, 0) {}
    uint8_t* at(int x, int y) { return &rgba[(size_t(y) * width + x) * 4]; }
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

// One character. Offsets are in pixels from the pen position on the top line of the text
// (xoffset right, yoffset down), as the AngelCode format has them.
struct Glyph {
    uint32_t id = 0;                       // Unicode code point
    Image image;                           // the styled glyph, trimmed to its ink plus its effects
    int x = 0, y = 0;                      // place on the page
    int xoffset = 0, yoffset = 0, xadvance = 0;
};

struct BitmapFont {
    std::string face;                      // family name, for the info line
    int size = 0;                          // pixels per em
    bool bold = false;
    int outline = 0;                       // outline width in whole pixels, for the info line
    int lineHeight = 0, base = 0;
    std::string pageFile;                  // page file name, relative to the .fnt
    Image page;
    std::vector<Glyph> glyphs;             // ascending id
    std::map<std::pair<uint32_t, uint32_t>, int> kerning; // (first, second) -> pixels, never 0

    const Glyph* find(uint32_t id) const;
    int kern(uint32_t first, uint32_t second) const;
};

// Places every glyph on one page (shelves, tallest first, `gap` pixels apart) whose sides are
// powers of two, the smallest that fits up to `maxSide`. False when they do not fit.
bool packPage(BitmapFont& font, int gap, int maxSide);

// The .fnt text (info, common, page, chars, kernings) for the packed font.
std::string fntText(const BitmapFont& font);

// Draws UTF-8 text with the font onto `target` at pen (x, y) (top line), alpha-blended, tinted by
// (r, g, b). Returns the pen's x after the text. Used for the sample sheets.
int drawText(const BitmapFont& font, Image& target, int x, int y, const std::string& utf8,
             uint8_t r = 255, uint8_t g = 255, uint8_t b = 255);
int textWidth(const BitmapFont& font, const std::string& utf8);

// Decodes UTF-8 into code points; invalid bytes become U+FFFD.
std::vector<uint32_t> decodeUtf8(const std::string& text);

} // namespace fontgen
