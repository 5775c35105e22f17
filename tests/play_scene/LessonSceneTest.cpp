// The guided lessons on the play scene, headless: each shipped lesson level is completed by
// following what the scene highlights (the overlay's cells, or the button under its disc) as a
// player would, and is then an ordinary level; the guided rules of touches, releases, booster
// presses and the pause button; and the overlay of map level 1's first step as a picture.
#include "tests/engine_render/RenderTestSupport.h"
#include "tests/play_scene/PlaySceneFixture.h"
#include "tests/play_scene/SoftwarePicture.h"

#include "board/hintdata.h"
#include "engine/backend/SdlApp.h"
#include "engine/backend/SdlImageIO.h"
#include "play/drawhint.h"
#include "play/nodemove_replay.h"
#include "qzos/ui/QZParticle.h"
#include "tools/levelc/LevelSet.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

using namespace playtest;

std::string shippedSource(int index) {
    std::ifstream in(std::string(QZ_SOURCE_DIR) + "/levels/" + levelc::levelFileName(index));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class LessonTest : public PlaySceneTest {
protected:
    // The shipped level `index`, begun.
    void begin(int index) {
        start(shippedSource(index), index);
        untilBegun();
    }
    void begin(const std::string& source, int index) {
        start(source, index);
        untilBegun();
    }

    const std::vector<hPos>& shown() const {
        static const std::vector<hPos> none;
        return scene->overlay ? scene->overlay->showPoss() : none;
    }
    bool discShown() const {
        return scene->overlay && scene->overlay->rectSize().x > 10.0f && scene->overlay->rectSize().y > 10.0f;
    }
    // The centre of the overlay's disc, in design coordinates.
    eng::Vec2 discCentre() const {
        const eng::Vec2 c = scene->overlay->rectOrigin() + scene->overlay->rectSize() * 0.5f;
        return scene->overlay->convertToWorldSpace(c);
    }
    // The booster use button whose box holds the disc's centre (-1 for none).
    int buttonUnderDisc() const {
        const eng::Vec2 c = discCentre();
        for (int k = 0; k < 5; ++k) {
            QZMenu* b = scene->propUser[k];
            const eng::Rect r = b->getBoundingBox();
            const eng::Vec2 lo = b->getParent()->convertToWorldSpace(r.origin);
            const eng::Vec2 hi = b->getParent()->convertToWorldSpace({r.origin.x + r.size.width, r.origin.y + r.size.height});
            if (b->isVisible() && c.x >= lo.x && c.x <= hi.x && c.y >= lo.y && c.y <= hi.y) return k;
        }
        return -1;
    }
    // Steps until the guide shows cells or its disc again, or has ended.
    void untilShown(int maxFrames = 1500) {
        for (int n = 0; n < maxFrames && scene->isGuide && shown().empty() && !discShown(); ++n) driver->step();
    }
    // A chain of the unguided board (the first one findChains gives).
    std::vector<hPos> anyChain() const {
        const auto chains = scene->findChains();
        return chains.empty() ? std::vector<hPos>{} : chains.front();
    }
    // Draws an ordinary chain (the first of the board's chains that a finger can draw through its
    // cells in turn): one move is spent.
    void expectPlayable() {
        untilSettled();
        const int before = scene->moves;
        for (const std::vector<hPos>& part : scene->findChains()) {
            std::vector<hPos> path{part.front()};
            std::vector<hPos> rest(part.begin() + 1, part.end());
            while (!rest.empty()) {
                auto it = std::find_if(rest.begin(), rest.end(), [&](const hPos& q) {
                    return std::abs(q.x - path.back().x) <= 1 && std::abs(q.y - path.back().y) <= 1;
                });
                if (it == rest.end()) break;
                path.push_back(*it);
                rest.erase(it);
            }
            drag(path);
            if (scene->isRemove) break;
        }
        EXPECT_TRUE(scene->isRemove) << "an ordinary chain is taken after the lesson";
        EXPECT_EQ(scene->moves, before - 1);
        untilSettled();
    }
    void expectEnded() {
        EXPECT_FALSE(scene->isGuide);
        EXPECT_EQ(scene->overlay, nullptr);
        EXPECT_EQ(scene->guideHand, nullptr);
        EXPECT_EQ(scene->getChildByTag(nodemove::hintTipTag), nullptr);
        EXPECT_FALSE(__vesk__::hTimer::getInstance()->auto_func_isRuningByTag(scene, nodemove::hintTimerTag));
    }
};

// ---- every lesson, completed as a player would ---------------------------------------------------

class EveryLesson : public LessonTest, public ::testing::WithParamInterface<int> {};

TEST_P(EveryLesson, FollowingTheHighlightCompletesTheLessonAndLeavesAnOrdinaryLevel) {
    const int index = GetParam();
    begin(index);
    ASSERT_TRUE(scene->isGuide);
    const int moves = scene->moves;
    for (int action = 0; action < 12 && scene->isGuide; ++action) {
        untilSettled();
        untilShown();
        if (!scene->isGuide) break;
        if (!shown().empty()) {
            std::vector<hPos> cells = shown();
            if (scene->propWait) {
                // An armed booster: a tap on a highlighted target fires it.
                driver->tap(centre(cells.front()));
            } else {
                // Level 6's second step highlights the colour-free piece and its neighbours: two cells.
                if (index == 6 && scene->guideStep == 1) cells.resize(2);
                drag(cells);
            }
            driver->step();
            continue;
        }
        const int k = buttonUnderDisc();
        if (k < 0) break;  // the disc lights the moves or the goals: the next touch on the board ends it
        driver->tap(scene->propUser[k]->getParent()->convertToWorldSpace(scene->propUser[k]->getPosition()));
        driver->step();
    }
    if (scene->isGuide) {
        EXPECT_TRUE(index == 0 || index == 5) << "only the moves lesson and the end of level 1 wait for a touch";
        EXPECT_EQ(scene->moves, moves) << "a guided chain spends no move";
        expectPlayable();
    } else {
        EXPECT_EQ(scene->moves, moves) << "a guided chain spends no move";
        expectPlayable();
    }
    expectEnded();
}

INSTANTIATE_TEST_SUITE_P(ShippedLessons, EveryLesson, ::testing::ValuesIn(lessonLevels()),
                         [](const ::testing::TestParamInfo<int>& i) { return "map_level_" + std::to_string(i.param + 1); });

// ---- the guided rules ---------------------------------------------------------------------------------

TEST_F(LessonTest, Level0TakesOnlyItsChainFromItsFirstCellAndSpendsNoMove) {
    begin(0);
    ASSERT_EQ(shown(), (std::vector<hPos>{{2, 3}, {3, 4}, {4, 3}}));
    // A start on the second cell starts nothing.
    driver->touchBegan(0, centre({3, 4}));
    driver->step();
    EXPECT_TRUE(scene->linePos.empty());
    driver->touchEnded(0, centre({3, 4}));
    // From the first cell: a step back is allowed, a cell outside the step is not.
    driver->touchBegan(0, centre({2, 3}));
    driver->touchMoved(0, centre({3, 4}));
    driver->touchMoved(0, centre({2, 3}));
    EXPECT_EQ(scene->linePos, (std::vector<hPos>{{2, 3}}));
    driver->touchMoved(0, centre({3, 4}));
    driver->touchMoved(0, centre({2, 4}));  // a yellow neighbour, but not the step's
    EXPECT_EQ(scene->linePos, (std::vector<hPos>{{2, 3}, {3, 4}}));
    const int moves = scene->moves;
    driver->touchMoved(0, centre({4, 3}));
    driver->touchEnded(0, centre({4, 3}));
    EXPECT_TRUE(scene->isRemove);
    EXPECT_EQ(scene->moves, moves);
    EXPECT_EQ(scene->guideStep, 1);
}

TEST_F(LessonTest, AShortReleaseIsDiscardedAndTheStepShownAgain) {
    begin(0);
    drag({{2, 3}, {3, 4}});
    EXPECT_FALSE(scene->isRemove);
    EXPECT_EQ(scene->guideStep, 0);
    EXPECT_EQ(scene->guideCount, 0);
    EXPECT_TRUE(piece({2, 3})->isVisible());
    EXPECT_EQ(shown(), (std::vector<hPos>{{2, 3}, {3, 4}, {4, 3}}));
}

TEST_F(LessonTest, Level2AdvancesItsFourStepsOnlyAfterEachFall) {
    begin(2);
    for (int s = 0; s < 4; ++s) {
        ASSERT_TRUE(scene->isGuide);
        ASSERT_EQ(scene->guideStep, s);
        const std::vector<hPos> cells = shown();
        ASSERT_FALSE(cells.empty());
        // The hand stands on the step's first cell.
        EXPECT_EQ(__vesk__::ptp(scene->convertToWorldSpace(scene->guideHand->getPosition())), cells.front());
        drag(cells);
        ASSERT_EQ(scene->guideStep, s + 1);
        if (s == 3) break;
        // Until the board has settled, neither the hand nor the overlay shows anything.
        int waited = 0;
        while (!settled() || shown().empty()) {
            if (!settled()) {
                EXPECT_FALSE(scene->guideHand->isVisible());
                EXPECT_TRUE(shown().empty());
                EXPECT_EQ(scene->guideState, 2);
            }
            driver->step();
            ASSERT_LT(++waited, 1500);
        }
        EXPECT_TRUE(scene->guideHand->isVisible());
    }
    untilSettled();
    expectEnded();
}

// A fall that brings a piece of another colour into the next step's cells leaves a step nobody can
// draw: the lesson ends there instead of holding the player, and the level plays on.
TEST_F(LessonTest, AStepTheFallSpoiledEndsTheLessonInsteadOfHoldingThePlayer) {
    begin(17);
    ASSERT_TRUE(scene->isGuide);
    const int moves = scene->moves;
    drag(shown());
    ASSERT_EQ(scene->guideStep, 1);
    const std::vector<hPos> next = scene->guideSteps.at(1);
    ASSERT_GE(next.size(), 3u);
    // While the board settles, the top cell of the next chain changes colour.
    nodenode* top = scene->pieceAt(next.front());
    ASSERT_NE(top, nullptr);
    const int other = scene->pieceAt(next[1])->type.kind == 1 ? 2 : 1;
    top->type.kind = other;
    untilSettled();
    untilShown();
    EXPECT_FALSE(scene->isGuide) << "a step that cannot be drawn ends the lesson";
    EXPECT_EQ(scene->moves, moves);
    expectPlayable();
    expectEnded();
}

TEST_F(LessonTest, Level6RefusesNineOfTheRingTakesTenThenLinksTheColourFreePiece) {
    begin(6);
    const std::vector<hPos> ring = shown();
    ASSERT_EQ(ring.size(), 12u);
    const int moves = scene->moves;
    drag(std::vector<hPos>(ring.begin(), ring.begin() + 9));
    EXPECT_FALSE(scene->isRemove);
    EXPECT_EQ(shown(), ring) << "the ring is shown again";
    drag(std::vector<hPos>(ring.begin(), ring.begin() + 10));
    EXPECT_TRUE(scene->isRemove);
    untilSettled();
    ASSERT_TRUE(scene->isGuide);
    ASSERT_EQ(scene->guideSteps.size(), 2u);
    const std::vector<hPos> second = shown();
    ASSERT_GE(second.size(), 3u);
    EXPECT_TRUE(piece(second[0])->type.isCFul()) << "the colour-free piece comes first";
    for (size_t i = 1; i < second.size(); ++i) EXPECT_TRUE(isColourKind(piece(second[i])->type.kind));
    driver->step();
    EXPECT_EQ(scene->guideTip.rfind("p26-05-01.png", 0), 0u) << "the card that says two will do, not three";
    drag({second[0], second[1]});
    EXPECT_TRUE(scene->isRemove);
    EXPECT_EQ(scene->moves, moves);
    expectEnded();
}

TEST_F(LessonTest, Level6EndsTheLessonWhenTheFallLeavesNoColourFreePiece) {
    begin(6);
    const std::vector<hPos> ring = shown();
    drag(ring);
    // The colour-free piece the ring leaves is turned into a plain one before the fall ends (as
    // when none came): no second step exists.
    for (int n = 0; n < 1200 && !settled(); ++n) {
        driver->step();
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 7; ++x)
                if (nodenode* p = piece({x, y}); p && p->type.kind == kinds::colourFree) p->type = nodetype(1, 0);
    }
    untilSettled();
    expectEnded();
    expectPlayable();
}

