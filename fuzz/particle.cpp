// Particle files: every setting read from a property list into a system, then a few steps of it.
#include "engine/core/ParticleSystem.h"
#include "engine/core/Plist.h"

#include "FuzzCheck.h"

#include <cstdint>
#include <string>

namespace {
struct FuzzParticles : eng::ParticleSystem {};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    eng::Value root;
    if (!eng::Plist::parse(text, root, nullptr) || root.getType() != eng::Value::Type::MAP) return 0;
    auto* p = new FuzzParticles();
    if (p->initWithDictionary(root.asValueMap(), "")) {
        FUZZ_CHECK(p->getTotalParticles() >= 1 && p->getTotalParticles() <= 10000);
        for (int i = 0; i < 3; ++i) p->update(1.0f / 60.0f);
        FUZZ_CHECK(p->getParticleCount() <= p->getTotalParticles());
    }
    p->release();
    return 0;
}
