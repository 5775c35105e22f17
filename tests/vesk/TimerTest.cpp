// The frame timer: it runs before every other update, its function lists under changes made during
// their own round, the draw-time functions and the host layer, the fair coin's eight-case cycle, and
// what happens when the timer goes away.
#include "VeskFixture.h"

#include "board/nodecont.h"
#include "engine/core/Layer.h"
#include "engine/core/Scheduler.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using __vesk__::hTimer;
using vesktest::VeskTest;

// Records the timer's frame whenever its own update runs.
class FrameProbe : public eng::Node {
public:
    static FrameProbe* create() {
        auto* p = new FrameProbe();
        p->autorelease();
        return p;
    }
    // Uses peekInstance, which does not create a timer, so the probe cannot bring one to life by
    // looking. 0 then stands for "no timer", since a live timer's frames start at 1.
    void update(float) override { seen.push_back(hTimer::peekInstance() ? hTimer::peekInstance()->frame : 0); }
    std::vector<uint32_t> seen;
};

// Appends its name to a shared log whenever it is drawn.
class DrawProbe : public eng::Node {
public:
    // The log is borrowed, not owned, and must outlive the probe. The probe is autoreleased, so it
    // has to be added to a parent to stay alive.
    static DrawProbe* create(std::vector<std::string>* log, std::string name) {
        auto* p = new DrawProbe();
        p->m_log = log;
        p->m_name = std::move(name);
        p->autorelease();
        return p;
    }
    void draw(eng::Renderer&, const eng::AffineTransform&, uint32_t) override { m_log->push_back(m_name); }

private:
    std::vector<std::string>* m_log = nullptr;
    std::string m_name;
};

// Sets a flag when it is deleted.
class DeathFlag : public eng::Ref {
public:
    // The flag belongs to the caller and must outlive this object, whose destructor writes to it.
    explicit DeathFlag(bool* dead) : m_dead(dead) {}
    ~DeathFlag() override { *m_dead = true; }

private:
    bool* m_dead;
};

using TimerClock = VeskTest;

TEST_F(TimerClock, RunsBeforeUpdatesScheduledEarlierAtAnyOtherPriority) {
    // Both probes exist before the timer, so only the priority can put the timer first.
    FrameProbe* early = FrameProbe::create();
    scene->addChild(early);
    // One above the lowest priority open to ordinary nodes, so this probe competes with the timer
    // for the earliest place among the updates.
    early->scheduleUpdateWithPriority(eng::Scheduler::PRIORITY_NON_SYSTEM_MIN + 1);
    FrameProbe* plain = FrameProbe::create();
    scene->addChild(plain);
    plain->scheduleUpdate();
    std::vector<uint32_t> keyed;
    scene->schedule([&keyed](float) { keyed.push_back(hTimer::peekInstance() ? hTimer::peekInstance()->frame : 0); },
                    "probe");
    step();  // the probes' first tick, before the timer exists

    hTimer* t = timer();
    EXPECT_EQ(t->frame, 1u) << "creation runs update(0) once";
    EXPECT_EQ(t->time, 0.0f);
    EXPECT_EQ(driver->director().getNotificationNode(), t);
    EXPECT_TRUE(driver->director().getScheduler()->isUpdateScheduled(t));

    // Drops the zeros recorded in the step before the timer existed.
    early->seen.clear();
    plain->seen.clear();
    keyed.clear();
    step(3);
    // The timer stood at frame 1. A probe that ran ahead of it would still read the old number and
    // record 1, 2, 3.
    EXPECT_EQ(early->seen, (std::vector<uint32_t>{2, 3, 4}));
    EXPECT_EQ(plain->seen, (std::vector<uint32_t>{2, 3, 4}));
    EXPECT_EQ(keyed, (std::vector<uint32_t>{2, 3, 4}));
}

TEST_F(TimerClock, CountsFramesAndSumsFrameTimes) {
    hTimer* t = timer();
    stepDt(0.25f, 3);
    stepDt(0.125f);
    EXPECT_EQ(t->frame, 5u);
    EXPECT_EQ(t->dt, 0.125f);
    EXPECT_EQ(t->time, 0.875f);
}

