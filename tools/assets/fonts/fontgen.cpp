// fontgen: bakes the game's bitmap fonts from a font list and a TrueType face.
//
//   fontgen <fonts.txt> <face.ttf> <out dir> [<sample dir>]
//
// Writes <out dir>/<name>.fnt (AngelCode text format) and <name>.png for every "font" line, and,
// with a sample dir, <name>-sample.png showing every "sample" text. The list file:
//
//   chars 32-126, U+00D7          code points (decimal or U+hex), ranges with "-"
//   sample Full(6)                a text the game shows: its characters are baked, and it is drawn
//   style outline_color=R,G,B shadow_alpha=A gradient=G
//   font e-32 size=32 outline=2.5 soft=0.8 shadow=2 [chars=32-126]   (chars: this font's own set)
//
// Exit status 1 with a "FONT: file:line: ..." message for a bad list or a missing glyph.
#include "BitmapFont.h"
#include "FontBaker.h"
#include "PngFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// Parses the font list, then bakes, packs and writes each font in turn, with a sample sheet if
// asked. The parsing helpers throw ListError, which readList catches and turns into a message with
// path and line number. The whole list is read before any baking, so a bad list produces no
// output, whereas a font that fails later leaves the files of earlier fonts in place. One
// FontBaker with one open face serves every font line.
struct FontLine {
    std::string name;
    fontgen::FontStyle style;
    std::set<uint32_t> chars;          // empty: the list's own characters
    int line = 0;
};

// The characters gather from both chars and sample lines. Their place in the file does not matter,
// because baking starts after the last line.
struct FontList {
    std::set<uint32_t> chars;
    std::vector<std::string> samples;
    std::vector<FontLine> fonts;
};

// Carries the message alone, since the helpers that throw it do not know the line number.
struct ListError {
    std::string what;
};

double num(const std::string& v, const std::string& key) {
    char* end = nullptr;
    const double d = std::strtod(v.c_str(), &end);
    // strtod stops at the first character it cannot use, so "12px" leaves end on "p" and is
    // refused. Empty text needs its own test, because end then already points at the terminator.
    if (v.empty() || *end) throw ListError{"key \"" + key + "\": \"" + v + "\" is not a number"};
    return d;
}

uint32_t codePoint(const std::string& v) {
    char* end = nullptr;
    // "U+D7" is read as hex after the prefix and gives 215, the same as decimal "215".
    unsigned long c = v.rfind("U+", 0) == 0 ? std::strtoul(v.c_str() + 2, &end, 16) : std::strtoul(v.c_str(), &end, 10);
    // Zero is refused, which suits the text drawing code, where 0 stands for no previous
    // character. It also catches a bare "U+".
    if (v.empty() || *end || c == 0 || c > 0x10FFFF) throw ListError{"\"" + v + "\" is not a code point"};
    return uint32_t(c);
}

// Adds the code points of "32-126, U+20AC" style lists to `out`.
void addChars(const std::string& text, std::set<uint32_t>& out) {
    std::istringstream items(text);
    std::string item;
    while (std::getline(items, item, ',')) {
        const auto b = item.find_first_not_of(" \t"), e = item.find_last_not_of(" \t");
        // Blank items are skipped, so a trailing comma does no harm.
        if (b == std::string::npos) continue;
        item = item.substr(b, e - b + 1);
        const auto dash = item.find('-');
        const uint32_t lo = codePoint(dash == std::string::npos ? item : item.substr(0, dash));
        const uint32_t hi = dash == std::string::npos ? lo : codePoint(item.substr(dash + 1));
        if (hi < lo) throw ListError{"range \"" + item + "\" runs backwards"};
        // Both ends are included. codePoint caps hi at 0x10FFFF, so the counter cannot wrap round
        // and loop forever.
        for (uint32_t c = lo; c <= hi; ++c) out.insert(c);
    }
}

