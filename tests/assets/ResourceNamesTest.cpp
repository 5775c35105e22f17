// Checks the built resources against the names the game asks for: every file name resolves to a
// file, every laid-out picture (".png1") to a frame of an atlas with sane geometry, and the
// resource list names exactly the files that are there.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "PngFile.h"
#include "tests/assets/PlistFile.h"

namespace fs = std::filesystem;

namespace {

const fs::path kRes = fs::path(QZ_BINARY_DIR) / "res";
const fs::path kNames = fs::path(QZ_SOURCE_DIR) / "tests" / "assets" / "resource_names.txt";

std::string readFile(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// One line of the names file: a name, or a printf pattern with its first and last number.
struct NameLine {
    std::string text;
    int first = 0, last = 0;
    bool pattern = false;
};

std::vector<NameLine> readNameLines(std::string& error)
{
    std::vector<NameLine> out;
    std::ifstream f(kNames);
    if (!f) {
        error = kNames.string() + ": cannot read";
        return out;
    }
    std::string line;
    int n = 0;
    while (std::getline(f, line)) {
        ++n;
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream ls(line);
        NameLine l;
        ls >> l.text;
        if (ls >> l.first) {
            l.pattern = true;
            if (!(ls >> l.last) || l.last < l.first || l.text.find('%') == std::string::npos) {
                error = kNames.string() + ":" + std::to_string(n) + ": want <pattern> <first> <last>";
                return {};
            }
        } else if (l.text.find('%') != std::string::npos) {
            error = kNames.string() + ":" + std::to_string(n) + ": pattern without a range";
            return {};
        }
        out.push_back(l);
    }
    return out;
}

std::vector<std::string> expand(const NameLine& l)
{
    if (!l.pattern)
        return {l.text};
    std::vector<std::string> out;
    for (int i = l.first; i <= l.last; ++i) {
        char buf[256];
        std::snprintf(buf, sizeof buf, l.text.c_str(), i);
        out.push_back(buf);
    }
    return out;
}

bool endsWith(const std::string& s, const std::string& suffix)
{
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool pngSize(const fs::path& p, int& w, int& h)
{
    std::string b = readFile(p);
    if (b.size() < 24 || b.compare(1, 3, "PNG") != 0 || b.compare(12, 4, "IHDR") != 0)
        return false;
    auto be32 = [&](size_t o) {
        return (unsigned(uint8_t(b[o])) << 24) | (unsigned(uint8_t(b[o + 1])) << 16) | (unsigned(uint8_t(b[o + 2])) << 8) |
               unsigned(uint8_t(b[o + 3]));
    };
    w = int(be32(16));
    h = int(be32(20));
    return true;
}

// A frame of an atlas as the framework reads format 2.
struct Frame {
    std::string atlas;
    double x = 0, y = 0, w = 0, h = 0;     // texture rectangle
    double ox = 0, oy = 0;                 // offset of the trimmed centre from the canvas centre
    double sw = 0, sh = 0;                 // canvas (source) size
    bool rotated = false;
    // position record of the laid-out name: centre of the trimmed element on the canvas, y up
    double cx() const { return ox + sw / 2; }
    double cy() const { return oy + sh / 2; }
};

struct Atlases {
    std::map<std::string, Frame> frames;
    std::vector<std::string> problems;     // parse errors and bad geometry, one line each
};

const Atlases& atlases()
{
    static const Atlases all = [] {
        Atlases a;
        if (!fs::is_directory(kRes))
            return a;
        for (const auto& entry : fs::recursive_directory_iterator(kRes)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".plist")
                continue;
            const std::string rel = entry.path().lexically_relative(kRes).generic_string();
            std::string error;
            auto root = parsePlist(readFile(entry.path()), error);
            if (!root) {
                a.problems.push_back(rel + ": " + error);
                continue;
            }
            const PlistValue* frames = root->get("frames");
            if (!frames)
                continue;                   // a particle file, not an atlas
            const PlistValue* meta = root->get("metadata");
            const PlistValue* format = meta ? meta->get("format") : nullptr;
            const PlistValue* texName = meta ? meta->get("textureFileName") : nullptr;
            if (!format || format->number() != 2 || !texName) {
                a.problems.push_back(rel + ": metadata must give format 2 and textureFileName");
                continue;
            }
            int tw = 0, th = 0;
            const fs::path tex = entry.path().parent_path() / texName->text;
            if (!pngSize(tex, tw, th)) {
                a.problems.push_back(rel + ": texture " + texName->text + " is missing or not a PNG");
                continue;
            }
            for (const auto& [name, v] : frames->dict) {
                Frame f;
                f.atlas = rel;
                std::vector<double> r, o, s;
                const PlistValue* fr = v->get("frame");
                const PlistValue* of = v->get("offset");
                const PlistValue* ss = v->get("sourceSize");
                const PlistValue* ro = v->get("rotated");
                if (!fr || !of || !ss || !ro || !parsePlistNumbers(fr->text, r) || r.size() != 4 ||
                    !parsePlistNumbers(of->text, o) || o.size() != 2 || !parsePlistNumbers(ss->text, s) || s.size() != 2 ||
                    ro->kind != PlistValue::Kind::Bool) {
                    a.problems.push_back(rel + ": " + name + ": frame, offset, rotated and sourceSize must be given");
                    continue;
                }
                f.x = r[0], f.y = r[1], f.w = r[2], f.h = r[3], f.ox = o[0], f.oy = o[1], f.sw = s[0], f.sh = s[1];
                f.rotated = ro->flag;
                const double tw2 = f.rotated ? f.h : f.w, th2 = f.rotated ? f.w : f.h;   // extent in the texture
                if (f.w <= 0 || f.h <= 0 || f.x < 0 || f.y < 0 || f.x + tw2 > tw || f.y + th2 > th)
                    a.problems.push_back(rel + ": " + name + ": rectangle outside the " + std::to_string(tw) + " x " +
                                         std::to_string(th) + " texture");
                // the trimmed element lies on its canvas (half a unit of slack for odd sizes)
                if (f.sw <= 0 || f.sh <= 0 || std::fabs(f.ox) + f.w / 2 > f.sw / 2 + 0.5 ||
                    std::fabs(f.oy) + f.h / 2 > f.sh / 2 + 0.5)
                    a.problems.push_back(rel + ": " + name + ": trimmed element does not lie on its canvas");
                if (a.frames.count(name))
                    a.problems.push_back(rel + ": " + name + ": frame also in " + a.frames[name].atlas);
                a.frames[name] = f;
            }
        }
        return a;
    }();
    return all;
}

// The framework's mapping of a canvas point to a 720 x 1280 portrait screen through the gate
// (720 x 960 at (0, 160)), without the truncation.
void gateToScreen(double cx, double cy, double& sx, double& sy)
{
    sx = cx * 720.0 / 720.0;
    sy = (cy - 160.0) * 1280.0 / 960.0;
}

std::vector<std::string> allNames()
{
    std::string error;
    std::vector<std::string> out;
    for (const NameLine& l : readNameLines(error))
        for (const std::string& n : expand(l))
            out.push_back(n);
    return out;
}

} // namespace

TEST(ResourceNames, ListIsWellFormedAndPatternsExpand)
{
    std::string error;
    const auto lines = readNameLines(error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_FALSE(lines.empty());
    std::set<std::string> names;
    for (const NameLine& l : lines)
        for (const std::string& n : expand(l))
            EXPECT_TRUE(names.insert(n).second) << "listed twice: " << n;
    // spot checks of the expansion: both ends of a range, three-digit numbers in a two-digit pattern
    for (const char* n : {"p24-01.png1", "p24-99.png1", "p24-100.png1", "p24-135.png1", "p13-02-03.png1",
                          "p13-05-03.png1", "music/down0.wav", "music/down3.wav"})
        EXPECT_TRUE(names.count(n)) << n;
    for (const char* n : {"p24-00.png1", "p24-136.png1", "p13-01-03.png1", "music/down4.wav"})
        EXPECT_FALSE(names.count(n)) << n;
}

TEST(ResourceNames, EveryFileNameIsAFileOrAFrame)
{
    // A picture may live in an atlas under its own name: the framework finds the frame first.
    ASSERT_TRUE(fs::is_directory(kRes)) << kRes << " missing: build the res target";
    const Atlases& a = atlases();
    for (const std::string& n : allNames()) {
        if (endsWith(n, ".png1"))
            continue;
        if (endsWith(n, ".png") && a.frames.count(n))
            continue;
        const fs::path p = kRes / n;
        EXPECT_TRUE(fs::is_regular_file(p) && fs::file_size(p) > 0) << "no resource file or atlas frame " << n;
    }
}

TEST(Atlases, ThePlayScreenDrawsFromAFewAtlases)
{
    // Cells, pieces and board overlays come from one atlas, obstacles from a second and the bar
    // pictures from a third, so that the screen draws in a few long runs; the opaque background
    // stays a picture of its own.
    const Atlases& a = atlases();
    auto isPlayPicture = [](const std::string& n) {
        for (const char* prefix : {"p9-", "p10-", "p11-", "p12-", "p13-", "p5-", "p6-0"})
            if (n.rfind(prefix, 0) == 0)
                return true;
        return n == "isok.png" || n == "hint.png" || n == "stop.png";
    };
    // What only some levels show: obstacles and the lesson hand, in an atlas of their own.
    auto isObstacle = [](const std::string& n) {
        for (const char* prefix : {"p12-", "p13-", "p9-04", "p9-05", "p9-06", "p9-07", "p9-08", "p9-09", "p9-10",
                                   "p9-11", "p9-16", "p9-17", "hint.", "stop.", "isok."})
            if (n.rfind(prefix, 0) == 0)
                return true;
        return false;
    };
    // effects shown over the play screen now and then, and the background
    const std::set<std::string> ownFiles = {"p5-01.png", "p6-01-03.png", "p9-14.png", "p9-15.png", "p9-18.png"};
    int checked = 0;
    for (const std::string& n : allNames()) {
        if (!isPlayPicture(n) || ownFiles.count(n))
            continue;
        const std::string frame = endsWith(n, ".png1") ? n.substr(0, n.size() - 1) : n;
        auto it = a.frames.find(frame);
        ASSERT_NE(it, a.frames.end()) << n << " is no atlas frame";
        const std::string want = n.rfind("p5-", 0) == 0 || n.rfind("p6-", 0) == 0 ? "atlas/p5.plist"
                                 : isObstacle(n)                                  ? "atlas/p13.plist"
                                                                                  : "atlas/p9.plist";
        EXPECT_EQ(it->second.atlas, want) << n;
        ++checked;
    }
    EXPECT_GT(checked, 80);
    EXPECT_TRUE(fs::is_regular_file(kRes / "p5-01.png"));
    // Every frame edge comes back whole from a float texture coordinate (edge / side, times the
    // side): the software renderer takes a quad's source rectangle so, dropping the fraction, and
    // an edge a hair short would pull in the texel row or column before the frame.
    for (const char* atlas : {"atlas/p5", "atlas/p9", "atlas/p13"}) {
        int w = 0, h = 0;
        ASSERT_TRUE(pngSize(kRes / (std::string(atlas) + ".png"), w, h)) << atlas;
        const float fw = float(w), fh = float(h);
        for (const auto& [name, f] : a.frames) {
            if (f.atlas != std::string(atlas) + ".plist")
                continue;
            for (double e : {f.x, f.x + f.w})
                EXPECT_EQ(int(float(float(e) / fw) * fw), int(e)) << name << ": edge x = " << e << " of " << w;
            for (double e : {f.y, f.y + f.h})
                EXPECT_EQ(int(float(float(e) / fh) * fh), int(e)) << name << ": edge y = " << e << " of " << h;
        }
    }
}

TEST(ResourceNames, EveryLaidOutNameIsAnAtlasFrame)
{
    const Atlases& a = atlases();
    for (const std::string& n : allNames()) {
        if (!endsWith(n, ".png1"))
            continue;
        const std::string frame = n.substr(0, n.size() - 1);
        EXPECT_TRUE(a.frames.count(frame)) << n << ": no atlas has the frame " << frame;
    }
}

TEST(Atlases, FramesHaveSaneGeometry)
{
    const Atlases& a = atlases();
    EXPECT_FALSE(a.frames.empty()) << "no atlas found under " << kRes;
    for (const std::string& p : a.problems)
        ADD_FAILURE() << p;
}

TEST(Atlases, NoFrameIsAlsoAStandAlonePicture)
{
    // A name that is both would get whichever record the start-up walk makes first.
    for (const auto& [name, f] : atlases().frames)
        EXPECT_FALSE(fs::exists(kRes / name)) << name << " is a frame of " << f.atlas << " and a file too";
}

TEST(Atlases, SharedButtonsLandAlikeOnEveryPanel)
{
    // The close button p2-01 is placed relative to the level dialog panel and to the shop panel;
    // both panels are placed through the gate. The button must land on the same screen point.
    const auto& fr = atlases().frames;
    for (const char* n : {"p2-01.png", "p2-02.png", "p19-01.png"})
        ASSERT_TRUE(fr.count(n)) << n;
    const Frame& close = fr.at("p2-01.png");
    double landed[2][2];
    int i = 0;
    for (const char* panel : {"p2-02.png", "p19-01.png"}) {
        const Frame& p = fr.at(panel);
        double sx, sy;
        gateToScreen(p.cx(), p.cy(), sx, sy);
        landed[i][0] = sx + close.cx() - p.cx();
        landed[i][1] = sy + close.cy() - p.cy();
        ++i;
    }
    EXPECT_NEAR(landed[0][0], landed[1][0], 1.0);
    EXPECT_NEAR(landed[0][1], landed[1][1], 1.0);
}

TEST(Atlases, LabelledButtonsAreFilledWithTheirColour)
{
    // A button with a label and no icon shows its colour beside the label, never the label's white
    // (the give-up button of the out-of-moves offer and the pause menu's NO and YES once came out as
    // blank white pills, their labels white on white). Sampled on the mid-line near both ends, clear
    // of the centred label; the leading channel must stand well above the others.
    struct Want {
        const char* name;
        int colour;   // channel that must lead: 0 red (by 100), 1 green (by 80)
        double at;    // fraction of the width
    };
    const Want wants[] = {
        {"p17-04.png", 0, 0.07}, {"p17-04.png", 0, 0.93},   // GIVE UP
        {"p15-02.png", 0, 0.07}, {"p15-02.png", 0, 0.93},   // NO
        {"p15-03.png", 1, 0.07}, {"p15-05.png", 1, 0.93},   // YES
    };
    const auto& fr = atlases().frames;
    std::map<std::string, fontgen::Image> textures;
    for (const Want& w : wants) {
        SCOPED_TRACE(w.name);
        ASSERT_TRUE(fr.count(w.name));
        const Frame& f = fr.at(w.name);
        if (!textures.count(f.atlas)) {
            std::string error;
            fontgen::Image img;
            const fs::path plist = kRes / f.atlas;
            ASSERT_TRUE(fontgen::readPng((plist.parent_path() / (plist.stem().string() + ".png")).string(), img, error))
                << error;
            textures[f.atlas] = std::move(img);
        }
        const fontgen::Image& img = textures.at(f.atlas);
        // A rotated frame maps the fraction to one end or the other; both lie clear of the label.
        const int px = static_cast<int>(f.x + (f.rotated ? f.h * 0.45 : f.w * w.at));
        const int py = static_cast<int>(f.y + (f.rotated ? f.w * w.at : f.h * 0.45));
        const uint8_t* c = img.at(px, py);
        const int lead = c[w.colour], other1 = c[(w.colour + 1) % 3], other2 = c[(w.colour + 2) % 3];
        const int margin = w.colour == 0 ? 100 : 80;
        EXPECT_GT(c[3], 200) << "transparent at " << px << "," << py;
        EXPECT_GT(lead, other1 + margin) << "rgb " << int(c[0]) << "," << int(c[1]) << "," << int(c[2]);
        EXPECT_GT(lead, other2 + margin) << "rgb " << int(c[0]) << "," << int(c[1]) << "," << int(c[2]);
    }
}

TEST(Atlases, MapButtonsFollowTheRoadInsideTheContent)
{
    // The level map reads the 135 button places from the p24 frames: content points of 720 x 6000,
    // from level 1 near the bottom upwards, never on top of each other.
    const auto& fr = atlases().frames;
    std::vector<std::pair<double, double>> pts;
    for (int i = 1; i <= 135; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "p24-%02d.png", i);
        ASSERT_TRUE(fr.count(name)) << name;
        const Frame& f = fr.at(name);
        EXPECT_EQ(f.sw, 720);
        EXPECT_EQ(f.sh, 6000);
        EXPECT_GE(f.cx(), 48) << name;
        EXPECT_LE(f.cx(), 720 - 48) << name;
        EXPECT_GE(f.cy(), 48) << name;
        EXPECT_LE(f.cy(), 6000 - 48) << name;
        pts.push_back({f.cx(), f.cy()});
    }
    EXPECT_LT(pts.front().second, pts.back().second);
    double nearest = 1e9;
    for (size_t a = 0; a < pts.size(); ++a)
        for (size_t b = a + 1; b < pts.size(); ++b)
            nearest = std::min(nearest, std::hypot(pts[a].first - pts[b].first, pts[a].second - pts[b].second));
    EXPECT_GE(nearest, 96.0) << "two level buttons (96 wide) overlap";
}

TEST(ResourceList, NamesEveryFileOnce)
{
    const std::string packed = readFile(kRes / "qzfiles.dat");
    ASSERT_FALSE(packed.empty()) << "qzfiles.dat missing";
    std::string text(packed.size() * 20 + 4096, '\0');
    uLongf len = text.size();
    int rc;
    while ((rc = uncompress(reinterpret_cast<Bytef*>(text.data()), &len, reinterpret_cast<const Bytef*>(packed.data()),
                            packed.size())) == Z_BUF_ERROR) {
        text.resize(text.size() * 2);
        len = text.size();
    }
    ASSERT_EQ(rc, Z_OK) << "qzfiles.dat is not zlib data";
    text.resize(len);
    std::vector<std::string> listed;
    std::istringstream s(text);
    for (std::string line; std::getline(s, line);)
        listed.push_back(line);
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), listed.size()) << "a name is listed twice";
    std::set<std::string> present;
    for (const auto& e : fs::recursive_directory_iterator(kRes))
        if (e.is_regular_file())
            present.insert(e.path().lexically_relative(kRes).generic_string());
    present.erase("qzfiles.dat");
    for (const std::string& n : listed) {
        EXPECT_TRUE(present.count(n)) << "listed but missing: " << n;
        EXPECT_EQ(n.find('\\'), std::string::npos) << n;
    }
    for (const std::string& n : present)
        EXPECT_TRUE(std::find(listed.begin(), listed.end(), n) != listed.end()) << "not listed: " << n;
}

TEST(Fonts, EveryPageOfEveryFontIsThere)
{
    for (const std::string& n : allNames()) {
        if (!endsWith(n, ".fnt"))
            continue;
        const fs::path fnt = kRes / n;
        std::ifstream f(fnt);
        ASSERT_TRUE(f) << "no font " << n;
        int pages = 0;
        for (std::string line; std::getline(f, line);) {
            if (line.rfind("page ", 0) != 0)
                continue;
            const size_t q = line.find("file=\"");
            ASSERT_NE(q, std::string::npos) << n << ": " << line;
            const std::string file = line.substr(q + 6, line.find('"', q + 6) - q - 6);
            int w = 0, h = 0;
            EXPECT_TRUE(pngSize(fnt.parent_path() / file, w, h)) << n << ": page " << file << " missing";
            ++pages;
        }
        EXPECT_GT(pages, 0) << n << " has no page";
    }
}
