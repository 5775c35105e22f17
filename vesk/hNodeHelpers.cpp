// Small free helpers of the game's library.
#include "vesk/hNodeHelpers.h"

#include "board/h_rand.h"

namespace __vesk__ {

// Stateless helpers apart from the random draws; the shorter ccp_by_ccs forms end in the (fx, fy)
// one, whose null check covers them.
eng::Vec2 ccp_by_ccs(const eng::Node* n) { return ccp_by_ccs(n, 1.0f, 1.0f); }

eng::Vec2 ccp_by_ccs(const eng::Node* n, float f) { return ccp_by_ccs(n, f, f); }

eng::Vec2 ccp_by_ccs(const eng::Node* n, float fx, float fy) {
    if (!n) return {};
    const eng::Size& s = n->getContentSize();
    return {s.width * fx, s.height * fy};
}

eng::Vec2 ccp_by_rand(float f) {
    // Both draws happen even when f is 0; with f = 10 a draw of 0.25 gives -5.
    const float r1 = h_rand_0_1();
    const float r2 = h_rand_0_1();
    return {(2.0f * r1 - 1.0f) * f, (2.0f * r2 - 1.0f) * f};
}

void setAp_at(eng::Node* n, float x, float y) {
    if (!n) return;
    n->ignoreAnchorPointForPosition(false);
    n->setAnchorPoint({x, y});
}

eng::Color3B ccc3ById(int id) {
    static constexpr eng::Color3B kPalette[10] = {
        {255, 0, 0},   {255, 100, 0}, {255, 255, 0}, {100, 255, 0}, {0, 255, 255},
        {0, 100, 255}, {0, 0, 255},   {100, 0, 255}, {255, 50, 255}, {255, 0, 100},
    };
    int i = id % 10;
    // The remainder keeps the sign of id: -3 gives -3, then 7, where a negative index would read
    // before the table.
    if (i < 0) i += 10;
    return kPalette[i];
}

eng::Sprite* copy_sprite(const eng::Sprite* s, unsigned flags) {
    (void)flags;
    if (!s) return nullptr;
    // Position, scale, colour and anchor of s are not carried over.
    return eng::Sprite::createWithTexture(s->getTexture(), s->getTextureRect(), s->isTextureRectRotated());
}

} // namespace __vesk__
