// The points pop-up on the software renderer: one shared picture per number, drawn as one quad, that
// looks like its five labels drawn one by one, at its first size and grown.
#include "engine/backend/SdlApp.h"
#include "engine/core/Director.h"
#include "engine/core/Image.h"
#include "engine/core/Label.h"
#include "engine/core/LayerColor.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/services/FileUtils.h"
#include "pieces/nodepoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

class PointsPop : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QZ_RESOURCE_DIR", QZ_BINARY_DIR "/res", 1);
        eng::SdlAppOptions o;
        o.headless = true;
        o.renderDriver = "software";
        o.width = 720;
        o.height = 1280;
        ASSERT_TRUE(app.init(o));
        eng::FileUtils::getInstance()->setSearchPaths({std::string(QZ_BINARY_DIR) + "/res"});
        scene = eng::Scene::create();
        // A pale board colour, and a board node off the whole pixels as the real one may be.
        scene->addChild(eng::LayerColor::create({226, 230, 246, 255}));
        board = eng::Node::create();
        board->setPosition(40.25f, 300.5f);
        scene->addChild(board);
        eng::Director::getInstance()->runWithScene(scene);
        app.step(1);
    }
    void TearDown() override {
        app.shutdown();
        eng::FileUtils::destroyInstance();
    }

    // The screen with `n` in the board node at the place of a piece, grown to `scale`.
    void draw(eng::Node* n, float scale, eng::Image& shot) {
        n->setScale(scale);
        board->addChild(n);
        app.step(1);
        EXPECT_TRUE(app.renderer()->readScreenPixels(shot));
        requests = app.renderer()->frameStats().drawRequests;
        n->removeFromParent();
    }

    static eng::Sprite* pictureOf(eng::Node* pop) {
        return pop->getChildrenCount() == 1 ? dynamic_cast<eng::Sprite*>(pop->getChildren().front()) : nullptr;
    }

    eng::SdlApp app;
    eng::Scene* scene = nullptr;
    eng::Node* board = nullptr;
    size_t requests = 0;
    const eng::Vec2 at{297.5f, 382.5f};
};

// Pixels of `a` with no pixel of `b` within `reach` pixels that is within `tolerance` of it in
// every colour channel, and the pixels where `a` differs from the empty screen at all.
struct Diff {
    int over = 0, inked = 0;
};
Diff compare(const eng::Image& a, const eng::Image& b, const eng::Image& empty, int tolerance, int reach) {
    Diff d;
    const int w = a.getWidth(), h = a.getHeight();
    auto px = [w](const eng::Image& im, int x, int y) { return im.getData() + 4 * (size_t(y) * size_t(w) + size_t(x)); };
    auto distance = [](const uint8_t* p, const uint8_t* q) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(p[c]) - int(q[c])));
        return worst;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = px(a, x, y);
            if (distance(p, px(empty, x, y)) <= 8) continue;
            ++d.inked;
            int best = 255;
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx)
                    if (x + dx >= 0 && x + dx < w && y + dy >= 0 && y + dy < h)
                        best = std::min(best, distance(p, px(b, x + dx, y + dy)));
            d.over += best > tolerance;
        }
    return d;
}

TEST_F(PointsPop, OnePictureLooksLikeItsFiveLabels) {
    eng::Image empty;
    app.step(1);
    ASSERT_TRUE(app.renderer()->readScreenPixels(empty));
    const size_t background = app.renderer()->frameStats().drawRequests;
    for (const char* text : {"52", "1350"}) {
        for (float scale : {1.0f, 1.3f, 1.6f}) {
            eng::Node* pop = nodepoints::create(std::atoi(text), board, at);
            ASSERT_NE(pictureOf(pop), nullptr) << text << ": the pop-up is one picture";
            eng::Image picture, direct;
            draw(pop, scale, picture);
            EXPECT_EQ(requests, background + 1) << text << ": one quad, whatever the number";

            eng::Node* labels = eng::Node::create();
            labels->setPosition(at);
            nodepoints::addLabels(labels, text);
            ASSERT_EQ(labels->getChildrenCount(), 5u);
            draw(labels, scale, direct);

            // At its own size the picture covers the labels' pixels; grown, it is filtered as a
            // whole rather than glyph by glyph: its edges may land a pixel apart, and where the
            // gold meets the rim the blend of the two may differ (a missing rim or glyph, or one
            // out of place, differs on far more).
            const bool own = scale == 1.0f;
            const int reach = own ? 0 : 1, allowed = own ? 200 : 25;
            const Diff d = compare(picture, direct, empty, 40, reach);
            const Diff back = compare(direct, picture, empty, 40, reach);
            EXPECT_GT(d.inked, 600 * int(std::string(text).size())) << text << " x" << scale << ": the pop-up is drawn";
            EXPECT_NEAR(d.inked, back.inked, d.inked / 20) << text << " x" << scale;
            EXPECT_LE(d.over, d.inked / allowed) << text << " x" << scale;
            EXPECT_LE(back.over, back.inked / allowed) << text << " x" << scale;
        }
    }
}

TEST_F(PointsPop, PopUpsOfOneNumberShareTheirPicture) {
    eng::Node* a = nodepoints::create(52, board, at);
    eng::Node* b = nodepoints::create(52, board, at + eng::Vec2{85, 0});
    eng::Node* c = nodepoints::create(53, board, at);
    ASSERT_NE(pictureOf(a), nullptr);
    ASSERT_NE(pictureOf(b), nullptr);
    ASSERT_NE(pictureOf(c), nullptr);
    EXPECT_EQ(pictureOf(a)->getTexture(), pictureOf(b)->getTexture());
    EXPECT_NE(pictureOf(a)->getTexture(), pictureOf(c)->getTexture());
    // Half a pixel further, the picture is drawn again for its own place on the pixels.
    eng::Node* d = nodepoints::create(52, board, at + eng::Vec2{0.5f, 0});
    ASSERT_NE(pictureOf(d), nullptr);
    EXPECT_NE(pictureOf(a)->getTexture(), pictureOf(d)->getTexture());
}

TEST_F(PointsPop, WithDrawingOffThePopUpKeepsItsLabels) {
    eng::Director::getInstance()->setDrawing(false);
    eng::Node* pop = nodepoints::create(52, board, at);
    eng::Director::getInstance()->setDrawing(true);
    EXPECT_EQ(pictureOf(pop), nullptr) << "no picture is made for a game nobody sees";
    ASSERT_EQ(pop->getChildrenCount(), 5u);
    for (eng::Node* c : pop->getChildren()) {
        auto* label = dynamic_cast<eng::Label*>(c);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), "52");
    }
}

} // namespace
