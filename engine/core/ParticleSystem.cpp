// ParticleSystem: emitter, simulation and drawing of quad particles; reading particle files.
#include "engine/core/ParticleSystem.h"

#include "engine/core/Director.h"
#include "engine/core/Plist.h"
#include "engine/core/TextureCache.h"
#include "engine/services/FileUtils.h"
#include "engine/services/ServiceLog.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace eng {

namespace {

// Settings keep angles in degrees. Multiplying by this gives the radians that std::cos and
// std::sin take, and dividing by it turns an std::atan2 result back into degrees.
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
// Limits of what a particle file may ask for. The game's files hold at most a few hundred particles
// per system; the cap keeps a damaged file from taking gigabytes. Every other setting (positions,
// speeds, sizes, colours, times) is a float far inside this bound.
constexpr int kMaxParticlesPerSystem = 10000;
constexpr double kLargestSetting = 1.0e7;

uint32_t g_seedSequence = 0x5EED1234u;

uint32_t nextDefaultSeed() {
    // A Weyl step keeps consecutive systems' seeds far apart.
    g_seedSequence += 0x9E3779B9u;
    // The step is added before the value is returned, so the first system after
    // setDefaultRandomSeed(0) gets 0x9E3779B9 and the second 0x3C6EF372 (wrapped to 32 bits).
    // Systems made in the same order get the same seeds in every run.
    return g_seedSequence;
}

// splitmix64: small, fast and good enough for visual randomness; the same seed gives the same run.
constexpr uint64_t kSplitmixStep = 0x9E3779B97F4A7C15ull;

// The state moves on by a constant only, and the mixed result never flows back into it. That lets
// initParticle() pass over n draws by adding n steps at once.
uint64_t splitmix(uint64_t& state) {
    uint64_t z = (state += kSplitmixStep);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Takes the OpenGL blend constants as numbers. For an unknown one `out` stays untouched, so the
// default the caller put there remains in force.
bool blendFactorFromGL(int gl, BlendFunc::Factor& out) {
    switch (gl) {
    case 0: out = BlendFunc::ZERO; return true;
    case 1: out = BlendFunc::ONE; return true;
    case 0x300: out = BlendFunc::SRC_COLOR; return true;
    case 0x301: out = BlendFunc::ONE_MINUS_SRC_COLOR; return true;
    case 0x302: out = BlendFunc::SRC_ALPHA; return true;
    case 0x303: out = BlendFunc::ONE_MINUS_SRC_ALPHA; return true;
    case 0x304: out = BlendFunc::DST_ALPHA; return true;
    case 0x305: out = BlendFunc::ONE_MINUS_DST_ALPHA; return true;
    case 0x306: out = BlendFunc::DST_COLOR; return true;
    case 0x307: out = BlendFunc::ONE_MINUS_DST_COLOR; return true;
    default: return false;
    }
}

// Gathers six bits per character and emits a byte whenever eight are waiting. For "TWE=", T and W
// give 12 bits, so 'M' goes out and 4 remain; E makes 10, so 'a' goes out and 2 remain; '=' ends
// the loop and those 2 are dropped. White space is skipped, and any other foreign character gives
// an empty result with `ok` false.
std::vector<uint8_t> base64Decode(const std::string& text, bool& ok) {
    static const auto table = [] {
        std::array<int8_t, 256> t{};
        t.fill(-1);
        const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(a[i])] = int8_t(i);
        return t;
    }();
    std::vector<uint8_t> out;
    out.reserve(text.size() * 3 / 4);
    uint32_t acc = 0;
    int bits = 0;
    ok = true;
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '=' ) break;
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        int v = table[c];
        if (v < 0) {
            ok = false;
            return {};
        }
        // Bits already emitted drift upwards and fall off the unsigned value without harm. Only
        // the lowest `bits` bits are still pending, which is why the output is masked to one byte.
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t((acc >> bits) & 0xFF));
        }
    }
    return out;
}

Color4F clampColor(const Color4F& c) {
    return {std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f),
            std::clamp(c.a, 0.0f, 1.0f)};
}

} // namespace

// ---- creation -------------------------------------------------------------------------------------

ParticleSystem::ParticleSystem() : m_seed(nextDefaultSeed()), m_rng(m_seed) {}