const char* const kKeys =
    "2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n"
    "2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n3 2 2 2 2 2 2\n3k 3l 2 2 2 2 2\n";

TEST_F(LessonTest, Level11ArmsTheHammerOnlyAndFiresItOnAPlainPieceFromNoStock) {
    begin(levelSource("moves 20\ncolours green red\ngoal green 30\ngoal key 1", kKeys), 11);
    nodemove::propStock(0) = 0;
    ASSERT_TRUE(discShown());
    EXPECT_EQ(buttonUnderDisc(), 0);
    EXPECT_EQ(scene->guideSteps.at(0).size(), 61u) << "every piece but the key and the lock";
    EXPECT_EQ(std::count(scene->guideSteps[0].begin(), scene->guideSteps[0].end(), hPos{0, 0}), 0);
    scene->prop_call_user(3);
    EXPECT_FALSE(scene->propUse);
    EXPECT_EQ(scene->guideStep, 0);
    scene->prop_call_user(0);
    EXPECT_TRUE(scene->propUse && scene->propWait);
    EXPECT_FALSE(scene->propMenu->isVisible()) << "no dimming menu";
    EXPECT_EQ(shown(), scene->guideSteps[0]);
    EXPECT_EQ(scene->getChildByTag(nodemove::hintButtonTag), nullptr);
    driver->step(2);
    driver->tap(centre({0, 0}));  // the key
    EXPECT_TRUE(scene->isGuide);
    EXPECT_FALSE(scene->isRemove);
    driver->tap(centre({3, 3}));
    EXPECT_TRUE(scene->isRemove);
    EXPECT_EQ(nodemove::propStock(0), 0);
    expectEnded();
    untilSettled();
}

