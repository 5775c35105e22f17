// Bitmap fonts: the baker's packing, text measuring and UTF-8 decoding, and the three fonts the
// build writes into res/fonts (format, coverage of the game's texts, page geometry, the look).
#include "BitmapFont.h"
#include "PngFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

using namespace fontgen;

namespace {

// A solid, fully opaque rectangle stands in for a letter. The advance is separate from the width,
// so text measuring can be checked with round numbers whatever the box sizes are.
Glyph box(uint32_t id, int w, int h, int advance) {
    Glyph g;
    g.id = id;
    g.image = Image(w, h);
    for (auto& b : g.image.rgba) b = 255;
    g.xadvance = advance;
    return g;
}

// One parsed AngelCode text .fnt: "key=value" fields of each line, by the line's tag.
struct FntFile {
    std::map<std::string, std::string> info, common, page;
    std::vector<std::map<std::string, std::string>> chars, kernings;
    // -1 marks a count line that was never read, which keeps it apart from a file that declares 0
    // entries.
    int charsCount = -1, kerningsCount = -1;
};

// Reads the rest of a line as key=value words, dropping words without '='. Words end at white
// space, so a quoted value must not contain a space. For example, file="e-32.png" is stored as
// file with the value e-32.png.
std::map<std::string, std::string> fields(std::istringstream& in) {
    std::map<std::string, std::string> f;
    std::string w;
    while (in >> w) {
        const auto eq = w.find('=');
        if (eq == std::string::npos) continue;
        std::string v = w.substr(eq + 1);
        if (v.size() >= 2 && v.front() == '"') v = v.substr(1, v.size() - 2);
        f[w.substr(0, eq)] = v;
    }
    return f;
}

// Returns false only when the file cannot be opened; lines with other tags, and blank ones, are
// passed over. A chars or kernings line must carry a numeric count, because std::stoi throws on an
// empty string.
bool readFnt(const std::string& path, FntFile& out) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string tag;
        words >> tag;
        auto f = fields(words);
        if (tag == "info") out.info = f;
        else if (tag == "common") out.common = f;
        else if (tag == "page") out.page = f;
        else if (tag == "chars") out.charsCount = std::stoi(f["count"]);
        else if (tag == "char") out.chars.push_back(f);
        else if (tag == "kernings") out.kerningsCount = std::stoi(f["count"]);
        else if (tag == "kerning") out.kernings.push_back(f);
    }
    return true;
}

// A missing key gives -99999, far outside the ranges tested below, so a lost field fails a check
// instead of passing as 0.
int num(const std::map<std::string, std::string>& f, const char* key) {
    auto it = f.find(key);
    return it == f.end() ? -99999 : std::stoi(it->second);
}

const std::string kFontDir = std::string(QZ_BINARY_DIR) + "/res/fonts/";

} // namespace

// Broken input yields 0xFFFD and decoding goes on: a sequence cut short gives one per leftover
// byte, and a bad continuation keeps the '(' as its own character. The euro literal is split in
// two because "\xAC5" would be read as a single hex escape.
TEST(BitmapFont, DecodesUtf8) {
    struct Case {
        std::string text;
        std::vector<uint32_t> cps;
    } cases[] = {
        {"Ab1", {'A', 'b', '1'}},
        {"\xE2\x82\xAC" "5", {0x20AC, '5'}},           // euro sign
        {"z\xC5\x82", {'z', 0x142}},                   // z and l with stroke
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"a\xE2\x82", {'a', 0xFFFD, 0xFFFD}},          // cut short
        {"\x80x", {0xFFFD, 'x'}},                      // stray continuation byte
        {"\xC3(", {0xFFFD, '('}},                      // bad continuation
    };
    for (const auto& c : cases) EXPECT_EQ(decodeUtf8(c.text), c.cps) << c.text;
}

TEST(BitmapFont, PacksWithoutOverlapAndMeasuresWithKerning) {
    BitmapFont f;
    // The remainders spread the boxes over widths 10 to 40 and heights 12 to 48, so the packer has
    // to cope with mixed sizes. Each advance is 20.
    for (uint32_t id = 'A'; id <= 'Z'; ++id) f.glyphs.push_back(box(id, 10 + int(id % 7) * 5, 12 + int(id % 5) * 9, 20));
    ASSERT_TRUE(packPage(f, 2, 4096));
    // n & (n - 1) clears the lowest set bit, so it is 0 for a power of two: 256 & 255 is 0, 192 &
    // 191 is 128.
    EXPECT_EQ(f.page.width & (f.page.width - 1), 0) << "power of two";
    EXPECT_EQ(f.page.height & (f.page.height - 1), 0);
    for (size_t i = 0; i < f.glyphs.size(); ++i) {
        const Glyph& a = f.glyphs[i];
        EXPECT_GE(a.x, 2);
        EXPECT_GE(a.y, 2);
        EXPECT_LE(a.x + a.image.width, f.page.width - 2);
        EXPECT_LE(a.y + a.image.height, f.page.height - 2);
        for (size_t j = i + 1; j < f.glyphs.size(); ++j) {
            const Glyph& b = f.glyphs[j];
            // Two boxes are apart if a gap of 2 separates them on either axis. A box at x 2 with
            // width 10 lets its right neighbour start at x 14 or later.
            const bool apart = a.x + a.image.width + 2 <= b.x || b.x + b.image.width + 2 <= a.x ||
                               a.y + a.image.height + 2 <= b.y || b.y + b.image.height + 2 <= a.y;
            EXPECT_TRUE(apart) << char(a.id) << " and " << char(b.id);
        }
    }
    BitmapFont tiny;
    tiny.glyphs.push_back(box('A', 300, 300, 10));
    // A 300 unit glyph cannot fit a page limited to 256, and packPage must report that by
    // returning false.
    EXPECT_FALSE(packPage(tiny, 2, 256));

    // The pair is ordered: AV is 20 + 20 - 3 = 37, while VA stays 40. In "A?V" the skipped
    // character does not break the pair, so the kerning still applies.
    f.kerning[{'A', 'V'}] = -3;
    EXPECT_EQ(textWidth(f, "AV"), 37);
    EXPECT_EQ(textWidth(f, "VA"), 40);
    EXPECT_EQ(textWidth(f, "A?V"), 37) << "unknown characters are skipped";
}

