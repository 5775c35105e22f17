// The INI resources in res: packed in the "qzq!" container, readable by the framework's own
// decoder and parser, holding every key the game reads with values of the right form.
#include "qzos/core/QZCipher.h"
#include "qzos/core/QZIni.h"
#include "qzos/core/QZString.h"
#include "qzos/core/QZText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

QZIniSection load(const std::string& name) {
    std::ifstream in(std::string(QZ_BINARY_DIR) + "/res/" + name, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(bytes.empty()) << name;
    EXPECT_TRUE(qz_cipherIsEncrypted(bytes)) << name << " is shipped unencoded";
    const QZIniFile file = qz_iniParse(qz_cipherIsEncrypted(bytes) ? qz_cipherDecryptV(bytes) : bytes, name);
    auto it = file.find("");
    EXPECT_TRUE(it != file.end()) << name << " does not parse";
    EXPECT_EQ(file.size(), 1u) << name << " should hold only the default section";
    return it == file.end() ? QZIniSection{} : it->second;
}

// The numbers of a comma list, full-width commas and spaces allowed as the game allows them.
std::vector<std::string> pieces(std::string v) {
    v = qz_stringReplaceAll(v, qz_utf8ToGbk("，"), ",");
    v = qz_stringReplaceAll(v, qz_utf8ToGbk("　"), " ");
    std::vector<std::string> out;
    for (const std::string& p : qz_stringSplit(v, ",")) out.push_back(qz_stringTrim(p));
    return out;
}

bool isNumber(const std::string& s, bool whole) {
    if (s.empty()) return false;
    char* end = nullptr;
    if (whole) std::strtol(s.c_str(), &end, 10);
    else std::strtod(s.c_str(), &end);
    return *end == '\0';
}

} // namespace

TEST(IniFiles, DefaultFileHoldsEveryTuningValueAndOverridesOff) {
    const QZIniSection ini = load("qz.ini");
    for (const char* key : {"ini调试", "进入游戏强制成功", "进入游戏强制步数", "地图关卡", "进入商店强制金币",
                            "进入签到强制钻石"}) {
        const auto it = ini.find(qz_utf8ToGbk(key));
        ASSERT_TRUE(it != ini.end()) << key;
        EXPECT_EQ(it->second, "0") << key << " is a developer override and must ship as 0";
    }
    const auto y = ini.find(qz_utf8ToGbk("Game步数图y"));
    ASSERT_TRUE(y != ini.end());
    EXPECT_TRUE(isNumber(y->second, false));

    const auto scales = ini.find(qz_utf8ToGbk("Game目标精灵_字体缩放"));
    ASSERT_TRUE(scales != ini.end());
    const auto s = pieces(scales->second);
    ASSERT_EQ(s.size(), 2u) << "icon scale, label scale";
    for (const auto& v : s) {
        EXPECT_TRUE(isNumber(v, false)) << v;
        EXPECT_GT(std::atof(v.c_str()), 0.2);
        EXPECT_LT(std::atof(v.c_str()), 2.0);
    }
    const auto stars = ini.find(qz_utf8ToGbk("Map星星offs"));
    ASSERT_TRUE(stars != ini.end());
    const auto o = pieces(stars->second);
    ASSERT_EQ(o.size(), 2u) << "x, y";
    for (const auto& v : o) EXPECT_TRUE(isNumber(v, true)) << v;
}

