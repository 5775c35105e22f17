// Bitmap fonts: reading AngelCode text files and laying text out (kerning, line breaks at a
// maximum width, alignment, image offset), and what a label draws.
#include "RenderTestSupport.h"

#include "engine/core/BMFontConfiguration.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/Label.h"

#include <fstream>
#include <sstream>

using namespace eng;

namespace {

std::string fixtureFont() { return rt::dataDir() + "demo_font.fnt"; }

TEST(BMFontFile, ReadsTheFixture) {
    auto f = BMFontConfiguration::load(fixtureFont());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->lineHeight, 33);
    EXPECT_EQ(f->base, 26);
    ASSERT_EQ(f->pages.size(), 1u);
    EXPECT_EQ(f->pages[0], rt::dataDir() + "demo_font.png");
    EXPECT_EQ(f->glyphs.size(), 95u);
    // Compare one glyph with its line in the file.
    std::ifstream in(fixtureFont());
    std::string line, want;
    while (std::getline(in, line))
        if (line.rfind("char id=65 ", 0) == 0) want = line;
    const auto* a = f->glyph(U'A');
    ASSERT_TRUE(a);
    std::ostringstream got;
    got << "char id=65 x=" << a->x << " y=" << a->y << " width=" << a->width << " height=" << a->height
        << " xoffset=" << a->xOffset << " yoffset=" << a->yOffset << " xadvance=" << a->xAdvance << " page=0 chnl=15";
    EXPECT_EQ(got.str(), want);
    EXPECT_LT(f->kerning(U'A', U'V'), 0);
    EXPECT_EQ(f->kerning(U'x', U'x'), 0);
    EXPECT_EQ(BMFontConfiguration::load(fixtureFont()), f) << "cached";
}

TEST(BMFontFile, RejectsBrokenFilesNamingTheLine) {
    struct Case {
        const char* text;
        const char* expect;
    } cases[] = {
        {"info face=\"x\"\npage id=0 file=\"p.png\"\n", "no \"common\" line"},
        {"common lineHeight=0 base=1\npage id=0 file=\"p.png\"\n", "line 1: bad or missing lineHeight"},
        {"common lineHeight=10 base=8\npage id=0 file=\"p.png\"\nchar id=65 x=0 y=0 width=4\n", "line 3: char 65: missing"},
        {"common lineHeight=10 base=8\npage id=0 file=\"p.png\"\nchar id=65 x=0 y=0 width=4 height=4 xoffset=0 "
         "yoffset=0 xadvance=q page=0\n",
         "line 3: char 65"},
        {"common lineHeight=10 base=8\npage id=0\n", "line 2: page without a file"},
        {"common lineHeight=10 base=8\npage id=0 file=\"p.png\"\nchar id=65 x=0 y=0 width=4 height=4 xoffset=0 "
         "yoffset=0 xadvance=5 page=2\n",
         "char 65 names page 2"},
        {"common lineHeight=10 base=8\npage id=0 file=\"p.png\"\nkerning first=65 second=x amount=1\n", "line 3: bad kerning"},
    };
    for (const Case& c : cases) {
        BMFontConfiguration f;
        std::string err;
        EXPECT_FALSE(f.parse(c.text, "", &err)) << c.text;
        EXPECT_NE(err.find(c.expect), std::string::npos) << "got \"" << err << "\" for\n" << c.text;
    }
}

