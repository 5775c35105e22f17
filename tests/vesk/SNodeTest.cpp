// The sound and node helper: the 0.075 s repeat guard, background music, the press guard's frames
// and input-lock time, functions bound to nodes under changes during their walk, the two-frame
// one-shot functions and node removal, and the free helpers.
#include "VeskFixture.h"

#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/Sprite.h"
#include "vesk/hNodeHelpers.h"

#include <string>
#include <vector>

namespace {

using __vesk__::hSNode;
using vesktest::VeskTest;

// The line one menu click leaves in the log once withoutIds has cut its id. Both playMenuEffect()
// and an audible lock() produce it.
const std::string kClick = "effect music/menu.wav loop=0 pitch=1 pan=0 gain=1";

// The log lines without their " -> id" ends.
std::vector<std::string> withoutIds(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    // Lines without an id, such as "stop 3", pass unchanged: find() then gives npos, and substr(0,
    // npos) copies the whole string.
    for (const auto& l : lines) out.push_back(l.substr(0, l.find(" -> ")));
    return out;
}

using SoundGuard = VeskTest;

TEST_F(SoundGuard, AnEffectStartsAtMostOncePer75Milliseconds) {
    stepToFrame(5);
    unsigned first = hSNode::_playmusic("ice.mp3");
    // A repeat refused by the guard answers with the id of the earlier start, not 0, so a caller
    // cannot tell the two apart by testing for 0.
    unsigned again = hSNode::_playmusic("ice.mp3");
    ASSERT_NE(first, 0u);
    EXPECT_EQ(again, first);
    EXPECT_EQ(withoutIds(audio->take()), (std::vector<std::string>{"effect music/ice.mp3 loop=0 pitch=1 pan=0 gain=1"}));

    // Another effect has its own guard.
    unsigned move = hSNode::_playmusic(std::string("move.wav"));
    EXPECT_NE(move, first);
    EXPECT_EQ(audio->take().size(), 1u);

    step(4);  // 0.067 s
    // A refused request must not start the guard anew. If this one did, the next request, one
    // frame or about 0.017 s later, would be refused as well.
    EXPECT_EQ(hSNode::_playmusic("ice.mp3"), first);
    EXPECT_TRUE(audio->take().empty());
    step();  // 0.083 s
    unsigned later = hSNode::_playmusic("ice.mp3");
    EXPECT_NE(later, first);
    EXPECT_EQ(audio->take().size(), 1u);
    // The id is kept under the name as the caller gave it, without the "music/" folder, and a
    // newer start replaces it.
    EXPECT_EQ(hSNode::getInstance()->effectIds.at("ice.mp3"), later);
}

// Sound has two independent switches: the helper's own, set by setMusicOn, and the player's,
// answered by soundSwitch. The test turns off one at a time, so that each is shown to be enough.
TEST_F(SoundGuard, SilentWhenEitherSwitchIsOff) {
    hSNode::setMusicOn(false);
    EXPECT_EQ(hSNode::_playmusic("ice.mp3"), 0u);
    EXPECT_EQ(hSNode::_playmusic(static_cast<const char*>(nullptr)), 0u);
    hSNode::playMenuEffect();
    EXPECT_TRUE(audio->take().empty());
    EXPECT_EQ(hSNode::getInstance()->lastPlayed.count("ice.mp3"), 0u) << "a refused start does not arm the guard";

    hSNode::setMusicOn(true);
    soundSwitch = false;  // the player's effects switch
    EXPECT_EQ(hSNode::_playmusic("ice.mp3"), 0u);
    EXPECT_TRUE(audio->take().empty());

    soundSwitch = true;
    // Ten frames are about 0.167 s, longer than the guard, so the start below would succeed even
    // if a refused one had armed it. That is why lastPlayed is looked at directly above.
    step(10);
    EXPECT_NE(hSNode::_playmusic("ice.mp3"), 0u);
    hSNode::playMenuEffect();
    EXPECT_EQ(withoutIds(audio->take()),
              (std::vector<std::string>{"effect music/ice.mp3 loop=0 pitch=1 pan=0 gain=1", kClick}));
}

// Stopping by name looks up the id of the last start and returns it, or 0 if there is none.
// Stopping by id passes the number on to the backend as it is, even 7, which this test took from
// no start.
TEST_F(SoundGuard, StopByNameStopsTheLastStart) {
    EXPECT_EQ(hSNode::_stopmusic("ice.mp3"), 0u) << "never started";
    unsigned id = hSNode::_playmusic("ice.mp3");
    audio->take();
    EXPECT_EQ(hSNode::_stopmusic("ice.mp3"), id);
    hSNode::_stopmusic(7u);
    EXPECT_EQ(audio->take(), (std::vector<std::string>{"stop " + std::to_string(id), "stop 7"}));
}

using BackMusic = VeskTest;

TEST_F(BackMusic, TheTrackAlreadyPlayingResumesInsteadOfRestarting) {
    // PlayBack takes the path with its folder, unlike _playmusic, which puts "music/" in front of
    // the name.
    hSNode::PlayBack("music/bg.mp3");
    EXPECT_EQ(audio->take(), (std::vector<std::string>{"music music/bg.mp3 loop=1"}));
    // The pause goes straight to the engine, past the helper, and the next PlayBack of the same
    // track must still choose to resume. The take() after it drops the "pause" line from the log.
    eng::AudioEngine::getInstance()->pauseBackgroundMusic();
    audio->take();
    hSNode::PlayBack("music/bg.mp3");
    EXPECT_EQ(audio->take(), (std::vector<std::string>{"resume"}));

    hSNode::StopBack();
    EXPECT_EQ(audio->take(), (std::vector<std::string>{"musicStop release=0"})) << "its data stays loaded";
    hSNode::StopBack();
    EXPECT_TRUE(audio->take().empty()) << "nothing to stop";
    hSNode::PlayBack("music/bg.mp3");
    EXPECT_EQ(audio->take(), (std::vector<std::string>{"music music/bg.mp3 loop=1"})) << "stopped: starts again";
    // Changing tracks while one plays logs a single "music" line, with no separate stop before it.
    hSNode::PlayBack("music/bg2.mp3");
    EXPECT_EQ(audio->take(), (std::vector<std::string>{"music music/bg2.mp3 loop=1"}));
}

TEST_F(BackMusic, NothingWhenSoundIsOffOrTheNameIsEmpty) {
    hSNode::setMusicOn(false);
    hSNode::PlayBack("music/bg.mp3");
    hSNode::setMusicOn(true);
    hSNode::PlayBack("");
    EXPECT_TRUE(audio->take().empty());
    // The helper's switch is on again by now, so this refusal comes from the player's music switch
    // alone.
    musicSwitch = false;
    hSNode::PlayBack("music/bg.mp3");
    EXPECT_TRUE(audio->take().empty());
    EXPECT_FALSE(eng::AudioEngine::getInstance()->isBackgroundMusicPlaying());
}

using PressGuard = VeskTest;

TEST_F(PressGuard, ClicksEveryTimeButRefusesTheFiveFramesAfterAnAcceptedPress) {
    stepToFrame(20);
    ASSERT_TRUE(hSNode::lock(true));
    EXPECT_EQ(withoutIds(audio->take()), std::vector<std::string>{kClick});
    // With the press accepted in frame 20, those in frames 21 to 25 are refused and the one in
    // frame 26 is accepted. Refused presses do not extend the wait; otherwise pressing in every
    // frame would keep the guard shut for good.
    for (int k = 1; k <= 6; ++k) {
        step();
        const bool accepted = hSNode::lock(true);
        EXPECT_EQ(accepted, k == 6) << k << " frames after the accepted press";
        // These clicks are one frame apart, about 0.017 s, so the click of lock() is not held back
        // by the 0.075 s repeat guard.
        EXPECT_EQ(withoutIds(audio->take()), std::vector<std::string>{kClick}) << "the click plays regardless";
    }
    // The press accepted at +6 starts its own five frames.
    EXPECT_FALSE(hSNode::lock(true));
}

TEST_F(PressGuard, WithoutSoundTheFrameRuleStillHolds) {
    stepToFrame(20);
    hSNode::setMusicOn(false);
    EXPECT_TRUE(hSNode::lock(true));
    step(5);
    EXPECT_FALSE(hSNode::lock(true));
    // Sound is back on before the last press, so the empty log at the end shows that lock(false)
    // itself makes no click.
    hSNode::setMusicOn(true);
    step();
    EXPECT_TRUE(hSNode::lock(false)) << "the quiet form";
    EXPECT_TRUE(audio->take().empty());
}

TEST_F(PressGuard, InputLockTimeRefusesSilentlyUntilItRunsOut) {
    stepToFrame(20);
    hSNode* h = hSNode::getInstance();
    hSNode::raiseLockTime(0.5f);
    hSNode::raiseLockTime(0.3f);  // smaller than what remains: no change
    EXPECT_EQ(h->lockTime, 0.5f);
    // Each pass presses first and steps afterwards, so the presses meet 0.5, 0.375, 0.25 and 0.125
    // s of remaining time. These values are exact in binary, which lets the test compare floats
    // with ==.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(hSNode::lock(true)) << "at " << 0.125 * i << " s";
        stepDt(0.125f);
    }
    EXPECT_TRUE(audio->take().empty()) << "no click while locked";
    EXPECT_EQ(h->lockTime, 0.0f);
    // A remaining time of exactly 0 already lets a press through. The last refused press was one
    // frame ago, so presses refused by the lock time do not start the five-frame wait either.
    EXPECT_TRUE(hSNode::lock(true)) << "0.5 s of frame time later";
    EXPECT_EQ(audio->take().size(), 1u);

