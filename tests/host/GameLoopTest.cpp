// The whole game loop as a player goes through it, headless on the program's own start-up: taps at
// design coordinates on the title's Play, the map's level button, the level start dialog's Play and
// the win screen's Next, chains drawn by the scripted player (following the guide on the lessons);
// then a second start of the game on the same save folder reads back what the first one stored.
// And the losing side: out of moves in a real game, five more bought with the last masonry, out
// again with too little to pay; the level lost takes a life whose countdown the map shows, still
// running after a restart.
#include "engine/backend/SdlApp.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/ParticleSystem.h"
#include "engine/core/SpriteFrameCache.h"
#include "engine/services/FileUtils.h"
#include "engine/services/UserDefault.h"
#include "flow/nodeflow.h"
#include "host/GameStart.h"
#include "meta/PageMain.h"
#include "meta/PageMap.h"
#include "meta/PageReady.h"
#include "meta/shared/LifeGold.h"
#include "meta/shared/MNLabel.h"
#include "meta/shared/PageData.h"
#include "play/nodemove_replay.h"
#include "qzos/android/QZInit.h"
#include "qzos/core/QZFile.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/core/QZRand.h"
#include "qzos/ui/QZMenu.h"
#include "board/hPermutation.h"
#include "board/h_rand.h"
#include "board/ptp.h"
#include "pieces/nodedwon.h"
#include "play/PlayBoard.h"
#include "play/nodemove.h"
#include "vesk/hSNode.h"
#include "vesk/hTimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

template <class T>
T* find(eng::Node* n)
{
    if (!n) return nullptr;
    if (auto* t = dynamic_cast<T*>(n)) return t;
    for (eng::Node* c : n->getChildren())
        if (T* t = find<T>(c)) return t;
    return nullptr;
}

// What a process that has just started knows of the save: nothing until it reads the folder.
void forgetSave()
{
    PageData::destroyInstance();
    eng::UserDefault::destroyInstance();
    eng::FileUtils::destroyInstance();
    qz_fileResetDirCache();
}

// The program itself started again on the save folder `dir`: it opens the map, runs two seconds and
// is closed; its exit status.
int startAgain(const fs::path& dir)
{
    const std::string cmd = "QZ_SAVE_DIR='" + dir.string() + "' QZ_RESOURCE_DIR='" QZ_BINARY_DIR "/res' SDL_VIDEODRIVER=dummy " +
                            "SDL_AUDIODRIVER=dummy '" QZ_LINKGAME "' --screen map --headless --frames 120 > '" +
                            (dir / "again.txt").string() + "' 2>&1";
    forgetSave();  // this process lets go of the save folder, so that the program may write it
    const int status = std::system(cmd.c_str());
    forgetSave();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class GameLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::path(QZ_BINARY_DIR "/tests/host/gameloop") / info->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
        setenv("QZ_RESOURCE_DIR", QZ_BINARY_DIR "/res", 1);
        setenv("QZ_SAVE_DIR", dir.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        LifeGold::setClock([this] { return clock; });
        forgetSave();
    }
    void TearDown() override
    {
        if (app) host::endGame(*app);
        forgetSave();
        LifeGold::setClock({});
        unsetenv("QZ_SAVE_DIR");
    }

    // The game as a player starts it: the title screen first. Every random source seeded alike,
    // so that a run is the same run every time.
    void launch()
    {
        // The framework's start-up runs again, as in a new process, when an earlier test started
        // the game in this one.
        qz_initResetForTest();
        qz_gateResetRecordsForTest();
        eng::SpriteFrameCache::destroyInstance();
        host::HostOptions o;
        o.app.headless = true;
        app = std::make_unique<eng::SdlApp>();
        ASSERT_TRUE(host::launchGame(*app, o));
        __vesk__::hPermutation<0, 9>::getInstance();
        __vesk__::h_srand(7);
        qz_randSeed(7);
        eng::ParticleSystem::setDefaultRandomSeed(7);
        __vesk__::hTimer::getInstance()->rboolCount = 0;
    }
    void quit()
    {
        host::endGame(*app);
        app.reset();
        forgetSave();
    }

    eng::Node* scene() const { return eng::Director::getInstance()->getRunningScene(); }
    void step(int n = 1) { app->step(n); }
    void stepSeconds(float s) { step(std::max(1, int(s * 60.0f))); }
    // Steps until `done` holds; false after maxSeconds of game time.
    bool until(const std::function<bool()>& done, float maxSeconds)
    {
        for (int i = 0; i < int(maxSeconds * 60.0f) && !done(); ++i) step();
        return done();
    }
    // A finger down and up at a point of the design (720 x 1280, y up).
    void tapAt(const eng::Vec2& p)
    {
        eng::EventDispatcher* touches = eng::Director::getInstance()->getEventDispatcher();
        touches->handleTouchBegan(0, p);
        touches->handleTouchEnded(0, p);
        step(1);
    }
    // A tap where the player sees the button, once the press guard lets presses through.
    void tap(eng::Node* button)
    {
        ASSERT_NE(button, nullptr);
        stepSeconds(std::max(0.0f, __vesk__::hSNode::getInstance()->lockTime) + 0.15f);
        tapAt(button->getParent()->convertToWorldSpace(button->getPosition()));
    }
    template <class T>
    T* waitFor(float seconds = 10.0f)
    {
        T* found = nullptr;
        until([&] { return (found = find<T>(scene())) != nullptr; }, seconds);
        return found;
    }
    // The level start dialog over the map, slid in with every element entered.
    PageReady* waitForDialog()
    {
        PageReady* d = waitFor<PageReady>();
        if (d) stepSeconds(2.5f);
        return d;
    }
    // The play scene, once it is the running one.
    nodeflow* waitForPlay()
    {
        nodeflow* f = nullptr;
        until([&] { return (f = find<nodeflow>(scene())) != nullptr; }, 15.0f);
        return f;
    }

    fs::path dir;
    std::unique_ptr<eng::SdlApp> app;  // one per start of the game
    // The rules' clock: the wall clock's second when the test began, moved on by the test. The
    // program started again runs on the wall clock, a few seconds later.
    int64_t clock = std::time(nullptr);
};

