// The particle files in res/parts: every effect the game plays exists, every key of
// assets/particles/KEYS.md is there with a sane value, and the embedded texture is a PNG.
#include "qzos/core/QZBase64.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// A flat XML property list: key -> (type, text). Enough for our files, which hold one dictionary of
// reals, integers and strings.
using Plist = std::map<std::string, std::pair<std::string, std::string>>;

// Scans the text for tags instead of parsing XML: each <key> is paired with the first tag after
// it, whatever its type. On false, error says why and out may already hold the entries read so
// far. Entries are added to out without clearing it, so a caller passes an empty map.
bool readPlist(const std::string& path, Plist& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot open";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string s = ss.str();
    size_t pos = s.find("<dict>");
    if (pos == std::string::npos || s.find("<plist") == std::string::npos) {
        error = "no <plist><dict>";
        return false;
    }
    while ((pos = s.find("<key>", pos)) != std::string::npos) {
        const size_t ke = s.find("</key>", pos);
        const std::string key = s.substr(pos + 5, ke - pos - 5);
        // The offsets 5 and 6 are the lengths of <key> and </key>. For
        // <key>angle</key><real>90</real> at pos 0, ke is 10 and the key "angle"; vs is 16 and ve
        // 21, which gives type "real"; close is 24, so the text is the two characters from 22,
        // "90".
        const size_t vs = s.find('<', ke + 6), ve = s.find('>', vs);
        std::string type = s.substr(vs + 1, ve - vs - 1);
        std::string text;
        // A self-closed tag such as <string/> has no closing tag to look for: it is stored as type
        // "string" with empty text.
        if (!type.empty() && type.back() == '/') {
            type.pop_back();
        } else {
            const size_t close = s.find("</" + type + ">", ve);
            if (close == std::string::npos) {
                error = "unclosed <" + type + "> of " + key;
                return false;
            }
            text = s.substr(ve + 1, close - ve - 1);
        }
        // Assigning through out[key] would silently replace the earlier value, so a repeated key
        // has to be caught before the store.
        if (out.count(key)) {
            error = "key " + key + " twice";
            return false;
        }
        out[key] = {type, text};
        // Resuming at the end of the value's opening tag moves the search forward each round and
        // lets the next find skip the value's text.
        pos = ve;
    }
    return true;
}

// Unpacks a whole gzip stream in one call. The result is empty when the data is damaged, cut short
// or unpacks to more than the 1 MiB buffer, so callers need to check only the size.
std::vector<uint8_t> gunzip(const std::vector<uint8_t>& in) {
    std::vector<uint8_t> out(1 << 20);
    z_stream z{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer; MAX_WBITS alone
    // would accept only the zlib format.
    inflateInit2(&z, 16 + MAX_WBITS);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    // With Z_FINISH and a single call, Z_STREAM_END comes back only if all the output fitted and
    // the trailer was reached. Any other code leaves an empty result.
    const int rc = inflate(&z, Z_FINISH);
    out.resize(rc == Z_STREAM_END ? z.total_out : 0);
    inflateEnd(&z);
    return out;
}

// Each name serves twice: as the base name of the .plist file to open and as the configName
// expected inside it.
const char* kEffects[] = {"black", "bomb", "bomb_3_3", "bomb_w_h", "bomb_w_h2", "bonustime", "g_start", "ice",
                          "prop_child", "prop_move_action", "prop_use0", "rtaget", "signgets", "star_child",
                          "winfire", "winpoint"};

// These must be written as <real>; a whole number stored as <integer> fails. The sixteen colour
// keys are not listed here because the test builds their names from part and channel.
const char* kRealKeys[] = {
    "duration", "emissionRate", "particleLifespan", "particleLifespanVariance", "angle", "angleVariance", "speed",
    "speedVariance", "gravityx", "gravityy", "radialAcceleration", "radialAccelVariance", "tangentialAcceleration",
    "tangentialAccelVariance", "maxRadius", "maxRadiusVariance", "minRadius", "minRadiusVariance", "rotatePerSecond",
    "rotatePerSecondVariance", "startParticleSize", "startParticleSizeVariance", "finishParticleSize",
    "finishParticleSizeVariance", "rotationStart", "rotationStartVariance", "rotationEnd", "rotationEndVariance",
    "sourcePositionx", "sourcePositiony", "sourcePositionVariancex", "sourcePositionVariancey"};
const char* kIntKeys[] = {"maxParticles", "emitterType", "blendFuncSource", "blendFuncDestination"};

} // namespace

