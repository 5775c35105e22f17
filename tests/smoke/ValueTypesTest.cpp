// Value types: transform composition and inversion, rectangle edges.
#include "engine/math/AffineTransform.h"

#include <gtest/gtest.h>

using eng::AffineTransform;
using eng::Rect;
using eng::Vec2;

TEST(ValueTypes, ConcatAppliesLeftFirstAndInverts) {
    // The scale turns (1, 1) into (2, 3) and the translation then gives (12, -2); translating
    // first would give (22, -12).
    AffineTransform t = AffineTransform::scale(2, 3).concat(AffineTransform::translation(10, -5));
    Vec2 p = t.apply({1, 1});
    EXPECT_FLOAT_EQ(p.x, 12.0f);
    EXPECT_FLOAT_EQ(p.y, -2.0f);
    Vec2 back = t.inverted().apply(p);
    EXPECT_NEAR(back.x, 1.0f, 1e-5);
    EXPECT_NEAR(back.y, 1.0f, 1e-5);
}

TEST(ValueTypes, RectContainsItsEdges) {
    Rect r(0, 0, 10, 20);
    EXPECT_TRUE(r.containsPoint({10, 20}));
    EXPECT_TRUE(r.containsPoint({0, 0}));
    // The y of 5 is well inside, so only the x just past 10 can cause the refusal.
    EXPECT_FALSE(r.containsPoint({10.01f, 5}));
}
