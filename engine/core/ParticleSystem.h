// Particle systems read from particle property lists (the standard keys: see the particle files'
// key list) or set up in code: gravity or radius emitters, colours, sizes and spins over life,
// free / relative / grouped positions, removal when finished. Each system draws its randomness
// from its own generator, seeded from a process-wide sequence, so runs repeat exactly.
#pragma once

#include "engine/core/Node.h"
#include "engine/core/Renderer.h"
#include "engine/core/Value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class Texture;

// Every emitter setting, as one copyable value (what a clone takes over from its prototype).
struct ParticleSettings {
    float duration = -1.0f;  // seconds of emission; -1 = for ever
    float life = 1.0f, lifeVar = 0.0f;
    float emissionRate = 10.0f;  // particles per second
    float angle = 90.0f, angleVar = 0.0f;  // degrees, counter-clockwise from +x
    Vec2 sourcePosition;
    Vec2 posVar;
    float startSize = 10.0f, startSizeVar = 0.0f;
    float endSize = -1.0f, endSizeVar = 0.0f;  // -1: keep the start size
    float startSpin = 0.0f, startSpinVar = 0.0f;  // degrees, clockwise
    float endSpin = 0.0f, endSpinVar = 0.0f;
    Color4F startColor{1, 1, 1, 1}, startColorVar{0, 0, 0, 0};
    Color4F endColor{1, 1, 1, 1}, endColorVar{0, 0, 0, 0};
    int emitterMode = 0;  // 0 gravity, 1 radius
    // Gravity mode.
    Vec2 gravity;
    float speed = 0.0f, speedVar = 0.0f;
    float radialAccel = 0.0f, radialAccelVar = 0.0f;
    float tangentialAccel = 0.0f, tangentialAccelVar = 0.0f;
    bool rotationIsDir = false;
    // Radius mode.
    float startRadius = 0.0f, startRadiusVar = 0.0f;
    float endRadius = 0.0f, endRadiusVar = 0.0f;  // -1: keep the start radius
    float rotatePerSecond = 0.0f, rotatePerSecondVar = 0.0f;
    int positionType = 0;  // ParticleSystem::PositionType
    BlendFunc blendFunc = BlendFunc::alphaNonPremultiplied();
};

class ParticleSystem : public Node {
public:
    enum class Mode { GRAVITY = 0, RADIUS = 1 };
    // FREE: particles stay where they were born in the world when the emitter moves;
    // RELATIVE: they move with the emitter's parent; GROUPED: they move with the emitter.
    enum class PositionType { FREE = 0, RELATIVE = 1, GROUPED = 2 };
    static constexpr float DURATION_INFINITY = -1.0f;
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1.0f;
    static constexpr float START_RADIUS_EQUAL_TO_END_RADIUS = -1.0f;

    // Autoreleased; null when the file cannot be read or is no particle file.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithTotalParticles(int numberOfParticles);

    bool init() override { return initWithTotalParticles(150); }
    virtual bool initWithFile(const std::string& plistFile);
    // `dirname` (with "/") locates the texture file named in the dictionary.
    virtual bool initWithDictionary(const ValueMap& dictionary, const std::string& dirname = "");
    virtual bool initWithTotalParticles(int numberOfParticles);

    // ---- running -------------------------------------------------------------------------------
    void update(float dt) override;
    // Stops emitting; living particles finish their lives.
    void stopSystem();
    // Starts again from nothing: every particle removed, emission restarts.
    void resetSystem();
    bool isActive() const { return m_active; }
    bool isFull() const { return int(m_particles.size()) >= m_totalParticles; }
    int getParticleCount() const { return int(m_particles.size()); }
    // Removed from its parent once it stopped emitting and the last particle died.
    void setAutoRemoveOnFinish(bool remove) { m_autoRemoveOnFinish = remove; }
    bool isAutoRemoveOnFinish() const { return m_autoRemoveOnFinish; }
    float getElapsed() const { return m_elapsed; }

    // The seed of this system's generator (set before the first update to repeat a run).
    void setRandomSeed(uint32_t seed);
    uint32_t getRandomSeed() const { return m_seed; }
    // The sequence new systems take their seeds from.
    static void setDefaultRandomSeed(uint32_t seed);