    // The time keeps falling below 0, and a raise lifts it from wherever it is.
    stepDt(0.125f, 2);
    EXPECT_EQ(h->lockTime, -0.25f);
    // The raise sets the value and does not add to it: adding 0.125 to -0.25 would give -0.125 and
    // leave the input open.
    hSNode::raiseLockTime(0.125f);
    EXPECT_EQ(h->lockTime, 0.125f);
}

using BoundFuncs = VeskTest;

TEST_F(BoundFuncs, RunWhileTheNodeRunsAndEndWhenItHasNoParent) {
    eng::RefPtr<eng::Node> holder(eng::Node::create());  // not on stage yet
    eng::RefPtr<eng::Node> n(eng::Node::create());
    holder->addChild(n.get());
    int calls = 0;
    eng::Node* seen = nullptr;
    hSNode::auto_func(n.get(), [&](eng::Node* x) {
        ++calls;
        seen = x;
    }, 4);
    // The node has a parent, but that parent is not on stage, so its entry waits. Losing the
    // parent, as happens further down, is what ends an entry.
    step(2);
    EXPECT_EQ(calls, 0) << "off stage: kept, not called";
    EXPECT_TRUE(hSNode::auto_func_isRuningByTag(n.get(), 4));
    scene->addChild(holder.get());
    step(3);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(seen, n.get());

    // The walk of the next frame finds the node without a parent and drops the entry before
    // calling it, so the count stays at 3.
    n->removeFromParent();
    step();
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(hSNode::auto_func_isRuningByTag(n.get(), 4));
    EXPECT_EQ(n->getReferenceCount(), 1u) << "the entry let go of its node";
}

