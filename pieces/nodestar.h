// nodestar: the star sparkle of glow and colour-free pieces: ten small particle emitters that burst
// outwards, stop, and start again every period while the sparkle is on screen.
#pragma once

#include "engine/core/Node.h"
#include "engine/core/ParticleSystem.h"
#include "engine/core/RefPtr.h"

#include <vector>

class nodestar : public eng::Node {
public:
    static constexpr int emitterCount = 10;

    static nodestar* create();
    bool init() override;
    void update(float dt) override;

    float getAge() const { return m_age; }
    float getPeriod() const { return m_period; }
    const std::vector<eng::ParticleSystem*>& emitters() const { return m_emitters; }
    // The sparkle and its three nearest ancestors are all visible (missing ancestors count as
    // visible): only then does it age and emit.
    bool isShowing() const;

protected:
    nodestar() = default;

private:
    void createEmitters();
    void placeEmitters(float radius);
    void setPaused(bool paused);

    std::vector<eng::ParticleSystem*> m_emitters; // children
    float m_age = 0.0f;    // seconds since the last burst began
    float m_period = 0.0f; // seconds between bursts
    bool m_stopped = false; // emission stopped for this burst
    bool m_paused = false;
    bool m_created = false; // the emitters exist
    float m_createIn = 0.0f; // seconds until they may be made
};
