// The other node wrappers: the hue state's colour matrix and recolouring, the render texture's
// fields, the touch mix-in and the framework layer.
#include "GeometryTestSupport.h"

#include "engine/core/Image.h"
#include "qzos/ui/QZLayer.h"
#include "qzos/ui/QZRenderTexture.h"
#include "qzos/ui/QZShaderHueState.h"
#include "qzos/ui/QZSprite.h"

#include <cmath>

using namespace eng;

namespace {

using Matrix = QZShaderHueState::Matrix;

// Multiplies a row-major 3x3 matrix by a colour column, one row for each output channel, and does
// not clamp. For pure red the result is the first column: m[0], m[3], m[6].
std::array<float, 3> apply(const Matrix& m, float r, float g, float b)
{
    return {m[0] * r + m[1] * g + m[2] * b, m[3] * r + m[4] * g + m[5] * b, m[6] * r + m[7] * g + m[8] * b};
}

// The three components are checked with the non-fatal EXPECT_NEAR, so a miss in one still lets the
// others report. The 1e-5 tolerance absorbs float rounding in the matrix entries.
void expectNear(const std::array<float, 3>& got, const std::array<float, 3>& want, const char* what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-5) << what << " component " << i;
}

using HueState = qzgeomtest::ResourceTest;

} // namespace

// At multiples of 120 degrees the rotation merely moves channels around, so whole colours can be
// expected. Other angles are checked by what a rotation leaves unchanged: grey and length.
TEST(HueMatrix, RotatesAboutTheGreyAxis)
{
    expectNear(apply(QZShaderHueState::hueRotation(0), 0.2f, 0.5f, 0.9f), {0.2f, 0.5f, 0.9f}, "0 degrees");
    expectNear(apply(QZShaderHueState::hueRotation(360), 0.2f, 0.5f, 0.9f), {0.2f, 0.5f, 0.9f}, "a full turn");
    expectNear(apply(QZShaderHueState::hueRotation(120), 1, 0, 0), {0, 1, 0}, "red to green");
    expectNear(apply(QZShaderHueState::hueRotation(120), 0, 1, 0), {0, 0, 1}, "green to blue");
    expectNear(apply(QZShaderHueState::hueRotation(-120), 1, 0, 0), {0, 0, 1}, "red back to blue");
    for (float deg : {17.0f, 90.0f, 200.0f}) {
        expectNear(apply(QZShaderHueState::hueRotation(deg), 0.4f, 0.4f, 0.4f), {0.4f, 0.4f, 0.4f}, "grey stays");
        // A rotation keeps lengths.
        const auto v = apply(QZShaderHueState::hueRotation(deg), 0.3f, 0.6f, 0.1f);
        // The squares of 0.3, 0.6 and 0.1 add up to 0.46. A hue matrix weighted by luminance would
        // also keep grey, but not this sum.
        EXPECT_NEAR(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 0.09 + 0.36 + 0.01, 1e-5);
    }
}

TEST(HueMatrix, AppliedToPixelsWithClampingAndAlphaKept)
{
    Image image;
    // Three RGBA pixels in one row, 12 bytes. The second has alpha 0, to show that a fully
    // transparent pixel is turned as well.
    const uint8_t px[] = {255, 0, 0, 200, 10, 20, 30, 0, 128, 128, 128, 255};
    ASSERT_TRUE(image.initWithRawData(px, sizeof px, 3, 1));
    // Red moves to green, green to blue and blue to red, so (10, 20, 30) becomes (30, 10, 20).
    QZShaderHueState::applyMatrix(QZShaderHueState::hueRotation(120), image);
    const Image::RGBA a = image.pixelAt(0, 0), b = image.pixelAt(1, 0), c = image.pixelAt(2, 0);
    EXPECT_EQ(int(a.r), 0);
    EXPECT_EQ(int(a.g), 255);
    EXPECT_EQ(int(a.b), 0);
    EXPECT_EQ(int(a.a), 200);
    EXPECT_EQ(int(b.r), 30);
    EXPECT_EQ(int(b.g), 10);
    EXPECT_EQ(int(b.b), 20);
    EXPECT_EQ(int(c.r), 128);
    EXPECT_EQ(int(c.a), 255);
    // Doubling overflows: results are clamped.
    QZShaderHueState::applyMatrix({2, 0, 0, 0, 2, 0, 0, 0, 2}, image);
    EXPECT_EQ(int(image.pixelAt(0, 0).g), 255);
    // 128 doubled is 256, one past the byte range; cut to eight bits instead of clamped, it would
    // wrap to 0.
    EXPECT_EQ(int(image.pixelAt(2, 0).r), 255);
}