// Overwrites just the keys that are named, so the rest keep what the caller put in `s`. fontKeys
// selects which keys are legal, and a key of the other kind is reported as unknown. Words are
// split at white space, so a chars value here must be written without spaces, as in
// chars=32-126,215.
void parseStyleKeys(std::istringstream& in, fontgen::FontStyle& s, bool fontKeys, std::set<uint32_t>* chars = nullptr) {
    std::string w;
    while (in >> w) {
        const auto eq = w.find('=');
        if (eq == std::string::npos) throw ListError{"expected key=value, got \"" + w + "\""};
        const std::string k = w.substr(0, eq), v = w.substr(eq + 1);
        if (fontKeys && k == "chars" && chars) addChars(v, *chars);
        else if (fontKeys && k == "size") s.size = int(num(v, k));
        else if (fontKeys && k == "outline") s.outline = num(v, k);
        else if (fontKeys && k == "soft") s.softness = num(v, k);
        else if (fontKeys && k == "shadow") s.shadowY = int(num(v, k));
        else if (!fontKeys && k == "shadow_alpha") s.shadowAlpha = num(v, k);
        else if (!fontKeys && k == "gradient") s.gradientBottom = num(v, k);
        else if (!fontKeys && k == "outline_color") {
            std::istringstream rgb(v);
            std::string part;
            for (int i = 0; i < 3; ++i) {
                if (!std::getline(rgb, part, ',')) throw ListError{"outline_color wants R,G,B"};
                s.outlineColor[i] = uint8_t(num(part, k));
            }
        } else throw ListError{"unknown key \"" + k + "\""};
    }
    // Checked after all keys are read, so their order on the line is free.
    if (fontKeys && (s.size < 8 || s.size > 512)) throw ListError{"size must be 8 to 512"};
    // bake relies on this: it reads the shadow from shadowY rows further up, and a negative offset
    // would index outside the plane.
    if (fontKeys && (s.outline < 0 || s.softness < 0 || s.shadowY < 0)) throw ListError{"lengths must be 0 or more"};
}

bool readList(const std::string& path, FontList& list, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot open";
        return false;
    }
    // Collects the style line's values; each font line starts from a copy.
    fontgen::FontStyle shared;
    std::string line;
    int no = 0;
    try {
        while (std::getline(in, line)) {
            ++no;
            // Files with Windows line ends would otherwise carry the '\r' into the sample text.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::istringstream words(line);
            std::string op;
            // Blank and comment lines are skipped after being counted, so reported line numbers
            // match the file.
            if (!(words >> op) || op[0] == '#') continue;
            if (op == "chars") {
                std::string rest;
                std::getline(words, rest);
                addChars(rest, list.chars);
            } else if (op == "sample") {
                // The text is cut from the raw line, not read as words, so its inner and trailing
                // spaces survive. Just one separating space is removed.
                std::string text = line.substr(line.find("sample") + 6);
                if (!text.empty() && text[0] == ' ') text.erase(0, 1);
                if (text.empty()) throw ListError{"sample has no text"};
                for (uint32_t c : fontgen::decodeUtf8(text)) {
                    // The decoder marks bad bytes with U+FFFD, so a sample that really contains
                    // that character is refused too.
                    if (c == 0xFFFD) throw ListError{"sample is not valid UTF-8"};
                    list.chars.insert(c);
                }
                list.samples.push_back(text);
            } else if (op == "style") {
                // Fonts copy the shared style when they are read, so a later style line would not
                // reach them.
                if (!list.fonts.empty()) throw ListError{"style must come before the first font"};
                parseStyleKeys(words, shared, false);
            } else if (op == "font") {
                FontLine f;
                f.line = no;
                f.style = shared;
                if (!(words >> f.name)) throw ListError{"font needs a name"};
                parseStyleKeys(words, f.style, true, &f.chars);
                list.fonts.push_back(f);
            } else {
                throw ListError{"unknown directive \"" + op + "\""};
            }
        }
        // Thrown inside the try block so that it is reported like the others, with the number of
        // the last line read.
        if (list.fonts.empty()) throw ListError{"no font line"};
    } catch (const ListError& e) {
        error = path + ":" + std::to_string(no) + ": " + e.what;
        return false;
    }
    return true;
}

bool writeText(const std::string& path, const std::string& text) {
    // Binary mode keeps "\n" as it is on Windows, so the text has the same bytes on each platform.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out);
}

