// Label: bitmap-font layout (kerning, wrapping, alignment) and system-font text pictures.
#include "engine/core/Label.h"

#include "engine/core/BMFontConfiguration.h"
#include "engine/core/GraphicsDevice.h"
#include "engine/core/TextureCache.h"
#include "engine/services/ServiceLog.h"

#include <algorithm>
#include <cmath>

namespace eng {

// Shows text in one of two ways, chosen by m_kind: as quads cut from bitmap-font pages, or as a
// single picture rendered by the font service. Setters that affect layout store their value and
// call updateContent(), which rebuilds the glyph list or the text texture along with the line
// count and content size. draw() only reads those results and applies the colour and transform of
// the moment. The factories set the kind, font and limits before the text, so that the final
// layout sees them all.
Label::Label() { setAnchorPoint({0.5f, 0.5f}); }
Label::~Label() = default;

Label* Label::create() {
    auto* l = new Label();
    l->init();
    l->autorelease();
    return l;
}

bool Label::init() { return Node::init(); }

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlignment,
                               int maxLineWidth, const Vec2& imageOffset) {
    auto* l = new Label();
    l->init();
    l->m_hAlign = hAlignment;
    l->m_maxLineWidth = float(std::max(0, maxLineWidth));
    l->m_kind = Kind::BMFONT;
    l->setBMFontFilePath(fntFile, imageOffset);
    l->setString(text);
    l->autorelease();
    return l;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* l = new Label();
    l->init();
    l->m_kind = Kind::SYSTEM;
    l->m_systemFontName = fontName;
    l->m_systemFontSize = fontSize;
    l->m_dimensions = dimensions;
    l->m_hAlign = hAlignment;
    l->m_vAlign = vAlignment;
    l->setString(text);
    l->autorelease();
    return l;
}

LabelBMFont* LabelBMFont::create(const std::string& text, const std::string& fntFile, float width,
                                 TextHAlignment alignment, const Vec2& imageOffset) {
    auto* l = new LabelBMFont();
    l->init();
    l->m_hAlign = alignment;
    l->m_maxLineWidth = std::max(0.0f, width);
    l->m_kind = Kind::BMFONT;
    l->setBMFontFilePath(fntFile, imageOffset);
    l->setString(text);
    l->autorelease();
    return l;
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize,
                           const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* l = new LabelTTF();
    l->init();
    l->m_kind = Kind::SYSTEM;
    l->m_systemFontName = fontName;
    l->m_systemFontSize = fontSize;
    l->m_dimensions = dimensions;
    l->m_hAlign = hAlignment;
    l->m_vAlign = vAlignment;
    l->setString(text);
    l->autorelease();
    return l;
}

bool Label::setBMFontFilePath(const std::string& fntFile, const Vec2& imageOffset) {
    auto font = BMFontConfiguration::load(fntFile);
    if (!font) {
        // A label without a kind still becomes a bitmap one, laid out at size zero until a font
        // loads. A label that already has a font keeps it.
        if (m_kind == Kind::NONE) m_kind = Kind::BMFONT;
        return false;
    }
    std::vector<RefPtr<Texture>> pages;
    for (const std::string& page : font->pages) {
        Texture* t = page.empty() ? nullptr : TextureCache::getInstance()->addImage(page);
        if (!page.empty() && !t) serviceLog("FONT: %s: page \"%s\" cannot be loaded\n", fntFile.c_str(), page.c_str());
        // Pages that fail to load are stored as null, because a glyph finds its texture by page
        // index and skipping one would shift the rest.
        pages.emplace_back(t);
    }
    // The members change only after the new font and page list are ready.
    m_font = std::move(font);
    m_pages = std::move(pages);
    m_fntFile = fntFile;
    m_imageOffset = imageOffset;
    m_kind = Kind::BMFONT;
    updateContent();
    return true;
}

