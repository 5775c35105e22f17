// A bitmap font read from an AngelCode text .fnt file: glyph rectangles and metrics, pages, kerning.
#pragma once

#include "engine/math/Vec2.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class BMFontConfiguration {
public:
    struct Glyph {
        int x = 0, y = 0, width = 0, height = 0;  // page pixels
        int xOffset = 0, yOffset = 0;             // from the pen position and the line's top (y down)
        int xAdvance = 0;
        int page = 0;
    };

    // Parses .fnt text; page files are taken relative to `directory` (with its trailing "/").
    // False with a message "line N: what" on malformed input.
    bool parse(const std::string& text, const std::string& directory, std::string* error = nullptr);
    // Cached by resolved file name; null (and a "FONT: <file>: ..." log line) on failure.
    static std::shared_ptr<const BMFontConfiguration> load(const std::string& fntFile);
    static void purgeCache();

    int lineHeight = 0;
    int base = 0;
    int scaleW = 0, scaleH = 0;
    std::string face;
    int size = 0;
    std::vector<std::string> pages;  // file paths, by page id
    std::map<char32_t, Glyph> glyphs;
    std::map<uint64_t, int> kernings;  // (first << 32 | second) -> amount

    const Glyph* glyph(char32_t c) const {
        auto it = glyphs.find(c);
        return it == glyphs.end() ? nullptr : &it->second;
    }
    int kerning(char32_t first, char32_t second) const {
        auto it = kernings.find((uint64_t(first) << 32) | second);
        return it == kernings.end() ? 0 : it->second;
    }
};

// UTF-8 to code points; malformed bytes become U+FFFD.
std::u32string utf8ToUtf32(const std::string& text);

} // namespace eng