TEST_F(LessonTest, Level47FiresTheRecolouringAtTheFirstPress) {
    begin(47);
    nodemove::propStock(4) = 3;
    scene->prop_call_user(4);
    EXPECT_FALSE(scene->isGuide);
    EXPECT_EQ(nodemove::propStock(4), 3);
    expectEnded();
    // What the wand did is said in a bubble for a moment: it waits for no target to explain it.
    eng::Node* note = scene->getChildByTag(nodemove::wandNoteTag);
    ASSERT_NE(note, nullptr);
    EXPECT_GT(note->getContentSize().width, 0);
    driver->stepSeconds(nodemove::wandNoteSeconds - 0.5f);
    EXPECT_NE(scene->getChildByTag(nodemove::wandNoteTag), nullptr);
    driver->stepSeconds(1.0f);
    EXPECT_EQ(scene->getChildByTag(nodemove::wandNoteTag), nullptr);
    untilSettled();
}

TEST_F(LessonTest, Level5EndsWithTheFirstTouchWhichStartsAChain) {
    begin(5);
    ASSERT_TRUE(discShown());
    EXPECT_TRUE(shown().empty());
    const std::vector<hPos> c = anyChain();
    ASSERT_FALSE(c.empty());
    driver->touchBegan(0, centre(c.front()));
    expectEnded();
    EXPECT_EQ(scene->linePos, (std::vector<hPos>{c.front()}));
    driver->touchEnded(0, centre(c.front()));
}