class FontFiles : public ::testing::TestWithParam<const char*> {};

TEST_P(FontFiles, AreCompleteAngelCodeFonts) {
    const std::string name = GetParam();
    FntFile fnt;
    ASSERT_TRUE(readFnt(kFontDir + name + ".fnt", fnt)) << kFontDir + name + ".fnt";
    EXPECT_EQ(fnt.info["face"], "Comfortaa");
    EXPECT_EQ(num(fnt.common, "pages"), 1);
    EXPECT_EQ(fnt.page["file"], name + ".png");
    EXPECT_EQ(fnt.charsCount, int(fnt.chars.size()));
    EXPECT_EQ(fnt.kerningsCount, int(fnt.kernings.size()));
    EXPECT_GT(fnt.kernings.size(), 50u) << "the face's kerning should come through";

    const int size = num(fnt.info, "size");
    const int base = num(fnt.common, "base"), lineHeight = num(fnt.common, "lineHeight");
    // The size is taken from the font's name: "e-32" without its first two characters is 32.
    EXPECT_EQ(size, std::stoi(name.substr(2)));
    EXPECT_GT(base, size * 6 / 10);
    EXPECT_LE(base, lineHeight);
    EXPECT_GE(lineHeight, size);

    Image page;
    std::string error;
    ASSERT_TRUE(readPng(kFontDir + fnt.page["file"], page, error)) << error;
    // Glyph rectangles are in page pixels, so the size declared in the .fnt has to match the real
    // picture.
    EXPECT_EQ(page.width, num(fnt.common, "scaleW"));
    EXPECT_EQ(page.height, num(fnt.common, "scaleH"));

    std::set<int> ids;
    for (const auto& c : fnt.chars) {
        const int id = num(c, "id"), x = num(c, "x"), y = num(c, "y"), w = num(c, "width"), h = num(c, "height");
        ids.insert(id);
        EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= page.width && y + h <= page.height) << "char " << id;
        EXPECT_GT(num(c, "xadvance"), 0) << "char " << id;
        // Glyphs sit around the line: only accents on capitals rise a little above the top.
        EXPECT_GT(num(c, "yoffset"), -size / 3) << "char " << id;
        EXPECT_LT(num(c, "yoffset") + h, lineHeight + size / 3) << "char " << id;
    }
    // Every text the game shows in any of its fonts is plain printable ASCII.
    for (int c = 32; c <= 126; ++c) EXPECT_TRUE(ids.count(c)) << name << " lacks " << char(c);
    for (const auto& k : fnt.kernings) {
        // A kerning pair is of use only if both its characters are in the font.
        EXPECT_TRUE(ids.count(num(k, "first")) && ids.count(num(k, "second")));
        EXPECT_LT(std::abs(num(k, "amount")), size / 3);
    }

    // The look: the letter O has a white fill (for tinting) inside a dark outline.
    for (const auto& c : fnt.chars) {
        if (num(c, "id") != 'O') continue;
        int white = 0, dark = 0;
        for (int y = num(c, "y"); y < num(c, "y") + num(c, "height"); ++y)
            for (int x = num(c, "x"); x < num(c, "x") + num(c, "width"); ++x) {
                const uint8_t* p = page.at(x, y);
                // White needs full opacity and three equal channels above 200. Dark allows
                // slightly more blue than red and does not test green. Blended edge pixels may
                // count as neither, so the minimums below are modest: for size 32, more than 51
                // white and more than 25 dark.
                if (p[3] == 255 && p[0] > 200 && p[0] == p[1] && p[1] == p[2]) ++white;
                if (p[3] > 200 && p[0] < 90 && p[2] < 120) ++dark;
            }
        EXPECT_GT(white, size * size / 20);
        EXPECT_GT(dark, size * size / 40);
    }
}

// The number after "e-" is also the size the test expects, so a new font added here must follow
// that naming.
INSTANTIATE_TEST_SUITE_P(Res, FontFiles, ::testing::Values("e-32", "e-64", "e-128"));

TEST(FontCoverage, PriceTextsFitTheSmallFonts) {
    // Shop prices come from the store in the player's currency.
    for (const char* name : {"e-32", "e-64"}) {
        FntFile fnt;
        ASSERT_TRUE(readFnt(kFontDir + name + ".fnt", fnt));
        std::set<int> ids;
        for (const auto& c : fnt.chars) ids.insert(num(c, "id"));
        // These lie outside the ASCII range checked above: currency signs, the no-break space
        // (0xA0) and the l with stroke (0x142). Only the fonts listed here are held to them.
        for (int cp : {0xA0, 0xA3, 0xA5, 0x20AC, 0x20B9, 0x20A9, 0x20BD, 0x142})
            EXPECT_TRUE(ids.count(cp)) << name << " lacks U+" << std::hex << cp;
    }
}
