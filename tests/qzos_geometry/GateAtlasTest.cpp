// Laid-out images of atlases: records without textures, frames X and X1 created once, the engine's
// atlas hook, the three formats, broken entries, texture memory, and QZSprite placing "png1" names.
// The fixture atlas t1 holds t1-01 (20 × 10 of a 720 × 1280 canvas, offset (−100, 200)), t1-02
// (rotated, centred) and a broken t1-03; t0 is format 0, t3 an unknown format.
#include "GeometryTestSupport.h"

#include "qzos/core/QZFile.h"
#include "qzos/ui/QZSprite.h"

#include <zlib.h>

#include <fstream>

using namespace eng;

namespace {

using GateAtlas = qzgeomtest::ResourceTest;

// Fetches the cache anew at each call, because the fixture destroys the instance between tests and
// a stored pointer would dangle.
SpriteFrameCache* frames() { return SpriteFrameCache::getInstance(); }

} // namespace

// Parsing fills the name, position and size records and stops there, which is what lets start-up
// walk many atlases without spending texture memory.
TEST_F(GateAtlas, ParsingRecordsWithoutLoadingTheTexture)
{
    qz_gateParsePlist("atlas/t1.plist");
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), 0u);
    EXPECT_EQ(frames()->getSpriteFrameCount(), 0u);
    // Each entry is recorded under its own name and under the name with a 1 added. The broken
    // t1-03 is included, so its atlas can be found even though its geometry is unusable.
    for (const char* name : {"t1-01.png", "t1-01.png1", "t1-02.png", "t1-02.png1", "t1-03.png", "t1-03.png1"})
        EXPECT_EQ(qz_gateGetPlistForPng1(name), "atlas/t1.plist") << name;
    // The element's centre on the canvas: offset + half the source size.
    EXPECT_EQ(qz_positionOfPng1InPack("t1-01.png1"), Vec2(260, 840));
    // The plain name stands for the whole 720 × 1280 canvas, so its centre is the canvas centre
    // and its size the canvas size, while the "png1" name gives the trimmed picture.
    EXPECT_EQ(qz_positionOfPng1InPack("t1-01.png"), Vec2(360, 640));
    EXPECT_EQ(qz_gateGetSizeOfPng1("t1-01.png1"), Size(20, 10));
    EXPECT_EQ(qz_gateGetSizeOfPng1("t1-01.png"), Size(720, 1280));
    EXPECT_EQ(qz_gateGetSizeOfPng1("t1-02.png1"), Size(8, 16));
    // The broken entry names its atlas, frame and key, and gets no geometry.
    EXPECT_TRUE(platform.logged("ATLAS: atlas/t1.plist: frame \"t1-03.png\": missing or malformed \"frame\""));
    // The broken entry answers with the same zero position as an unknown name, and the fault goes
    // to the log without a message box.
    EXPECT_EQ(qz_positionOfPng1InPack("t1-03.png1"), Vec2(0, 0));
    EXPECT_TRUE(platform.boxes.empty());
}

// Compiling loads the texture and makes two frames for each good entry. Both cut the same
// rectangle from one texture, but X keeps its offset on the full canvas, while X1 has offset zero
// and the trimmed size as its original size.
TEST_F(GateAtlas, CompilingCreatesBothFramesOnce)
{
    qz_gateCompilePlist("atlas/t1.plist");
    ASSERT_EQ(TextureCache::getInstance()->getTextureCount(), 1u);
    SpriteFrame* x = frames()->getSpriteFrameByName("t1-01.png");
    SpriteFrame* x1 = frames()->getSpriteFrameByName("t1-01.png1");
    ASSERT_NE(x, nullptr);
    ASSERT_NE(x1, nullptr);
    EXPECT_EQ(x->getRect(), Rect(0, 0, 20, 10));
    EXPECT_EQ(x->getOffset(), Vec2(-100, 200));
    EXPECT_EQ(x->getOriginalSize(), Size(720, 1280));
    EXPECT_EQ(x1->getRect(), Rect(0, 0, 20, 10));
    EXPECT_EQ(x1->getOffset(), Vec2(0, 0));
    EXPECT_EQ(x1->getOriginalSize(), Size(20, 10));
    EXPECT_EQ(x->getTexture(), x1->getTexture());
    SpriteFrame* r1 = frames()->getSpriteFrameByName("t1-02.png1");
    ASSERT_NE(r1, nullptr);
    EXPECT_TRUE(r1->isRotated());
    EXPECT_TRUE(frames()->getSpriteFrameByName("t1-02.png")->isRotated());
    EXPECT_FALSE(frames()->hasSpriteFrame("t1-03.png"));
    // Two good entries with two frames each make four; the broken t1-03 adds none.
    EXPECT_EQ(frames()->getSpriteFrameCount(), 4u);

    // A second load, directly or through the engine, makes nothing new.
    qz_gateInstallAtlasHook();
    qz_gateCompilePlist("atlas/t1.plist");
    frames()->addSpriteFramesWithFile("atlas/t1.plist");
    // Comparing pointers shows that the frames were kept and not replaced by equal ones, so
    // sprites that hold them go on sharing them.
    EXPECT_EQ(frames()->getSpriteFrameByName("t1-01.png"), x);
    EXPECT_EQ(frames()->getSpriteFrameByName("t1-01.png1"), x1);
    EXPECT_EQ(frames()->getSpriteFrameCount(), 4u);
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), 1u);
}

