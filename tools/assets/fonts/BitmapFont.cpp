// Packing, .fnt writing and sample drawing for baked bitmap fonts.
#include "BitmapFont.h"

#include <algorithm>
#include <numeric>
#include <sstream>

namespace fontgen {

// Looks up, lays out, writes and draws a baked font. packPage gives each glyph its place and
// builds the page, and fntText reports those places and the page size, so packing has to come
// first. textWidth and drawText use the glyphs' own images instead of the page and work without
// packing. Both decode with decodeUtf8 and step the pen alike, using find and kern. The binary
// search in find needs the glyphs in ascending id order, so nothing here reorders them.
const Glyph* BitmapFont::find(uint32_t id) const {
    auto it = std::lower_bound(glyphs.begin(), glyphs.end(), id,
                               [](const Glyph& g, uint32_t v) { return g.id < v; });
    // The search stops at the first id not below the wanted one, so the equality test is what
    // turns a missing character into null. The pointer refers into the glyph vector and is stale
    // once that vector grows.
    return it != glyphs.end() && it->id == id ? &*it : nullptr;
}

int BitmapFont::kern(uint32_t first, uint32_t second) const {
    auto it = kerning.find({first, second});
    return it == kerning.end() ? 0 : it->second;
}

namespace {

// Shelf packing into a w x h page; false if something does not fit.
bool tryPack(std::vector<Glyph>& glyphs, const std::vector<size_t>& order, int w, int h, int gap) {
    // Here x, y is the next glyph's corner and shelf the tallest height in the current row. With
    // gap 2 and w 64, a 30 wide glyph goes to x 2; a second would start at 34, and 34 + 30 + 2 =
    // 66 exceeds 64, so it opens a new shelf.
    int x = gap, y = gap, shelf = 0;
    for (size_t i : order) {
        Glyph& g = glyphs[i];
        const int gw = g.image.width, gh = g.image.height;
        // Starting a new shelf cannot help a glyph wider than the page less both margins.
        if (gw + 2 * gap > w) return false;
        if (x + gw + gap > w) {
            x = gap;
            y += shelf + gap;
            shelf = 0;
        }
        // Glyphs placed before a failure keep their positions from this attempt; the next attempt
        // overwrites them.
        if (y + gh + gap > h) return false;
        g.x = x;
        g.y = y;
        x += gw + gap;
        shelf = std::max(shelf, gh);
    }
    return true;
}

} // namespace

bool packPage(BitmapFont& font, int gap, int maxSide) {
    std::vector<size_t> order(font.glyphs.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Sorting indices leaves the glyph vector in id order for find. The stable sort keeps equal
    // heights in id order, which makes the layout repeatable.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return font.glyphs[a].image.height > font.glyphs[b].image.height;
    });
    int w = 64, h = 64;
    while (!tryPack(font.glyphs, order, w, h, gap)) {
        if (w == maxSide && h == maxSide) return false;
        // The page grows one side at a time, width first: 64x64, 128x64, 128x128, 256x128.
        if (w <= h) w = std::min(w * 2, maxSide);
        else h = std::min(h * 2, maxSide);
    }
    font.page = Image(w, h);
    // Pixels are copied only once the final size is known. Blank glyphs have height 0, so at() is
    // not called on their empty buffers.
    for (const Glyph& g : font.glyphs) {
        for (int row = 0; row < g.image.height; ++row)
            std::copy_n(g.image.at(0, row), size_t(g.image.width) * 4, font.page.at(g.x, g.y + row));
    }
    return true;
}

std::string fntText(const BitmapFont& f) {
    std::ostringstream o;
    o << "info face=\"" << f.face << "\" size=" << f.size << " bold=" << (f.bold ? 1 : 0)
      << " italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=1,1 outline="
      << f.outline << "\n";
    o << "common lineHeight=" << f.lineHeight << " base=" << f.base << " scaleW=" << f.page.width
      << " scaleH=" << f.page.height << " pages=1 packed=0 alphaChnl=0 redChnl=0 greenChnl=0 blueChnl=0\n";
    o << "page id=0 file=\"" << f.pageFile << "\"\n";
    o << "chars count=" << f.glyphs.size() << "\n";
    for (const Glyph& g : f.glyphs) {
        o << "char id=" << g.id << " x=" << g.x << " y=" << g.y << " width=" << g.image.width
          << " height=" << g.image.height << " xoffset=" << g.xoffset << " yoffset=" << g.yoffset
          << " xadvance=" << g.xadvance << " page=0 chnl=15\n";
    }
    o << "kernings count=" << f.kerning.size() << "\n";
    // The map iterates by first and then second character, so equal fonts give equal text.
    for (const auto& [pair, amount] : f.kerning)
        o << "kerning first=" << pair.first << " second=" << pair.second << " amount=" << amount << "\n";
    return o.str();
}

std::vector<uint32_t> decodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const uint8_t c = uint8_t(s[i]);
        // The lead byte's top bits give the number of continuation bytes: 0xC3 >> 5 is 6, so one
        // follows. A stray continuation byte matches no pattern and gives -1.
        const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + size_t(extra) >= s.size() + (extra == 0 ? 1 : 0)) { // bad lead or cut short
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The shift leaves just the payload bits of the lead byte. For C3 97, 0xC3 & 0x1F is 3,
        // and (3 << 6) | 0x17 is 215, which is U+00D7.
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const uint8_t cc = uint8_t(s[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Moving on by a single byte lets a valid character right after the broken lead still
            // be decoded.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

// Gives the pen's travel, not the extent of the ink, and equals what drawText returns less its
// starting x. A character without a glyph adds nothing and leaves prev alone, so its neighbours
// are kerned as a pair.
int textWidth(const BitmapFont& font, const std::string& utf8) {
    int x = 0;
    uint32_t prev = 0;
    for (uint32_t cp : decodeUtf8(utf8)) {
        const Glyph* g = font.find(cp);
        if (!g) continue;
        if (prev) x += font.kern(prev, cp);
        x += g->xadvance;
        prev = cp;
    }
    return x;
}

int drawText(const BitmapFont& font, Image& target, int x, int y, const std::string& utf8, uint8_t r,
             uint8_t gr, uint8_t b) {
    uint32_t prev = 0;
    for (uint32_t cp : decodeUtf8(utf8)) {
        const Glyph* g = font.find(cp);
        if (!g) continue;
        if (prev) x += font.kern(prev, cp);
        for (int row = 0; row < g->image.height; ++row) {
            const int ty = y + g->yoffset + row;
            // Clipping is done per pixel, so text may start or run outside the target while the
            // pen still advances fully.
            if (ty < 0 || ty >= target.height) continue;
            for (int col = 0; col < g->image.width; ++col) {
                const int tx = x + g->xoffset + col;
                if (tx < 0 || tx >= target.width) continue;
                const uint8_t* s = g->image.at(col, row);
                uint8_t* d = target.at(tx, ty);
                const int a = s[3];
                if (!a) continue;
                const int tint[3] = {r, gr, b};
                for (int c = 0; c < 3; ++c) {
                    // Tinting multiplies, so a white fill takes the tint itself while a dark
                    // outline stays dark: with tint 63, 255 becomes 63 and 48 becomes 11.
                    const int src = s[c] * tint[c] / 255;
                    d[c] = uint8_t((src * a + d[c] * (255 - a)) / 255);
                }
                // An opaque target stays opaque: a = 100 gives 100 + 255 * 155 / 255 = 255.
                d[3] = uint8_t(a + d[3] * (255 - a) / 255);
            }
        }
        x += g->xadvance;
        prev = cp;
    }
    return x;
}

} // namespace fontgen