// Both entries are accepted at registration and sorted out by the walk: the one with a null node
// is called once with nullptr and then dropped, the one with an empty function is dropped
// uncalled.
TEST_F(BoundFuncs, NullNodesRunOnceEmptyCallablesAreDropped) {
    int calls = 0;
    hSNode::auto_func(static_cast<eng::Node*>(nullptr), [&calls](eng::Node* x) {
        EXPECT_EQ(x, nullptr);
        ++calls;
    }, 1);
    hSNode::auto_func(scene, std::function<void(eng::Node*)>(), 2);
    EXPECT_EQ(hSNode::getInstance()->funcs.size(), 2u);
    step(3);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(hSNode::getInstance()->funcs.empty());
}

TEST_F(BoundFuncs, OrderedByNodeThenTag) {
    eng::Node* a = eng::Node::create();
    eng::Node* b = eng::Node::create();
    scene->addChild(a);
    scene->addChild(b);
    // Which of the two nodes gets the lower address is up to the allocator, so the names are
    // swapped to make a the lower one before the order is tested.
    if (b < a) std::swap(a, b);
    std::vector<std::string> log;
    hSNode::auto_func(b, [&log] { log.push_back("b5"); }, 5);
    hSNode::auto_func(a, [&log] { log.push_back("a9"); }, 9);
    hSNode::auto_func(a, [&log] { log.push_back("a1"); }, 1);
    // A second function under the same node and tag does not replace the first: both stay and run
    // in the order they were registered.
    hSNode::auto_func(a, [&log] { log.push_back("a1bis"); }, 1);
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "a1bis", "a9", "b5"}));
}