// With the hook installed, the engine's own loading call also makes the "png1" frames and the
// records, so code that knows nothing of the gate gets both.
TEST_F(GateAtlas, TheEngineLoadsEveryAtlasThroughTheHook)
{
    qz_gateInstallAtlasHook();
    frames()->addSpriteFramesWithFile("atlas/t1.plist");
    EXPECT_TRUE(frames()->hasSpriteFrame("t1-01.png1"));
    EXPECT_EQ(qz_gateGetPlistForPng1("t1-01.png1"), "atlas/t1.plist");
    EXPECT_EQ(qz_positionOfPng1InPack("t1-01.png1"), Vec2(260, 840));

    // With an explicit texture the atlas' own texture file is not used.
    frames()->addSpriteFramesWithFile("atlas/t0.plist", "alone.png");
    ASSERT_TRUE(frames()->hasSpriteFrame("t0-01.png1"));
    EXPECT_EQ(TextureCache::getInstance()->getTextureFilePath(frames()->getSpriteFrameByName("t0-01.png1")->getTexture()),
              FileUtils::getInstance()->fullPathForFilename("alone.png"));

    // An unreadable atlas is left to the engine's own report.
    frames()->addSpriteFramesWithFile("atlas/missing.plist");
    // No record is made for an atlas that could not be read, so a later lookup finds an empty
    // atlas name.
    EXPECT_EQ(qz_gateGetPlistForPng1("missing.png1"), "");
}

TEST_F(GateAtlas, FormatZeroTakesAbsoluteSizesAndUnknownFormatsAreSkipped)
{
    qz_gateCompilePlist("atlas/t0.plist");  // no metadata: format 0, texture atlas/t0.png
    SpriteFrame* x = frames()->getSpriteFrameByName("t0-01.png");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->getRect(), Rect(2, 1, 12, 6));
    EXPECT_EQ(x->getOriginalSize(), Size(100, 80));
    EXPECT_FALSE(x->isRotated());
    // The centre (60, 20) lies (10, −20) from the middle (50, 40) of the 100 × 80 canvas, so that
    // is the entry's offset.
    EXPECT_EQ(qz_positionOfPng1InPack("t0-01.png1"), Vec2(60, 20));
    EXPECT_NE(TextureCache::getInstance()->getTextureForKey("atlas/t0.png"), nullptr);

    // An unknown format is logged and makes no frames, rather than being read by the rules of
    // another format.
    qz_gateCompilePlist("atlas/t3.plist");
    EXPECT_FALSE(frames()->hasSpriteFrame("t3-01.png"));
    EXPECT_TRUE(platform.logged("ATLAS: atlas/t3.plist: metadata format 3 is not read"));
}

// A failed texture load must not mark the atlas as done, or the later attempt would be skipped.
// The files are renamed inside the fixture's private copy, so the source data stays untouched.
TEST_F(GateAtlas, AMissingTextureLeavesTheAtlasToBeLoadedLater)
{
    std::filesystem::rename(dir() + "atlas/t1.png", dir() + "atlas/t1.moved");
    qz_gateCompilePlist("atlas/t1.plist");
    EXPECT_FALSE(frames()->hasSpriteFrame("t1-01.png1"));
    EXPECT_EQ(qz_positionOfPng1InPack("t1-01.png1"), Vec2(260, 840)) << "the records are made anyway";
    EXPECT_TRUE(platform.logged("ATLAS: atlas/t1.plist: texture \"atlas/t1.png\" cannot be loaded"));
    std::filesystem::rename(dir() + "atlas/t1.moved", dir() + "atlas/t1.png");
    // The frame name is enough here: the record made by the failed attempt leads back to the
    // atlas, which is then compiled in full.
    qz_gateCompilePlistForPng1("t1-01.png1");
    EXPECT_TRUE(frames()->hasSpriteFrame("t1-01.png1"));
}