TEST_F(HueState, CarriesOpacityAndRecoloursACopyOfTheTexture)
{
    // A hue state needs both a sprite and a program: create() gives null for a plain node and for
    // a null program.
    RefPtr<Node> plainNode = Node::create();
    EXPECT_EQ(QZShaderHueState::create(plainNode.get(), QZShader::getInstance()->getHueProgram()), nullptr);
    RefPtr<QZSprite> sprite = QZSprite::create("alone.png");
    EXPECT_EQ(QZShaderHueState::create(sprite.get(), nullptr), nullptr);
    EXPECT_NE(QZShader::getInstance()->getHueProgram(), QZShader::getInstance()->getHueProgramNoMVP());

    Texture* original = sprite->getTexture();
    ASSERT_NE(original, nullptr);
    QZShaderHueState* hue = QZShaderHueState::create(sprite.get(), QZShader::getInstance()->getHueProgramNoMVP());
    ASSERT_NE(hue, nullptr);
    // Attaching the state at hue 0 leaves the sprite on its own texture; the recoloured copy
    // appears once the hue changes.
    sprite->setHueState(hue);
    EXPECT_FLOAT_EQ(hue->getHue(), 0);
    EXPECT_EQ(sprite->getTexture(), original);

    hue->setHue(120);
    Texture* turned = sprite->getTexture();
    EXPECT_NE(turned, original);
    EXPECT_EQ(turned->getPixelsWide(), 6);
    EXPECT_EQ(sprite->getContentSize(), Size(6, 4));
    expectNear(apply(hue->getColorMatrix(), 1, 0, 0), {0, 1, 0}, "full opacity");

    // Opacity scales the matrix and sets the alpha; the copy is not made again for it.
    sprite->setOpacity(51);
    // 51 / 255 = 0.2, so the matrix entry that turns red into green drops from 1 to 0.2 along with
    // the alpha.
    EXPECT_FLOAT_EQ(hue->getAlpha(), 0.2f);
    expectNear(apply(hue->getColorMatrix(), 1, 0, 0), {0, 0.2f, 0}, "opacity 51");
    EXPECT_EQ(sprite->getTexture(), turned);

    // Back to 0: the original again; 120 again: the cached copy.
    hue->setHue(0);
    EXPECT_EQ(sprite->getTexture(), original);
    hue->setHue(120);
    EXPECT_EQ(sprite->getTexture(), turned);
}

TEST_F(HueState, RenderTexturesKeepTheirFields)
{
    QZRenderTexture* rt = QZRenderTexture::create(64, 32);
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->getTextureWidth(), 64);
    EXPECT_EQ(rt->getTextureHeight(), 32);
    EXPECT_FLOAT_EQ(rt->getViewportOriginX(), -1);
    EXPECT_FLOAT_EQ(rt->getViewportOriginY(), -1);
    // Stores the origin over the -1 defaults and pushes no render target: the depth is 1, not 2,
    // after begin(), and end() takes it back to 0.
    rt->initBegin(100, 200);
    EXPECT_FLOAT_EQ(rt->getViewportOriginX(), 100);
    EXPECT_FLOAT_EQ(rt->getViewportOriginY(), 200);
    EXPECT_EQ(rt->getViewportOrigin(), Vec2(100, 200));
    rt->begin();
    EXPECT_EQ(driver.renderer().renderTargetDepth(), 1u);
    rt->end();
    EXPECT_EQ(driver.renderer().renderTargetDepth(), 0u);
    EXPECT_EQ(QZRenderTexture::create(0, 10), nullptr);

    // A snapshot sprite of it stands at the visible centre.
    RefPtr<QZSprite> shot = QZSprite::createWithTexture(rt->getTexture());
    EXPECT_EQ(shot->getContentSize(), Size(64, 32));
    EXPECT_EQ(shot->getPosition(), Vec2(360, 640));
}

namespace {

// A framework layer whose touch handlers count what reaches them.
class CountingLayer : public QZLayer {
public:
    // The layer is returned autoreleased, so a caller that wants to keep it must retain it or add
    // it to a parent before the pool drains.
    static CountingLayer* create()
    {
        auto* l = new CountingLayer();
        l->init();
        l->autorelease();
        return l;
    }
    // Counts before answering, so a refused touch is counted too. The answer decides whether the
    // moves and the end of that touch arrive.
    bool onTouchBeganQZ(Touch*, Event*) override
    {
        ++began;
        return claim;
    }
    void onTouchMovedQZ(Touch*, Event*) override { ++moved; }
    void onTouchEndedQZ(Touch*, Event*) override { ++ended; }
    void onTouchCancelledQZ(Touch*, Event*) override { ++cancelled; }
    int began = 0, moved = 0, ended = 0, cancelled = 0;
    bool claim = true;
};

} // namespace

TEST(Touchable, HandlersDoNothingByDefaultAndTheListenerForwards)
{
    // Declared ahead of the RefPtrs, so it is destroyed after they have let go of their nodes.
    HeadlessDriver driver;
    RefPtr<QZLayer> plain = QZLayer::create();
    EXPECT_EQ(plain->getTouchableNode(), plain.get());
    // The default handler copes with null arguments and returns false, which claims nothing.
    EXPECT_FALSE(plain->getTouchBeganCallback()(nullptr, nullptr));
    EXPECT_EQ(plain->getContentSize(), Size(720, 1280));

    RefPtr<Scene> scene = Scene::create();
    CountingLayer* layer = CountingLayer::create();
    scene->addChild(layer);
    driver.runScene(scene.get());
    layer->listenTouchesQZ(true);
    // Three steps give three moves, between one begin and one end.
    driver.drag({100, 100}, {200, 100}, 3);
    EXPECT_EQ(layer->began, 1);
    EXPECT_EQ(layer->moved, 3);
    EXPECT_EQ(layer->ended, 1);
    layer->claim = false;
    driver.drag({100, 100}, {200, 100}, 3);
    EXPECT_EQ(layer->began, 2);
    EXPECT_EQ(layer->moved, 3) << "an unclaimed touch brings no moves";
    // Called by hand, the callback still reaches the override, which ignores its arguments and
    // returns claim, now false.
    EXPECT_TRUE(layer->getTouchBeganCallback()(nullptr, nullptr) == false);
}
