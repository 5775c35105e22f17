// noderope: the rope round a tied piece (two bands and a knot), with the knot's idle wobble and the
// appear and release animations.
#pragma once

#include "engine/core/Node.h"
#include "engine/core/Sprite.h"

class noderope : public eng::Node {
public:
    static noderope* create();
    bool init() override;

    // Appear: horizontal band after 0.25 s, vertical band after 0.5 s, knot after 0.75 s, each
    // growing from nothing in 0.25 s.
    void call_action();
    // Release: everything shown, then the knot and the vertical band go after 0.5 s, the
    // horizontal band after 0.75 s.
    void free_action();

    eng::Sprite* knot() const { return m_knot; }
    eng::Sprite* bandV() const { return m_bandV; }
    eng::Sprite* bandH() const { return m_bandH; }

protected:
    noderope() = default;

private:
    eng::Sprite* m_knot = nullptr;  // "p9-06.png1", at its designed place on the cell
    eng::Sprite* m_bandV = nullptr; // "p9-07.png"
    eng::Sprite* m_bandH = nullptr; // "p9-08.png"
};
