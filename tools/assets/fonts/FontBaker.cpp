// FreeType glyph rendering with a stroked outline, Gaussian softening, shadow and a fill
// gradient, composed into RGBA glyph images; kerning measured by shaping each pair with HarfBuzz.
#include "FontBaker.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace fontgen {

namespace {

// Renders characters of an opened face into trimmed RGBA images with outline, shadow and gradient,
// then measures the kerning between them. open has to succeed before bake, and one library,
// stroker and face serve repeated bakes, each of which sets the pixel size and stroke radius anew.
// Within bake, FreeType's fill and border become two coverage planes, which are sampled onto a
// common canvas, blurred, composed and trimmed. The load flags are shared with HarfBuzz so that
// both work with advances loaded the same way.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT;

// A coverage plane in glyph space: column 0 is x = left, row 0 is y = top (pixels above the baseline).
struct Plane {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<float> a;
    float get(int x, int y) const { // x right of the origin, y above the baseline
        const int cx = x - left, cy = top - y;
        // Points outside the box count as uncovered, which lets planes with different boxes be
        // read in the same coordinates. With left -1 and top 10, the point (0, 8) is column 1, row
        // 2.
        if (cx < 0 || cy < 0 || cx >= width || cy >= height) return 0.0f;
        return a[size_t(cy) * width + cx];
    }
};

// On success this consumes the glyph: the conversion frees the original and the bitmap glyph is
// freed before returning, so the caller must not use it again. A failed conversion yields an empty
// plane, which reads as no coverage.
Plane planeOf(FT_Glyph glyph) {
    Plane p;
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) return p;
    auto* bg = reinterpret_cast<FT_BitmapGlyph>(glyph);
    const FT_Bitmap& bm = bg->bitmap;
    p.left = bg->left;
    p.top = bg->top;
    p.width = int(bm.width);
    p.height = int(bm.rows);
    p.a.resize(size_t(p.width) * p.height);
    // Rows are stepped by pitch, which can differ from the width. Dividing by 255 turns the grey
    // levels into coverage from 0 to 1.
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) p.a[size_t(y) * p.width + x] = bm.buffer[y * bm.pitch + x] / 255.0f;
    FT_Done_Glyph(glyph);
    return p;
}

// Separable Gaussian blur of a w x h plane in place.
void blur(std::vector<float>& a, int w, int h, double sigma) {
    // Zero sigma means no blur, and returning here also avoids dividing by it below.
    if (sigma <= 0.0) return;
    // The kernel reaches three sigmas each way: 0.8 gives radius 3 and 7 weights. bake pads its
    // canvas by the same rule, so change both together.
    const int r = int(std::ceil(sigma * 3.0));
    std::vector<float> k(size_t(2 * r + 1));
    double sum = 0.0;
    for (int i = -r; i <= r; ++i) sum += k[size_t(i + r)] = float(std::exp(-0.5 * i * i / (sigma * sigma)));
    // Weights that sum to 1 keep evenly covered areas at their old value.
    for (float& v : k) v = float(v / sum);
    // The horizontal pass needs a separate buffer, since writing in place would feed blurred
    // values into the following pixels.
    std::vector<float> tmp(a.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float acc = 0.0f;
            for (int i = -r; i <= r; ++i) {
                const int xx = x + i;
                // Samples beyond the plane count as 0, so values near an edge fade unless the
                // caller leaves a margin.
                if (xx >= 0 && xx < w) acc += a[size_t(y) * w + xx] * k[size_t(i + r)];
            }
            tmp[size_t(y) * w + x] = acc;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float acc = 0.0f;
            for (int i = -r; i <= r; ++i) {
                const int yy = y + i;
                if (yy >= 0 && yy < h) acc += tmp[size_t(yy) * w + x] * k[size_t(i + r)];
            }
            a[size_t(y) * w + x] = acc;
        }
}

} // namespace

// Handles start null so that the destructor can skip whatever was not created.
struct FontBaker::Impl {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    FT_Stroker stroker = nullptr;
};

FontBaker::FontBaker() : m_impl(new Impl) {
    FT_Init_FreeType(&m_impl->lib);
    FT_Stroker_New(m_impl->lib, &m_impl->stroker);
}

FontBaker::~FontBaker() {
    // The stroker and face were made from the library, so they are released before it.
    if (m_impl->stroker) FT_Stroker_Done(m_impl->stroker);
    if (m_impl->face) FT_Done_Face(m_impl->face);
    if (m_impl->lib) FT_Done_FreeType(m_impl->lib);
    delete m_impl;
}

// Index 0 takes the first face in the file. After a failure the handle is null, which bake reports
// as no open font.
bool FontBaker::open(const std::string& fontFile, std::string& error) {
    if (FT_New_Face(m_impl->lib, fontFile.c_str(), 0, &m_impl->face) != 0) {
        m_impl->face = nullptr;
        error = fontFile + ": cannot open as a font";
        return false;
    }
    return true;
}

