// The play screen's pictures: every picture file the scene and its level load use before play
// begins is one the start dialog has decoded ahead (a file missing from that list is decoded in
// the frame that first draws it, a hitch of several milliseconds), and the moves card's invisible
// button costs no picture.
#include "tests/play_scene/PlaySceneFixture.h"
#include "tests/play_scene/SoftwarePicture.h"

#include "engine/backend/SdlApp.h"
#include "engine/core/TextureCache.h"
#include "engine/services/FileUtils.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/ui/QZMenu.h"

#include <algorithm>
#include <set>
#include <string>

namespace {

using namespace playtest;

// Ice, a block and a monster on the board, so that the obstacles' pictures are asked for too.
const char* const kLevel = R"(moves 20
colours yellow green red cyan magenta
goal green 20
goal ice 2
tiles
o o o o o o o
o o o o o o o
o o o o o o o
o o o o o o o
o o o o o o o
o o o o o o o
o o o o o o o
o o o o o o o
o o o o o o o
ice
. . . . . . .
. . . . . . .
. I1 . . . I1 .
. . . . . . .
. . . . . . .
. . . . . . .
. . . . . . .
. . . . . . .
. . . . . . .
pieces
1 3 4 5 1 3 4
3 4 5 1 3 4 5
4 5 1 3 4 5 1
5 1 3 4 5 1 3
2 2 2 2 2 2 2
1 3 4 5 1 3 4
3 4 5 1 3 4 5
4 5 1 3 4 5 1
5 1 3 4 5 1 3
)";

TEST(ScenePictures, EveryPictureBeforePlayIsDecodedAheadAndThePauseSheetWaits) {
    eng::SdlApp app;
    ASSERT_TRUE(startSoftwarePicture(app));
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    const size_t before = cache->getTextureCount();
    std::set<std::string> ahead;
    for (const std::string& f : nodemove::pictureFiles()) {
        const std::string full = eng::FileUtils::getInstance()->fullPathForFilename(f);
        EXPECT_FALSE(full.empty()) << f << " is no picture file";
        ahead.insert(full);
    }
    std::set<std::string> earlier;
    cache->forEachTexture([&](const std::string& key, eng::Texture*) { earlier.insert(key); });

    nodemove* scene = runSettledScene(app, kLevel, 20);
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->isStart) << "play has begun";
    std::vector<std::string> notAhead;
    cache->forEachTexture([&](const std::string& key, eng::Texture*) {
        if (!earlier.count(key) && !ahead.count(key)) notAhead.push_back(key);
    });
    EXPECT_TRUE(notAhead.empty()) << "loaded before play begins but not decoded ahead: " << notAhead.front()
                                  << (notAhead.size() > 1 ? " and more" : "");
    EXPECT_GT(cache->getTextureCount(), before);

    // The moves card is the button: the size of its picture, none of its pixels.
    const std::string pauseSheet = eng::FileUtils::getInstance()->fullPathForFilename(qz_gateGetFileForPng1("p14-03.png1"));
    EXPECT_EQ(cache->getTextureForKey(pauseSheet), nullptr) << "the pause menu's sheet waits for the pause menu";
    const eng::Size card = qz_gateGetSizeOfPng1("p14-03.png1");
    ASSERT_GT(card.width, 0.0f);
    ASSERT_NE(scene->movesBuy, nullptr);
    EXPECT_EQ(scene->movesBuy->getNormalNode()->getContentSize(), card);
    endSoftwarePicture(app);
}

} // namespace