TEST(IniFiles, LabelLayoutHoldsEveryLabelOfTheGame) {
    const QZIniSection ini = load("qzfont.ini");
    const char* keys[] = {
        "Game分数fnt", "Game步数fnt", "Game道具数量fnt", "Game目标过场fnt", "Game道具界面当前钻石fnt",
        "Game道具钻石fnt", "Game步数界面当前钻石fnt", "Game步数钻石fnt", "Win等级fnt", "Win最佳分数fnt",
        "Win分数fnt", "Win钻石fnt", "Fail等级fnt", "Fail继续fnt", "Map心fnt", "Map金币fnt", "Map钻石fnt",
        "Map时间fnt", "Map按钮fnt", "Map签到fnt", "Ready等级fnt", "Ready道具数量fnt", "Ready道具金币fnt",
        "Ready道具购买fnt", "Shop摆摊fnt", "Shop价格fnt", "Life钻石fnt", "Life数量fnt", "Life时间fnt",
    };
    for (const char* key : keys) {
        const auto it = ini.find(qz_utf8ToGbk(key));
        ASSERT_TRUE(it != ini.end()) << key;
        const auto p = pieces(it->second);
        ASSERT_EQ(p.size(), 7u) << key << ": x, y, x scale, y scale, red, green, blue";
        EXPECT_TRUE(isNumber(p[0], true) && isNumber(p[1], true)) << key << ": offsets are whole units";
        EXPECT_LE(std::abs(std::atoi(p[0].c_str())) + std::abs(std::atoi(p[1].c_str())), 200) << key << ": stays on its panel";
        for (int i : {2, 3}) {
            EXPECT_TRUE(isNumber(p[i], false)) << key;
            EXPECT_GT(std::atof(p[i].c_str()), 0.3) << key;
            EXPECT_LT(std::atof(p[i].c_str()), 3.0) << key;
        }
        for (int i : {4, 5, 6}) {
            EXPECT_TRUE(isNumber(p[i], true)) << key;
            EXPECT_GE(std::atoi(p[i].c_str()), 0) << key;
            EXPECT_LE(std::atoi(p[i].c_str()), 255) << key;
        }
    }
    // The win screen keeps the colours its labels were designed with (the layout sets the colour).
    auto colour = [&](const char* key) {
        const auto p = pieces(ini.at(qz_utf8ToGbk(key)));
        return p.at(4) + "," + p.at(5) + "," + p.at(6);
    };
    EXPECT_EQ(colour("Win最佳分数fnt"), "255,0,0");
    EXPECT_EQ(colour("Win分数fnt"), "255,255,0");
    EXPECT_EQ(colour("Win钻石fnt"), "0,255,0");
}

TEST(IniFiles, WinScoreNumbersStandRightOfTheirWords) {
    // The result plate's picture prints SCORE and BEST; the two numbers start at the plate's centre
    // plus their INI offset and must begin past the printed words (they once covered "RE" and "T",
    // reading "SCO8934" and "BES8934"), and a six-digit score must still end on the plate. A word's
    // width is bounded by 0.75 of its size per capital; a digit of the 32-unit font by 24 units.
    std::ifstream art(std::string(QZ_SOURCE_DIR) + "/assets/art/dialog.txt");
    ASSERT_TRUE(art) << "assets/art/dialog.txt";
    std::string line, plate;
    while (std::getline(art, line))
        if (line.rfind("p16-01.png1 ", 0) == 0) plate = line;
    ASSERT_FALSE(plate.empty()) << "the result plate p16-01";
    // The value of key=... (quoted or not), split at sep.
    auto field = [&](const std::string& key, char sep) {
        std::vector<std::string> out;
        const size_t at = plate.find(" " + key + "=");
        EXPECT_NE(at, std::string::npos) << key;
        if (at == std::string::npos) return out;
        size_t start = at + key.size() + 2, end;
        if (plate[start] == '"') end = plate.find('"', ++start);
        else end = plate.find(' ', start);
        std::stringstream ss(plate.substr(start, end - start));
        for (std::string f; std::getline(ss, f, sep);) out.push_back(f);
        return out;
    };
    const auto size = field("size", 'x');
    ASSERT_EQ(size.size(), 2u);
    const double plateWidth = std::atof(size[0].c_str());
    const QZIniSection ini = load("qzfont.ini");
    const struct {
        const char* text;   // the art field that prints the word
        const char* label;  // the INI key of the number beside it
    } rows[] = {{"text1", "Win分数fnt"}, {"text2", "Win最佳分数fnt"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const auto word = field(row.text, ';');   // word; x centre; y; size; colour
        ASSERT_GE(word.size(), 4u);
        const double wordRight = std::atof(word[1].c_str()) + 0.75 * std::atof(word[3].c_str()) * word[0].size() / 2.0;
        const auto p = pieces(ini.at(qz_utf8ToGbk(row.label)));
        const double numberLeft = plateWidth / 2.0 + std::atof(p.at(0).c_str());
        EXPECT_GE(numberLeft, wordRight + 8.0) << word[0] << " ends near " << wordRight;
        EXPECT_LE(numberLeft + 6 * 24.0, plateWidth - 10.0);
    }
}
