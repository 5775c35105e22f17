// Tiled maps: one map with a layer in each encoding (XML, CSV, base64 plain / zlib / gzip) and an
// object of each shape, read through the accessors; the texts through the conversion hook; and a
// table of damaged files, each refused or drawn partly with its log line, never a crash.
#include "tests/qzos_core/TestSupport.h"

#include "engine/core/TMXTiledMap.h"
#include "qzos/core/QZText.h"
#include "qzos/core/QZTiledMap.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

using namespace qztest;

// 4 × 3 tiles of 16 × 16; the same ids in every layer, the third row's first tile flipped.
const char* const kCsv = "1,2,3,4,\n0,1,0,2,\n2147483652,3,2,1";
const char* const kB64 = "AQAAAAIAAAADAAAABAAAAAAAAAABAAAAAAAAAAIAAAAEAACAAwAAAAIAAAABAAAA";
const char* const kZlib = "eJxjZGBgYAJiZiBmYYAARijNBBFrYIayQeIACPwAmA==";
const char* const kGzip = "H4sIAAAAAAACA2NkYGBgAmJmIGZhgABGKM0EEWtghrJB4gB7l6K7MAAAAA==";
// These are the ids without flip bits. The ninth CSV entry, 2147483652, is 0x80000000 + 4 and so
// appears here as 4.
const std::vector<uint32_t> kIds = {1, 2, 3, 4, 0, 1, 0, 2, 4, 3, 2, 1};

// The size is fixed at 4 by 3, so whatever data a test passes is measured against 12 tiles, or 48
// bytes at four bytes a tile.
std::string layer(const std::string& name, const std::string& data)
{
    return "<layer name=\"" + name + "\" width=\"4\" height=\"3\">" + data + "</layer>";
}

// An empty tileset argument selects the default set, which starts at gid 1 and has 4 tiles, so it
// covers ids 1 to 4. A caller that wants a map without a tile set must therefore pass some other
// non-empty element, such as "<x/>".
std::string tmx(const std::string& body, const std::string& tileset = "")
{
    return "<?xml version=\"1.0\"?>\n<map version=\"1.2\" orientation=\"orthogonal\" width=\"4\" height=\"3\" "
           "tilewidth=\"16\" tileheight=\"16\">" +
           (tileset.empty() ? std::string("<tileset firstgid=\"1\" name=\"ground\" tilewidth=\"16\" tileheight=\"16\" "
                                          "tilecount=\"4\" columns=\"4\"><image source=\"ground.png\" width=\"64\" "
                                          "height=\"16\"/><tile id=\"1\"><properties><property name=\"solid\" "
                                          "value=\"true\"/></properties></tile></tileset>")
                            : tileset) +
           body + "</map>";
}

// The map is 3 rows of 16 pixels, so 48 high, and the objects' y values count down from its top
// edge. The accessor test derives its expected numbers from the values written here, so changing a
// coordinate means working those out again.
std::string fullMap()
{
    std::string xml;
    for (uint32_t id : kIds) xml += "<tile gid=\"" + std::to_string(id == 4 && xml.size() > 300 ? 2147483652u : id) + "\"/>";
    return tmx("<properties><property name=\"title\" value=\"\xE6\xA3\xAE\xE6\x9E\x97\"/></properties>" +
               layer("xml", "<data>" + xml + "</data>") +
               layer("csv", std::string("<properties><property name=\"depth\" value=\"2\"/></properties>"
                                        "<data encoding=\"csv\">") + kCsv + "</data>") +
               layer("b64", std::string("<data encoding=\"base64\">\n  ") + kB64 + "\n</data>") +
               layer("zlib", std::string("<data encoding=\"base64\" compression=\"zlib\">") + kZlib + "</data>") +
               layer("gzip", std::string("<data encoding=\"base64\" compression=\"gzip\">") + kGzip + "</data>") +
               "<objectgroup name=\"things\"><properties><property name=\"kind\" value=\"loot\"/></properties>"
               "<object id=\"1\" name=\"box\" type=\"crate\" x=\"16\" y=\"8\" width=\"32\" height=\"16\">"
               "<properties><property name=\"gold\" value=\"5\"/></properties></object>"
               "<object id=\"2\" name=\"egg\" x=\"4\" y=\"4\" width=\"8\" height=\"6\"><ellipse/></object>"
               "<object id=\"3\" name=\"dot\" x=\"30\" y=\"20\"><point/></object>"
               "<object id=\"4\" name=\"tri\" x=\"8\" y=\"40\"><polygon points=\"0,0 16,0 8.6,-12\"/></object>"
               "<object id=\"5\" name=\"path\" x=\"2\" y=\"3\"><polyline points=\"0,0 10,5\"/></object>"
               "<object id=\"6\" name=\"chest\" gid=\"3\" x=\"0\" y=\"48\" width=\"16\" height=\"16\"/>"
               "</objectgroup>");
}