namespace {
// s_live is the sum of m_counted over all systems. It is shared, so the thinning in one system's
// update() depends on the particles of all the others.
size_t s_live = 0, s_peak = 0, s_budget = ParticleSystem::kDefaultScreenBudget;
int s_burst = ParticleSystem::kDefaultBurstBudget;
}

// A negative budget becomes 0, which means no limit. The value is read when setTotalParticles()
// runs, so pools already set keep their size.
void ParticleSystem::setBurstParticleBudget(int budget) { s_burst = std::max(0, budget); }
int ParticleSystem::burstParticleBudget() { return s_burst; }

size_t ParticleSystem::liveParticleCount() { return s_live; }
size_t ParticleSystem::peakLiveParticleCount() { return s_peak; }
// Starts from the present count and not from zero, because the particles alive now belong to the
// new period too.
void ParticleSystem::resetPeakLiveParticleCount() { s_peak = s_live; }
void ParticleSystem::setScreenParticleBudget(size_t budget) { s_budget = budget; }
size_t ParticleSystem::screenParticleBudget() { return s_budget; }

// Must follow each change in the size of m_particles. Only the difference since the last call is
// applied: with 500 alive in total, 40 counted here and 55 now held, the total becomes 515. A
// second call in a row changes nothing.
void ParticleSystem::syncLiveCount() {
    s_live = s_live + m_particles.size() - m_counted;
    m_counted = m_particles.size();
    s_peak = std::max(s_peak, s_live);
}

ParticleSystem::~ParticleSystem() {
    // Emptying the list first makes the sync take this system's whole share out of the total.
    // Otherwise its particles would count against the screen budget for good.
    m_particles.clear();
    syncLiveCount();
}

void ParticleSystem::setDefaultRandomSeed(uint32_t seed) { g_seedSequence = seed; }

