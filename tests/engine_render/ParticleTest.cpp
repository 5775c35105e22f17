// Particle systems: reading the standard keys, emission over time, duration and removal when
// finished, position types, repeatable runs from a seed, and what the renderer is handed.
#include "RenderTestSupport.h"

#include "engine/core/Director.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/Layer.h"
#include "engine/core/NullRenderer.h"
#include "engine/core/ParticleSystem.h"
#include "engine/core/Plist.h"
#include "engine/core/Scene.h"

#include <cmath>
#include <vector>

using namespace eng;

namespace {

// Runs particle systems frame by frame on a headless driver and checks their settings, how many
// particles live, where they are and what reaches the renderer. Systems are made either from a
// plist fixture or in code, added to the scene, stepped, and then read through their particle
// list. Seeds, budgets and the drawing switch are shared beyond a single system, so the tests set
// them and put back what they changed. Variances are often zeroed and lives made long, so that
// expected counts and positions can be worked out by hand.
std::string fixture() { return rt::dataDir() + "demo_sparks.plist"; }

class Particles : public ::testing::Test {
protected:
    void SetUp() override {
        // Restarts the default seed sequence for each test, so results do not depend on which
        // tests ran before.
        ParticleSystem::setDefaultRandomSeed(1);
        scene = Scene::create();
        driver.runScene(scene);
    }
    // Empties the cache between tests, so a picture cached by name in one test cannot satisfy a
    // check in the next.
    void TearDown() override { TextureCache::destroyInstance(); }
    HeadlessDriver driver;
    Scene* scene = nullptr;
};

TEST_F(Particles, ReadsTheStandardKeys) {
    ParticleSystem* p = ParticleSystem::create(fixture());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->getTotalParticles(), 120);
    EXPECT_FLOAT_EQ(p->getDuration(), -1.0f);
    EXPECT_FLOAT_EQ(p->getEmissionRate(), 60.0f);
    EXPECT_FLOAT_EQ(p->getLife(), 1.6f);
    EXPECT_FLOAT_EQ(p->getLifeVar(), 0.4f);
    EXPECT_EQ(p->getEmitterMode(), ParticleSystem::Mode::GRAVITY);
    EXPECT_EQ(p->getGravity(), Vec2(0, -120));
    EXPECT_FLOAT_EQ(p->getSpeed(), 160.0f);
    EXPECT_EQ(p->getPosVar(), Vec2(20, 4));
    EXPECT_FLOAT_EQ(p->getStartSize(), 28.0f);
    EXPECT_FLOAT_EQ(p->getEndSize(), 6.0f);
    EXPECT_EQ(p->getStartColor(), Color4F(1, 0.8f, 0.3f, 1));
    EXPECT_EQ(p->getEndColor(), Color4F(1, 0.2f, 0.1f, 0));
    EXPECT_TRUE(p->isBlendAdditive()) << "770, 1 is additive";
    // The embedded picture (base64 of a gzip-compressed PNG) became the texture, cached by name.
    ASSERT_TRUE(p->getTexture());
    EXPECT_EQ(p->getTexture()->getPixelsWide(), 32);
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey("demo_spark.png"), p->getTexture());
    EXPECT_EQ(p->getPlistFile(), fixture());
}

