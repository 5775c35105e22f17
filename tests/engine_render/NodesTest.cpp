// Progress timers, shapes, clipping nodes and render textures as drawing requests (headless).
#include "RenderTestSupport.h"

#include "engine/core/ClippingRectangleNode.h"
#include "engine/core/DrawNode.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/ProgressTimer.h"
#include "engine/core/RenderTexture.h"
#include "engine/core/Scene.h"

using namespace eng;

namespace {

// Builds nodes in code and checks the geometry and state they produce, with a headless driver in
// place of a window. Progress timers and shapes are checked through the vertices they expose.
// Where the drawing calls matter, the node is visited with a recording renderer and its lists of
// draws and clips are compared. Pictures come from the shared texture cache, which is destroyed
// after each test while the driver still exists.
class Nodes : public ::testing::Test {
protected:
    HeadlessDriver driver;
    void TearDown() override { TextureCache::destroyInstance(); }
    // A sprite of a whole 100 × 50 picture.
    Sprite* box() {
        Image img;
        img.initWithSize(100, 50);
        return Sprite::createWithTexture(TextureCache::getInstance()->addImage(&img, "box"));
    }
    // Gives the smallest rectangle around the vertices. The corners start inverted at plus and
    // minus 1e9, so an empty list would yield a negative size; callers check the vertex count
    // first.
    static Rect hull(const std::vector<Vertex>& v) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const Vertex& p : v) {
            x0 = std::min(x0, p.position.x);
            y0 = std::min(y0, p.position.y);
            x1 = std::max(x1, p.position.x);
            y1 = std::max(y1, p.position.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

// Along an axis with rate 1 the shown length is the fraction p of the size and starts at midpoint
// × (1 - p) × size; with rate 0 the axis is shown whole. For midpoint 1 and 25 percent that is
// 0.75 × 100 = 75, 25 wide.
TEST_F(Nodes, BarProgressShowsTheRightPart) {
    struct Case {
        Vec2 midpoint, rate;
        float percent;
        Rect expect;  // node space of the 100 × 50 sprite; empty = nothing drawn
    } cases[] = {
        {{0, 0}, {1, 0}, 65, {0, 0, 65, 50}},        // fills from the left
        {{1, 0}, {1, 0}, 25, {75, 0, 25, 50}},       // from the right
        {{0.5f, 0}, {1, 0}, 50, {25, 0, 50, 50}},    // from the middle outwards
        {{0, 0}, {0, 1}, 40, {0, 0, 100, 20}},       // upwards
        {{0, 1}, {0, 1}, 40, {0, 30, 100, 20}},      // downwards
        {{0, 0}, {1, 1}, 50, {0, 0, 50, 25}},        // both axes
        {{0, 0}, {1, 0}, 0, {}},
        {{0, 0}, {1, 0}, 100, {0, 0, 100, 50}},
        {{0, 0}, {1, 0}, 150, {0, 0, 100, 50}},      // clamped
    };
    for (const Case& c : cases) {
        ProgressTimer* p = ProgressTimer::create(box());
        p->setType(ProgressTimer::Type::BAR);
        p->setMidpoint(c.midpoint);
        p->setBarChangeRate(c.rate);
        p->setPercentage(c.percent);
        SCOPED_TRACE(testing::Message() << "midpoint " << c.midpoint.x << "," << c.midpoint.y << " rate " << c.rate.x
                                        << "," << c.rate.y << " at " << c.percent);
        // A zero width marks the cases in which nothing may be drawn; they have no rectangle to
        // compare.
        if (c.expect.size.width == 0) {
            EXPECT_TRUE(p->getIndices().empty());
            continue;
        }
        ASSERT_EQ(p->getVertices().size(), 4u);
        const Rect r = hull(p->getVertices());
        EXPECT_NEAR(r.minX(), c.expect.minX(), 1e-3);
        EXPECT_NEAR(r.minY(), c.expect.minY(), 1e-3);
        EXPECT_NEAR(r.size.width, c.expect.size.width, 1e-3);
        EXPECT_NEAR(r.size.height, c.expect.size.height, 1e-3);
        // Texture coordinates follow the same fraction of the picture.
        for (const Vertex& v : p->getVertices()) {
            EXPECT_NEAR(v.uv.x, v.position.x / 100.0f, 1e-5);
            // Texture v runs down while node y runs up, so the top edge at y 50 has v 0.
            EXPECT_NEAR(v.uv.y, 1.0f - v.position.y / 50.0f, 1e-5);
        }
    }
}

TEST_F(Nodes, RadialProgressSweepsClockwiseFromTheTop) {
    ProgressTimer* p = ProgressTimer::create(box());
    p->setType(ProgressTimer::Type::RADIAL);
    // Returns a copy of the vertices, so q stays valid when a later call changes the percentage.
    auto fan = [&](float percent) {
        p->setPercentage(percent);
        return p->getVertices();
    };
    // A quarter: centre, top middle, top-right corner, right middle.
    auto q = fan(25);
    // Four points make a fan of two triangles around the centre.
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(q[0].position, Vec2(50, 25));
    EXPECT_NEAR(q[1].position.x, 50, 1e-3);
    EXPECT_NEAR(q[1].position.y, 50, 1e-3);
    EXPECT_EQ(q[2].position, Vec2(100, 50));
    EXPECT_NEAR(q[3].position.x, 100, 1e-3);
    EXPECT_NEAR(q[3].position.y, 25, 1e-3);
    // The whole picture: every corner on the rim.
    EXPECT_EQ(fan(100).size(), 7u);
    EXPECT_TRUE(fan(0).empty());
    p->setReverseDirection(true);
    auto r = fan(25);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[2].position, Vec2(0, 50)) << "counter-clockwise passes the top-left corner";
}

TEST_F(Nodes, ProgressToAnimatesThePercentage) {
    Scene* scene = Scene::create();
    driver.runScene(scene);
    ProgressTimer* p = ProgressTimer::create(box());
    p->setType(ProgressTimer::Type::BAR);
    p->setPercentage(20);
    scene->addChild(p);
    p->runAction(ProgressTo::create(1.0f, 80));
    driver.stepSeconds(0.5f);
    // The value climbs 60 in one second, so halfway it is 20 + 30 = 50; the tolerance allows for
    // whole frames.
    EXPECT_NEAR(p->getPercentage(), 50, 1.5);
    // In total 1.1 s have passed, beyond the action's end, so the target must be hit exactly and
    // not overshot.
    driver.stepSeconds(0.6f);
    EXPECT_FLOAT_EQ(p->getPercentage(), 80);
    // This action starts at its own 100, not at the 80 reached before.
    p->runAction(ProgressFromTo::create(0.5f, 100, 0));
    driver.stepSeconds(0.6f);
    EXPECT_FLOAT_EQ(p->getPercentage(), 0);
}

TEST_F(Nodes, ShapesBecomeColouredTriangles) {
    DrawNode* d = DrawNode::create();
    d->drawSolidRect({0, 0}, {10, 20}, Color4F(1, 0, 0, 1));
    // Triangles are stored without indices, so a rectangle takes two times three vertices. Shapes
    // accumulate until clear(), which is why it runs before the next count.
    EXPECT_EQ(d->getTriangles().size(), 6u);
    d->clear();
    d->drawSolidCircle({0, 0}, 10, 0, 50, Color4F(0, 1, 0, 0.5f));
    // Fifty segments give 50 × 3 vertices; alpha 0.5 × 255 = 127.5 is expected as 128.
    ASSERT_EQ(d->getTriangles().size(), 150u);
    for (const Vertex& v : d->getTriangles()) {
        EXPECT_EQ(v.color, Color4B(0, 255, 0, 128));
        EXPECT_LE(v.position.length(), 10.0f + 1e-4f);
    }
    d->clear();
    const Vec2 tri[3] = {{0, 0}, {10, 0}, {0, 10}};
    d->drawPolygon(tri, 3, Color4F(1, 1, 1, 1), 2, Color4F(0, 0, 0, 1));
    // The fill, then a band of two triangles per edge outside it.
    ASSERT_EQ(d->getTriangles().size(), 3u + 3u * 6u);
    const Rect outline = hull(d->getTriangles());
    EXPECT_LT(outline.minX(), -1.9f);
    EXPECT_LT(outline.minY(), -1.9f);
    // Drawn with the node's blend function, through its transform.
    d->setBlendFunc({BlendFunc::ZERO, BlendFunc::ZERO});
    d->setPosition(100, 0);
    rt::RecordingRenderer r;
    d->visit(r, AffineTransform::identity(), 0);
    ASSERT_EQ(r.draws.size(), 1u);
    EXPECT_EQ(r.draws[0].texture, nullptr);
    EXPECT_EQ(r.draws[0].blend, BlendFunc({BlendFunc::ZERO, BlendFunc::ZERO}));
    // The first vertex is the fill's corner (0, 0), moved by the node's position.
    EXPECT_EQ(r.draws[0].vertices[0].position, Vec2(100, 0));
}

TEST_F(Nodes, ClippingPushesItsWorldRectangleAroundItsChildren) {
    ClippingRectangleNode* outer = ClippingRectangleNode::create(Rect(10, 20, 100, 50));
    outer->setPosition(5, 5);
    outer->setScale(2);
    ClippingRectangleNode* inner = ClippingRectangleNode::create(Rect(0, 0, 10, 10));
    outer->addChild(inner);
    inner->addChild(box());
    rt::RecordingRenderer r;
    outer->visit(r, AffineTransform::identity(), 0);
    ASSERT_EQ(r.clips.size(), 2u);
    // Scale 2, then offset 5: x 10 × 2 + 5 = 25, y 20 × 2 + 5 = 45, size 200 × 100.
    EXPECT_EQ(r.clips[0], Rect(25, 45, 200, 100));
    // The inner rectangle inherits the same transform. It is recorded as pushed, not cut to the
    // outer one, which it does not even overlap.
    EXPECT_EQ(r.clips[1], Rect(5, 5, 20, 20));
    EXPECT_EQ(r.maxClipDepth, 2);
    EXPECT_EQ(r.clipDepth, 0) << "every push is popped";
    EXPECT_EQ(r.draws.size(), 1u);
    outer->setClippingEnabled(false);
    // The recorder adds to its lists on each visit, so they are emptied before counting again.
    r.clips.clear();
    outer->visit(r, AffineTransform::identity(), 0);
    EXPECT_EQ(r.clips.size(), 1u) << "only the inner one clips now";
    outer->setVisible(false);
    r.clips.clear();
    outer->visit(r, AffineTransform::identity(), 0);
    EXPECT_TRUE(r.clips.empty());
}

TEST_F(Nodes, RenderTextureShowsItsTargetThroughAFlippedSprite) {
    RenderTexture* rtex = RenderTexture::create(64, 32);
    ASSERT_TRUE(rtex);
    EXPECT_EQ(rtex->getTexture()->getPixelsWide(), 64);
    EXPECT_TRUE(rtex->getSprite()->isFlippedY());
    EXPECT_EQ(rtex->getSprite()->getBlendFunc(), BlendFunc::alphaPremultiplied());
    EXPECT_FALSE(rtex->isDrawing());
    rtex->begin();
    EXPECT_TRUE(rtex->isDrawing());
    // begin() and end() must pair up: the renderer's target depth rises to 1 and returns to 0.
    EXPECT_EQ(driver.renderer().renderTargetDepth(), 1u);
    rtex->end();
    EXPECT_EQ(driver.renderer().renderTargetDepth(), 0u);
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
    // Headless there are no pixels to read back.
    EXPECT_EQ(rtex->newImage(), nullptr);
}

} // namespace
