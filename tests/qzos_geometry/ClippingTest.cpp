// The scissor stack and the clipping layer: rectangles cut to the one below, restored on pop, and
// nested clipping layers that show only the overlap; the renderer's clip stack ends balanced.
#include "GeometryTestSupport.h"

#include "qzos/ui/QZLayerRect.h"
#include "qzos/ui/QZScissorBox.h"

using namespace eng;

namespace {

// A headless renderer that keeps the clip rectangles it is given.
class ClipRecorder : public NullRenderer {
public:
    void pushClipRect(const Rect& r) override
    {
        NullRenderer::pushClipRect(r);
        stack.push_back(r);
    }
    void popClipRect() override
    {
        NullRenderer::popClipRect();
        stack.pop_back();
    }
    std::vector<Rect> stack;
};

// Notes the innermost scissor rectangle whenever it is drawn.
class ClipProbe : public Node {
public:
    static ClipProbe* create()
    {
        auto* p = new ClipProbe();
        p->init();
        p->autorelease();
        return p;
    }
    void draw(Renderer&, const AffineTransform&, uint32_t) override
    {
        seen.push_back(QZScissorBox::getInstance()->getBoxCount() ? QZScissorBox::getInstance()->getTopBox()
                                                                  : Rect(-1, -1, -1, -1));
    }
    std::vector<Rect> seen;
};

struct Clipping : ::testing::Test {
    void SetUp() override { driver.director().setRenderer(&recorder); }
    void TearDown() override { driver.director().setRenderer(&driver.renderer()); }
    ClipRecorder recorder;
    HeadlessDriver driver;
};

} // namespace

TEST_F(Clipping, PushedBoxesAreCutToTheTopOne)
{
    QZScissorBox* box = QZScissorBox::getInstance();
    ASSERT_EQ(box->getBoxCount(), 0u);
    box->pushBox(100, 100, 200, 300);
    EXPECT_EQ(box->getTopBox(), Rect(100, 100, 200, 300));
    struct {
        Rect in, out;
    } cases[] = {
        {{150, 150, 50, 50}, {150, 150, 50, 50}},     // inside
        {{50, 120, 100, 20}, {100, 120, 50, 20}},     // over the left edge
        {{250, 350, 100, 100}, {250, 350, 50, 50}},   // over the right and top edges
        {{0, 0, 500, 500}, {100, 100, 200, 300}},     // around it
        {{400, 120, 10, 10}, {400, 120, 0, 10}},      // beside it: nothing left of the width
        {{120, 0, 10, 50}, {120, 100, 10, 0}},        // below it
    };
    for (const auto& c : cases) {
        box->pushBox(c.in.origin.x, c.in.origin.y, c.in.size.width, c.in.size.height);
        EXPECT_EQ(box->getTopBox(), c.out) << c.in.origin.x << "," << c.in.origin.y;
        EXPECT_EQ(recorder.stack.back(), c.out);
        EXPECT_EQ(recorder.clipDepth(), 2u);
        box->popBox();
        EXPECT_EQ(box->getTopBox(), Rect(100, 100, 200, 300));
    }
    // Boxes are cut against the top only: a third one is cut to the second's remains.
    box->pushBox(50, 50, 100, 100);
    box->pushBox(0, 0, 1000, 1000);
    EXPECT_EQ(box->getTopBox(), Rect(100, 100, 50, 50));
    box->popBox();
    box->popBox();
    box->popBox();
    EXPECT_EQ(box->getBoxCount(), 0u);
    EXPECT_EQ(recorder.clipDepth(), 0u);
    box->popBox();  // one pop too many changes nothing
    EXPECT_EQ(recorder.clipDepth(), 0u);
}

TEST_F(Clipping, NestedLayersShowTheOverlapAndLeaveNoClipBehind)
{
    RefPtr<Scene> scene = Scene::create();
    driver.runScene(scene.get());
    QZLayerRect* outer = QZLayerRect::create(100, 100, 300, 300);
    QZLayerRect* inner = QZLayerRect::create(50, 50, 400, 100);  // in the inner layer's own space
    inner->setPosition(100, 150);                                  // so (150..550, 200..300) in the world
    ClipProbe* probe = ClipProbe::create();
    ClipProbe* outside = ClipProbe::create();
    scene->addChild(outer);
    outer->addChild(inner);
    inner->addChild(probe);
    scene->addChild(outside);
    driver.step();
    ASSERT_FALSE(probe->seen.empty());
    EXPECT_EQ(probe->seen.back(), Rect(150, 200, 250, 100));
    EXPECT_EQ(outside->seen.back(), Rect(-1, -1, -1, -1)) << "a sibling after the layers is not clipped";
    EXPECT_EQ(QZScissorBox::getInstance()->getBoxCount(), 0u);
    EXPECT_EQ(recorder.clipDepth(), 0u);
    EXPECT_EQ(recorder.lastFrame().clipPushes, 2u);

    // An invisible clipping layer pushes nothing.
    outer->setVisible(false);
    driver.step();
    EXPECT_EQ(recorder.lastFrame().clipPushes, 0u);
}

TEST_F(Clipping, TheDefaultRectangleAndItsSetter)
{
    RefPtr<QZLayerRect> layer = QZLayerRect::create();
    // (0.3, 0.3) of 720 × 1280, and 0.4 of each side.
    const Rect r = layer->getVisibleRect();
    EXPECT_NEAR(r.origin.x, 216, 1e-3);
    EXPECT_NEAR(r.origin.y, 384, 1e-3);
    EXPECT_NEAR(r.size.width, 288, 1e-3);
    EXPECT_NEAR(r.size.height, 512, 1e-3);
    layer->setVisibleRect(1, 2, 3, 4);
    EXPECT_EQ(layer->getVisibleRect(), Rect(1, 2, 3, 4));
}