using TimerFuncs = VeskTest;

TEST_F(TimerFuncs, TargetsInAddressOrderFunctionsInRegistrationOrder) {
    // Elements of one array have addresses in a known order, which two separate variables would
    // not. Registering them out of that order shows that the timer sorts its targets.
    int targets[2] = {};
    std::vector<std::string> log;
    hTimer* t = timer();
    t->auto_func(&targets[1], [&log] { log.push_back("b1"); }, 0);
    t->auto_func(&targets[0], [&log] { log.push_back("a1"); }, 0);
    t->auto_func(&targets[1], [&log] { log.push_back("b2"); }, 7);
    t->auto_func(&targets[0], [&log] { log.push_back("a2"); }, 3);
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "a2", "b1", "b2"}));
}

TEST_F(TimerFuncs, RegistrationDuringTheRoundRunsFromTheNextFrame) {
    int target = 0;
    int fCalls = 0, gCalls = 0;
    hTimer* t = timer();
    t->auto_func(&target, [&] {
        // True in the first call alone, so the second function is registered once.
        if (fCalls++ == 0) {
            t->auto_func(&target, [&gCalls] { ++gCalls; }, 2);
            EXPECT_FALSE(t->auto_func_isRuningByTag(&target, 2)) << "not registered until the round ends";
        }
    }, 1);
    step();
    EXPECT_EQ(fCalls, 1);
    EXPECT_EQ(gCalls, 0);
    EXPECT_TRUE(t->auto_func_isRuningByTag(&target, 2));
    // The new function runs once in each of these two frames; had it also run in the round that
    // registered it, the count would be 3.
    step(2);
    EXPECT_EQ(gCalls, 2);
}

TEST_F(TimerFuncs, FreeInsideOwnFunctionTakesEffectAfterTheRound) {
    int self = 0, other = 0;
    std::vector<std::string> log;
    hTimer* t = timer();
    t->auto_func(&self, [&] {
        log.push_back("self1");
        // Freed at once, this would destroy the function that is still running and change the list
        // being walked. The request therefore waits until the round is over.
        t->free_func(&self);
    }, 1);
    t->auto_func(&self, [&log] { log.push_back("self2"); }, 2);
    t->auto_func(&other, [&log] { log.push_back("other"); }, 1);
    step();
    // Which of self and other has the lower address is not known, so the test checks the number of
    // lines and looks for "self2" instead of comparing the whole order.
    EXPECT_EQ(log.size(), 3u);
    EXPECT_NE(std::find(log.begin(), log.end(), "self2"), log.end()) << "self2 still runs in this round";
    EXPECT_FALSE(t->auto_func_isRuningByTag(&self, 1));
    EXPECT_FALSE(t->auto_func_isRuningByTag(&self, 2));
    log.clear();
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"other"}));
}

TEST_F(TimerFuncs, FreeByTagKeepsTheOtherTags) {
    int target = 0;
    int calls[3] = {};
    hTimer* t = timer();
    // The tags are 10, 11 and 12, so 11 lies in the middle of the list and 13 is not in it.
    for (int tag = 0; tag < 3; ++tag) t->auto_func(&target, [&calls, tag] { ++calls[tag]; }, tag + 10);
    // The asked tag sits behind a function with another tag.
    EXPECT_TRUE(t->auto_func_isRuningByTag(&target, 11));
    EXPECT_FALSE(t->auto_func_isRuningByTag(&target, 13));
    EXPECT_FALSE(t->auto_func_isRuningByTag(&calls, 11)) << "tags belong to their target";
    t->free_func(&target, 11);
    step();
    EXPECT_EQ(calls[0], 1);
    EXPECT_EQ(calls[1], 0);
    EXPECT_EQ(calls[2], 1);
    // Outside a round the change applies immediately, so the list can be checked without another
    // step.
    t->free_func(&target);
    EXPECT_TRUE(t->funcs.empty()) << "an emptied target leaves no list behind";
}