TEST_F(Particles, RadiusModeTakesMaxRadiusAtBirthAndMinRadiusAtDeath) {
    // Starts from the fixture's dictionary and overrides single keys, so the remaining settings
    // are those of a complete file.
    ValueMap d = Plist::readFile(fixture());
    d["emitterType"] = 1;
    d["maxRadius"] = 100.0;
    d["minRadius"] = 10.0;
    d["rotatePerSecond"] = 90.0;
    // Without variance in angle, life and position, the particle's path can be calculated.
    d["angleVariance"] = 0.0;
    d["particleLifespanVariance"] = 0.0;
    d["sourcePositionVariancex"] = 0.0;
    d["sourcePositionVariancey"] = 0.0;
    d["maxParticles"] = 1;
    // At 1000 per second even the first frame asks for more than one particle, and the pool of one
    // then holds exactly the particle under test.
    d["emissionRate"] = 1000.0;
    ParticleSystem* p = ParticleSystem::createWithTotalParticles(1);
    ASSERT_TRUE(p->initWithDictionary(d));
    EXPECT_FLOAT_EQ(p->getStartRadius(), 100.0f);
    EXPECT_FLOAT_EQ(p->getEndRadius(), 10.0f);
    scene->addChild(p);
    driver.step(1);
    ASSERT_EQ(p->getParticleCount(), 1);
    const auto& q = p->getParticles()[0];
    // Born at angle 90° on the 100-unit circle, then turning counter-clockwise and closing in.
    EXPECT_NEAR(q.pos.length(), 100.0f, 3.0f);
    driver.stepSeconds(0.8f);
    const auto& q2 = p->getParticles()[0];
    // Half of the 1.6 s life has passed, so half of the 90 units between the radii is gone: about
    // 55 remain. The angle has grown by 0.8 × 90 = 72 degrees to about 162, which makes x
    // negative.
    EXPECT_NEAR(q2.radius, 100.0f - 90.0f * (0.8f / 1.6f), 2.0f);
    EXPECT_LT(q2.pos.x, 0.0f) << "turned past the top towards the left";
}

TEST_F(Particles, BadFilesGiveNoSystem) {
    rt::TempDir dir("particles");
    // Valid plist, but without maxParticles there is no pool size to build a system from.
    dir.write("nomax.plist", "<plist><dict><key>duration</key><real>1</real></dict></plist>");
    // Here a key has no value after it, so the file itself is malformed.
    dir.write("broken.plist", "<plist><dict><key>duration</key></dict></plist>");
    EXPECT_EQ(ParticleSystem::create(dir.file("nomax.plist")), nullptr);
    EXPECT_EQ(ParticleSystem::create(dir.file("broken.plist")), nullptr);
    EXPECT_EQ(ParticleSystem::create(dir.file("missing.plist")), nullptr);
}

// Numbers a damaged or hostile file may hold: each is checked before it is converted, logged with
// the file and the key, and replaced by its default (counts by the cap); the system still works.
TEST_F(Particles, NumbersOutOfRangeAreLoggedWithFileAndKeyAndReplaced) {
    // The values fail in different ways: 2000000000 fits an int but exceeds the cap of 10000,
    // -2147483649 is one below the smallest 32-bit int, 1e300 is too large for a float, and 7 is a
    // whole number that names no emitter mode. A maxParticles that is not a number is the one case
    // expected to give no system.
    struct Case {
        const char* key;
        const char* value;  // as the file writes it
        bool made;          // a system comes out
        int total;
        int emitterMode;
        bool additive;
        float speed;
    } cases[] = {
        {"maxParticles", "<real>1e300</real>", true, 10000, 0, false, 5},
        {"maxParticles", "<integer>2000000000</integer>", true, 10000, 0, false, 5},
        {"maxParticles", "<string>nan</string>", false, 0, 0, false, 0},
        {"blendFuncSource", "<integer>9999999994</integer>", true, 40, 0, false, 5},
        {"emitterType", "<integer>7</integer>", true, 40, 0, false, 5},
        {"emitterType", "<real>1e30</real>", true, 40, 0, false, 5},
        {"speed", "<real>1e300</real>", true, 40, 0, false, 0},
        {"speed", "<string>nan</string>", true, 40, 0, false, 0},
        {"positionType", "<integer>-2147483649</integer>", true, 40, 0, false, 5},
    };
    rt::TempDir dir("particles");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        std::string body = "<key>particleLifespan</key><real>1</real><key>duration</key><real>-1</real>";
        // The base keys are left out when the case supplies them, so the dictionary never holds
        // the same key twice.
        if (std::string(c.key) != "maxParticles") body += "<key>maxParticles</key><integer>40</integer>";
        if (std::string(c.key) != "speed") body += "<key>speed</key><real>5</real>";
        body += "<key>" + std::string(c.key) + "</key>" + c.value;
        dir.write("bad.plist", "<plist><dict>" + body + "</dict></plist>");
        ::testing::internal::CaptureStderr();
        ParticleSystem* p = ParticleSystem::create(dir.file("bad.plist"));
        // Ends the capture before any check runs, so failure messages go to the real stderr again.
        const std::string log = ::testing::internal::GetCapturedStderr();
        // The log must name both file and key, for example: bad.plist: key "speed".
        EXPECT_NE(log.find("bad.plist: key \"" + std::string(c.key) + "\""), std::string::npos) << log;
        ASSERT_EQ(p != nullptr, c.made);
        // Reached with null only where the case expects no system, since the assertion above has
        // already compared the two.
        if (!p) continue;
        EXPECT_EQ(p->getTotalParticles(), c.total);
        EXPECT_EQ(int(p->getEmitterMode()), c.emitterMode);
        EXPECT_EQ(p->isBlendAdditive(), c.additive);
        EXPECT_FLOAT_EQ(p->getSpeed(), c.speed);
        scene->addChild(p);
        // Half a second of emission shows that the replaced values also work in the simulation,
        // not just in the getters.
        driver.stepSeconds(0.5f);
        EXPECT_LE(p->getParticleCount(), c.total);
        p->removeFromParent();
    }
}