TEST(BMFontFile, DecodesUtf8) {
    EXPECT_EQ(utf8ToUtf32("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), std::u32string(U"A\u00E9\u20AC\U0001F600"));
    // A lone continuation byte and a truncated sequence become replacement characters.
    EXPECT_EQ(utf8ToUtf32("a\x80z"), std::u32string(U"a\uFFFDz"));
    EXPECT_EQ(utf8ToUtf32("a\xE2\x82"), std::u32string(U"a\uFFFD\uFFFD"));
}

class BMLabel : public ::testing::Test {
protected:
    HeadlessDriver driver;
    std::shared_ptr<const BMFontConfiguration> font = BMFontConfiguration::load(fixtureFont());
    // Pen advance of a line (kerning included).
    int advance(const std::u32string& s) {
        int pen = 0;
        char32_t prev = 0;
        for (char32_t c : s) {
            if (prev) pen += font->kerning(prev, c);
            pen += font->glyph(c)->xAdvance;
            prev = c;
        }
        return pen;
    }
    // The width a line takes: its advance, or further where a glyph's picture reaches past it.
    int extent(const std::u32string& s) {
        int pen = 0, right = 0;
        char32_t prev = 0;
        for (char32_t c : s) {
            if (prev) pen += font->kerning(prev, c);
            right = std::max(right, pen + font->glyph(c)->xOffset + font->glyph(c)->width);
            pen += font->glyph(c)->xAdvance;
            prev = c;
        }
        return std::max(pen, right);
    }
    void TearDown() override { TextureCache::destroyInstance(); }
};

TEST_F(BMLabel, KerningMovesTheSecondGlyph) {
    Label* l = Label::createWithBMFont(fixtureFont(), "AV");
    ASSERT_EQ(l->getGlyphs().size(), 2u);
    const auto* a = font->glyph(U'A');
    const auto* v = font->glyph(U'V');
    const float expectX = float(a->xAdvance + font->kerning(U'A', U'V') + v->xOffset);
    EXPECT_FLOAT_EQ(l->getGlyphs()[1].rect.minX(), expectX);
    EXPECT_LT(expectX, float(a->xAdvance + v->xOffset)) << "the fixture kerns A and V together";
    // Vertical placement: from the top of the line by yoffset; one line high.
    EXPECT_FLOAT_EQ(l->getGlyphs()[0].rect.maxY(), float(font->lineHeight - a->yOffset));
    EXPECT_EQ(l->getContentSize().height, float(font->lineHeight));
    EXPECT_EQ(l->getStringNumLines(), 1);
}

TEST_F(BMLabel, AlignsLinesInsideTheWidestOne) {
    const std::u32string shortLine = U"AB", longLine = U"ABABAB";
    const float wShort = float(extent(shortLine)), wLong = float(extent(longLine));
    struct Case {
        TextHAlignment align;
        float x0;  // where the short line's pen starts
    } cases[] = {
        {TextHAlignment::LEFT, 0},
        {TextHAlignment::CENTER, std::floor((wLong - wShort) / 2)},
        {TextHAlignment::RIGHT, wLong - wShort},
    };
    for (const Case& c : cases) {
        Label* l = Label::createWithBMFont(fixtureFont(), "AB\nABABAB", c.align);
        ASSERT_EQ(l->getStringNumLines(), 2);
        const auto& g = l->getGlyphs();
        ASSERT_EQ(g.size(), 8u);
        EXPECT_FLOAT_EQ(g[0].rect.minX(), c.x0 + float(font->glyph(U'A')->xOffset)) << int(c.align);
        EXPECT_EQ(g[0].line, 0);
        EXPECT_EQ(g[2].line, 1);
        EXPECT_FLOAT_EQ(g[2].rect.minX(), float(font->glyph(U'A')->xOffset));
        // The first line is one line height above the second.
        EXPECT_FLOAT_EQ(g[0].rect.maxY() - g[2].rect.maxY(), float(font->lineHeight));
        EXPECT_FLOAT_EQ(l->getContentSize().height, 2.0f * float(font->lineHeight));
    }
}

TEST_F(BMLabel, BreaksLinesAtTheMaximumWidth) {
    // Limits a little past the words' extent, well short of one more letter.
    const float oneWord = float(extent(U"abc")) + 4;
    const float twoWords = float(extent(U"abc abc")) + 4;
    // Room for two words but not three: "abc abc" / "abc"; the space at the break is dropped.
    Label* l = Label::createWithBMFont(fixtureFont(), "abc abc abc", TextHAlignment::LEFT, int(twoWords));
    EXPECT_EQ(l->getStringNumLines(), 2);
    int onSecond = 0;
    for (const auto& g : l->getGlyphs()) onSecond += g.line == 1;
    EXPECT_EQ(onSecond, 3);
    EXPECT_LE(l->getContentSize().width, twoWords);
    // A word longer than the limit is cut between characters.
    Label* longWord = Label::createWithBMFont(fixtureFont(), "abcabcabc", TextHAlignment::LEFT, int(oneWord));
    EXPECT_EQ(longWord->getStringNumLines(), 3);
    // No limit: one line.
    Label* free = Label::createWithBMFont(fixtureFont(), "abc abc abc");
    EXPECT_EQ(free->getStringNumLines(), 1);
    EXPECT_EQ(free->getContentSize().width, float(extent(U"abc abc abc")));
}

TEST_F(BMLabel, ImageOffsetShiftsWhereGlyphsAreRead) {
    Label* plain = Label::createWithBMFont(fixtureFont(), "A");
    Label* shifted = Label::createWithBMFont(fixtureFont(), "A", TextHAlignment::LEFT, 0, Vec2(3, 5));
    ASSERT_EQ(plain->getGlyphs().size(), 1u);
    ASSERT_EQ(shifted->getGlyphs().size(), 1u);
    EXPECT_EQ(shifted->getGlyphs()[0].textureRect.origin, plain->getGlyphs()[0].textureRect.origin + Vec2(3, 5));
    EXPECT_EQ(shifted->getGlyphs()[0].rect, plain->getGlyphs()[0].rect);
}

TEST_F(BMLabel, DrawsOneBatchTintedByTheNode) {
    Label* l = Label::createWithBMFont(fixtureFont(), "Hi there", TextHAlignment::CENTER);
    l->setColor({200, 100, 50});
    l->setOpacity(77);
    l->setPosition(360, 640);
    rt::RecordingRenderer r;
    l->visit(r, AffineTransform::identity(), 0);
    ASSERT_EQ(r.draws.size(), 1u);
    // Seven visible glyphs (the space has no picture), two triangles each.
    EXPECT_EQ(r.draws[0].vertices.size(), 7u * 6u);
    for (const Vertex& v : r.draws[0].vertices) EXPECT_EQ(v.color, Color4B(200, 100, 50, 77));
    // Anchored at its centre.
    float minX = 1e9f, maxX = -1e9f;
    for (const Vertex& v : r.draws[0].vertices) {
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
    }
    EXPECT_NEAR((minX + maxX) / 2, 360, 6);
}

TEST_F(BMLabel, MissingFontOrGlyphsLeaveAnEmptyLabel) {
    Label* missing = Label::createWithBMFont("no/such.fnt", "text");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->getContentSize(), Size::zero());
    // Characters the font lacks are skipped; the rest is laid out.
    Label* partial = Label::createWithBMFont(fixtureFont(), "A\u00E9B");
    EXPECT_EQ(partial->getGlyphs().size(), 2u);
}

} // namespace