class ParticleFiles : public ::testing::TestWithParam<const char*> {};

TEST_P(ParticleFiles, HoldEveryKeyWithSaneValues) {
    const std::string path = std::string(QZ_BINARY_DIR) + "/res/parts/" + GetParam() + ".plist";
    Plist p;
    std::string error;
    ASSERT_TRUE(readPlist(path, p, error)) << path << ": " << error;
    // at() throws on a missing key, so this may be used only on keys whose presence an ASSERT has
    // already established.
    auto real = [&](const std::string& k) { return std::stod(p.at(k).second); };
    for (const char* k : kRealKeys) {
        // This has to stop the test: p[k] below would otherwise insert an empty entry for a
        // missing key.
        ASSERT_TRUE(p.count(k)) << k;
        EXPECT_EQ(p[k].first, "real") << k;
    }
    for (const char* k : kIntKeys) {
        ASSERT_TRUE(p.count(k)) << k;
        EXPECT_EQ(p[k].first, "integer") << k;
    }
    for (const char* part : {"startColor", "startColorVariance", "finishColor", "finishColorVariance"})
        for (const char* ch : {"Red", "Green", "Blue", "Alpha"}) {
            const std::string k = std::string(part) + ch;
            ASSERT_TRUE(p.count(k)) << k;
            EXPECT_GE(real(k), 0.0) << k;
            EXPECT_LE(real(k), 1.0) << k;
        }
    EXPECT_GT(real("particleLifespan"), 0.0);
    // Keeps lifespan minus variance above zero: 1.0 with 0.4 passes, 1.0 with 1.0 fails.
    EXPECT_LT(real("particleLifespanVariance"), real("particleLifespan"));
    // A duration of 0 fails, as does any negative value but -1. The minimum-output check further
    // down applies only to positive durations.
    EXPECT_TRUE(real("duration") == -1.0 || real("duration") > 0.0);
    const int max = std::stoi(p["maxParticles"].second);
    EXPECT_GE(max, 1);
    EXPECT_LE(max, 1000);
    EXPECT_GT(real("emissionRate"), 0.0);
    if (real("duration") > 0.0) { // a burst or a timed trail shows something in its time
        // Rate times duration is the number of particles emitted: 50 per second for 0.1 s gives 5
        // and passes, 20 per second gives 2 and fails.
        EXPECT_GE(real("emissionRate") * real("duration"), 4.0);
    }
    EXPECT_GT(real("startParticleSize"), 0.0);
    EXPECT_GE(real("finishParticleSize"), 0.0);
    const int type = std::stoi(p["emitterType"].second);
    EXPECT_TRUE(type == 0 || type == 1);
    EXPECT_EQ(std::stoi(p["blendFuncSource"].second), 770);
    const int dst = std::stoi(p["blendFuncDestination"].second);
    EXPECT_TRUE(dst == 1 || dst == 771) << dst;
    EXPECT_EQ(p["configName"].second, GetParam());

    ASSERT_TRUE(p.count("textureFileName") && p.count("textureImageData"));
    EXPECT_NE(p["textureFileName"].second.find(".png"), std::string::npos);
    const std::string& text = p["textureImageData"].second;
    // The buffer is sized from the length estimate first, then cut to the byte count the decoder
    // returns, so that gunzip gets no trailing filler.
    std::vector<uint8_t> gz(qz_base64_decode_len(text.c_str()));
    gz.resize(qz_base64_decode(gz.data(), text.c_str())); // the plain form: standard alphabet
    const std::vector<uint8_t> png = gunzip(gz);
    // Also catches a failed gunzip, which returns an empty vector, and keeps the memcmp below
    // within the data.
    ASSERT_GT(png.size(), 33u) << "textureImageData must be base64 of a gzip'd PNG";
    EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);
}

INSTANTIATE_TEST_SUITE_P(Res, ParticleFiles, ::testing::ValuesIn(kEffects));
