// The atlases that the resource build writes under <build>/res/atlas agree with how the framework
// reads them: every picture's "png1" record lands where the atlas' own sourceColorRect says the
// trimmed picture lies on its canvas, with its size, and no picture name is in two atlases (the
// first record would win). Skipped when the pictures have not been built.
#include "GeometryTestSupport.h"

#include "engine/core/Plist.h"

#include <map>

using namespace eng;

TEST(PipelineAgreement, BuiltAtlasesPlaceEveryPictureWhereTheyWereDrawn)
{
    const std::string res = std::string(QZ_BINARY_DIR) + "/res/";
    if (!std::filesystem::is_directory(res + "atlas"))
        GTEST_SKIP() << "no built atlases under " << res << "atlas (build the res target)";
    qzgeomtest::RecordingPlatform platform;
    HeadlessDriver driver;
    const std::vector<std::string> savedPaths = FileUtils::getInstance()->getSearchPaths();
    FileUtils::getInstance()->setSearchPaths({res});
    qzgeomtest::resetCaches();
    qz_gateSetDesignSize1280x720_960();

    std::map<std::string, std::string> owner;
    int pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(res + "atlas")) {
        if (entry.path().extension() != ".plist")
            continue;
        const std::string atlas = "atlas/" + entry.path().filename().string();
        ValueMap content;
        std::string error;
        ASSERT_TRUE(Plist::readFile(atlas, content, &error)) << atlas << ": " << error;
        EXPECT_EQ(content["metadata"]["format"].asInt(), 2) << atlas;
        qz_gateParsePlist(atlas);
        for (const auto& [name, frame] : content["frames"].asValueMap()) {
            ++pictures;
            auto [it, fresh] = owner.emplace(name, atlas);
            EXPECT_TRUE(fresh) << name << " is in " << it->second << " and " << atlas;
            const Rect colour = Plist::rectFromString(frame["sourceColorRect"].asString());
            const Size source = Plist::sizeFromString(frame["sourceSize"].asString());
            // sourceColorRect counts y down from the top of the canvas; the records count y up.
            const Vec2 centre{colour.midX(), source.height - colour.midY()};
            const Vec2 recorded = qz_positionOfPng1InPack(name + "1");
            EXPECT_NEAR(recorded.x, centre.x, 0.01) << name;
            EXPECT_NEAR(recorded.y, centre.y, 0.01) << name;
            EXPECT_EQ(qz_gateGetSizeOfPng1(name + "1"), colour.size) << name;
            EXPECT_EQ(qz_gateGetSizeOfPng1(name), source) << name;
            EXPECT_EQ(qz_gateGetPlistForPng1(name + "1"), atlas) << name;
        }
    }
    EXPECT_GT(pictures, 0);
    EXPECT_TRUE(platform.boxes.empty());
    qzgeomtest::resetCaches();
    FileUtils::getInstance()->setSearchPaths(savedPaths);
}