TEST_F(GateAtlas, CompileForPng1SkipsStandAloneAndUnknownNames)
{
    qz_gateAddPlistRecordOfPng1("alone.png", QZ_GATE_STANDALONE_ATLAS);
    // The marker for a picture without an atlas is GBK text, so it is converted before it is
    // compared with the UTF-8 literal.
    EXPECT_EQ(qz_gbkToUtf8(qz_gateGetPlistForPng1("alone.png")), "物理文件（无对应plist）");
    // Neither a stand-alone picture nor an unknown name has an atlas to compile, so both calls
    // return without loading or logging anything.
    qz_gateCompilePlistForPng1("alone.png");
    qz_gateCompilePlistForPng1("nothing.png1");
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), 0u);
    EXPECT_TRUE(platform.logs.empty());
}

TEST_F(GateAtlas, MemoryUsageAndPurge)
{
    EXPECT_DOUBLE_EQ(qz_gateGetMemoryUsage(), 0.0);
    qz_gateCompilePlist("atlas/t1.plist");
    // The sheet is 64 × 32 pixels at 4 bytes each: 8192 bytes, or 0.0078125 of the 1048576-byte
    // unit. The 6 × 4 picture loaded next adds 96 bytes.
    EXPECT_DOUBLE_EQ(qz_gateGetMemoryUsage(), 64.0 * 32 * 4 / 1048576);
    RefPtr<QZSprite> keep = QZSprite::create("alone.png");
    EXPECT_DOUBLE_EQ(qz_gateGetMemoryUsage(), (64.0 * 32 + 6 * 4) * 4 / 1048576);

    // After a purge the atlas compiles again and brings back frames that went.
    qz_gatePurgeCachedData();
    // The frames are taken out of the cache so that their return can come only from the compile
    // that follows.
    frames()->removeSpriteFrames();
    qz_gateCompilePlist("atlas/t1.plist");
    EXPECT_TRUE(frames()->hasSpriteFrame("t1-01.png1"));
}

// Creating a sprite by a "png1" name loads the atlas on demand and places the sprite. Canvas (260,
// 840) keeps its x, and y becomes (840 − 160) × 1280 / 960 = 906.67, cut to 906.
TEST_F(GateAtlas, SpritesOfPng1NamesStandAtTheirDesignedPlace)
{
    qz_gateParsePlist("atlas/t1.plist");  // as start-up does: known, not loaded
    RefPtr<QZSprite> laidOut = QZSprite::create("t1-01.png1");
    EXPECT_EQ(laidOut->getPosition(), Vec2(260, 906));
    EXPECT_EQ(laidOut->getContentSize(), Size(20, 10)) << "the trimmed picture alone";
    EXPECT_TRUE(frames()->hasSpriteFrame("t1-01.png")) << "the atlas was loaded on demand";

    RefPtr<QZSprite> plain = QZSprite::create("t1-01.png");
    EXPECT_EQ(plain->getPosition(), Vec2(360, 640)) << "a plain frame name stays at the visible centre";
    EXPECT_EQ(plain->getContentSize(), Size(720, 1280));
    // The picture's corner inside the canvas is the offset plus half the free space: −100 + (720 −
    // 20) / 2 = 250 and 200 + (1280 − 10) / 2 = 835.
    EXPECT_EQ(plain->getOffsetPosition(), Vec2(-100 + 350, 200 + 635));

    RefPtr<QZSprite> file = QZSprite::create("alone.png");
    EXPECT_EQ(file->getPosition(), Vec2(360, 640));
    EXPECT_EQ(file->getContentSize(), Size(6, 4));
    EXPECT_NE(TextureCache::getInstance()->getTextureForKey("alone.png"), nullptr);

    // A name that is neither a frame nor a file still gives a sprite, empty and at the visible
    // centre, so create() does not answer null here.
    RefPtr<QZSprite> missing = QZSprite::create("nowhere.png");
    ASSERT_NE(missing.get(), nullptr);
    EXPECT_EQ(missing->getContentSize(), Size(0, 0));
    EXPECT_EQ(missing->getPosition(), Vec2(360, 640));

    RefPtr<QZSprite> byFrame = QZSprite::create("t1-02.png1");
    EXPECT_TRUE(byFrame->isTextureRectRotated());
    // This picture is centred on its canvas, and the centre (360, 640) maps onto itself.
    EXPECT_EQ(byFrame->getPosition(), Vec2(360, 640));
}

namespace {

// Reaches the protected constructor to call the init functions one by one.
struct SpriteProbe : QZSprite {
    // Returns the sprite before any init has run. It is autoreleased, so the caller must keep it,
    // as the RefPtr in the test does.
    static SpriteProbe* make()
    {
        auto* s = new SpriteProbe();
        s->autorelease();
        return s;
    }
};

} // namespace