TEST_F(Particles, EmitsAtItsRateUpToThePool) {
    // The expected count is the smaller of rate × seconds and the pool: 30 × 2 = 60, while 600 per
    // second asks for 10 a frame and fills the pool of 50 in about five frames.
    struct Case {
        float rate;
        int total;
        float seconds;
        int expect;
    } cases[] = {
        {60, 500, 1.0f, 60},   // one per frame
        {30, 500, 2.0f, 60},   // one every other frame
        {600, 50, 1.0f, 50},   // the pool caps it
    };
    for (const Case& c : cases) {
        ParticleSystem* p = ParticleSystem::createWithTotalParticles(c.total);
        p->setEmissionRate(c.rate);
        p->setLife(100);  // nobody dies during the test
        p->setDuration(ParticleSystem::DURATION_INFINITY);
        scene->addChild(p);
        driver.stepSeconds(c.seconds);
        // One particle of slack covers rounding of the emission across frames.
        EXPECT_NEAR(p->getParticleCount(), c.expect, 1) << "rate " << c.rate;
        p->removeFromParent();
    }
}

TEST_F(Particles, StopsAfterItsDurationAndRemovesItselfWhenFinished) {
    ParticleSystem* p = ParticleSystem::create(fixture());
    p->setDuration(0.5f);
    // With no variance the last particle, born at about 0.5 s, dies at about 0.8 s. The three
    // readings at 0.4, 0.6 and 1.0 s therefore fall during emission, during the dying out, and
    // after the end.
    p->setLife(0.3f);
    p->setLifeVar(0);
    p->setAutoRemoveOnFinish(true);
    scene->addChild(p);
    driver.stepSeconds(0.4f);
    EXPECT_TRUE(p->isActive());
    EXPECT_GT(p->getParticleCount(), 0);
    driver.stepSeconds(0.2f);
    EXPECT_FALSE(p->isActive()) << "0.5 s of emission are over";
    EXPECT_EQ(p->getParent(), scene) << "living particles finish first";
    driver.stepSeconds(0.4f);
    // Asks the scene and not p, because the scene may have held the last reference to the removed
    // system.
    EXPECT_EQ(scene->getChildrenCount(), 0u) << "removed once the last particle died";
}

TEST_F(Particles, ResetStartsOverAndStopKeepsTheLivingOnes) {
    ParticleSystem* p = ParticleSystem::create(fixture());
    scene->addChild(p);
    driver.stepSeconds(0.5f);
    const int alive = p->getParticleCount();
    // At 60 per second about 30 are alive here; the bound only makes sure that the checks after
    // stopping have something to count.
    ASSERT_GT(alive, 10);
    p->stopSystem();
    driver.step(1);
    // After stopSystem() nobody is born, so the count may only stay or fall, yet one frame must
    // not clear it.
    EXPECT_LE(p->getParticleCount(), alive);
    EXPECT_GT(p->getParticleCount(), 0);
    p->resetSystem();
    // resetSystem() empties the pool at once, without waiting for a frame, and makes the stopped
    // system active again.
    EXPECT_EQ(p->getParticleCount(), 0);
    EXPECT_TRUE(p->isActive());
}