TEST_F(BoundFuncs, ChangesDuringTheWalkApplyAfterIt) {
    eng::Node* n = eng::Node::create();
    scene->addChild(n);
    std::vector<std::string> log;
    bool added = false;
    // In the first frame this function asks for "late" and for the end of "third", yet "third"
    // still runs because both requests wait for the end of the walk. In the second frame "late"
    // comes first, as its tag 0 sorts before tag 1.
    hSNode::auto_func(n, [&](eng::Node* x) {
        log.push_back("first");
        // Without this flag each frame would add one more "late" entry under the same tag.
        if (!added) {
            added = true;
            hSNode::auto_func(x, [&log](eng::Node*) { log.push_back("late"); }, 0);
            EXPECT_FALSE(hSNode::auto_func_isRuningByTag(x, 0)) << "deferred";
            hSNode::free_func(x, 9);  // removes "third" only after this walk
        }
    }, 1);
    hSNode::auto_func(n, [&log] { log.push_back("third"); }, 9);
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "third"}));
    log.clear();
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"late", "first"}));
    // Without a tag, free_func drops every entry of the node. No walk is under way here, so
    // nothing is left to run in the next frame.
    hSNode::free_func(n);
    log.clear();
    step();
    EXPECT_TRUE(log.empty());
}

TEST_F(BoundFuncs, TheTypedNodeReachesTheFunction) {
    auto* sprite = eng::Sprite::create();
    scene->addChild(sprite);
    eng::Sprite* seen = nullptr;
    hSNode::auto_func(sprite, [&seen](eng::Sprite* s) { seen = s; }, 0);
    step();
    EXPECT_EQ(seen, sprite);
}

using OnceFuncs = VeskTest;

TEST_F(OnceFuncs, RemoverNodeRequestedInFrame10RemovesDuringFrame12) {
    // This reference keeps the node alive after its removal, so that its parent and its schedule
    // can still be asked about.
    eng::RefPtr<eng::Node> n(eng::Node::create());
    scene->addChild(n.get());
    // The scheduled function does nothing; it is there to show that the removal also clears the
    // node's schedules.
    n->schedule([](float) {}, "tick");
    stepToFrame(10);
    hSNode::remover_node(n.get());
    hSNode::remover_node(nullptr);
    EXPECT_EQ(hSNode::getInstance()->onces.size(), 1u) << "nothing for a null node";
    step();
    EXPECT_EQ(n->getParent(), scene) << "frame 11";
    step();
    EXPECT_EQ(n->getParent(), nullptr) << "frame 12";
    EXPECT_FALSE(n->isScheduled("tick")) << "removed with clean-up";
    EXPECT_TRUE(hSNode::getInstance()->onces.empty());
}

TEST_F(OnceFuncs, AOnceFunctionAskingForAnotherWaitsTwoMoreFrames) {
    std::vector<uint32_t> frames;
    stepToFrame(4);
    // Asked for in frame 4, the outer function runs in frame 6, and the one it asks for then runs
    // in frame 8. Stepping on to frame 10 would also reveal a function that ran twice.
    hSNode::auto_once(scene, [&](eng::Node*) {
        frames.push_back(timer()->frame);
        hSNode::auto_once(scene, [&](eng::Node*) { frames.push_back(timer()->frame); });
    });
    step(6);
    EXPECT_EQ(frames, (std::vector<uint32_t>{6, 8}));
}