// Each round packs up to three bytes into a 24-bit number and writes it as four 6-bit indexes into
// the alphabet. Bytes past the end count as zero and their characters become "=". A single byte
// 0xFF gives v = 0xFF0000, indexes 63 and 48, and so "/w==".
std::string standardBase64(const uint8_t* p, size_t n)
{
    static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < n; i += 3) {
        const uint32_t v = uint32_t(p[i]) << 16 | (i + 1 < n ? uint32_t(p[i + 1]) << 8 : 0) | (i + 2 < n ? p[i + 2] : 0);
        // No mask is needed here, since v has at most 24 bits and the shift leaves six.
        out += a[v >> 18];
        out += a[(v >> 12) & 63];
        out += i + 1 < n ? a[(v >> 6) & 63] : '=';
        out += i + 2 < n ? a[v & 63] : '=';
    }
    return out;
}

class TiledMapTest : public ::testing::Test {
protected:
    // The conversion hook is global, so it is cleared after every test. GoogleTest calls TearDown
    // even when an ASSERT has ended the test early, so a hook cannot leak into the next one.
    void TearDown() override { qz_setUTF82GBKFunction(nullptr); }
    RecordingPlatform platform;
};

TEST_F(TiledMapTest, EveryEncodingGivesTheSameTilesAndTheAccessorsAnswer)
{
    eng::TMXTiledMap* map = eng::TMXTiledMap::createWithXML(fullMap(), "", "full.tmx");
    ASSERT_NE(map, nullptr) << eng::TMXTiledMap::lastError();
    EXPECT_EQ(qz_tmGetTiledMapSize(map), eng::Size(4, 3));
    EXPECT_EQ(qz_tmGetTileSize(map), eng::Size(16, 16));
    EXPECT_EQ(qz_tmGetAllLayerNames(map), (std::vector<std::string>{"xml", "csv", "b64", "zlib", "gzip"}));
    for (const std::string& name : qz_tmGetAllLayerNames(map)) {
        SCOPED_TRACE(name);
        std::vector<uint32_t> ids = qz_tmGetLayerTiles(map, name);
        // The raw tiles keep their flip bits, so these are masked off before the comparison with
        // kIds.
        for (uint32_t& id : ids) id &= eng::TMXLayer::GID_MASK;
        EXPECT_EQ(ids, kIds);
        EXPECT_EQ(qz_tmGetLayerSize(map, name), eng::Size(4, 3));
        EXPECT_EQ(qz_tmGetLayerTileGID(map, name, 3, 0), 4u);
        // Column 0 of row 2 is index 2 * 4 + 0 = 8, the place of the flipped tile in the CSV.
        EXPECT_EQ(qz_tmGetLayerTileGID(map, name, 0, 2), 4u) << "flip bits removed";
        // Columns run from 0 to 3, so 4 is the first one outside.
        EXPECT_EQ(qz_tmGetLayerTileGID(map, name, 4, 0), 0u) << "outside";
        ASSERT_NE(qz_tmGetLayerTileSet(map, name), nullptr);
        EXPECT_EQ(qz_tmGetLayerTileSet(map, name)->name, "ground");
    }
    EXPECT_EQ(qz_tmGetLayerTiles(map, "csv")[8], 2147483652u) << "the flip bit kept in the raw tiles";
    EXPECT_EQ(qz_tmGetLayerProperties(map, "csv").at("depth").asInt(), 2);
    // Tile ids inside a set count from 0. The tile with id 1 in a set whose firstgid is 1 is
    // therefore gid 2 on the map.
    EXPECT_EQ(qz_tmGetTileProperties(map, 2).at("solid").asString(), "true");
    EXPECT_TRUE(qz_tmGetTileProperties(map, 3).empty());
    EXPECT_EQ(qz_tmGetTiledMapProperties(map).at("title").asString(), "\xE6\xA3\xAE\xE6\x9E\x97");

    // Objects: "y" in scene space (48 − y − height); points relative and whole.
    EXPECT_EQ(qz_tmGetAllObjectGroupNames(map), std::vector<std::string>{"things"});
    EXPECT_EQ(qz_tmGetObjectGroupProperties(map, "things").at("kind").asString(), "loot");
    // The box has y 8 and height 16 in the file, so its scene y is 48 - 8 - 16 = 24.
    EXPECT_EQ(qz_tmGetObjectRect(map, "things", "box"), eng::Rect(16, 24, 32, 16));
    EXPECT_EQ(qz_tmGetObjectEllipse(map, "things", "egg"), eng::Rect(4, 38, 8, 6));
    EXPECT_TRUE(qz_tmGetObject(map, "things", "egg").at("ellipse").asBool());
    EXPECT_TRUE(qz_tmGetObject(map, "things", "dot").at("point").asBool());
    // The tile object goes through the same formula: 48 - 48 - 16 = -16.
    EXPECT_EQ(qz_tmGetObjectTile(map, "things", "chest"), eng::Rect(0, -16, 16, 16));
    EXPECT_EQ(qz_tmGetObject(map, "things", "chest").at("gid").asInt(), 3);
    // The object's origin (8, 40) becomes (8, 8) in the scene, and the y of each point is
    // subtracted, not added. The last point, (8.6, -12), gives 8 + 8 = 16 and 8 + 12 = 20.
    EXPECT_EQ(qz_tmGetObjectPolygon(map, "things", "tri"),
              (std::vector<eng::Vec2>{{8, 8}, {24, 8}, {16, 20}}));  // 8.6 read as 8
    // The origin (2, 3) becomes (2, 45), and the second point (10, 5) lands at (12, 40).
    EXPECT_EQ(qz_tmGetObjectPolyline(map, "things", "path"), (std::vector<eng::Vec2>{{2, 45}, {12, 40}}));
    EXPECT_EQ(qz_tmGetObjectProperties(map, "things", "box").at("gold").asString(), "5");
    EXPECT_NE(qz_tmGetObjectDescription(map, "things", "box").find("type=crate\n"), std::string::npos);

    // Conversions between the file's y and the scene's.
    EXPECT_EQ(qz_tmConvertTMXyToSceneY(map, 10), 38);
    // A rectangle also loses its height, because its origin moves from the top edge to the bottom
    // one: 48 - 0 - 16 = 32.
    EXPECT_EQ(qz_tmConvertTMXRectToSceneRect(map, {0, 0, 16, 16}), eng::Rect(0, 32, 16, 16));
    // Row 0 is the top row here and the block of two rows reaches down from it, so its lower edge
    // is at 48 - 32 = 16.
    EXPECT_EQ(qz_tmGetTileRectLT2RD(map, 1, 0, 2, 2), eng::Rect(16, 16, 32, 32));
    // Row 0 is the bottom row here and the block reaches up, so y is 0.
    EXPECT_EQ(qz_tmGetTileRectLD2RT(map, 1, 0, 2, 2), eng::Rect(16, 0, 32, 32));

    // Names that are not there: empty answers with a log line.
    platform.logs.clear();
    // The log was emptied just before, so the three failed lookups must add exactly one line each.
    EXPECT_EQ(qz_tmGetLayer(map, "nope"), nullptr);
    EXPECT_TRUE(qz_tmGetObject(map, "things", "nope").empty());
    EXPECT_TRUE(qz_tmGetObjectPolygon(map, "nogroup", "tri").empty());
    EXPECT_EQ(platform.logs.size(), 3u);
}