// One sprite goes through several inits in a row, so each expected position also shows whether the
// latest call moved it or left it alone.
TEST_F(GateAtlas, InitByFrameNameOrFileAndRectAlsoPlacesPng1Names)
{
    qz_gateParsePlist("atlas/t1.plist");
    RefPtr<SpriteProbe> s = SpriteProbe::make();
    EXPECT_TRUE(s->initQZWithSpriteFrameName("t1-01.png1"));
    EXPECT_EQ(s->getPosition(), Vec2(260, 906));
    EXPECT_TRUE(s->initQZWithSpriteFrameName("t1-01.png"));
    EXPECT_EQ(s->getPosition(), Vec2(360, 640));
    EXPECT_FALSE(s->initQZWithSpriteFrameName("t9-01.png1")) << "no such frame: the engine's answer";
    EXPECT_EQ(s->getPosition(), Vec2(360, 640)) << "a failed init places nothing";

    // A file cut to a rectangle; a name ending in 1 is placed by its record.
    qz_gateAddPositionRecordOfPng1("alone.png1", {100, 400});
    // The record belongs to "alone.png1". This name lacks the final 1, so the sprite goes to the
    // visible centre.
    EXPECT_TRUE(s->initQZ("alone.png", Rect(1, 1, 3, 2)));
    EXPECT_EQ(s->getContentSize(), Size(3, 2));
    EXPECT_EQ(s->getPosition(), Vec2(360, 640));
    // Loading by file needs a real file of the "png1" name, hence the copy. Its record (100, 400)
    // maps to y = (400 − 160) × 1280 / 960 = 320.
    std::filesystem::copy_file(dir() + "alone.png", dir() + "alone.png1");
    EXPECT_TRUE(s->initQZ("alone.png1", Rect(0, 0, 2, 2)));
    EXPECT_EQ(s->getPosition(), Vec2(100, 320));
    EXPECT_FALSE(s->initQZ("gone.png", Rect(0, 0, 2, 2)));
}

TEST_F(GateAtlas, StartUpRecordsEveryAtlasAndStandAloneImageOfTheResourceList)
{
    // The list mixes an atlas with its sheet, loose pictures, an upper-case extension, a "._" file
    // and a sound, so that each rule for taking or skipping a path is met.
    const std::string list = "atlas/t1.plist\natlas/t1.png\nalone.png\nmore/ALONE2.PNG\n._alone.png\n"
                             "parts/spark.plist\nsounds/click.wav\n";
    // compressBound gives the largest size the result can need. compress then stores the true size
    // in packedSize, and that many bytes are written to the file.
    uLongf packedSize = compressBound(list.size());
    std::vector<Bytef> packed(packedSize);
    ASSERT_EQ(compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(list.data()), list.size()), Z_OK);
    std::ofstream(dir() + "qzfiles.dat", std::ios::binary).write(reinterpret_cast<const char*>(packed.data()), packedSize);
    // The list file was written after the fixture was set up, so the directory cache is reset
    // before the walk, and again at the end of the test.
    qz_fileResetDirCache();

    qz_gateRecordResources();
    EXPECT_EQ(qz_gateGetPlistForPng1("t1-01.png1"), "atlas/t1.plist");
    EXPECT_EQ(qz_positionOfPng1InPack("t1-01.png1"), Vec2(260, 840));
    // Loose pictures are recorded under their listed path whatever the case of the extension. The
    // sheet's own picture counts as one too, next to the frames recorded from its plist.
    for (const char* alone : {"alone.png", "more/ALONE2.PNG", "atlas/t1.png"})
        EXPECT_EQ(qz_gateGetPlistForPng1(alone), QZ_GATE_STANDALONE_ATLAS) << alone;
    EXPECT_EQ(qz_gateGetPlistForPng1("._alone.png"), "");
    EXPECT_EQ(qz_gateGetPlistForPng1("sounds/click.wav"), "");
    // The file each picture comes from, for decoding it ahead: its sheet's picture, or itself.
    EXPECT_EQ(qz_gateGetFileForPng1("t1-01.png"), "atlas/t1.png");
    EXPECT_EQ(qz_gateGetFileForPng1("t1-01.png1"), "atlas/t1.png");
    EXPECT_EQ(qz_gateGetFileForPng1("alone.png"), "alone.png");
    // A name without a record comes back unchanged, so the caller can try it as a file.
    EXPECT_EQ(qz_gateGetFileForPng1("unknown.png"), "unknown.png");
    // A second walk (the framework's start-up after the host's early one) changes nothing.
    qz_gateRecordResources();
    EXPECT_EQ(qz_gateGetPlistForPng1("t1-01.png1"), "atlas/t1.plist");
    EXPECT_EQ(qz_positionOfPng1InPack("t1-01.png1"), Vec2(260, 840));
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), 0u) << "nothing is loaded at start-up";
    EXPECT_EQ(frames()->getSpriteFrameCount(), 0u);
    qz_fileResetDirCache();
}