TEST_F(GameLoop, LevelsOneToThreeThroughTheScreensAreThereAfterARestart)
{
    // A fresh player's first start: the title, then the map.
    launch();
    PageMain* title = waitFor<PageMain>();
    ASSERT_NE(title, nullptr);
    stepSeconds(1.5f);
    tap(title->getPlayButton());
    PageMap* map = waitFor<PageMap>();
    ASSERT_NE(map, nullptr) << "Play on the title led nowhere";
    stepSeconds(2.0f);
    tap(map->getButton(0));

    std::array<int, 3> score{}, stars{};
    int rewards = 0;
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE(level + 1);
        PageReady* dialog = waitForDialog();
        ASSERT_NE(dialog, nullptr) << "no level start dialog";
        EXPECT_EQ(dialog->level, level);
        tap(dialog->playButton);
        nodeflow* play = waitForPlay();
        ASSERT_NE(play, nullptr) << "the dialog's Play led nowhere";
        EXPECT_EQ(play->leve, level);
        NodemoveReplay touches;
        nodemove_drive::setStopCheck([] { return flowdrive::offerOpen(); });
        nodemove_drive::playBot([this] { step(); }, touches);
        nodemove_drive::setStopCheck({});
        ASSERT_TRUE(until([&] { return play->won && play->overLayer && play->nextButton; }, 60.0f))
            << "the scripted player did not win; offer open: " << flowdrive::offerOpen();
        score[size_t(level)] = play->winScore;
        stars[size_t(level)] = play->winStars;
        rewards += play->winResult.reward;
        EXPECT_GT(play->winScore, 0);
        EXPECT_TRUE(play->winResult.unlocked);
        stepSeconds(3.0f);  // the panel has landed and the stars have filled
        tap(play->nextButton);
        map = waitFor<PageMap>();
        ASSERT_NE(map, nullptr) << "Next on the win screen led nowhere";
    }
    // Next after the third level opens the dialog of the fourth.
    PageReady* fourth = waitForDialog();
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(fourth->level, 3);
    const int masonry = PageData::getInstance()->masonry;
    EXPECT_GE(masonry, 36 + rewards) << "a fresh player's 36 and the three rewards";
    quit();

    // The program started again on the same save folder, then what it left read back.
    ASSERT_EQ(startAgain(dir), 0);
    PageData* d = PageData::getInstance();
    EXPECT_EQ(d->unlockedLevel, 3);
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE(level + 1);
        EXPECT_EQ(d->bestScore[level], score[size_t(level)]);
        EXPECT_EQ(d->bestStars[level], stars[size_t(level)]);
    }
    EXPECT_EQ(d->bestScore[3], 0);
    // What the first run left, and a new start's bonus twice: the program's and this reading's.
    EXPECT_EQ(d->masonry, masonry + 2 * 5);
    EXPECT_EQ(d->lives, 6);
}

// Three cells of `part` a finger can draw in a row; empty when there are none.
std::vector<__vesk__::hPos> threeOf(const nodemove& play, const std::vector<__vesk__::hPos>& part)
{
    for (const auto& a : part)
        for (const auto& b : part) {
            if (b == a || !play.dwon->getNear(a, b)) continue;
            for (const auto& c : part)
                if (c != a && c != b && play.dwon->getNear(b, c)) return {a, b, c};
        }
    return {};
}