// Every sample twice, white and tinted in the game's label colours, on a panel-blue background.
fontgen::Image sampleSheet(const fontgen::BitmapFont& font, const std::vector<std::string>& samples) {
    static const uint8_t tints[][3] = {{255, 255, 255}, {255, 255, 0}, {63, 255, 36}, {255, 0, 0}, {255, 226, 90}};
    const int margin = font.size / 2;
    int width = 0;
    for (const auto& s : samples) width = std::max(width, fontgen::textWidth(font, s));
    // Room for two copies and three margins: a widest sample of 100 at size 32 gives 200 + 48 =
    // 248. Beyond the 4096 cap, drawText clips.
    width = std::min(width * 2 + margin * 3, 4096);
    const int rowH = font.lineHeight + font.size / 8;
    fontgen::Image img(width, int(samples.size()) * rowH + 2 * margin);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            uint8_t* p = img.at(x, y);
            // Green runs from 120 at the top to just under 180 at the bottom. Alpha 255 gives the
            // text an opaque ground to blend with.
            p[0] = 70, p[1] = uint8_t(120 + 60 * y / std::max(1, img.height)), p[2] = 210, p[3] = 255;
        }
    for (size_t i = 0; i < samples.size(); ++i) {
        const int y = margin + int(i) * rowH;
        // The tinted copy starts one margin after the pen position that the white copy ended at,
        // so its column varies from row to row.
        const int x2 = fontgen::drawText(font, img, margin, y, samples[i]) + margin;
        // Cycles through entries 1 to 4, skipping white, which the first copy already shows;
        // sample 4 returns to entry 1.
        const auto& t = tints[1 + i % 4];
        fontgen::drawText(font, img, x2, y, samples[i], t[0], t[1], t[2]);
    }
    return img;
}

} // namespace

int main(int argc, char** argv) {
    // Status 2 stands for wrong usage and failed output files, 1 for a bad list, face, glyph or
    // page fit.
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: fontgen <fonts.txt> <face.ttf> <out dir> [<sample dir>]\n");
        return 2;
    }
    FontList list;
    std::string error;
    if (!readList(argv[1], list, error)) {
        std::fprintf(stderr, "FONT: %s\n", error.c_str());
        return 1;
    }
    fontgen::FontBaker baker;
    if (!baker.open(argv[2], error)) {
        std::fprintf(stderr, "FONT: %s\n", error.c_str());
        return 1;
    }
    const std::string outDir = argv[3];
    for (const FontLine& f : list.fonts) {
        // A font's own set replaces the shared one entirely, sample characters included. Samples
        // then show only what that font holds, as drawText skips characters without a glyph.
        const std::set<uint32_t>& set = f.chars.empty() ? list.chars : f.chars;
        const std::vector<uint32_t> chars(set.begin(), set.end());
        fontgen::BitmapFont font;
        if (!baker.bake(chars, f.style, font, error)) {
            std::fprintf(stderr, "FONT: %s:%d: %s: %s\n", argv[1], f.line, f.name.c_str(), error.c_str());
            return 1;
        }
        // Set after bake, which resets the whole font, and before fntText, which writes the name
        // into the page line.
        font.pageFile = f.name + ".png";
        if (!fontgen::packPage(font, 2, 4096)) {
            std::fprintf(stderr, "FONT: %s:%d: %s: the glyphs do not fit on a 4096 x 4096 page\n", argv[1], f.line,
                         f.name.c_str());
            return 1;
        }
        if (!fontgen::writePng(outDir + "/" + font.pageFile, font.page, error) ||
            !writeText(outDir + "/" + f.name + ".fnt", fontgen::fntText(font))) {
            // writeText sets no message, so an empty error means that the .fnt file failed and the
            // text is made up here.
            std::fprintf(stderr, "FONT: %s\n", error.empty() ? (outDir + ": cannot write").c_str() : error.c_str());
            return 2;
        }
        if (argc == 5 && !fontgen::writePng(std::string(argv[4]) + "/" + f.name + "-sample.png",
                                            sampleSheet(font, list.samples), error)) {
            std::fprintf(stderr, "FONT: %s\n", error.c_str());
            return 2;
        }
        std::printf("FONT: %s: %zu glyphs, %zu kerning pairs, page %dx%d\n", f.name.c_str(), font.glyphs.size(),
                    font.kerning.size(), font.page.width, font.page.height);
    }
    return 0;
}