// Restarts the generator as well as recording the seed, so calling it midway begins the random
// sequence again from that point.
void ParticleSystem::setRandomSeed(uint32_t seed) {
    m_seed = seed;
    m_rng = seed;
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* p = new ParticleSystem();
    if (p->initWithFile(plistFile)) {
        p->autorelease();
        return p;
    }
    // A failed object was not yet handed to autorelease(), so it is deleted here directly and
    // freed once.
    delete p;
    return nullptr;
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int numberOfParticles) {
    auto* p = new ParticleSystem();
    if (p->initWithTotalParticles(numberOfParticles)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

// Repeats the base class's factory because that one constructs a plain ParticleSystem, while this
// one has to construct and return the derived type.
ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
    auto* p = new ParticleSystemQuad();
    if (p->initWithFile(plistFile)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int numberOfParticles) {
    auto* p = new ParticleSystemQuad();
    if (p->initWithTotalParticles(numberOfParticles)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

ParticleSystemQuad* ParticleSystemQuad::create() { return createWithTotalParticles(150); }

// Sets the pool and the running state but leaves m_s alone, so a system made in code starts from
// the defaults of ParticleSettings. A count of zero or less fails, and the factories then return
// null.
bool ParticleSystem::initWithTotalParticles(int numberOfParticles) {
    if (!Node::init() || numberOfParticles <= 0) return false;
    m_totalParticles = numberOfParticles;
    // Kept apart from m_totalParticles because setTotalParticles() uses it as the least pool that
    // the burst budget may cut this system down to.
    m_initialTotal = numberOfParticles;
    m_particles.clear();
    syncLiveCount();
    // Only memory is limited here, not the pool: a system of 10,000 starts with room for 4,096 and
    // the vector grows if more are alive.
    m_particles.reserve(size_t(std::min(numberOfParticles, 4096)));
    m_active = true;
    m_elapsed = 0;
    m_emitCounter = 0;
    setAnchorPoint({0.5f, 0.5f});
    scheduleUpdateWithPriority(1);
    return true;
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    ValueMap dict;
    std::string err;
    if (!Plist::readFile(plistFile, dict, &err)) {
        serviceLog("PARTICLE: %s: %s\n", plistFile.c_str(), err.c_str());
        return false;
    }
    std::string full = FileUtils::getInstance()->fullPathForFilename(plistFile);
    // Keeps the slash, so "fx/fire.plist" gives "fx/". Without any slash find_last_of() returns
    // npos, adding 1 wraps to 0, and the directory is empty.
    std::string dir = full.substr(0, full.find_last_of('/') + 1);
    // Stored before the dictionary is read, because initWithDictionary() names the file in its log
    // messages and in the cache key of an unnamed embedded picture.
    m_plistFile = plistFile;
    return initWithDictionary(dict, dir);
}

// Fills a local ParticleSettings and assigns it to m_s in one go, after the particle count has
// been accepted. Only a bad count makes it fail; other bad values fall back, and a texture that
// cannot be found is logged while the system still starts.
bool ParticleSystem::initWithDictionary(const ValueMap& d, const std::string& dirname) {
    const std::string src = m_plistFile.empty() ? std::string("<dictionary>") : m_plistFile;
    // Every number of the file is checked before it is converted: a missing key gives its fallback;
    // a value that is no finite number in [lo, hi] is logged with the file and the key and gives the
    // fallback too. Nothing past this point sees a NaN, an infinity or a value no float holds.
    auto num = [&](const char* key, float fallback = 0.0f, double lo = -kLargestSetting, double hi = kLargestSetting) {
        auto found = d.find(key);
        if (found == d.end()) return fallback;
        const double v = found->second.asDouble();
        if (std::isfinite(v) && v >= lo && v <= hi) return float(v);
        serviceLog("PARTICLE: %s: key \"%s\" is %s, outside %g..%g; %g used\n", src.c_str(), key,
                   found->second.asString().c_str(), lo, hi, double(fallback));
        return fallback;
    };
    // The one number without a fallback, so it does not go through num(). A missing key counts as
    // 0 and is refused, as is 0.5; 150.7 becomes 150, and 50000 is cut to 10000.
    auto it = d.find("maxParticles");
    const double wanted = it == d.end() ? 0.0 : it->second.asDouble();
    if (!std::isfinite(wanted) || wanted < 1) {
        serviceLog("PARTICLE: %s: key \"maxParticles\" is missing or not a positive number\n", src.c_str());
        return false;
    }
    // The minimum is taken while the value is still a double, since converting a double too large
    // for an int is undefined.
    int total = int(std::min<double>(wanted, kMaxParticlesPerSystem));
    if (wanted > kMaxParticlesPerSystem)
        serviceLog("PARTICLE: %s: key \"maxParticles\" is %s, more than the %d a system may hold; %d used\n",
                   src.c_str(), it->second.asString().c_str(), kMaxParticlesPerSystem, kMaxParticlesPerSystem);
    if (!initWithTotalParticles(total)) return false;

    ParticleSettings s;
    s.angle = num("angle");
    s.angleVar = num("angleVariance");
    // -1 is both the marker for endless emission and the lowest value let through, so -5 is logged
    // and also becomes endless.
    s.duration = num("duration", -1.0f, -1.0, kLargestSetting);
    BlendFunc::Factor bs = BlendFunc::SRC_ALPHA, bd = BlendFunc::ONE_MINUS_SRC_ALPHA;
    // 770 and 771 are 0x302 and 0x303, source alpha and one minus source alpha, matching the
    // defaults in bs and bd.
    const int glSrc = int(num("blendFuncSource", 770, 0, 0xFFFF)), glDst = int(num("blendFuncDestination", 771, 0, 0xFFFF));
    if (!blendFactorFromGL(glSrc, bs))
        serviceLog("PARTICLE: %s: key \"blendFuncSource\": unknown blend factor %d; source alpha used\n", src.c_str(), glSrc);
    if (!blendFactorFromGL(glDst, bd))
        serviceLog("PARTICLE: %s: key \"blendFuncDestination\": unknown blend factor %d; one minus source alpha used\n",
                   src.c_str(), glDst);
    s.blendFunc = {bs, bd};
    s.startColor = {num("startColorRed"), num("startColorGreen"), num("startColorBlue"), num("startColorAlpha")};
    s.startColorVar = {num("startColorVarianceRed"), num("startColorVarianceGreen"), num("startColorVarianceBlue"),
                       num("startColorVarianceAlpha")};
    s.endColor = {num("finishColorRed"), num("finishColorGreen"), num("finishColorBlue"), num("finishColorAlpha")};
    s.endColorVar = {num("finishColorVarianceRed"), num("finishColorVarianceGreen"), num("finishColorVarianceBlue"),
                     num("finishColorVarianceAlpha")};
    s.startSize = num("startParticleSize");
    s.startSizeVar = num("startParticleSizeVariance");
    s.endSize = num("finishParticleSize");
    s.endSizeVar = num("finishParticleSizeVariance");
    s.sourcePosition = {num("sourcePositionx"), num("sourcePositiony")};
    s.posVar = {num("sourcePositionVariancex"), num("sourcePositionVariancey")};
    s.startSpin = num("rotationStart");
    s.startSpinVar = num("rotationStartVariance");
    s.endSpin = num("rotationEnd");
    s.endSpinVar = num("rotationEndVariance");
    // The wide range lets a wrong mode such as 7 through to the check below, which reports it in
    // its own words. It still fits an int, so the cast is defined.
    s.emitterMode = int(num("emitterType", 0, -1e9, 1e9));
    if (s.emitterMode != 0 && s.emitterMode != 1) {
        serviceLog("PARTICLE: %s: key \"emitterType\" is %d (want 0 or 1); gravity mode used\n", src.c_str(), s.emitterMode);
        s.emitterMode = 0;
    }
    s.gravity = {num("gravityx"), num("gravityy")};
    s.speed = num("speed");
    s.speedVar = num("speedVariance");
    s.radialAccel = num("radialAcceleration");
    s.radialAccelVar = num("radialAccelVariance");
    s.tangentialAccel = num("tangentialAcceleration");
    s.tangentialAccelVar = num("tangentialAccelVariance");
    if (auto r = d.find("rotationIsDir"); r != d.end()) s.rotationIsDir = r->second.asBool();
    // The file's maximum radius is where a particle starts and its minimum radius is where it
    // ends, so particles usually move inwards.
    s.startRadius = num("maxRadius");
    s.startRadiusVar = num("maxRadiusVariance");
    s.endRadius = num("minRadius");
    s.endRadiusVar = num("minRadiusVariance");
    s.rotatePerSecond = num("rotatePerSecond");
    s.rotatePerSecondVar = num("rotatePerSecondVariance");
    s.life = num("particleLifespan", 0.0f, 0.0, kLargestSetting);
    s.lifeVar = num("particleLifespanVariance");
    // Without a rate of its own the system gets the one that just keeps the pool full: 200
    // particles living 4 seconds give 50 per second. With no life either, the pool size itself
    // serves as the rate and avoids a division by zero.
    if (const float rate = num("emissionRate", 0.0f, 0.0, kLargestSetting); rate > 0) s.emissionRate = rate;
    else s.emissionRate = s.life > 0 ? float(total) / s.life : float(total);
    s.positionType = int(num("positionType", float(s.positionType), 0, 2));
    m_s = s;

    // Texture: a file beside the particle file when one exists, else the embedded picture
    // (base64 of a gzip- or zlib-compressed PNG), cached under the file name.
    const std::string texName = d.count("textureFileName") ? d.at("textureFileName").asString() : std::string();
    Texture* tex = nullptr;
    TextureCache* cache = TextureCache::getInstance();
    FileUtils* fu = FileUtils::getInstance();
    if (!texName.empty()) {
        if (fu->isFileExist(dirname + texName)) tex = cache->addImage(dirname + texName);
        else if (!FileUtils::isAbsolutePath(texName) && fu->isFileExist(texName)) tex = cache->addImage(texName);
        // Finds an embedded picture that an earlier system cached under this name, which saves
        // decoding it again.
        if (!tex) tex = cache->getTextureForKey(texName);
    }
    if (!tex) {
        auto data = d.find("textureImageData");
        if (data != d.end() && !data->second.asString().empty()) {
            bool ok = false;
            std::vector<uint8_t> packed = base64Decode(data->second.asString(), ok);
            if (!ok || packed.empty()) {
                serviceLog("PARTICLE: %s: key \"textureImageData\" is not base64 text\n", src.c_str());
            } else {
                std::vector<uint8_t> png;
                // A gzip stream starts with 0x1F, and the low four bits of a zlib stream's first
                // byte are 8 for deflate. A PNG starts with 0x89, whose low bits are 9, so an
                // uncompressed picture is not taken for either.
                if (packed.size() > 2 && (packed[0] == 0x1F || (packed[0] & 0x0F) == 8)) {
                    auto inflated = FileUtils::inflateMemory(packed.data(), packed.size(), 64u << 20);
                    if (inflated) png = std::move(*inflated);
                }
                // Also reached when inflating failed. The raw bytes then go to the image reader,
                // and a failure there is logged below.
                if (png.empty()) png = std::move(packed);  // stored uncompressed
                const std::string key = texName.empty() ? src + "#textureImageData" : texName;
                tex = cache->addImageData(png.data(), png.size(), key);
                if (!tex) serviceLog("PARTICLE: %s: key \"textureImageData\" holds no readable picture\n", src.c_str());
            }
        } else if (!texName.empty()) {
            serviceLog("PARTICLE: %s: texture \"%s\" not found and no \"textureImageData\"\n", src.c_str(), texName.c_str());
        }
    }
    setTexture(tex);
    return true;
}

// ---- settings --------------------------------------------------------------------------------------

void ParticleSystem::setSettings(const ParticleSettings& settings) { m_s = settings; }

// The burst budget never cuts below the pool the system was made with. With a budget of 300, a
// request for 1000 gives 300 to a system made with 150, and 500 to one made with 500. Shrinking
// drops particles from the end of the list, which are not necessarily the oldest.
void ParticleSystem::setTotalParticles(int count) {
    if (count <= 0) return;
    if (s_burst > 0) count = std::min(count, std::max(s_burst, m_initialTotal));
    m_totalParticles = count;
    if (int(m_particles.size()) > count) m_particles.resize(size_t(count));
    syncLiveCount();
}

// Switching off selects plain alpha blending; it does not bring back a blend function set earlier
// or read from a file.
void ParticleSystem::setBlendAdditive(bool additive) {
    m_s.blendFunc = additive ? BlendFunc::additive() : BlendFunc::alphaNonPremultiplied();
}

void ParticleSystem::setTexture(Texture* texture) { m_texture = texture; }

// ---- running ---------------------------------------------------------------------------------------

void ParticleSystem::onEnter() { Node::onEnter(); }

void ParticleSystem::stopSystem() {
    m_active = false;
    m_elapsed = m_s.duration;
    // Drops the part of an emission interval that had built up. Particles already alive are left
    // for update() to age and remove.
    m_emitCounter = 0;
}

// The generator is not rewound, so the next run differs from the last one. Call setRandomSeed() as
// well to repeat it exactly.
void ParticleSystem::resetSystem() {
    m_active = true;
    m_elapsed = 0;
    m_emitCounter = 0;
    m_particles.clear();
    syncLiveCount();
}

float ParticleSystem::random11() {
    // 24 random bits mapped onto [-1, 1].
    const uint32_t r = uint32_t(splitmix(m_rng) >> 40);
    // A float holds each 24-bit integer exactly, so both ends are reached: 0 gives -1 and 0xFFFFFF
    // gives 1.
    return float(r) / float(0xFFFFFF) * 2.0f - 1.0f;
}

// Gives the node's own origin in the space the particle is tied to. It is stored at birth, and
// draw() maps it back with the inverse transform of the same type. Changing the position type
// while particles live makes draw() read their stored origins in the wrong space, so set it
// beforehand.
Vec2 ParticleSystem::emissionOrigin() const {
    switch (getPositionType()) {
    case PositionType::FREE: return getNodeToWorldTransform().apply(Vec2::zero());
    case PositionType::RELATIVE: return getNodeToParentTransform().apply(Vec2::zero());
    case PositionType::GROUPED: break;
    }
    return Vec2::zero();
}

void ParticleSystem::addParticle() {
    if (isFull()) return;
    m_particles.emplace_back();
    initParticle(m_particles.back());
    // Synced after each particle and not once per frame, so the budget test in update()'s emission
    // loop already sees the one just added.
    syncLiveCount();
}

// The order and number of random draws are part of the behaviour: a change alters what a given
// seed produces. Life is drawn first, so that it can be had without the rest.
void ParticleSystem::initParticle(Particle& p) {
    const ParticleSettings& s = m_s;
    p.timeToLive = std::max(0.0f, s.life + s.lifeVar * random11());
    if (!Director::getInstance()->isDrawing()) {
        // Nobody sees the particle: only its life is needed. The draws of its looks are passed
        // over (splitmix steps by a constant), so the next particle's life is the same number.
        const int looks = 17 + (s.endSize == START_SIZE_EQUAL_TO_END_SIZE ? 0 : 1);
        // Must match the draws below: 2 for position, 8 for colours, 1 for start size, 2 for
        // spins, 1 for the angle and 3 in either emitter mode make 17, and a separate end size
        // makes 18. Adding or removing a draw below means changing this count.
        m_rng += kSplitmixStep * static_cast<uint64_t>(looks);
        return;
    }
    // Stands in as a divisor for the rates below when the life is 0. Such a particle is removed by
    // the ageing loop of the same update().
    const float ttl = p.timeToLive > 0 ? p.timeToLive : 1.0f;
    p.pos.x = s.sourcePosition.x + s.posVar.x * random11();
    p.pos.y = s.sourcePosition.y + s.posVar.y * random11();
    p.startPos = emissionOrigin();

    Color4F start{s.startColor.r + s.startColorVar.r * random11(), s.startColor.g + s.startColorVar.g * random11(),
                  s.startColor.b + s.startColorVar.b * random11(), s.startColor.a + s.startColorVar.a * random11()};
    Color4F end{s.endColor.r + s.endColorVar.r * random11(), s.endColor.g + s.endColorVar.g * random11(),
                s.endColor.b + s.endColorVar.b * random11(), s.endColor.a + s.endColorVar.a * random11()};
    // Clamped before the rates are taken, so the fade runs between visible colours. A start of 1.2
    // becomes 1, and fading to 0 over 2 seconds changes it by -0.5 per second.
    start = clampColor(start);
    end = clampColor(end);
    p.color = start;
    p.deltaColor = {(end.r - start.r) / ttl, (end.g - start.g) / ttl, (end.b - start.b) / ttl, (end.a - start.a) / ttl};

    const float startSize = std::max(0.0f, s.startSize + s.startSizeVar * random11());
    p.size = startSize;
    if (s.endSize == START_SIZE_EQUAL_TO_END_SIZE) {
        p.deltaSize = 0;
    } else {
        const float endSize = std::max(0.0f, s.endSize + s.endSizeVar * random11());
        p.deltaSize = (endSize - startSize) / ttl;
    }
    const float startSpin = s.startSpin + s.startSpinVar * random11();
    const float endSpin = s.endSpin + s.endSpinVar * random11();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) / ttl;

    const float a = (s.angle + s.angleVar * random11()) * kDegToRad;
    if (s.emitterMode == 0) {
        const float speed = s.speed + s.speedVar * random11();
        p.dir = Vec2{std::cos(a), std::sin(a)} * speed;
        p.radialAccel = s.radialAccel + s.radialAccelVar * random11();
        p.tangentialAccel = s.tangentialAccel + s.tangentialAccelVar * random11();
        // Negated because the direction is counter-clockwise and spin is clockwise: a particle
        // flying straight up gets -90. It is set at birth only; later turns of `dir` do not change
        // the rotation.
        if (s.rotationIsDir) p.rotation = -std::atan2(p.dir.y, p.dir.x) / kDegToRad;
        p.angle = p.degreesPerSecond = p.radius = p.deltaRadius = 0;
    } else {
        const float startRadius = s.startRadius + s.startRadiusVar * random11();
        const float endRadius = s.endRadius + s.endRadiusVar * random11();
        p.radius = startRadius;
        // The end radius is drawn above even when the marker makes it unused, so the number of
        // draws stays the same in both cases.
        p.deltaRadius = s.endRadius == START_RADIUS_EQUAL_TO_END_RADIUS ? 0.0f : (endRadius - startRadius) / ttl;
        p.angle = a;
        // Despite its name the field holds radians per second, as p.angle holds radians; update()
        // adds the two without converting.
        p.degreesPerSecond = (s.rotatePerSecond + s.rotatePerSecondVar * random11()) * kDegToRad;
        // Replaces the position worked out above, so the position variance has no effect in radius
        // mode.
        p.pos = s.sourcePosition + Vec2{std::cos(a), std::sin(a)} * p.radius;
        p.dir = {};
        p.radialAccel = p.tangentialAccel = 0;
    }
}

// Emits first, then ages every particle, so newborn ones already lose a full dt of life and move
// by it. Removal from the parent comes last.
void ParticleSystem::update(float dt) {
    if (m_active && m_s.emissionRate > 0) {
        const float rate = 1.0f / m_s.emissionRate;
        // Time does not build up while the pool is full, so freed places are not followed by a
        // burst of overdue particles.
        if (!isFull()) m_emitCounter += dt;
        while (!isFull() && m_emitCounter > rate) {
            // At 10 particles per second the interval is 0.1, so a dt of 0.25 emits two and
            // carries 0.05 over. The interval is paid before the budget test, so a skipped
            // particle uses up its turn and the loop still ends.
            m_emitCounter -= rate;
            if (s_budget && 2 * s_live >= s_budget) {
                // Past half the screen's budget: kept with a chance falling to none at the budget.
                const float keep = 2.0f * (float(s_budget) - float(s_live)) / float(s_budget);
                // With a budget of 3000 and 2250 alive, keep is 0.5; at 3000 it is 0 and nothing
                // is drawn from the generator. Below half the budget this line is not reached, so
                // the random sequence is the same as with no budget.
                if (keep <= 0.0f || (random11() + 1.0f) * 0.5f >= keep) continue;
            }
            addParticle();
        }
        // Runs only while emitting at a rate above 0, so a system with a rate of 0 does not reach
        // the end of its duration.
        m_elapsed += dt;
        if (m_s.duration != DURATION_INFINITY && m_s.duration < m_elapsed) stopSystem();
    }
    // With drawing off nobody sees where a particle is or how it looks: only its life runs, so
    // that the system ends and removes itself on the same frame as when drawn.
    const bool moving = Director::getInstance()->isDrawing();
    size_t i = 0;
    while (i < m_particles.size()) {
        Particle& p = m_particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // Swap-remove: order changes, deterministically.
            if (i + 1 != m_particles.size()) p = m_particles.back();
            m_particles.pop_back();
            // The index stays put, because the particle moved into this slot from the end has not
            // been aged yet this frame.
            continue;
        }
        if (!moving) {
            ++i;
            continue;
        }
        if (m_s.emitterMode == 0) {
            // The position is an offset from the emission origin, so it also gives the outward
            // direction. At the origin itself there is none, and zero avoids normalizing a vector
            // of no length.
            Vec2 radial = p.pos.lengthSquared() > 0 ? p.pos.normalized() : Vec2::zero();
            Vec2 tangential{-radial.y, radial.x};
            radial *= p.radialAccel;
            tangential *= p.tangentialAccel;
            p.dir += (radial + tangential + m_s.gravity) * dt;
            // Uses the velocity just updated, so the order of these two lines affects the path.
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.pos = m_s.sourcePosition + Vec2{std::cos(p.angle), std::sin(p.angle)} * p.radius;
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
    syncLiveCount();
    if (!m_active && m_particles.empty() && m_autoRemoveOnFinish) {
        unscheduleUpdate();
        // Keep this the last statement: the parent may hold the last reference, and this object
        // may be gone once it returns.
        removeFromParentAndCleanup(true);
    }
}

// ---- drawing ---------------------------------------------------------------------------------------

namespace {
// Corners run lower left, lower right, upper left, upper right. The two triangles share the edge
// between 1 and 2 and wind the same way.
constexpr uint16_t kQuadOrder[6] = {0, 1, 2, 3, 2, 1};
}

// Takes each particle from its origin's space to node space, adds its offset there, and then
// applies `t`. Quads collect in m_vertices and go out in batches through `flush`.
void ParticleSystem::draw(Renderer& renderer, const AffineTransform& t, uint32_t) {
    if (m_particles.empty()) return;
    // Particle centres in node space, by position type.
    const PositionType type = getPositionType();
    AffineTransform toNode;
    if (type == PositionType::FREE) toNode = getNodeToWorldTransform().inverted();
    else if (type == PositionType::RELATIVE) toNode = getNodeToParentTransform().inverted();
    const uint8_t opacity = getDisplayedOpacity();

    // Vertices written in place into a buffer kept between frames; the index pattern of the
    // quads is made once for the largest batch and reused. A batch holds at most 16,383 quads
    // (16-bit indices).
    constexpr size_t kMaxQuads = 65535 / 4;
    const size_t n = m_particles.size();
    m_vertices.resize(std::min(n, kMaxQuads) * 4);
    const size_t quads = std::min(n, kMaxQuads);
    if (m_indices.size() < quads * 6) {
        // Only quads not yet covered get indices, and the list never shrinks. Quad 2, for example,
        // gets 8, 9, 10, 11, 10, 9.
        const size_t had = m_indices.size() / 6;
        m_indices.resize(quads * 6);
        for (size_t q = had; q < quads; ++q)
            for (int k = 0; k < 6; ++k) m_indices[q * 6 + size_t(k)] = uint16_t(q * 4 + size_t(kQuadOrder[k]));
    }
    static constexpr Vec2 kUV[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    const float opacityScale = float(opacity) / 255.0f;
    // The transform's axes per unit: an unturned particle's corners are its centre's offsets by
    // the half size along them.
    const Vec2 ux = t.applyToVector({1, 0}), uy = t.applyToVector({0, 1});
    // Additive particles sum, so their order does not matter: the unturned ones go first as
    // upright quads (which a renderer may draw on a cheaper path), the turned ones after them.
    // Others keep their order and go as triangles.
    const bool additive = isBlendAdditive();
    size_t at = 0;
    bool upright = additive;
    // Sends the `at` waiting quads by the path that `upright` selects at that moment, then starts
    // the buffer again. The flag may therefore change only when nothing is waiting.
    auto flush = [&] {
        if (!at) return;
        if (upright) renderer.drawParticleQuads(m_texture.get(), m_vertices.data(), at, m_indices.data(), m_s.blendFunc);
        else renderer.drawTriangles(m_texture.get(), m_vertices.data(), at * 4, m_indices.data(), at * 6, m_s.blendFunc);
        at = 0;
    };
    auto put = [&](const Particle& p) {
        if (at == kMaxQuads) flush();
        Vec2 c = p.pos;
        if (type != PositionType::GROUPED) c = toNode.apply(p.startPos) + p.pos;
        const float h = p.size * 0.5f;
        Color4F pc = clampColor(p.color);
        // Node opacity scales alpha alone and after clamping, so a particle at alpha 1 under
        // opacity 128 is drawn at about 0.5.
        pc.a *= opacityScale;
        const Color4B col = pc.toColor4B();
        Vertex* v = m_vertices.data() + at * 4;
        if (p.rotation == 0) {
            const Vec2 o = t.apply(c), ax = ux * h, ay = uy * h;
            v[0] = {o - ax - ay, col, kUV[0]};
            v[1] = {o + ax - ay, col, kUV[1]};
            v[2] = {o - ax + ay, col, kUV[2]};
            v[3] = {o + ax + ay, col, kUV[3]};
        } else {
            Vec2 corner[4] = {{-h, -h}, {h, -h}, {-h, h}, {h, h}};
            // Spin is clockwise on screen.
            const float r = -p.rotation * kDegToRad, cr = std::cos(r), sr = std::sin(r);
            for (int k = 0; k < 4; ++k) {
                const Vec2 w = {corner[k].x * cr - corner[k].y * sr, corner[k].x * sr + corner[k].y * cr};
                v[k] = {t.apply(c + w), col, kUV[k]};
            }
        }
        ++at;
    };
    // Upright on screen: unturned, under a transform that neither turns nor skews.
    const bool straight = ux.y == 0 && uy.x == 0;
    if (additive && straight) {
        for (const Particle& p : m_particles)
            if (p.rotation == 0) put(p);
        // The upright quads must go out before the flag changes, or they would be sent as plain
        // triangles along with the turned ones.
        flush();
        upright = false;
        for (const Particle& p : m_particles)
            if (p.rotation != 0) put(p);
    } else {
        upright = false;
        for (const Particle& p : m_particles) put(p);
    }
    // Sends the last, partly filled batch; with nothing waiting it does nothing.
    flush();
}

} // namespace eng
