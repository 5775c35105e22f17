// nodesaga: the face of a plain or lock piece of one colour, normal or open (selected).
#pragma once

#include "engine/core/Node.h"
#include "engine/core/Sprite.h"

class nodesaga : public eng::Node {
public:
    // colour 1..5; the open face shows when `open`.
    static nodesaga* create(int colour, bool open);

    bool init() override;
    // Shows the open face and hides the normal one, or the reverse.
    void setOpen(bool open);
    bool isOpen() const { return m_open; }
    int getColour() const { return m_colour; }
    eng::Sprite* normalFace() const { return m_normal; }
    eng::Sprite* openFace() const { return m_openFace; }

protected:
    nodesaga(int colour, bool open) : m_colour(colour), m_open(open) {}

private:
    int m_colour;
    bool m_open;
    eng::Sprite* m_normal = nullptr;   // child "p10-%02d.png", order 0
    eng::Sprite* m_openFace = nullptr; // child "p10-%02d-01.png", order 1
};