TEST_F(TimerFuncs, MemberFunctionsAndFunctionsOfTheFrameTime) {
    struct Clocked {
        float got = -1;
        int ticks = 0;
        void onFrame(float dt) { got = dt; }
        void tick() { ++ticks; }
    } c;
    float lambdaDt = -1;
    hTimer* t = timer();
    // The object serves both as the target, under which the entry is filed, and as the one whose
    // method is called. Methods and lambdas may take the frame time or leave it out.
    t->auto_func(&c, &Clocked::onFrame, 0);
    t->auto_func(&c, &Clocked::tick, 1);
    t->auto_func(&c, [&lambdaDt](float dt) { lambdaDt = dt; }, 2);
    stepDt(0.5f);
    EXPECT_EQ(c.got, 0.5f);
    EXPECT_EQ(c.ticks, 1);
    EXPECT_EQ(lambdaDt, 0.5f);
}

TEST_F(TimerFuncs, OverlayIsDrawnFirstThenTheDrawTimeFunctions) {
    std::vector<std::string> log;
    hTimer* t = timer();
    // The test holds its own reference, so it can still ask the host whether it is running after
    // the timer has replaced it.
    eng::RefPtr<eng::Layer> host(eng::Layer::create());
    host->addChild(DrawProbe::create(&log, "overlay"));
    t->setOverlay(host.get());
    EXPECT_TRUE(host->isRunning()) << "the host is started by hand: it belongs to no scene";
    int target = 0;
    bool added = false;
    // Functions given to auto_ends run at draw time, after the overlay. One added from inside
    // another joins at the next draw, so "end2" is missing from the first frame's log.
    t->auto_ends(&target, [&] {
        log.push_back("end1");
        if (!added) {
            added = true;
            t->auto_ends(&target, [&log] { log.push_back("end2"); }, 2);
        }
    }, 1);
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"overlay", "end1"}));
    log.clear();
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"overlay", "end1", "end2"}));

    eng::Layer* next = eng::Layer::create();
    t->setOverlay(next);
    EXPECT_FALSE(host->isRunning()) << "the previous host leaves the stage";
    t->free_ends(&target, 1);
    log.clear();
    step();
    // The new host has no children to draw and "end1" has been freed by its tag, so one line
    // remains.
    EXPECT_EQ(log, (std::vector<std::string>{"end2"}));
}

// The eight cases of getRbool, each with the number of draws it takes.
struct RboolCase {
    // This number is checked as strictly as the result: a draw too many or too few would shift
    // every later value of the shared generator.
    int draws;
    std::function<bool(float r, float r2)> test;
};
// The index is the call number modulo 8, so the order of the entries matters. The limits are
// double literals and r is widened to double for the comparison; float literals could decide
// differently for values right at a limit.
const RboolCase kRboolCases[8] = {
    {1, [](float r, float) { return r < 0.5; }},
    {1, [](float r, float) { return r < 0.25 || r > 0.75; }},
    {2, [](float r, float r2) { return r < r2; }},
    {1, [](float r, float) { return r > 0.15 && r < 0.65; }},
    {1, [](float r, float) { return r > 0.5; }},
    {1, [](float r, float) { return r > 0.25 && r > 0.75; }},
    {1, [](float r, float) { return r < 0.35 || r > 0.85; }},
    {2, [](float r, float r2) { return r > r2; }},
};

using TimerRbool = VeskTest;

