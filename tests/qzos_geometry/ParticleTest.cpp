// QZParticle: one read of a particle file per process, copies that take every setting, and copies
// that are independent of each other.
#include "GeometryTestSupport.h"

#include <fstream>

using namespace eng;

namespace {

using Particles = qzgeomtest::ResourceTest;

void expectSameColor(const Color4F& a, const Color4F& b, const char* what)
{
    EXPECT_EQ(a.r, b.r) << what;
    EXPECT_EQ(a.g, b.g) << what;
    EXPECT_EQ(a.b, b.b) << what;
    EXPECT_EQ(a.a, b.a) << what;
}

// Every emitter setting, one by one, so that a setting the copy forgets shows by name.
void expectSameSettings(const ParticleSettings& a, const ParticleSettings& b)
{
#define QZ_SAME(field) EXPECT_EQ(a.field, b.field) << #field
    QZ_SAME(duration);
    QZ_SAME(life);
    QZ_SAME(lifeVar);
    QZ_SAME(emissionRate);
    QZ_SAME(angle);
    QZ_SAME(angleVar);
    QZ_SAME(sourcePosition);
    QZ_SAME(posVar);
    QZ_SAME(startSize);
    QZ_SAME(startSizeVar);
    QZ_SAME(endSize);
    QZ_SAME(endSizeVar);
    QZ_SAME(startSpin);
    QZ_SAME(startSpinVar);
    QZ_SAME(endSpin);
    QZ_SAME(endSpinVar);
    QZ_SAME(emitterMode);
    QZ_SAME(gravity);
    QZ_SAME(speed);
    QZ_SAME(speedVar);
    QZ_SAME(radialAccel);
    QZ_SAME(radialAccelVar);
    QZ_SAME(tangentialAccel);
    QZ_SAME(tangentialAccelVar);
    QZ_SAME(rotationIsDir);
    QZ_SAME(startRadius);
    QZ_SAME(startRadiusVar);
    QZ_SAME(endRadius);
    QZ_SAME(endRadiusVar);
    QZ_SAME(rotatePerSecond);
    QZ_SAME(rotatePerSecondVar);
    QZ_SAME(positionType);
    QZ_SAME(blendFunc);
#undef QZ_SAME
    expectSameColor(a.startColor, b.startColor, "startColor");
    expectSameColor(a.startColorVar, b.startColorVar, "startColorVar");
    expectSameColor(a.endColor, b.endColor, "endColor");
    expectSameColor(a.endColorVar, b.endColorVar, "endColorVar");
}

} // namespace

TEST_F(Particles, TheFileIsReadOnceAndCopiesTakeEverySetting)
{
    RefPtr<QZParticle> first = QZParticle::create("parts/spark.plist");
    ASSERT_NE(first.get(), nullptr);
    EXPECT_EQ(QZParticle::getPrototypeCount(), 1u);
    EXPECT_EQ(first->getTotalParticles(), 37);
    EXPECT_FLOAT_EQ(first->getDuration(), 1.5f);
    EXPECT_EQ(first->getBlendFunc(), BlendFunc::additive());
    EXPECT_EQ(first->getPositionType(), ParticleSystem::PositionType::RELATIVE);
    EXPECT_EQ(first->getPosition(), Vec2(360, 640));
    ASSERT_NE(first->getTexture(), nullptr);

    // The file changes on disk: later copies still come from what was read the first time.
    std::ofstream(dir() + "parts/spark.plist", std::ios::trunc) << "not a property list";
    RefPtr<QZParticle> second = QZParticle::create("parts/spark.plist");
    ASSERT_NE(second.get(), nullptr);
    EXPECT_NE(second.get(), first.get());
    EXPECT_EQ(QZParticle::getPrototypeCount(), 1u);
    expectSameSettings(first->getSettings(), second->getSettings());
    EXPECT_EQ(second->getTotalParticles(), 37);
    EXPECT_EQ(second->getTexture(), first->getTexture());
    EXPECT_EQ(second->getPlistFile(), "parts/spark.plist");

    // Changing one copy leaves the next copies alone.
    first->setDuration(9.0f);
    first->setStartColor({0, 0, 0, 1});
    first->setGravity({0, 0});
    first->setTotalParticles(5);
    RefPtr<QZParticle> third = QZParticle::create("parts/spark.plist");
    EXPECT_FLOAT_EQ(third->getDuration(), 1.5f);
    EXPECT_EQ(third->getGravity(), Vec2(3, -120));
    EXPECT_EQ(third->getTotalParticles(), 37);
    expectSameSettings(second->getSettings(), third->getSettings());

    // A copy of a copy takes what that copy has now.
    first->setPosition(10, 10);
    RefPtr<QZParticle> ofFirst = first->cloneAndAutoRelease();
    expectSameSettings(first->getSettings(), ofFirst->getSettings());
    EXPECT_EQ(ofFirst->getTotalParticles(), 5);
    EXPECT_EQ(ofFirst->getPosition(), Vec2(360, 640));
}

TEST_F(Particles, CopiesRunWhileThePrototypeNeverDoes)
{
    RefPtr<Scene> scene = Scene::create();
    driver.runScene(scene.get());
    QZParticle* p = QZParticle::create("parts/spark.plist");
    ASSERT_NE(p, nullptr);
    scene->addChild(p);
    driver.stepSeconds(0.5f);
    EXPECT_GT(p->getParticleCount(), 0);
    // Another copy made later starts from nothing: the prototype did not emit meanwhile.
    RefPtr<QZParticle> later = QZParticle::create("parts/spark.plist");
    EXPECT_EQ(later->getParticleCount(), 0);
    EXPECT_FLOAT_EQ(later->getElapsed(), 0.0f);
}

TEST_F(Particles, AFileThatCannotBeReadGivesNullAndNoPrototype)
{
    EXPECT_EQ(QZParticle::create("parts/none.plist"), nullptr);
    std::ofstream(dir() + "parts/bad.plist") << "<plist><dict><key>duration</key><real>1</real></dict></plist>";
    EXPECT_EQ(QZParticle::create("parts/bad.plist"), nullptr);
    EXPECT_EQ(QZParticle::getPrototypeCount(), 0u);
}