TEST_F(Particles, TheSameSeedGivesTheSameRun) {
    // Runs a fresh system for one second and returns a copy of its particles, which outlives the
    // system. The seed is set before the system joins the scene, so that the very first particle
    // already uses it.
    auto run = [&](uint32_t seed) {
        ParticleSystem* p = ParticleSystem::create(fixture());
        p->setRandomSeed(seed);
        p->setPosition(100, 100);
        scene->addChild(p);
        driver.stepSeconds(1.0f);
        std::vector<ParticleSystem::Particle> out = p->getParticles();
        p->removeFromParent();
        return out;
    };
    const auto a = run(42), b = run(42), c = run(43);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    for (size_t i = 0; i < a.size(); ++i) {
        // Exact equality is intended: the same seed must repeat the same arithmetic, not merely
        // come close.
        EXPECT_EQ(a[i].pos, b[i].pos);
        EXPECT_EQ(a[i].size, b[i].size);
        EXPECT_EQ(a[i].color, b[i].color);
    }
    bool differs = a.size() != c.size();
    // The loop runs only when the sizes are equal, so c[i] stays in range.
    for (size_t i = 0; !differs && i < a.size(); ++i) differs = a[i].pos != c[i].pos;
    EXPECT_TRUE(differs) << "another seed gives another run";
    // Systems made one after another get different seeds from the default sequence.
    ParticleSystem* x = ParticleSystem::createWithTotalParticles(5);
    ParticleSystem* y = ParticleSystem::createWithTotalParticles(5);
    EXPECT_NE(x->getRandomSeed(), y->getRandomSeed());
}