TEST_F(TimerRbool, CyclesThroughEightCasesDrawingOnlyWhatEachNeeds) {
    for (uint32_t seed : {1u, 99u, 4242u, 0xdeadbeefu}) {
        // Fresh timer per seed: its first call is case 1, its eighth case 0.
        driver.reset();
        driver = std::make_unique<eng::HeadlessDriver>();
        const hTimer* t = timer();
        __vesk__::h_srand(seed);
        std::vector<float> draws;
        // Records what the generator will give, then seeds it again so that getRbool meets the
        // same values. The 24 calls use 30 draws and the check after them one more, so 40 are
        // enough.
        for (int i = 0; i < 40; ++i) draws.push_back(__vesk__::h_rand_0_1());
        __vesk__::h_srand(seed);
        size_t used = 0;
        int trues = 0;
        for (int call = 1; call <= 24; ++call) {
            const RboolCase& c = kRboolCases[call % 8];
            // The second value is looked up for two-draw cases alone; used then moves on by as
            // many draws as the case took.
            const bool want = c.test(draws[used], c.draws == 2 ? draws[used + 1] : 0.0f);
            used += c.draws;
            const bool got = t->getRbool();
            ASSERT_EQ(got, want) << "seed " << seed << ", call " << call;
            trues += got;
        }
        EXPECT_EQ(used, 30u) << "three cycles of 1+1+2+1+1+1+1+2 draws";
        EXPECT_EQ(__vesk__::h_rand_0_1(), draws[used]) << "no draw more or less than the cases need";
        // The counter holds the total number of calls, not a number reduced to 0 to 7, and it
        // advances even through a pointer to a const timer.
        EXPECT_EQ(t->rboolCount, 24u);
        EXPECT_GT(trues, 0);
        EXPECT_LT(trues, 24);
    }
}

using TimerLife = VeskTest;

TEST_F(TimerLife, EndReleasesKeptObjectsRunsExitFunctionsAndForgetsTheTimer) {
    hTimer* t = timer();
    bool keptDead = false;
    auto* kept = new DeathFlag(&keptDead);
    t->_onexit_release(kept);
    // Gives up the reference that came with new. The object stays alive, so _onexit_release must
    // have taken one of its own, and the timer is now the sole owner.
    kept->release();
    std::vector<int> order;
    t->exitFuncs.push_back({nullptr, 0, [&order] { order.push_back(1); }});
    t->exitFuncs.push_back({nullptr, 0, [&order] { order.push_back(2); }});
    eng::RefPtr<eng::Layer> host(eng::Layer::create());
    t->setOverlay(host.get());
    step(3);
    EXPECT_FALSE(keptDead) << "kept until the timer goes";
    EXPECT_TRUE(order.empty());

    driver.reset();  // the director lets go of its notification node
    EXPECT_TRUE(keptDead);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_FALSE(host->isRunning());
    EXPECT_EQ(host->getReferenceCount(), 1u) << "the timer let go of its host";
    // Asks with peekInstance because getInstance would create a new timer and hide the answer.
    EXPECT_EQ(hTimer::peekInstance(), nullptr);

    driver = std::make_unique<eng::HeadlessDriver>();
    EXPECT_EQ(timer()->frame, 1u) << "a new timer starts over";
}

TEST_F(TimerLife, LevelCountersAreReleasedWithTheTimer) {
    // Drops counters left by an earlier test, so that the set used below is created while this
    // test's timer exists.
    nodecont::release();
    timer();
    // Any value other than 0 would do; it marks this set of counters, so a fresh one can be told
    // from it.
    nodecont::getInstance()->score = 77;
    driver.reset();
    driver = std::make_unique<eng::HeadlessDriver>();
    EXPECT_EQ(nodecont::getInstance()->score, 0) << "the exit list released the old counters";
    driver.reset();
}

// The node asked about is not counted itself: a has b and its two children, which makes 3, and the
// scene has a on top of those, which makes 4.
TEST_F(TimerLife, DescendantCount) {
    eng::Node* a = eng::Node::create();
    eng::Node* b = eng::Node::create();
    a->addChild(b);
    b->addChild(eng::Node::create());
    b->addChild(eng::Node::create());
    scene->addChild(a);
    EXPECT_EQ(hTimer::_AllChildrenCount(a), 3u);
    EXPECT_EQ(hTimer::_AllChildrenCount(scene), 4u);
    EXPECT_EQ(hTimer::_AllChildrenCount(nullptr), 0u);
}

} // namespace