    // Particles alive in every system at once, and the most there were since the last reset.
    static size_t liveParticleCount();
    static size_t peakLiveParticleCount();
    static void resetPeakLiveParticleCount();
    // The screen's budget B (0: none). Past B / 2 particles alive in all systems together, every
    // system thins what it emits alike, keeping a share that falls from all at B / 2 to none at
    // B; so however many effects play at once, each still shows, and never more than B particles
    // are alive. Left-out particles are skipped, not delayed. A screen below B / 2 draws exactly
    // as with no budget.
    static void setScreenParticleBudget(size_t budget);
    static size_t screenParticleBudget();
    // The largest pool that setTotalParticles gives one system (one burst); 0: no limit. A
    // system keeps at least the pool it was made with (its particle file's).
    static void setBurstParticleBudget(int budget);
    static int burstParticleBudget();
    // What the game uses: bursts and screens a player does not see thinned.
    static constexpr size_t kDefaultScreenBudget = 3000;
    static constexpr int kDefaultBurstBudget = 300;

    // ---- settings --------------------------------------------------------------------------------
    const ParticleSettings& getSettings() const { return m_s; }
    void setSettings(const ParticleSettings& settings);

    int getTotalParticles() const { return m_totalParticles; }
    // The pool size: never more particles alive at once.
    virtual void setTotalParticles(int count);
    float getDuration() const { return m_s.duration; }
    void setDuration(float duration) { m_s.duration = duration; }
    float getLife() const { return m_s.life; }
    void setLife(float life) { m_s.life = life; }
    float getLifeVar() const { return m_s.lifeVar; }
    void setLifeVar(float v) { m_s.lifeVar = v; }
    float getEmissionRate() const { return m_s.emissionRate; }
    void setEmissionRate(float rate) { m_s.emissionRate = rate; }
    float getAngle() const { return m_s.angle; }
    void setAngle(float a) { m_s.angle = a; }
    float getAngleVar() const { return m_s.angleVar; }
    void setAngleVar(float v) { m_s.angleVar = v; }
    const Vec2& getSourcePosition() const { return m_s.sourcePosition; }
    void setSourcePosition(const Vec2& p) { m_s.sourcePosition = p; }
    const Vec2& getPosVar() const { return m_s.posVar; }
    void setPosVar(const Vec2& v) { m_s.posVar = v; }
    float getStartSize() const { return m_s.startSize; }
    void setStartSize(float s) { m_s.startSize = s; }
    float getStartSizeVar() const { return m_s.startSizeVar; }
    void setStartSizeVar(float v) { m_s.startSizeVar = v; }
    float getEndSize() const { return m_s.endSize; }
    void setEndSize(float s) { m_s.endSize = s; }
    float getEndSizeVar() const { return m_s.endSizeVar; }
    void setEndSizeVar(float v) { m_s.endSizeVar = v; }
    float getStartSpin() const { return m_s.startSpin; }
    void setStartSpin(float s) { m_s.startSpin = s; }
    float getStartSpinVar() const { return m_s.startSpinVar; }
    void setStartSpinVar(float v) { m_s.startSpinVar = v; }
    float getEndSpin() const { return m_s.endSpin; }
    void setEndSpin(float s) { m_s.endSpin = s; }
    float getEndSpinVar() const { return m_s.endSpinVar; }
    void setEndSpinVar(float v) { m_s.endSpinVar = v; }
    const Color4F& getStartColor() const { return m_s.startColor; }
    void setStartColor(const Color4F& c) { m_s.startColor = c; }
    const Color4F& getStartColorVar() const { return m_s.startColorVar; }
    void setStartColorVar(const Color4F& c) { m_s.startColorVar = c; }
    const Color4F& getEndColor() const { return m_s.endColor; }
    void setEndColor(const Color4F& c) { m_s.endColor = c; }
    const Color4F& getEndColorVar() const { return m_s.endColorVar; }
    void setEndColorVar(const Color4F& c) { m_s.endColorVar = c; }
    Mode getEmitterMode() const { return Mode(m_s.emitterMode); }
    void setEmitterMode(Mode mode) { m_s.emitterMode = int(mode); }
    // Gravity mode.
    const Vec2& getGravity() const { return m_s.gravity; }
    void setGravity(const Vec2& g) { m_s.gravity = g; }
    float getSpeed() const { return m_s.speed; }
    void setSpeed(float s) { m_s.speed = s; }
    float getSpeedVar() const { return m_s.speedVar; }
    void setSpeedVar(float v) { m_s.speedVar = v; }
    float getRadialAccel() const { return m_s.radialAccel; }
    void setRadialAccel(float a) { m_s.radialAccel = a; }
    float getRadialAccelVar() const { return m_s.radialAccelVar; }
    void setRadialAccelVar(float v) { m_s.radialAccelVar = v; }
    float getTangentialAccel() const { return m_s.tangentialAccel; }
    void setTangentialAccel(float a) { m_s.tangentialAccel = a; }
    float getTangentialAccelVar() const { return m_s.tangentialAccelVar; }
    void setTangentialAccelVar(float v) { m_s.tangentialAccelVar = v; }
    bool getRotationIsDir() const { return m_s.rotationIsDir; }
    void setRotationIsDir(bool b) { m_s.rotationIsDir = b; }
    // Radius mode.
    float getStartRadius() const { return m_s.startRadius; }
    void setStartRadius(float r) { m_s.startRadius = r; }
    float getStartRadiusVar() const { return m_s.startRadiusVar; }
    void setStartRadiusVar(float v) { m_s.startRadiusVar = v; }
    float getEndRadius() const { return m_s.endRadius; }
    void setEndRadius(float r) { m_s.endRadius = r; }
    float getEndRadiusVar() const { return m_s.endRadiusVar; }
    void setEndRadiusVar(float v) { m_s.endRadiusVar = v; }
    float getRotatePerSecond() const { return m_s.rotatePerSecond; }
    void setRotatePerSecond(float d) { m_s.rotatePerSecond = d; }
    float getRotatePerSecondVar() const { return m_s.rotatePerSecondVar; }
    void setRotatePerSecondVar(float v) { m_s.rotatePerSecondVar = v; }