void Label::setSystemFontName(const std::string& fontName) {
    m_systemFontName = fontName;
    // Giving a font name switches even a bitmap label to system text, whereas setSystemFontSize()
    // leaves an existing kind alone.
    m_kind = Kind::SYSTEM;
    updateContent();
}

void Label::setSystemFontSize(float size) {
    m_systemFontSize = size;
    if (m_kind == Kind::NONE) m_kind = Kind::SYSTEM;
    updateContent();
}

void Label::setString(const std::string& text) {
    // The shortcut needs laid-out glyphs, so system labels, whose glyph list is empty, are
    // rendered again even for equal text.
    if (text == m_text && !m_glyphs.empty()) return;
    m_text = text;
    updateContent();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    m_hAlign = h;
    m_vAlign = v;
    updateContent();
}

void Label::setHorizontalAlignment(TextHAlignment h) {
    m_hAlign = h;
    updateContent();
}

void Label::setVerticalAlignment(TextVAlignment v) {
    m_vAlign = v;
    updateContent();
}

void Label::setMaxLineWidth(float width) {
    m_maxLineWidth = std::max(0.0f, width);
    updateContent();
}

void Label::setDimensions(float width, float height) {
    m_dimensions = {std::max(0.0f, width), std::max(0.0f, height)};
    updateContent();
}

// Needs no new layout, as draw() mixes this colour in each time, and only for system text.
void Label::setTextColor(const Color4B& color) { m_textColor = color; }

float Label::getLineHeight() const {
    if (m_kind == Kind::BMFONT) return m_font ? float(m_font->lineHeight) : 0.0f;
    // An estimate from the font size, rounded up: size 24 gives 28.8, so 29.
    return std::ceil(1.2f * m_systemFontSize);
}

int Label::getStringNumLines() const { return m_lines; }

// Counts code points rather than bytes, line breaks included.
int Label::getStringLength() const { return int(utf8ToUtf32(m_text).size()); }

void Label::updateContent() {
    if (m_kind == Kind::BMFONT) layoutBMFont();
    else if (m_kind == Kind::SYSTEM) layoutSystemFont();
}

