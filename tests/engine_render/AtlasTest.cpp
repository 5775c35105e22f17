// Property lists and sprite-frame atlases in formats 0, 1 and 2 (trimmed and rotated frames), the
// atlas-load hook, and how sprites map those frames onto their quads. Headless: the picture
// device knows sizes only, which is all frames need.
#include "RenderTestSupport.h"

#include "engine/core/HeadlessDriver.h"
#include "engine/core/Plist.h"
#include "engine/core/Sprite.h"
#include "engine/core/SpriteFrameCache.h"
#include "engine/core/TextureCache.h"

#include <filesystem>

using namespace eng;

namespace {

// Builds small property lists as text and checks each stage they pass through: parsing into a
// Value tree, turning that tree into sprite frames, and placing those frames on sprite quads. The
// parser tests feed text straight to Plist, while the atlas tests write it to a temporary folder
// and load it by path, as a program would. The frame and texture caches are singletons shared by
// these tests, so the fixture destroys both after each one. The expected numbers all come from one
// sheet 128 texels wide, holding a plain, a trimmed and a rotated picture.
std::string plistDoc(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" \"x.dtd\">\n"
           "<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

TEST(PlistReader, ReadsEveryValueType) {
    Value root;
    std::string err;
    // The parse is asserted, not just expected, because every check below reads from root. The
    // string mixes named entities with a decimal and a hexadecimal reference: &#65; is A and
    // &#x42; is B, which gives the "AB" at its end.
    ASSERT_TRUE(Plist::parse(plistDoc(R"(<dict>
  <!-- a comment -->
  <key>s</key><string>a &lt;b&gt; &amp; &#65;&#x42;</string>
  <key>empty</key><string/>
  <key>i</key><integer>-42</integer>
  <key>r</key><real> 2.5 </real>
  <key>t</key><true/>
  <key>f</key><false/>
  <key>a</key><array><integer>1</integer><string>two</string><dict/></array>
  <key>d</key><dict><key>inner</key><real>1e3</real></dict>
  <key>data</key><data>
    SGVs
    bG8=
  </data>
</dict>)"), root, &err)) << err;
    ASSERT_EQ(root.getType(), Value::Type::MAP);
    EXPECT_EQ(root["s"].asString(), "a <b> & AB");
    EXPECT_EQ(root["empty"].asString(), "");
    EXPECT_EQ(root["i"].asInt(), -42);
    EXPECT_DOUBLE_EQ(root["r"].asDouble(), 2.5);
    EXPECT_TRUE(root["t"].asBool());
    EXPECT_FALSE(root["f"].asBool());
    // Asserted first because the next line indexes element 1, which would read past the end of a
    // shorter array.
    ASSERT_EQ(root["a"].asValueVector().size(), 3u);
    EXPECT_EQ(root["a"].asValueVector()[1].asString(), "two");
    EXPECT_DOUBLE_EQ(root["d"]["inner"].asDouble(), 1000.0);
    // A data element stays base64 text: the line breaks and indentation inside it are dropped, but
    // the bytes are not decoded.
    EXPECT_EQ(root["data"].asString(), "SGVsbG8=");
    // Looking up a key the dictionary lacks gives a null Value, so callers can test for absence
    // without a separate lookup.
    EXPECT_TRUE(root["missing"].isNull());
}

TEST(PlistReader, ReportsTheLineOfAnError) {
    struct Case {
        const char* doc;
        const char* expect;  // part of the message, with the line
    } cases[] = {
        {"<plist>\n<dict>\n<key>a</key>\n</dict>\n</plist>", "line 3: key \"a\" has no value"},
        {"<plist>\n<dict>\n<key>a</key><integer>12x</integer>\n</dict></plist>", "line 3: bad integer"},
        {"<plist>\n<dict>\n<string>x</string>\n</dict></plist>", "line 3: expected <key>"},
        {"<plist>\n<dict>\n<key>a</key><blob/>\n</dict></plist>", "line 3: unknown element <blob>"},
        {"<plist>\n<dict>\n<key>a</key><string>x</string>\n", "line 3: Start-end tags mismatch"},
        {"<plist>\n<array>\n<real>1</real>\n</dict>\n</plist>", "line 4: Start-end tags mismatch"},
        {"<plist>\n<dict><key>n</key><integer>nan</integer></dict></plist>", "line 2: bad integer \"nan\""},
        {"<plist>\n<dict><key>n</key>\n<real>inf</real></dict></plist>", "line 3: bad real \"inf\""},
        {"<plist><dict><key>a</key><string>x<b/></string></dict></plist>", "line 1: unexpected <b> in <string>"},
        {"", "line 1: No document element found"},
    };
    for (const Case& c : cases) {
        // Both results are new for each case, so a message left by an earlier case cannot satisfy
        // the search below.
        Value v;
        std::string err;
        EXPECT_FALSE(Plist::parse(c.doc, v, &err)) << c.doc;
        EXPECT_NE(err.find(c.expect), std::string::npos) << "got \"" << err << "\" for\n" << c.doc;
    }
}

// The XML layer behaves as XML: entities, character references, CDATA, comments, a document type
// and other encodings than UTF-8.
TEST(PlistReader, EntitiesCdataCommentsAndEncodingsAsInXml) {
    const std::string doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\"><!-- made by hand -->\n<dict>\n"
        "<key>e</key><!-- between key and value --><string>&lt;a &amp; b&gt; &#x4E2D;&#20013;</string>\n"
        "<key>c</key><string><![CDATA[x<y>&z]]> and more</string>\n"
        "<key>k&quot;</key><integer> 12 </integer>\n"
        "</dict></plist>\n";
    Value v;
    std::string err;
    ASSERT_TRUE(Plist::parse(doc, v, &err)) << err;
    // 0x4E2D and 20013 are the same code point written in hexadecimal and decimal, so the same
    // three UTF-8 bytes appear twice.
    EXPECT_EQ(v["e"].asString(), "<a & b> \xE4\xB8\xAD\xE4\xB8\xAD");
    // Markup inside CDATA is taken literally, and the ordinary text after it joins the same
    // string.
    EXPECT_EQ(v["c"].asString(), "x<y>&z and more");
    // Entities are decoded in keys too, so the lookup uses a real quotation mark. The spaces
    // around the integer are ignored.
    EXPECT_EQ(v["k\""].asInt(), 12);

    // The same document in UTF-16 (little-endian, with its byte-order mark).
    std::string utf16 = "\xFF\xFE";
    const std::string ascii = "<plist><dict><key>t</key><string>hi</string></dict></plist>";
    for (char ch : ascii) {
        // An ASCII character in little-endian UTF-16 is its own byte followed by a zero byte. The
        // zero is appended as a char, since appending it as a C string would add nothing. The
        // document therefore holds embedded zeros, and its length has to come from the
        // std::string.
        utf16 += ch;
        utf16 += '\0';
    }
    Value w;
    ASSERT_TRUE(Plist::parse(utf16, w, &err)) << err;
    EXPECT_EQ(w["t"].asString(), "hi");
}

TEST(PlistReader, GeometryStrings) {
    Rect r;
    // The parsers report success through their return value and write the result to the second
    // argument. Comparing with == works here because these numbers, -4.5 included, are exact in a
    // float.
    EXPECT_TRUE(Plist::parseRect("{{1,2},{30,-4.5}}", r));
    EXPECT_EQ(r, Rect(1, 2, 30, -4.5f));
    EXPECT_TRUE(Plist::parseRect("{ { 1 , 2 } , { 3 , 4 } }", r));
    EXPECT_EQ(r, Rect(1, 2, 3, 4));
    Vec2 p;
    EXPECT_TRUE(Plist::parsePoint("{-6,10}", p));
    EXPECT_EQ(p, Vec2(-6, 10));
    // The count of numbers must match exactly: a third number in a point fails just as a missing
    // one in a size does.
    EXPECT_FALSE(Plist::parsePoint("{1,2,3}", p));
    EXPECT_FALSE(Plist::parseRect("{{1,2},{3}}", r));
    EXPECT_FALSE(Plist::parsePoint("{a,b}", p));
    EXPECT_FALSE(Plist::parsePoint("{1e300,2}", p)) << "no float holds it";
    // Common number readers accept "nan" and "inf", so they need a refusal of their own; otherwise
    // they would spread into every rectangle computed from the frame.
    EXPECT_FALSE(Plist::parsePoint("{nan,2}", p));
    EXPECT_FALSE(Plist::parseRect("{{0,0},{inf,4}}", r));
    EXPECT_EQ(Plist::sizeFromString("{48,64}"), Size(48, 64));
}

// The three pictures of the fixture atlas in each format; format 0 cannot rotate, so its arrow is
// an upright entry of the same rectangle.
std::string atlas(int format) {
    std::string frames;
    if (format == 0) {
        // Format 0 spells each number out under its own key. One original dimension of each
        // picture is negative here, so that loading has to drop the sign to match the other
        // formats.
        frames = R"(
<key>gem.png</key><dict><key>x</key><integer>0</integer><key>y</key><integer>0</integer>
  <key>width</key><integer>48</integer><key>height</key><integer>48</integer>
  <key>offsetX</key><real>0</real><key>offsetY</key><real>0</real>
  <key>originalWidth</key><integer>48</integer><key>originalHeight</key><integer>-48</integer></dict>
<key>leaf.png</key><dict><key>x</key><integer>56</integer><key>y</key><integer>0</integer>
  <key>width</key><integer>40</integer><key>height</key><integer>24</integer>
  <key>offsetX</key><real>6</real><key>offsetY</key><real>-10</real>
  <key>originalWidth</key><integer>-64</integer><key>originalHeight</key><integer>64</integer></dict>)";
    } else {
        frames = R"(
<key>gem.png</key><dict><key>frame</key><string>{{0,0},{48,48}}</string><key>offset</key><string>{0,0}</string>
  <key>sourceSize</key><string>{48,48}</string></dict>
<key>leaf.png</key><dict><key>frame</key><string>{{56,0},{40,24}}</string><key>offset</key><string>{6,-10}</string>
  <key>sourceSize</key><string>{64,64}</string></dict>)";
        // Only format 2 gets the rotated arrow, so that atlas holds three frames and the others
        // two. Its frame gives the upright size, 24 by 56, although the picture covers 56 by 24
        // texels in the sheet.
        if (format == 2)
            frames += R"(
<key>arrow.png</key><dict><key>frame</key><string>{{0,64},{24,56}}</string><key>offset</key><string>{0,0}</string>
  <key>rotated</key><true/><key>sourceSize</key><string>{24,56}</string></dict>)";
    }
    // The texture is a bare file name, found beside the atlas because SetUp copies the sheet into
    // the same folder.
    return plistDoc("<dict><key>frames</key><dict>" + frames + "</dict><key>metadata</key><dict><key>format</key><integer>" +
                    std::to_string(format) + "</integer><key>textureFileName</key><string>sheet.png</string></dict></dict>");
}

// TearDown runs before the members are destroyed, so both caches are emptied while the driver
// still exists. Keep that order when adding state that holds textures.
class AtlasFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // This overload throws when the copy fails, so a missing sheet shows up here and not as
        // odd frame results later.
        std::filesystem::copy_file(rt::dataDir() + "demo_atlas.png", dir.file("sheet.png"));
    }
    void TearDown() override {
        // Frames refer to textures, so the frame cache goes before the texture cache.
        SpriteFrameCache::destroyInstance();
        TextureCache::destroyInstance();
    }
    rt::TempDir dir{"atlas"};
    HeadlessDriver driver;
};