bool FontBaker::bake(const std::vector<uint32_t>& chars, const FontStyle& st, BitmapFont& out, std::string& error) {
    FT_Face face = m_impl->face;
    if (!face) {
        error = "no font is open";
        return false;
    }
    // Width 0 tells FreeType to use the height for both directions.
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(st.size));
    out = BitmapFont{};
    out.face = face->family_name ? face->family_name : "";
    out.size = st.size;
    out.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    out.outline = int(std::lround(st.outline));
    // FreeType metrics are in 1/64 pixel, so shifting by 6 gives whole pixels: 1856 becomes 29.
    const int ascender = int(face->size->metrics.ascender >> 6);
    const int descender = int(face->size->metrics.descender >> 6); // negative
    // Glyph offsets are measured down from the ascender line, so the baseline lies one ascender
    // below the top of the text.
    out.base = ascender;
    out.lineHeight = int(face->size->metrics.height >> 6);
    // Added to each advance to make room for the outline; an outline of 2.5 rounds to 3 pixels.
    const int spacing = int(std::lround(st.outline));

    // The stroke radius is in 1/64 pixel as well: 2.5 becomes 160.
    FT_Stroker_Set(m_impl->stroker, FT_Fixed(st.outline * 64.0), FT_STROKER_LINECAP_ROUND,
                   FT_STROKER_LINEJOIN_ROUND, 0);

    // Ascending order is what BitmapFont::find relies on, and removing duplicates keeps each id to
    // one glyph.
    std::vector<uint32_t> sorted(chars);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());

    for (uint32_t cp : sorted) {
        const FT_UInt gi = FT_Get_Char_Index(face, cp);
        // Index 0 means that the face does not map the character. Space is exempt from this error.
        if (gi == 0 && cp != 32) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "U+%04X", unsigned(cp));
            error = std::string("the face has no glyph for ") + buf;
            return false;
        }
        if (FT_Load_Glyph(face, gi, kLoadFlags) != 0) {
            error = "cannot load glyph " + std::to_string(cp);
            return false;
        }
        Glyph g;
        g.id = cp;
        g.xadvance = int(face->glyph->advance.x >> 6) + spacing;

        FT_Glyph fillGlyph = nullptr, borderGlyph = nullptr;
        FT_Get_Glyph(face->glyph, &fillGlyph);
        // Stroking replaces the glyph it is given, so a copy is stroked and the original stays as
        // the fill. The outer border encloses the body, which is why the fill can simply be
        // painted over it.
        FT_Glyph_Copy(fillGlyph, &borderGlyph);
        FT_Glyph_StrokeBorder(&borderGlyph, m_impl->stroker, 0, 1);
        const Plane fill = planeOf(fillGlyph);
        const Plane border = planeOf(borderGlyph);

        if (border.width == 0 || border.height == 0) { // blank (space): no image, only the advance
            out.glyphs.push_back(std::move(g));
            continue;
        }
        // Canvas: the border's box grown by the blur and the shadow.
        const int pad = int(std::ceil(st.softness * 3.0)) + 1;
        const int left = std::min(border.left, fill.left) - pad;
        const int right = std::max(border.left + border.width, fill.left + fill.width) + pad;
        const int top = std::max(border.top, fill.top) + pad;
        // y grows upwards here, so the bottom is the smaller number. With border top 22, height
        // 24, pad 4 and shadow 2, top is 26 and bottom is -8, giving 34 rows.
        const int bottom = std::min(border.top - border.height, fill.top - fill.height) - pad - st.shadowY;
        const int w = right - left, h = top - bottom;

        std::vector<float> edge(size_t(w) * h), body(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Canvas pixel (x, y) stands for the point (left + x, top - y), which lines up
                // both planes despite their different boxes.
                edge[size_t(y) * w + x] = border.get(left + x, top - y);
                body[size_t(y) * w + x] = fill.get(left + x, top - y);
            }
        // Only the border is blurred. The sharp copy is kept for the outline's core, and the
        // blurred one serves both halo and shadow.
        std::vector<float> soft = edge;
        blur(soft, w, h, st.softness);

        Image img(w, h);
        const double span = double(ascender - descender);
        for (int y = 0; y < h; ++y) {
            const double lineY = double(ascender - (top - y)); // 0 at the ascender, span at the descender
            // With ascender 30 and descender -8, a row 11 above the baseline has lineY 19 of span
            // 38, so a gradientBottom of 0.85 gives 0.925. Rows beyond either line are clamped.
            const double shade = 1.0 - (1.0 - st.gradientBottom) * std::clamp(lineY / span, 0.0, 1.0);
            for (int x = 0; x < w; ++x) {
                const size_t i = size_t(y) * w + x;
                // Bottom to top: shadow, outline (hard core plus its soft halo), fill.
                const float shadowA = y >= st.shadowY ? soft[i - size_t(st.shadowY) * w] * float(st.shadowAlpha) : 0.0f;
                // Taking the maximum keeps the halo at full strength outside the core: edge 0 and
                // soft 0.3 give 0.3, while edge 1 and soft 0.6 give 0.94.
                const float outlineA = std::max(edge[i] * 0.85f + soft[i] * 0.15f, soft[i]);
                const float fillA = body[i];
                double pr = 0, pg = 0, pb = 0, pa = 0; // premultiplied
                // Each call paints over what is already there, so the order of the three calls
                // sets the layering. Alpha 0.5 over 0.45 gives 0.5 + 0.45 * 0.5 = 0.725.
                auto over = [&](double r, double gg, double b, double a) {
                    pr = r * a + pr * (1 - a);
                    pg = gg * a + pg * (1 - a);
                    pb = b * a + pb * (1 - a);
                    pa = a + pa * (1 - a);
                };
                const double oc[3] = {st.outlineColor[0] / 255.0, st.outlineColor[1] / 255.0, st.outlineColor[2] / 255.0};
                over(oc[0], oc[1], oc[2], std::min(1.0f, shadowA));
                over(oc[0], oc[1], oc[2], std::min(1.0f, outlineA));
                over(shade, shade, shade, std::min(1.0f, fillA));
                uint8_t* px = img.at(x, y);
                // Image holds straight colour, so the premultiplied sums are divided by alpha.
                // Fully clear pixels stay zero, which also avoids dividing by 0.
                if (pa > 0.0) {
                    px[0] = uint8_t(std::lround(std::clamp(pr / pa, 0.0, 1.0) * 255));
                    px[1] = uint8_t(std::lround(std::clamp(pg / pa, 0.0, 1.0) * 255));
                    px[2] = uint8_t(std::lround(std::clamp(pb / pa, 0.0, 1.0) * 255));
                    px[3] = uint8_t(std::lround(std::clamp(pa, 0.0, 1.0) * 255));
                }
            }
        }
        // Trim to the pixels that show.
        int x0 = w, x1 = -1, y0 = h, y1 = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (img.at(x, y)[3]) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        // No pixel has visible alpha, so the glyph keeps an empty image and just its advance.
        if (x1 < 0) {
            out.glyphs.push_back(std::move(g));
            continue;
        }
        Image trimmed(x1 - x0 + 1, y1 - y0 + 1);
        for (int y = y0; y <= y1; ++y)
            std::copy_n(img.at(x0, y), size_t(trimmed.width) * 4, trimmed.at(0, y - y0));
        g.image = std::move(trimmed);
        g.xoffset = left + x0;
        // Distance from the ascender line down to the first visible row: ascender 30, top 26 and
        // y0 3 give 7. It is negative when the outline rises above that line.
        g.yoffset = ascender - (top - y0);
        out.glyphs.push_back(std::move(g));
    }

    // Kerning: shape every ordered pair and keep the change of the first glyph's advance.
    hb_font_t* hb = hb_ft_font_create_referenced(face);
    hb_ft_font_set_load_flags(hb, kLoadFlags);
    hb_buffer_t* buf = hb_buffer_create();
    for (uint32_t a : sorted) {
        for (uint32_t b : sorted) {
            // Pairs with a space are left unkerned. The work grows with the square of the set: 94
            // other characters mean 8836 shapings.
            if (a == 32 || b == 32) continue;
            hb_buffer_clear_contents(buf);
            const uint32_t pair[2] = {a, b};
            hb_buffer_add_utf32(buf, pair, 2, 0, 2);
            hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
            hb_buffer_set_script(buf, HB_SCRIPT_LATIN);
            hb_buffer_set_language(buf, hb_language_from_string("en", -1));
            // Ligatures and contextual alternates could merge or swap the glyphs, and the advance
            // would then no longer belong to the plain pair.
            const hb_feature_t noLigatures[] = {{HB_TAG('l', 'i', 'g', 'a'), 0, 0, ~0u},
                                                {HB_TAG('c', 'a', 'l', 't'), 0, 0, ~0u}};
            hb_shape(hb, buf, noLigatures, 2);
            unsigned n = 0;
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
            const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
            // Without exactly two glyphs the change cannot be assigned to the pair, so it gets no
            // kerning.
            if (n != 2) continue;
            const int nominal = hb_font_get_glyph_h_advance(hb, info[0].codepoint);
            // Positions are in 1/64 pixel: a change of -70 is stored as -1, while -20 rounds to 0
            // and is dropped, keeping zeros out of the map.
            const int amount = int(std::lround((pos[0].x_advance - nominal) / 64.0));
            if (amount != 0) out.kerning[{a, b}] = amount;
        }
    }
    hb_buffer_destroy(buf);
    // This drops the HarfBuzz font's own reference to the face, which stays open for the next
    // bake.
    hb_font_destroy(hb);
    return true;
}

} // namespace fontgen