void Label::layoutBMFont() {
    m_glyphs.clear();
    m_lines = 0;
    if (!m_font) {
        setContentSize(Size::zero());
        return;
    }
    const BMFontConfiguration& f = *m_font;
    const std::u32string text = utf8ToUtf32(m_text);
    // A fixed box width takes precedence over the maximum line width; if neither is above zero,
    // only newlines break lines.
    const float limit = m_dimensions.width > 0 ? m_dimensions.width : m_maxLineWidth;

    // Break into lines of code points: at "\n", and before a word that would pass the limit.
    struct Line {
        std::u32string chars;
    };
    // Starts with one line, so empty text still counts as a line and gets the height of one.
    std::vector<Line> lines(1);
    // Must advance the pen exactly as the placement loop further down does, or wrapping and
    // alignment would not match the drawn glyphs. Characters missing from the font take no room,
    // and kerning then joins their neighbours.
    auto widthOf = [&](const std::u32string& s) {
        float pen = 0, right = 0;
        char32_t prev = 0;
        for (char32_t c : s) {
            const auto* g = f.glyph(c);
            if (!g) continue;
            if (prev) pen += float(f.kerning(prev, c));
            right = std::max(right, pen + float(g->xOffset + g->width));
            pen += float(g->xAdvance);
            prev = c;
        }
        // Takes the larger of pen and ink edge, as a last glyph may reach past its advance: offset
        // 1, width 10 and advance 9 give 11, not 9.
        return std::max(pen, right);
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c == U'\n') {
            lines.emplace_back();
            continue;
        }
        if (c == U'\r') continue;
        std::u32string& cur = lines.back().chars;
        // An empty line accepts any character, so one glyph wider than the limit gets a line to
        // itself instead of breaking forever.
        if (limit > 0 && !cur.empty() && widthOf(cur + c) > limit) {
            if (c == U' ') {
                // The break eats the space.
                lines.emplace_back();
                continue;
            }
            // Moves the unfinished word down: if "hello worl" is too wide at the "l", the lines
            // become "hello" and "worl". The space between them is dropped.
            size_t space = cur.find_last_of(U' ');
            if (space != std::u32string::npos) {
                std::u32string carry = cur.substr(space + 1);
                cur.erase(space);
                lines.emplace_back();
                lines.back().chars = carry + c;
            } else {
                // With no space to break at, the word is split before this character.
                lines.emplace_back();
                lines.back().chars = std::u32string(1, c);
            }
            continue;
        }
        cur += c;
    }
    // Trailing spaces do not count for alignment.
    std::vector<float> widths;
    float widest = 0;
    for (Line& l : lines) {
        std::u32string trimmed = l.chars;
        while (!trimmed.empty() && trimmed.back() == U' ') trimmed.pop_back();
        widths.push_back(widthOf(trimmed));
        widest = std::max(widest, widths.back());
    }
    // A box keeps its given width even if the text is narrower or wider; otherwise the content
    // shrinks to the widest line, rounded up.
    const float contentW = m_dimensions.width > 0 ? m_dimensions.width : std::ceil(widest);
    const float lh = float(f.lineHeight);
    const float textH = lh * float(lines.size());
    const float contentH = m_dimensions.height > 0 ? m_dimensions.height : textH;
    float top = contentH;  // y (up) of the first line's top
    if (m_dimensions.height > 0) {
        // In a box 100 high, two lines of 20 start at (100 + 40) / 2 = 70 when centred, leaving 30
        // above and below. At the bottom they start at 40, and at the top they stay at 100.
        if (m_vAlign == TextVAlignment::CENTER) top = std::floor((contentH + textH) / 2);
        else if (m_vAlign == TextVAlignment::BOTTOM) top = textH;
    }
    m_lines = int(lines.size());
    for (size_t li = 0; li < lines.size(); ++li) {
        float x0 = 0;
        // Rounded down to a whole unit: a line of 151 in a width of 200 starts at 24.
        if (m_hAlign == TextHAlignment::CENTER) x0 = std::floor((contentW - widths[li]) / 2);
        else if (m_hAlign == TextHAlignment::RIGHT) x0 = contentW - widths[li];
        const float lineTop = top - lh * float(li);
        float pen = 0;
        char32_t prev = 0;
        for (char32_t c : lines[li].chars) {
            const auto* g = f.glyph(c);
            if (!g) continue;
            if (prev) pen += float(f.kerning(prev, c));
            prev = c;
            // Glyphs without ink, such as a space, get no quad but still advance the pen below.
            if (g->width > 0 && g->height > 0) {
                Glyph out;
                out.codePoint = c;
                // The font measures down from the line's top while nodes count up, so the bottom
                // edge is subtracted: top 70, offset 3 and height 12 give y 55.
                out.rect = {x0 + pen + float(g->xOffset), lineTop - float(g->yOffset + g->height), float(g->width),
                            float(g->height)};
                // Stays in pixels with y down; the image offset shifts it to where the font's
                // picture begins within the texture.
                out.textureRect = {float(g->x) + m_imageOffset.x, float(g->y) + m_imageOffset.y, float(g->width),
                                   float(g->height)};
                out.page = g->page;
                out.line = int(li);
                m_glyphs.push_back(out);
            }
            pen += float(g->xAdvance);
        }
    }
    setContentSize({contentW, contentH});
}

void Label::layoutSystemFont() {
    // Clears glyphs left from a time as a bitmap label; draw() goes by the kind and would not use
    // them.
    m_glyphs.clear();
    TextRequest r;
    r.text = m_text;
    r.fontName = m_systemFontName;
    r.fontSize = m_systemFontSize;
    r.dimensions = m_dimensions;
    r.hAlignment = m_hAlign;
    r.vAlignment = m_vAlign;
    // Counts the newlines in the text alone, so "a\nb" gives 2.
    m_lines = 1 + int(std::count(m_text.begin(), m_text.end(), '\n'));
    Image img;
    if (m_text.empty() || !FontService::current().renderText(r, img)) {
        // Drops the old picture so that stale text is not drawn; the label keeps the size of its
        // box.
        m_textTexture = nullptr;
        setContentSize(m_dimensions);
        return;
    }
    m_textTexture = GraphicsDevice::current().createTexture(img);
    setContentSize({float(img.getWidth()), float(img.getHeight())});
}