TEST_F(AtlasFixture, FormatsZeroOneTwoGiveTheSameFrames) {
    for (int format : {0, 1, 2}) {
        SCOPED_TRACE("format " + std::to_string(format));
        // Each format needs an empty cache. Existing frames win over new ones of the same name, so
        // without this the rounds for formats 1 and 2 would check the gem and leaf left by format
        // 0.
        SpriteFrameCache::destroyInstance();
        const std::string name = "f" + std::to_string(format) + ".plist";
        dir.write(name, atlas(format));
        SpriteFrameCache* c = SpriteFrameCache::getInstance();
        c->addSpriteFramesWithFile(dir.file(name));
        EXPECT_TRUE(c->isSpriteFramesWithFileLoaded(dir.file(name)));
        ASSERT_EQ(c->getSpriteFrameCount(), format == 2 ? 3u : 2u);
        SpriteFrame* gem = c->getSpriteFrameByName("gem.png");
        SpriteFrame* leaf = c->getSpriteFrameByName("leaf.png");
        ASSERT_TRUE(gem && leaf);
        EXPECT_EQ(gem->getRect(), Rect(0, 0, 48, 48));
        EXPECT_EQ(gem->getOriginalSize(), Size(48, 48));  // negative sizes of format 0 are taken as positive
        EXPECT_FALSE(gem->isRotated());
        EXPECT_EQ(leaf->getRect(), Rect(56, 0, 40, 24));
        EXPECT_EQ(leaf->getOffset(), Vec2(6, -10));
        EXPECT_EQ(leaf->getOriginalSize(), Size(64, 64));
        ASSERT_TRUE(gem->getTexture());
        // The same pointer, not merely equal contents: all frames of an atlas share one texture.
        EXPECT_EQ(gem->getTexture(), leaf->getTexture());
        EXPECT_EQ(gem->getTexture()->getPixelsWide(), 128);
        if (format == 2) {
            SpriteFrame* arrow = c->getSpriteFrameByName("arrow.png");
            ASSERT_TRUE(arrow);
            EXPECT_TRUE(arrow->isRotated());
            EXPECT_EQ(arrow->getRect(), Rect(0, 64, 24, 56));
        }
    }
}