TEST_F(LessonTest, PauseEndsOnlyTheLessonsThatAllowIt) {
    struct Case {
        int index;
        bool ends;
    };
    for (const Case c : {Case{5, true}, Case{33, true}, Case{0, false}, Case{2, false}, Case{11, false}}) {
        begin(c.index);
        scene->game_pause();
        EXPECT_EQ(!scene->isGuide, c.ends) << "level index " << c.index;
        EXPECT_FALSE(scene->isPause) << "the pause menu never opens while guided";
    }
}

TEST_F(LessonTest, Level3IsNeverGuided) {
    begin(3);
    EXPECT_FALSE(scene->isGuide);
    driver->step(10);
    EXPECT_FALSE(__vesk__::hTimer::getInstance()->auto_func_isRuningByTag(scene, nodemove::hintTimerTag));
    EXPECT_EQ(scene->overlay, nullptr);
}

// ---- the overlay as a picture -------------------------------------------------------------------------

const std::string golden = std::string(QZ_SOURCE_DIR) + "/tests/play_scene/golden/lesson1_overlay_software.png";

TEST(LessonPicture, MapLevel1StepOneDarkensAllButItsThreeCells) {
    eng::SdlApp app;
    ASSERT_TRUE(playtest::startSoftwarePicture(app));

    nodemove* scene = runSettledScene(app, shippedSource(0), 0);
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->isGuide);
    ASSERT_NE(scene->overlay, nullptr);
    ASSERT_NE(scene->overlay->picture(), nullptr) << "the software renderer makes the overlay's texture";

    eng::Image* shot = scene->overlay->newImage();
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->getWidth(), 720);
    ASSERT_EQ(shot->getHeight(), 1280);
    // Upright picture rows: y down from the top of the window.
    auto alphaAt = [&](const eng::Vec2& p) {
        const int x = static_cast<int>(p.x), y = 1279 - static_cast<int>(p.y);
        return shot->getData()[(static_cast<size_t>(y) * 720 + static_cast<size_t>(x)) * 4 + 3];
    };
    for (const hPos& c : {hPos{2, 3}, hPos{3, 4}, hPos{4, 3}}) {
        const eng::Vec2 p = __vesk__::ptp(c);
        EXPECT_EQ(alphaAt(p), 0) << "the hole over " << c.x << "," << c.y;
        EXPECT_EQ(alphaAt(p + eng::Vec2{41.0f, 41.0f}), 0) << "the hole's corner";
        EXPECT_NEAR(alphaAt(p + eng::Vec2{0.0f, 45.0f}), 191, 2) << "dark just above the 86-unit square";
        EXPECT_NEAR(alphaAt(p + eng::Vec2{-45.0f, 0.0f}), 191, 2) << "dark just left of it";
    }
    EXPECT_NEAR(alphaAt(__vesk__::ptp(hPos{3, 3})), 191, 2) << "the cell between the chain's ends";
    EXPECT_NEAR(alphaAt({5.0f, 5.0f}), 191, 2);

    const char* update = std::getenv("QZ_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        ASSERT_TRUE(eng::savePng(*shot, golden, false)) << golden;
        std::printf("golden written: %s\n", golden.c_str());
    } else {
        eng::Image want;
        ASSERT_TRUE(rt::loadPng(golden, want)) << "no golden " << golden << " (run with QZ_UPDATE_GOLDEN=1 to make it)";
        const rt::ImageDiff diff = rt::compareImages(*shot, want, 4);
        EXPECT_LE(diff.pixelsOver, diff.pixels / 1000) << diff.pixelsOver << " pixels differ, worst channel " << diff.maxChannel;
        if (diff.pixelsOver > diff.pixels / 1000) eng::savePng(*shot, "lesson1_overlay.actual.png", false);
    }

    endSoftwarePicture(app);
}

} // namespace
