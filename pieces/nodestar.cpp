// nodestar: the sparkle's bursts.
#include "pieces/nodestar.h"

#include "pieces/CellNode.h"
#include "pieces/PieceArt.h"

#include <cmath>

// Runs a ring of particle emitters in repeating bursts, driven wholly by update: a short wait,
// creation, an outward move, a stop and a restart. Once the emitters exist, age advances only
// while the node is showing; when it is hidden they pause, and the burst later goes on from the
// same age.
nodestar* nodestar::create() { return pieceart::autoInit(new nodestar()); }

bool nodestar::init() {
    if (!Node::init()) return false;
    pieceart::shapeAsCell(this);
    m_period = 2.0f + pieceart::r();
    m_createIn = 0.1f + 0.3f * pieceart::r();
    scheduleUpdate();
    return true;
}

void nodestar::createEmitters() {
    for (int i = 0; i < emitterCount; ++i) {
        eng::ParticleSystem* p = pieceart::particle("parts/star_child.plist");
        if (!p) continue;
        addChild(p);
        m_emitters.push_back(p);
    }
    placeEmitters(15.0f + 24.0f * m_age);
}

void nodestar::placeEmitters(float radius) {
    // Evenly round the centre, the first one straight up.
    const float step = 2.0f * 3.14159265f / emitterCount;
    for (size_t i = 0; i < m_emitters.size(); ++i) {
        float a = step * static_cast<float>(i);
        m_emitters[i]->setPosition(pieceart::half + radius * std::sin(a), pieceart::half + radius * std::cos(a));
    }
}

bool nodestar::isShowing() const {
    const eng::Node* n = this;
    for (int i = 0; i < 4 && n; ++i, n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

void nodestar::setPaused(bool paused) {
    // update calls this on every frame once the emitters exist, so they are touched only when the
    // state changes.
    if (paused == m_paused) return;
    m_paused = paused;
    for (eng::ParticleSystem* p : m_emitters) paused ? p->pause() : p->resume();
}

void nodestar::update(float dt) {
    if (!m_created) {
        // The emitters come after a short delay, and not before the sparkle is first on screen
        // (hidden overlays hold many sparkles that may never show).
        m_createIn -= dt;
        // The wait also runs down while hidden, so a sparkle shown late gets its emitters on its
        // next update.
        if (m_createIn > 0.0f || !isShowing()) return;
        m_created = true;
        createEmitters();
    }
    if (!isShowing()) {
        setPaused(true);
        return;
    }
    setPaused(false);
    m_age += dt;
    // The radius grows from 15 to about 30.6 (15 + 24 * 0.65), then holds until the restart.
    if (m_age < 0.65f) placeEmitters(15.0f + 24.0f * m_age);
    // m_stopped lets the stop run once per burst; the restart below clears it.
    if (m_age > 0.75f && !m_stopped) {
        for (eng::ParticleSystem* p : m_emitters) p->stopSystem();
        m_stopped = true;
    }
    if (m_age > m_period) {
        for (eng::ParticleSystem* p : m_emitters) p->resetSystem();
        m_stopped = false;
        m_age = 0.0f;
        m_period = 1.5f + 1.5f * pieceart::r();
        placeEmitters(15.0f);
    }
}
