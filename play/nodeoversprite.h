// nodeoversprite: the small figures of a won level — three hopping pieces (kinds 1, 2, 3) and one
// larger carrier (kind 4) that shows nothing and is only a start point and a scale for the flights.
#pragma once

#include "pieces/nodeeyes.h"

class nodeoversprite : public nodeeyes {
public:
    static constexpr int carrierKind = 4;

    // Kind 4: 165 x 150 with "p9-14.png" at opacity 0 (0.35 s). Any other kind k: 90 x 90, the
    // pictures "p10-%02d.png" and "p10-%02d-01.png" of k, 0.1 s each, in a loop.
    static nodeoversprite* create(int kind);
    bool init() override;

    int kind() const { return m_kind; }

protected:
    explicit nodeoversprite(int kind) : m_kind(kind) {}

private:
    int m_kind;
};
