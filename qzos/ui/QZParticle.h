// QZParticle: particle effects read once per file and copied afterwards. The first create() of a
// file keeps a prototype (never shown) and every create() hands out a copy of it.
#pragma once

#include "engine/core/ParticleSystem.h"

#include <string>

class QZParticle : public eng::ParticleSystemQuad {
public:
    // A copy of the file's prototype at the visible centre, autoreleased; null when the file cannot
    // be read. The name is GBK.
    static QZParticle* create(const std::string& fileName);

    // A new system with every emitter setting, the particle count and the texture of this one, at
    // qz_vsAt(0.5, 0.5); autoreleased.
    QZParticle* cloneAndAutoRelease() const;

    // Prototypes live for the whole run; a host calls this before its graphics device goes (the
    // prototypes hold textures), tests to start afresh.
    static void removeAllPrototypes();
    static size_t getPrototypeCount();

protected:
    QZParticle() = default;
};