    PositionType getPositionType() const { return PositionType(m_s.positionType); }
    void setPositionType(PositionType type) { m_s.positionType = int(type); }
    const BlendFunc& getBlendFunc() const { return m_s.blendFunc; }
    void setBlendFunc(const BlendFunc& blend) { m_s.blendFunc = blend; }
    // Additive blending (source alpha, one) on or off.
    void setBlendAdditive(bool additive);
    bool isBlendAdditive() const { return m_s.blendFunc == BlendFunc::additive(); }

    Texture* getTexture() const { return m_texture.get(); }
    void setTexture(Texture* texture);
    // The particle file this system was read from ("" for systems made in code).
    const std::string& getPlistFile() const { return m_plistFile; }

    // ---- drawing ----------------------------------------------------------------------------------
    void draw(Renderer& renderer, const AffineTransform& transform, uint32_t flags) override;

    struct Particle {
        Vec2 pos;       // offset from the emission origin (units)
        Vec2 startPos;  // emission origin: world (FREE), parent space (RELATIVE), zero (GROUPED)
        Color4F color, deltaColor;
        float size, deltaSize;
        float rotation, deltaRotation;
        float timeToLive;
        // Gravity mode.
        Vec2 dir;
        float radialAccel, tangentialAccel;
        // Radius mode.
        float angle, degreesPerSecond, radius, deltaRadius;
    };
    const std::vector<Particle>& getParticles() const { return m_particles; }

protected:
    ParticleSystem();
    ~ParticleSystem() override;
    void onEnter() override;
    void addParticle();
    void initParticle(Particle& p);
    // Brings the count of live particles of all systems up to date with this one's.
    void syncLiveCount();
    // Uniform in [-1, 1].
    float random11();
    // Where a new particle's origin is, by position type.
    Vec2 emissionOrigin() const;

    ParticleSettings m_s;
    int m_totalParticles = 0;
    int m_initialTotal = 0;  // the pool it was made with (its particle file's)
    std::vector<Particle> m_particles;
    RefPtr<Texture> m_texture;
    std::string m_plistFile;
    float m_emitCounter = 0.0f;
    float m_elapsed = 0.0f;
    bool m_active = true;
    bool m_autoRemoveOnFinish = false;
    uint32_t m_seed = 0;
    uint64_t m_rng = 0;
    size_t m_counted = 0;  // this system's particles in the count of all live ones
    mutable std::vector<Vertex> m_vertices;
    mutable std::vector<uint16_t> m_indices;
};

// The quad-drawing particle system under its classic name (the only kind there is).
class ParticleSystemQuad : public ParticleSystem {
public:
    static ParticleSystemQuad* create(const std::string& plistFile);
    static ParticleSystemQuad* createWithTotalParticles(int numberOfParticles);
    static ParticleSystemQuad* create();

protected:
    ParticleSystemQuad() = default;
};

} // namespace eng