TEST_F(AtlasFixture, AnAtlasIsReadOnceAndKeepsExistingFrames) {
    dir.write("a.plist", atlas(2));
    SpriteFrameCache* c = SpriteFrameCache::getInstance();
    c->addSpriteFramesWithFile(dir.file("a.plist"));
    SpriteFrame* first = c->getSpriteFrameByName("leaf.png");
    c->addSpriteFramesWithFile(dir.file("a.plist"));
    // Comparing pointers shows that the second load kept the very same frame object instead of
    // building an equal one.
    EXPECT_EQ(c->getSpriteFrameByName("leaf.png"), first);
    // Another atlas with a frame of the same name does not replace it.
    dir.write("b.plist", atlas(1));
    c->addSpriteFramesWithFile(dir.file("b.plist"));
    EXPECT_EQ(c->getSpriteFrameByName("leaf.png"), first);
    // arrow.png comes from a.plist alone, so its absence shows the removal worked. leaf.png could
    // not show that as clearly, since both atlases name it.
    c->removeSpriteFramesFromFile(dir.file("a.plist"));
    EXPECT_FALSE(c->hasSpriteFrame("arrow.png"));
}

TEST_F(AtlasFixture, TextureNameFallsBackToTheAtlasName) {
    // No metadata at all: format 0 and "<atlas>.png" beside it.
    std::filesystem::copy_file(dir.file("sheet.png"), dir.file("plain.png"));
    // The entry also leaves out its offset and original size; the latter then falls back to the 8
    // by 8 rectangle. sheet.png is in the folder as well, so the path check below tells the two
    // pictures apart.
    dir.write("plain.plist", plistDoc(R"(<dict><key>frames</key><dict>
<key>g</key><dict><key>x</key><integer>0</integer><key>y</key><integer>0</integer><key>width</key><integer>8</integer>
<key>height</key><integer>8</integer></dict></dict></dict>)"));
    SpriteFrameCache* c = SpriteFrameCache::getInstance();
    c->addSpriteFramesWithFile(dir.file("plain.plist"));
    ASSERT_TRUE(c->hasSpriteFrame("g"));
    EXPECT_EQ(TextureCache::getInstance()->getTextureFilePath(c->getSpriteFrameByName("g")->getTexture()),
              dir.file("plain.png"));
    EXPECT_EQ(c->getSpriteFrameByName("g")->getOriginalSize(), Size(8, 8));
}

TEST_F(AtlasFixture, BadEntriesAndUnknownFormatsAreSkipped) {
    // Each bad entry fails differently: broken.png has a size with one number, and list.png is an
    // array where a dictionary belongs. ok.png has only a rectangle, which is enough. A bad entry
    // costs itself, not the rest of its atlas.
    dir.write("bad.plist", plistDoc(R"(<dict><key>frames</key><dict>
<key>ok.png</key><dict><key>frame</key><string>{{0,0},{8,8}}</string></dict>
<key>broken.png</key><dict><key>frame</key><string>{{0,0},{8}}</string></dict>
<key>list.png</key><array/>
</dict><key>metadata</key><dict><key>format</key><integer>1</integer><key>textureFileName</key><string>sheet.png</string></dict></dict>)"));
    dir.write("f3.plist", plistDoc(R"(<dict><key>frames</key><dict>
<key>x.png</key><dict><key>textureRect</key><string>{{0,0},{8,8}}</string></dict></dict>
<key>metadata</key><dict><key>format</key><integer>3</integer><key>textureFileName</key><string>sheet.png</string></dict></dict>)"));
    SpriteFrameCache* c = SpriteFrameCache::getInstance();
    c->addSpriteFramesWithFile(dir.file("bad.plist"));
    c->addSpriteFramesWithFile(dir.file("f3.plist"));
    // This file is never written; loading it has to return quietly and leave the frames already
    // held alone.
    c->addSpriteFramesWithFile(dir.file("missing.plist"));
    EXPECT_TRUE(c->hasSpriteFrame("ok.png"));
    EXPECT_FALSE(c->hasSpriteFrame("broken.png"));
    EXPECT_FALSE(c->hasSpriteFrame("list.png"));
    EXPECT_FALSE(c->hasSpriteFrame("x.png"));
    // The total also catches a frame slipping in under a name not checked above.
    EXPECT_EQ(c->getSpriteFrameCount(), 1u);
}

TEST_F(AtlasFixture, TheHookSeesEveryLoadAndCanTakeItOver) {
    dir.write("a.plist", atlas(2));
    SpriteFrameCache* c = SpriteFrameCache::getInstance();
    std::vector<std::string> seen;
    // Each call is recorded as path, texture name and whether "frames" was present, joined by
    // bars. Returning true tells the cache the load is done.
    c->setAtlasLoadHook([&](const std::string& plist, const std::string& tex, const ValueMap& content) {
        seen.push_back(plist + "|" + tex + "|" + std::to_string(content.count("frames")));
        // A file that cannot be read still reaches the hook, with content that has no "frames", so
        // at() below must not run for it.
        if (!content.count("frames")) return true;
        // The framework's way: frames of its own from the parsed content, under extra names too.
        Texture* t = TextureCache::getInstance()->addImage(dir.file("sheet.png"));
        // Adding from parsed content does not call the hook again, which is why three loads leave
        // exactly three records.
        c->addSpriteFramesWithDictionary(content, t, plist);
        for (const auto& [name, entry] : content.at("frames").asValueMap()) {
            RefPtr<SpriteFrame> f;
            // The 2 is the atlas format and must match atlas(2), or the entries would be read by
            // another format's rules. The RefPtr holds the new frame until the cache has it.
            if (SpriteFrameCache::frameFromDictionary(entry.asValueMap(), 2, t, f)) c->addSpriteFrame(f.get(), name + "1");
        }
        return true;
    });
    c->addSpriteFramesWithFile(dir.file("a.plist"));
    c->addSpriteFramesWithFile(dir.file("a.plist"), std::string("other.png"));
    c->addSpriteFramesWithFile(dir.file("nothing.plist"));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], dir.file("a.plist") + "||1");
    EXPECT_EQ(seen[1], dir.file("a.plist") + "|other.png|1");
    EXPECT_EQ(seen[2], dir.file("nothing.plist") + "||0");
    EXPECT_TRUE(c->hasSpriteFrame("arrow.png1"));
    EXPECT_TRUE(c->getSpriteFrameByName("arrow.png1")->isRotated());
    // The hook took the load over: the cache itself did not mark the file loaded.
    EXPECT_FALSE(c->isSpriteFramesWithFileLoaded(dir.file("a.plist")));

    // A hook that declines leaves the load to the cache.
    int calls = 0;
    // The comma expression counts the call and then yields false, which declines the load.
    c->setAtlasLoadHook([&](const std::string&, const std::string&, const ValueMap&) { return ++calls, false; });
    // Frames from the first hook are still cached; clearing them makes the leaf.png check prove
    // that the cache did this load itself.
    c->removeSpriteFrames();
    c->addSpriteFramesWithFile(dir.file("a.plist"));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(c->hasSpriteFrame("leaf.png"));
}

TEST_F(AtlasFixture, AFileNameThatIsNoFileAsksTheMissHookForItsFrame) {
    // A picture that moved from a file of its own into an atlas keeps resolving by its name: the
    // hook loads the atlas on the first ask, and a name nobody holds still gives no sprite.
    dir.write("a.plist", atlas(2));
    SpriteFrameCache* c = SpriteFrameCache::getInstance();
    std::vector<std::string> asked;
    c->setFrameMissHook([&](const std::string& name) {
        asked.push_back(name);
        // The hook returns nothing: it only fills the cache, and the name is looked up again
        // afterwards. Asking for nowhere.png gets here too, but the atlas does not hold it, so no
        // sprite results.
        c->addSpriteFramesWithFile(dir.file("a.plist"));
    });
    Sprite* gem = Sprite::create("gem.png");
    ASSERT_TRUE(gem);
    // Adding an image that is already cached returns the same texture, so this checks that the
    // sprite uses the sheet.
    EXPECT_EQ(gem->getTexture(), TextureCache::getInstance()->addImage(dir.file("sheet.png")));
    EXPECT_EQ(gem->getTextureRect(), Rect(0, 0, 48, 48));
    Sprite* leaf = Sprite::create("leaf.png");
    ASSERT_TRUE(leaf);
    // The content size is the untrimmed 64 by 64, not the 40 by 24 stored in the sheet, so layout
    // does not change when a picture is trimmed.
    EXPECT_EQ(leaf->getContentSize(), Size(64, 64));
    EXPECT_EQ(Sprite::create("nowhere.png"), nullptr);
    EXPECT_EQ(asked, (std::vector<std::string>{"gem.png", "nowhere.png"})) << "a known frame asks nothing";
    // The hook captures local variables by reference, so it is cleared before they go out of
    // scope.
    c->setFrameMissHook(nullptr);
}

TEST_F(AtlasFixture, SpritesMapTrimmedAndRotatedFrames) {
    dir.write("a.plist", atlas(2));
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dir.file("a.plist"));
    struct Corner {
        Vec2 pos, uv;
    };
    // Positions grow upwards while v grows down the sheet, so the leaf's bottom corners have v =
    // 24/128 and its top corners 0. Flipped in x, the leaf spans 64 - 58 = 6 to 64 - 18 = 46. In
    // the rotated arrow, going up the sprite moves along u and going right moves along v; a flip
    // in y therefore swaps the u values 0 and 56/128.
    struct Case {
        const char* frame;
        bool flipX, flipY;
        Size content;
        Corner bl, br, tl, tr;
    } cases[] = {
        // Trimmed: the 40 × 24 picture sits in the 64 × 64 box at (12, 20) + offset (6, -10).
        {"leaf.png", false, false, {64, 64}, {{18, 10}, {56 / 128.f, 24 / 128.f}}, {{58, 10}, {96 / 128.f, 24 / 128.f}},
         {{18, 34}, {56 / 128.f, 0}}, {{58, 34}, {96 / 128.f, 0}}},
        // Flipped in x: the offset mirrors too.
        {"leaf.png", true, false, {64, 64}, {{6, 10}, {96 / 128.f, 24 / 128.f}}, {{46, 10}, {56 / 128.f, 24 / 128.f}},
         {{6, 34}, {96 / 128.f, 0}}, {{46, 34}, {56 / 128.f, 0}}},
        // Rotated: stored turned clockwise in 56 × 24 texels at (0, 64).
        {"arrow.png", false, false, {24, 56}, {{0, 0}, {0, 0.5f}}, {{24, 0}, {0, 88 / 128.f}},
         {{0, 56}, {56 / 128.f, 0.5f}}, {{24, 56}, {56 / 128.f, 88 / 128.f}}},
        {"arrow.png", false, true, {24, 56}, {{0, 0}, {56 / 128.f, 0.5f}}, {{24, 0}, {56 / 128.f, 88 / 128.f}},
         {{0, 56}, {0, 0.5f}}, {{24, 56}, {0, 88 / 128.f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.frame) + (c.flipX ? " flipX" : "") + (c.flipY ? " flipY" : ""));
        Sprite* s = Sprite::createWithSpriteFrameName(c.frame);
        ASSERT_TRUE(s);
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        EXPECT_EQ(s->getContentSize(), c.content);
        Vertex q[4];
        s->getQuad(q);
        // The order must match the one getQuad writes: bottom left, bottom right, top left, top
        // right.
        const Corner* want[4] = {&c.bl, &c.br, &c.tl, &c.tr};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(q[i].position.x, want[i]->pos.x, 1e-4) << "corner " << i;
            EXPECT_NEAR(q[i].position.y, want[i]->pos.y, 1e-4) << "corner " << i;
            EXPECT_NEAR(q[i].uv.x, want[i]->uv.x, 1e-6) << "corner " << i;
            EXPECT_NEAR(q[i].uv.y, want[i]->uv.y, 1e-6) << "corner " << i;
        }
    }
}