TEST_F(TiledMapTest, TextsPassTheConversionHookWhenTheMapIsOpened)
{
    // The hook has to be in place before the map is created, because the title is expected to come
    // out of the opened map already converted.
    qz_setUTF82GBKFunction([](const std::string& s) { return qz_utf8ToGbk(s); });
    eng::TMXTiledMap* map = eng::TMXTiledMap::createWithXML(fullMap(), "", "full.tmx");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(qz_tmGetTiledMapProperties(map).at("title").asString(), "\xC9\xAD\xC1\xD6");  // GBK
}

TEST_F(TiledMapTest, DamagedFilesAreRefusedWithTheirReasonAndUncoveredTilesDrawEmpty)
{
    // 4 MiB of zeros in 4 KiB: far more than the layer's 48 bytes.
    std::vector<uint8_t> zeros(4 << 20, 0), packed(compressBound(uLong(zeros.size())));
    // compress2 reads this as the buffer's capacity and overwrites it with the size actually used.
    // Starting from compressBound leaves room for the worst case.
    uLongf packedSize = uLongf(packed.size());
    ASSERT_EQ(compress2(packed.data(), &packedSize, zeros.data(), uLong(zeros.size()), 9), Z_OK);
    // Only the first packedSize bytes are encoded; the rest of the buffer is unused space.
    const std::string bomb = standardBase64(packed.data(), packedSize);
    struct Case {
        const char* what;
        std::string xml;
        const char* reason;  // in the log line; null: the map is made
    };
    // This set lives in a separate file, and the refusal must name that file.
    const std::string noTileset = "<tileset firstgid=\"1\" source=\"gone.tsx\"/>";
    // The limits are approached from both sides: the long CSV has 13 ids for 12 places, the short
    // zlib data 11. The last two cases have readable data but ids that no tile set covers, and
    // those maps are still made.
    const Case cases[] = {
        {"bad XML", "<map width=\"4\"><layer>", "bad XML"},
        {"no map", "<nomap/>", "no <map>"},
        {"huge map", "<map width=\"5000\" height=\"2\" tilewidth=\"1\" tileheight=\"1\"/>", "width=\"5000\""},
        {"bad base64", tmx(layer("l", "<data encoding=\"base64\">AQ*A</data>")), "bad base64"},
        {"zlib bomb", tmx(layer("l", "<data encoding=\"base64\" compression=\"zlib\">" + bomb + "</data>")),
         "more than the layer"},
        {"broken zlib", tmx(layer("l", "<data encoding=\"base64\" compression=\"zlib\">eJxjZGBg</data>")),
         "compressed data"},
        {"short zlib", tmx(layer("l", "<data encoding=\"base64\" compression=\"zlib\">"
                                      "eJxjZGBgYAJiZiBmYYAARijNBBFrYIayAQacAJc=</data>")),
         "holds 11 tiles, the layer 12"},
        {"other compression", tmx(layer("l", "<data encoding=\"base64\" compression=\"zstd\">AAAA</data>")), "zstd"},
        {"long CSV", tmx(layer("l", "<data encoding=\"csv\">1,1,1,1,1,1,1,1,1,1,1,1,1</data>")), "more tiles"},
        {"bad CSV", tmx(layer("l", "<data encoding=\"csv\">1,x</data>")), "bad CSV"},
        {"no data", tmx(layer("l", "")), "no <data>"},
        {"missing tile set file", tmx(layer("l", std::string("<data encoding=\"csv\">") + kCsv + "</data>"), noTileset),
         "gone.tsx"},
        {"ids past the tile set", tmx(layer("l", "<data encoding=\"csv\">1,2,3,4,5,6,0,0,0,0,0,99</data>")), nullptr},
        {"no tile set at all", tmx(layer("l", std::string("<data encoding=\"csv\">") + kCsv + "</data>"), "<x/>"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform.logs.clear();
        eng::TMXTiledMap* map = eng::TMXTiledMap::createWithXML(c.xml, "", "bad.tmx");
        if (c.reason) {
            EXPECT_EQ(map, nullptr);
            EXPECT_NE(eng::TMXTiledMap::lastError().find(c.reason), std::string::npos) << "[" << eng::TMXTiledMap::lastError() << "]";
            // Searching backwards from position 0 can match only at the start, so this checks that
            // the message begins with the map's name.
            EXPECT_EQ(eng::TMXTiledMap::lastError().rfind("TMX: bad.tmx: ", 0), 0u);
        } else {
            // A null map ends the test here, before the next line reads its tiles.
            ASSERT_NE(map, nullptr) << eng::TMXTiledMap::lastError();
            // Ids 5, 6 and 99 lie past the default set's 4 tiles. The bound applies to raw values,
            // so with no tile set the flipped 2147483652 from kCsv has to be cleared too.
            for (uint32_t id : qz_tmGetLayerTiles(map, "l")) EXPECT_LE(id, 4u) << "uncovered ids are drawn empty";
        }
    }
}

} // namespace