TEST_F(Particles, WithDrawingOffTheyLiveAndDieAsWhenDrawn) {
    // Nothing is drawn, so only the lives are simulated; each life must still be the same number
    // on the same frame, and the system must go on the same frame, for every kind of emitter.
    enum class Kind { gravity, sameSize, radius };
    // Returns one list per frame with the remaining life of each particle. The number of frames
    // also records when the system removed itself, so comparing two results covers the lives,
    // their order and the moment of removal.
    auto run = [&](Kind kind, bool drawing) {
        ValueMap d = Plist::readFile(fixture());
        // A finish size of -1 is the marker for "same as the start size", confirmed by the check
        // further down.
        if (kind == Kind::sameSize) d["finishParticleSize"] = -1.0;
        if (kind == Kind::radius) {
            d["emitterType"] = 1;
            d["maxRadius"] = 80.0;
            d["minRadius"] = 5.0;
        }
        d["duration"] = 0.4;
        ParticleSystem* p = ParticleSystem::createWithTotalParticles(120);
        // EXPECT and not ASSERT, since ASSERT returns without a value and this lambda returns one.
        EXPECT_TRUE(p->initWithDictionary(d));
        if (kind == Kind::sameSize) {
            EXPECT_EQ(p->getEndSize(), ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
        }
        p->setRandomSeed(7);
        p->setAutoRemoveOnFinish(true);
        RefPtr<ParticleSystem> keep(p);  // still readable once it removed itself
        scene->addChild(p);
        Director::getInstance()->setDrawing(drawing);
        std::vector<std::vector<float>> lives;
        // Emission lasts 0.4 s and the longest life is 1.6 + 0.4 = 2 s, so the system is gone
        // after about 144 frames; 180 is a limit that keeps a system which never ends from hanging
        // the test.
        for (int frame = 0; frame < 180 && p->getParent(); ++frame) {
            driver.step(1);
            std::vector<float> now;
            for (const auto& q : p->getParticles()) now.push_back(q.timeToLive);
            lives.push_back(now);
        }
        // The switch belongs to the shared director, so it is turned on again before the result is
        // used.
        Director::getInstance()->setDrawing(true);
        EXPECT_EQ(p->getParent(), nullptr) << "the system removed itself";
        return lives;
    };
    for (Kind kind : {Kind::gravity, Kind::sameSize, Kind::radius}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const auto drawn = run(kind, true);
        const auto hidden = run(kind, false);
        // Guards against two runs that match only because both ended at once; 0.4 s of emission
        // alone takes 24 frames.
        ASSERT_GT(drawn.size(), 20u);
        EXPECT_EQ(drawn, hidden);
    }
}

TEST_F(Particles, FreeParticlesStayBehindAGroupedOnesFollow) {
    // Makes a system holding a single motionless particle that outlives the test, so any change in
    // its drawn place comes from moving a node.
    auto make = [&](ParticleSystem::PositionType type) {
        ParticleSystem* p = ParticleSystem::createWithTotalParticles(10);
        p->setEmissionRate(60);
        p->setTotalParticles(1);
        p->setLife(10);
        p->setSpeed(0);
        p->setPositionType(type);
        p->setPosition(100, 100);
        scene->addChild(p);
        return p;
    };
    ParticleSystem* freeP = make(ParticleSystem::PositionType::FREE);
    ParticleSystem* grouped = make(ParticleSystem::PositionType::GROUPED);
    ParticleSystem* relative = make(ParticleSystem::PositionType::RELATIVE);
    // The particles must be born while the systems are still at x 100; moving the systems first
    // would leave nothing to tell the three types apart.
    driver.step(2);
    for (ParticleSystem* p : {freeP, grouped, relative}) {
        ASSERT_EQ(p->getParticleCount(), 1);
        p->setPosition(300, 100);
    }
    // Drawn positions: the free particle stays at x 100 in the world, the grouped one moves along.
    auto drawnX = [&](ParticleSystem* p) {
        rt::RecordingRenderer r;
        p->visit(r, scene->getNodeToWorldTransform(), 0);
        float sum = 0;
        for (const Vertex& v : r.draws.at(0).vertices) sum += v.position.x;
        return sum / float(r.draws.at(0).vertices.size());
    };
    EXPECT_NEAR(drawnX(freeP), 100, 0.5);
    EXPECT_NEAR(drawnX(grouped), 300, 0.5);
    // Relative particles keep their place in the parent's space: the parent did not move.
    EXPECT_NEAR(drawnX(relative), 100, 0.5);
    scene->setPosition(50, 0);
    // The parent's offset of 50 is added to the particle's 100.
    EXPECT_NEAR(drawnX(relative), 150, 0.5) << "they move with the parent";
    EXPECT_NEAR(drawnX(freeP), 100, 0.5) << "free ones do not";
}

TEST_F(Particles, SettingsCopyToAnotherSystem) {
    ParticleSystem* proto = ParticleSystem::create(fixture());
    proto->setStartColor(Color4F(0, 1, 0, 1));
    ParticleSystem* clone = ParticleSystem::createWithTotalParticles(proto->getTotalParticles());
    clone->setSettings(proto->getSettings());
    // The texture is handed over by a call of its own, next to the settings.
    clone->setTexture(proto->getTexture());
    EXPECT_EQ(clone->getStartColor(), Color4F(0, 1, 0, 1));
    EXPECT_EQ(clone->getGravity(), proto->getGravity());
    EXPECT_EQ(clone->getBlendFunc(), proto->getBlendFunc());
    // Changing the clone afterwards shows whether the two systems share one settings object.
    clone->setLife(9);
    EXPECT_FLOAT_EQ(proto->getLife(), 1.6f) << "the copy is independent";
}

TEST_F(Particles, ColourAndSizeMoveFromStartToEnd) {
    ParticleSystem* p = ParticleSystem::createWithTotalParticles(1);
    // The high rate fills the pool of one in the first frame, and a life of 1 s keeps that same
    // particle alive until it is read.
    p->setEmissionRate(1000);
    p->setLife(1.0f);
    p->setStartSize(40);
    p->setEndSize(0);
    p->setStartColor(Color4F(1, 1, 1, 1));
    p->setEndColor(Color4F(0, 0, 1, 0));
    scene->addChild(p);
    driver.step(1);
    driver.stepSeconds(0.5f);
    ASSERT_EQ(p->getParticleCount(), 1);
    const auto& q = p->getParticles()[0];
    // Halfway through its life the size is 40 × 0.5 = 20. It shrinks by about 0.67 a frame, so 1.5
    // allows for roughly two frames.
    EXPECT_NEAR(q.size, 20, 1.5);
    EXPECT_NEAR(q.color.r, 0.5, 0.05);
    // Blue is 1 at both ends, so it has to stay at 1 and gets a much tighter tolerance than red
    // and alpha.
    EXPECT_NEAR(q.color.b, 1.0, 1e-4);
    EXPECT_NEAR(q.color.a, 0.5, 0.05);
}

// The screen's budget B: below B / 2 alive nothing changes; past it every system thins alike, so
// none is starved, and never more than B are alive at once.
TEST_F(Particles, TheScreenBudgetThinsEverySystemAlikeAndNeverPassesIt) {
    // Each system left alone would have 60 particles after the second. With budget 2000 the twelve
    // reach 720, under the half of 1000; with 400 they would pass the half at 200, so thinning is
    // expected.
    struct Case {
        size_t budget;
        int systems;
        bool thinned;
    } cases[] = {
        {0, 12, false},     // no budget: 12 x 60 = 720 alive
        {2000, 12, false},  // 720 < 1000: as without a budget
        {400, 12, true},    // thinned, all twelve still emitting
        {100, 30, true},
    };
    for (const Case& c : cases) {
        ParticleSystem::setScreenParticleBudget(c.budget);
        std::vector<ParticleSystem*> systems;
        for (int i = 0; i < c.systems; ++i) {
            ParticleSystem* p = ParticleSystem::createWithTotalParticles(500);
            p->setEmissionRate(60);
            p->setLife(100);
            p->setDuration(ParticleSystem::DURATION_INFINITY);
            scene->addChild(p);
            systems.push_back(p);
        }
        // The peak over all frames is kept, because a budget exceeded for a single frame would not
        // show in the final count.
        size_t most = 0;
        for (int f = 0; f < 60; ++f) {
            driver.step(1);
            most = std::max(most, ParticleSystem::liveParticleCount());
        }
        // Starts far above any possible count, so the first system replaces it.
        int fewest = 1 << 30, total = 0;
        for (ParticleSystem* p : systems) {
            fewest = std::min(fewest, p->getParticleCount());
            total += p->getParticleCount();
        }
        // The shared live count must agree with the sum over the systems, otherwise the budget
        // would work from a wrong number.
        EXPECT_EQ(size_t(total), ParticleSystem::liveParticleCount()) << "budget " << c.budget;
        if (c.thinned) {
            EXPECT_LE(most, c.budget) << "budget " << c.budget;
            // Thinning begins at half the budget but must not stop the growth there: with budget
            // 400 the peak has to exceed 200.
            EXPECT_GT(2 * most, c.budget) << "the budget is used, not only its half";
            EXPECT_GT(fewest, 0) << "budget " << c.budget << ": a system got nothing";
        } else {
            EXPECT_NEAR(fewest, 60, 1) << "budget " << c.budget;
            // One particle of slack for each system.
            EXPECT_NEAR(total, 60 * c.systems, c.systems) << "budget " << c.budget;
        }
        // The systems live for 100 s, so they have to be taken out here or they would count
        // against the next case's budget.
        for (ParticleSystem* p : systems) p->removeFromParent();
        driver.step(1);
        EXPECT_EQ(ParticleSystem::liveParticleCount(), 0u) << "removed systems leave the count";
    }
    // The budget is shared by all systems, so it is put back for later tests. The loop uses only
    // EXPECT, so a failed check still gets here.
    ParticleSystem::setScreenParticleBudget(ParticleSystem::kDefaultScreenBudget);
}

// A burst the code enlarges stays within the burst budget; a system keeps the pool it was made with.
TEST_F(Particles, TheBurstBudgetCapsEnlargedPools) {
    // The result is the size asked for, limited to the larger of the budget and the original pool:
    // 4900 with budget 300 gives 300 for a pool of 100 but 400 for a pool of 400. A budget of 0
    // lifts the limit.
    struct Case {
        int budget, made, asked, expect;
    } cases[] = {
        {300, 100, 4900, 300},
        {300, 400, 4900, 400},  // its own pool stands
        {300, 100, 200, 200},
        {0, 100, 4900, 4900},   // no budget
    };
    for (const Case& c : cases) {
        ParticleSystem::setBurstParticleBudget(c.budget);
        ParticleSystem* p = ParticleSystem::createWithTotalParticles(c.made);
        p->setTotalParticles(c.asked);
        EXPECT_EQ(p->getTotalParticles(), c.expect) << c.budget << " " << c.made << " " << c.asked;
    }
    ParticleSystem::setBurstParticleBudget(ParticleSystem::kDefaultBurstBudget);
}

} // namespace