TEST_F(AtlasFixture, SpritesDrawTheirQuadTintedAndSkipInvisibleOnes) {
    Texture* tex = TextureCache::getInstance()->addImage(dir.file("sheet.png"));
    ASSERT_TRUE(tex);
    Sprite* s = Sprite::createWithTexture(tex, Rect(0, 0, 48, 48));
    s->setPosition(100, 200);
    s->setRotation(90);
    s->setColor({10, 20, 30});
    s->setOpacity(128);
    rt::RecordingRenderer r;
    s->visit(r, AffineTransform::identity(), 0);
    ASSERT_EQ(r.draws.size(), 1u);
    // Six vertices are the two triangles of one quad.
    ASSERT_EQ(r.draws[0].vertices.size(), 6u);
    EXPECT_EQ(r.draws[0].texture, tex);
    EXPECT_EQ(r.draws[0].blend, BlendFunc::alphaNonPremultiplied());
    const Vertex& bl = r.draws[0].vertices[0];
    // Opacity goes into alpha alone. The colour is not scaled by it, which is what the
    // non-premultiplied blend expects; scaling would give about 5, 10, 15.
    EXPECT_EQ(bl.color, Color4B(10, 20, 30, 128));
    // Turned 90° clockwise about its centre: the lower-left corner goes to the upper left.
    EXPECT_NEAR(bl.position.x, 76, 1e-3);
    // The 48 by 48 sprite is centred on (100, 200), so its lower-left corner starts at (76, 176),
    // an offset of (-24, -24). A clockwise quarter turn makes that (-24, 24), hence (76, 224).
    EXPECT_NEAR(bl.position.y, 224, 1e-3);

    s->setOpacity(0);
    // This ends the life of the draw that bl refers to, so bl must not be read from here on.
    r.draws.clear();
    s->visit(r, AffineTransform::identity(), 0);
    EXPECT_TRUE(r.draws.empty());
    // The erase blend changes the target even when transparent.
    s->setBlendFunc({BlendFunc::ZERO, BlendFunc::ZERO});
    // Opacity is still 0 here. With both factors zero the blend writes zero whatever the source
    // alpha is, so skipping this draw would leave the target unerased.
    s->visit(r, AffineTransform::identity(), 0);
    EXPECT_EQ(r.draws.size(), 1u);
}

} // namespace
