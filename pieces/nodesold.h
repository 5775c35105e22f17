// nodesold: a solid block of one strength that blinks its eyes every few seconds.
#pragma once

#include "pieces/nodeeyes.h"

class nodesold : public nodeeyes {
public:
    // strength 1..5: pictures "p13-%02d.png", "p13-%02d-01.png", "p13-%02d-02.png".
    static nodesold* create(int strength);
    bool init() override;
    int getStrength() const { return m_strength; }

protected:
    explicit nodesold(int strength) : m_strength(strength) {}

private:
    int m_strength;
};