namespace {

// What a particle system hands the renderer: upright quads and triangles, by call.
class QuadLog : public NullRenderer {
public:
    void drawParticleQuads(Texture* texture, const Vertex* vertices, size_t quadCount, const uint16_t* indices,
                           BlendFunc blend) override {
        uprightQuads += quadCount;
        // Copies four vertices per quad, so the geometry can be examined after the call has
        // returned.
        quads.insert(quads.end(), vertices, vertices + quadCount * 4);
        inUpright = true;
        NullRenderer::drawParticleQuads(texture, vertices, quadCount, indices, blend);
        inUpright = false;
    }
    void drawTriangles(Texture* texture, const Vertex* vertices, size_t vertexCount, const uint16_t* indices,
                       size_t indexCount, BlendFunc blend) override {
        // Three indices make one triangle.
        if (!inUpright) triangles += indexCount / 3;
        NullRenderer::drawTriangles(texture, vertices, vertexCount, indices, indexCount, blend);
    }
    size_t uprightQuads = 0, triangles = 0;
    bool inUpright = false;
    std::vector<Vertex> quads;
};

} // namespace

TEST_F(Particles, UprightAdditiveParticlesGoAsUprightQuadsTheRestAsTriangles) {
    // Upright quads are expected only when blending is additive and the particles are not turned;
    // scaling the node does not rule them out.
    struct Case {
        const char* what;
        bool additive;
        float spin;  // degrees at birth
        float scale;  // of the system's node
        bool upright;
    } cases[] = {
        {"additive, unturned", true, 0, 1, true},
        {"additive, unturned, scaled", true, 0, 2, true},
        {"additive, turned", true, 30, 1, false},
        {"alpha blended, unturned", false, 0, 1, false},
    };
    for (const Case& c : cases) {
        ParticleSystem* p = ParticleSystem::createWithTotalParticles(40);
        p->setBlendAdditive(c.additive);
        // In 0.2 s this rate asks for about 120 particles, so the pool of 40 fills up.
        p->setEmissionRate(600);
        p->setLife(100);
        p->setSpeed(30);
        p->setStartSize(12);
        p->setStartSpin(c.spin);
        // Start and end spin are equal, so the particles keep their angle for the whole life
        // instead of turning away from the case's value.
        p->setEndSpin(c.spin);
        // Grouped particles are stored in the node's own space, so applying t to a particle's
        // position gives its drawn centre.
        p->setPositionType(ParticleSystem::PositionType::GROUPED);
        p->setScale(c.scale);
        scene->addChild(p);
        driver.stepSeconds(0.2f);
        ASSERT_GT(p->getParticleCount(), 10) << c.what;
        QuadLog log;
        const AffineTransform t = AffineTransform::scale(c.scale, c.scale);
        // Calls draw() directly with the transform, so the log receives this system's output and
        // no other node's.
        p->draw(log, t, 0);
        const size_t n = size_t(p->getParticleCount());
        EXPECT_EQ(log.uprightQuads, c.upright ? n : 0u) << c.what;
        // As triangles, each particle takes two.
        EXPECT_EQ(log.triangles, c.upright ? 0u : 2 * n) << c.what;
        // Each upright quad is a particle's square: its centre and size under the transform.
        for (size_t q = 0; q < log.uprightQuads; ++q) {
            const Vertex* v = log.quads.data() + q * 4;
            // Vertices 0 and 3 are opposite corners, so their mean is the centre. Vertex 1 differs
            // from vertex 0 along x and vertex 2 along y, which gives the two sides compared
            // below.
            const Vec2 centre = (v[0].position + v[3].position) * 0.5f;
            const float side = v[1].position.x - v[0].position.x;
            EXPECT_FLOAT_EQ(v[2].position.y - v[0].position.y, side) << c.what;
            bool found = false;
            // Searches the particles for one with this centre and scaled size, since the order of
            // the quads is not taken for granted. With scale 2, a particle of size 12 must appear
            // with side 24.
            for (const auto& part : p->getParticles())
                found = found || ((t.apply(part.pos) - centre).length() < 1e-3f && std::fabs(part.size * c.scale - side) < 1e-3f);
            EXPECT_TRUE(found) << c.what << ": quad " << q << " is no particle's";
        }
        p->removeFromParent();
    }
}