void Label::draw(Renderer& renderer, const AffineTransform& t, uint32_t) {
    const Color3B& c = getDisplayedColor();
    const uint8_t alpha = getDisplayedOpacity();
    if (m_kind == Kind::SYSTEM) {
        if (!m_textTexture) return;
        // Multiplies the two colours on the 0 to 255 scale: 200 with 100 gives 78.
        const Color4B col(uint8_t(c.r * m_textColor.r / 255), uint8_t(c.g * m_textColor.g / 255),
                          uint8_t(c.b * m_textColor.b / 255), uint8_t(alpha * m_textColor.a / 255));
        const Size& s = getContentSize();
        // Corners run bottom left, bottom right, top left, top right. The picture's top row comes
        // first, so texture v is 1 at the bottom edge.
        Vertex q[4] = {
            {t.apply({0, 0}), col, {0, 1}},
            {t.apply({s.width, 0}), col, {1, 1}},
            {t.apply({0, s.height}), col, {0, 0}},
            {t.apply({s.width, s.height}), col, {1, 0}},
        };
        renderer.drawQuad(m_textTexture.get(), q, m_blend);
        return;
    }
    if (m_glyphs.empty()) return;
    const Color4B col(c.r, c.g, c.b, alpha);
    std::vector<Vertex> verts;
    std::vector<uint16_t> idx;
    // One batch per page; pages hold few glyphs each, so a 16-bit index is plenty (split anyway).
    for (size_t page = 0; page < m_pages.size(); ++page) {
        Texture* tex = m_pages[page].get();
        // A page that failed to load leaves out its own glyphs while the other pages still draw.
        if (!tex) continue;
        // At least 1, so that a texture of size zero cannot cause a division by zero.
        const float tw = float(std::max(1, tex->getPixelsWide())), th = float(std::max(1, tex->getPixelsHigh()));
        verts.clear();
        idx.clear();
        for (const Glyph& g : m_glyphs) {
            if (size_t(g.page) != page) continue;
            // Sends the batch off before indices could pass 16 bits: 16383 glyphs make 65532
            // vertices, and the next glyph starts a new batch.
            if (verts.size() + 4 > 65535) {
                renderer.drawTriangles(tex, verts.data(), verts.size(), idx.data(), idx.size(), m_blend);
                verts.clear();
                idx.clear();
            }
            const float l = g.textureRect.minX() / tw, r = g.textureRect.maxX() / tw;
            const float tp = g.textureRect.minY() / th, b = g.textureRect.maxY() / th;
            // Must be taken before the four vertices are added, since the glyph's indices count
            // from here.
            const uint16_t base = uint16_t(verts.size());
            verts.push_back({t.apply({g.rect.minX(), g.rect.minY()}), col, {l, b}});
            verts.push_back({t.apply({g.rect.maxX(), g.rect.minY()}), col, {r, b}});
            verts.push_back({t.apply({g.rect.minX(), g.rect.maxY()}), col, {l, tp}});
            verts.push_back({t.apply({g.rect.maxX(), g.rect.maxY()}), col, {r, tp}});
            // Two triangles share the diagonal between corners 1 and 2; a second glyph with base 4
            // gets 4, 5, 6 and 7, 6, 5.
            for (uint16_t k : {0, 1, 2, 3, 2, 1}) idx.push_back(uint16_t(base + k));
        }
        if (!idx.empty()) renderer.drawTriangles(tex, verts.data(), verts.size(), idx.data(), idx.size(), m_blend);
    }
}

} // namespace eng