// Draws chains of three in the colour no goal asks for (level 2 wants red and green) until the
// moves run out: a sure loss.
void playToLose(nodeflow* play, const std::function<void()>& step)
{
    eng::EventDispatcher* touches = eng::Director::getInstance()->getEventDispatcher();
    for (int frame = 0; frame < 60 * 120 && !flowdrive::offerOpen() && !play->isOver; ++frame) {
        if (!nodemove_drive::settled(*play) || !play->isReady()) {
            step();
            continue;
        }
        // Three cells of one possible chain, each a chain neighbour of the one before.
        const nodegame board = nodemove_rules::liveBoard(play->game);
        std::vector<__vesk__::hPos> chain;
        for (const auto& part : play->findChains()) {
            if (part.size() < 3) continue;
            std::vector<__vesk__::hPos> path = threeOf(*play, part);
            if (path.empty()) continue;
            const bool unwanted = board.cell(path.front()).saga.kind == 3;  // yellow
            if (chain.empty() || unwanted) chain = path;
            if (unwanted) break;
        }
        if (chain.empty()) {
            step();
            continue;
        }
        auto at = [play](const __vesk__::hPos& p) { return play->boardNode->convertToWorldSpace(__vesk__::ptp(p)); };
        touches->handleTouchBegan(0, at(chain.front()));
        step();
        for (size_t i = 1; i < chain.size(); ++i) {
            touches->handleTouchMoved(0, at(chain[i]));
            step();
        }
        touches->handleTouchEnded(0, at(chain.back()));
        step();
    }
}

TEST_F(GameLoop, ALostLevelTakesALifeWhoseCountdownTheMapShows)
{
    // A player who has won level 1 before.
    PageData* d = PageData::getInstance();
    d->unlockedLevel = 1;
    d->bestScore[0] = 1000;
    d->bestStars[0] = 1;
    d->saveNow();
    forgetSave();

    launch();
    PageMain* title = waitFor<PageMain>();
    ASSERT_NE(title, nullptr);
    stepSeconds(1.5f);
    tap(title->getPlayButton());
    PageMap* map = waitFor<PageMap>();
    ASSERT_NE(map, nullptr);
    stepSeconds(2.0f);
    tap(map->getButton(1));
    PageReady* dialog = waitForDialog();
    ASSERT_NE(dialog, nullptr);
    tap(dialog->playButton);
    nodeflow* play = waitForPlay();
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(until([&] { return play->isReady(); }, 20.0f));
    playToLose(play, [this] { step(); });
    ASSERT_TRUE(flowdrive::offerOpen()) << "the moves did not run out";
    EXPECT_EQ(PageData::getInstance()->lives, 6) << "the offer takes nothing yet";
    // Five more moves for exactly the masonry there is: bought, and play goes on.
    PageData::getInstance()->masonry = flowrules::movesPrice(1, 0);
    stepSeconds(0.5f);
    tap(play->offerBuyButton);
    ASSERT_TRUE(until([&] { return !play->offerLayer && !play->isPause && play->moves == 5; }, 5.0f))
        << "moves " << play->moves;
    EXPECT_EQ(PageData::getInstance()->masonry, 0);
    EXPECT_EQ(play->addMoves, 5);
    // Out of moves again: the dearer offer cannot be paid, and pressing buy changes nothing.
    playToLose(play, [this] { step(); });
    ASSERT_TRUE(flowdrive::offerOpen()) << "the five moves did not run out";
    stepSeconds(0.5f);
    tap(play->offerBuyButton);
    stepSeconds(1.0f);
    EXPECT_TRUE(flowdrive::offerOpen());
    EXPECT_EQ(play->moves, 0);
    EXPECT_EQ(play->addMoves, 5);
    EXPECT_EQ(PageData::getInstance()->masonry, 0);
    EXPECT_EQ(PageData::getInstance()->lives, 6);
    tap(play->offerGiveUpButton);
    ASSERT_TRUE(until([&] { return play->lost && play->overLayer && play->closeButton; }, 10.0f));
    EXPECT_EQ(PageData::getInstance()->lives, 5);
    stepSeconds(2.0f);
    clock += 1;  // a second has passed on the wall clock
    tap(play->closeButton);
    map = waitFor<PageMap>();
    ASSERT_NE(map, nullptr) << "the fail screen's close led nowhere";
    stepSeconds(2.0f);
    LifeGold* hud = LifeGold::peekInstance();
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->timeLabel, nullptr);
    EXPECT_TRUE(hud->timeLabel->isVisible());
    EXPECT_EQ(hud->timeLabel->getString(), "19:59");
    EXPECT_EQ(hud->livesLabel->getString(), "5");
    quit();

    // The program started again: the life is still gone and its interval still runs from the loss.
    const int64_t lostAt = PageData::getInstance()->lifeTime;
    EXPECT_EQ(lostAt, clock - 1);
    ASSERT_EQ(startAgain(dir), 0);
    EXPECT_EQ(PageData::getInstance()->masonry, 2 * 5) << "nothing left after the purchase, and two starts' bonus";
    EXPECT_EQ(PageData::getInstance()->lives, 5);
    EXPECT_EQ(PageData::getInstance()->lifeTime, lostAt);
    clock += 200;
    EXPECT_EQ(LifeGold::upLiveByTime(), 1200 - 201);
    EXPECT_EQ(LifeGold::timeText(1200 - 201), "16:39");
    clock += 1000;
    EXPECT_EQ(LifeGold::upLiveByTime(), 0);
    EXPECT_EQ(PageData::getInstance()->lives, 6);
}

} // namespace