TEST_F(OnceFuncs, RemoverFuncEndsASequence) {
    eng::RefPtr<eng::Node> n(eng::Node::create());
    scene->addChild(n.get());
    // 0 can mean "not called yet" because the timer's frames count from 1. The wait below also
    // gives up at frame 60, so a sequence that never gets there fails the assertion instead of
    // hanging.
    uint32_t calledIn = 0;
    n->runAction(eng::Sequence::create({eng::DelayTime::create(0.1f),
                                        eng::CallFunc::create([&] { calledIn = timer()->frame; }),
                                        hSNode::remover_func(n.get())}));
    while (calledIn == 0 && timer()->frame < 60) step();
    ASSERT_NE(calledIn, 0u);
    EXPECT_EQ(n->getParent(), scene) << "the action only asks for the removal";
    step();
    EXPECT_EQ(n->getParent(), scene);
    step();
    EXPECT_EQ(n->getParent(), nullptr) << "two frames after the action ran";
    EXPECT_EQ(timer()->frame, calledIn + 2);
}

using NodeHelpers = VeskTest;

TEST_F(NodeHelpers, PaletteById) {
    struct Case {
        int id;
        eng::Color3B want;
    };
    // The last three cases show that ids wrap round the ten colours: 13 gives the colour of 3, 20
    // that of 0, and -1 that of 9.
    const Case cases[] = {
        {0, {255, 0, 0}},   {1, {255, 100, 0}}, {2, {255, 255, 0}}, {3, {100, 255, 0}},  {4, {0, 255, 255}},
        {5, {0, 100, 255}}, {6, {0, 0, 255}},   {7, {100, 0, 255}}, {8, {255, 50, 255}}, {9, {255, 0, 100}},
        {13, {100, 255, 0}}, {20, {255, 0, 0}}, {-1, {255, 0, 100}},
    };
    for (const Case& c : cases) EXPECT_EQ(__vesk__::ccc3ById(c.id), c.want) << "id " << c.id;
}

TEST_F(NodeHelpers, PointsOffsetsAnchorsAndSpriteCopies) {
    eng::Node* n = eng::Node::create();
    n->setContentSize({80, 40});
    EXPECT_EQ(__vesk__::ccp_by_ccs(n), eng::Vec2(80, 40));
    EXPECT_EQ(__vesk__::ccp_by_ccs(n, 0.5f), eng::Vec2(40, 20));
    // With two factors each side is scaled on its own: 80 * 0.5 = 40 and 40 * -1 = -40. A single
    // factor, as above, serves both.
    EXPECT_EQ(__vesk__::ccp_by_ccs(n, 0.5f, -1.0f), eng::Vec2(40, -40));

    __vesk__::h_srand(99);
    const float r1 = __vesk__::h_rand_0_1(), r2 = __vesk__::h_rand_0_1();
    // The same seed replays the same two draws, the first for x and the second for y. Each draw r
    // becomes (2r - 1) * 10, so 0.75 would give 5 and 0.25 would give -5.
    __vesk__::h_srand(99);
    EXPECT_EQ(__vesk__::ccp_by_rand(10.0f), eng::Vec2((2 * r1 - 1) * 10.0f, (2 * r2 - 1) * 10.0f));

    // The flag is set first to show that setAp_at clears it as well as setting the anchor point.
    n->ignoreAnchorPointForPosition(true);
    __vesk__::setAp_at(n, 0.5f, 0.0f);
    EXPECT_FALSE(n->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(n->getAnchorPoint(), eng::Vec2(0.5f, 0.0f));

    eng::RefPtr<eng::Texture> tex = driver->renderer().createRenderTarget(64, 32);
    eng::Sprite* s = eng::Sprite::createWithTexture(tex.get(), eng::Rect(8, 4, 16, 12));
    ASSERT_NE(s, nullptr);
    // Any colour but white will do here: it lets the check below tell a colour left out of the
    // copy from one carried over.
    s->setColor({10, 20, 30});
    eng::Sprite* copy = __vesk__::copy_sprite(s, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, s);
    EXPECT_EQ(copy->getTexture(), tex.get());
    EXPECT_EQ(copy->getTextureRect().origin, eng::Vec2(8, 4));
    EXPECT_EQ(copy->getTextureRect().size.width, 16.0f);
    EXPECT_EQ(copy->getTextureRect().size.height, 12.0f);
    EXPECT_EQ(copy->getColor(), eng::Color3B::white()) << "flags 0 copies the picture only";
    EXPECT_EQ(__vesk__::copy_sprite(nullptr, 0), nullptr);
}

} // namespace
