// The play scene's dialogs as a player sees them, on the headless driver with the built pictures:
// every price stands on its buy button right of the button's gem at each width it takes (the
// boosters' prices, two- and three-digit prices of five moves, in play and in the out-of-moves
// offer), the buttons of the purchase dialogs and of the pause menu's confirmations leave the lines
// printed on their panels readable, and the word that the masonry is short stands below its dialog.
#include "tests/flow/FlowFixture.h"

#include "qzos/ui/QZLabel.h"
#include "qzos/ui/QZMenu.h"

#include <string>
#include <vector>

namespace {

using namespace flowtest;

const char* const kGreens =
    "2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n"
    "2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n";

// Level index 40 (no lesson) offers the hammer, booster 0.
constexpr int kLevel = 40;

QZLabel* labelOf(eng::Node* button) {
    for (eng::Node* c : button->getChildren())
        if (auto* l = dynamic_cast<QZLabel*>(c)) return l;
    return nullptr;
}

// The gem drawn on a green buy button: its blue pixels.
bool gemPixel(eng::Image::RGBA p) { return p.a > 200 && p.b > p.g + 30 && p.b > p.r + 30; }

// Dark print on a light panel (its lines of text, the outlines of its pictures), away from the
// panel's own border.
int printUnder(const eng::Image& panel, const eng::Node* panelNode, const eng::Rect& box) {
    const eng::Rect p = worldBox(panelNode);
    const float sx = panel.getWidth() / p.size.width, sy = panel.getHeight() / p.size.height;
    constexpr int border = 24;
    int n = 0;
    for (int y = border; y < panel.getHeight() - border; ++y)
        for (int x = border; x < panel.getWidth() - border; ++x) {
            const float wx = p.minX() + (x + 0.5f) / sx, wy = p.maxY() - (y + 0.5f) / sy;
            if (!box.containsPoint({wx, wy})) continue;
            const eng::Image::RGBA c = panel.pixelAt(x, y);
            if (c.a > 200 && std::max({c.r, c.g, c.b}) < 120) ++n;
        }
    return n;
}

class DialogLayout : public FlowTest {
protected:
    void startLevel(int stock) {
        data->masonry = 400;
        nodemove::propStock(0) = stock;
        start(levelSource("moves 20\ncolours green\ngoal green 60", kGreens), kLevel);
        untilBegun();
        untilSettled();
        driver->step(4);  // the booster bar has caught up with the stock
    }
    // The price on `button` starts right of the gem drawn on the button's picture and ends on the
    // button.
    void expectClearOfGem(QZMenu* button, const char* atlas, const char* frame) {
        ASSERT_NE(button, nullptr);
        QZLabel* price = labelOf(button);
        ASSERT_NE(price, nullptr);
        SCOPED_TRACE(frame + std::string(" showing ") + price->getString());
        eng::Image picture;
        ASSERT_TRUE(framePicture(atlas, frame, picture));
        const eng::Rect gem = pixelsBox(picture, button, gemPixel);
        ASSERT_GT(gem.size.width, 20.0f) << "no gem on the button's picture";
        const eng::Rect ink = inkBox(price), body = worldBox(button);
        EXPECT_GE(ink.minX(), gem.maxX() + 2.0f) << "the price is drawn over the gem";
        EXPECT_LE(ink.maxX(), body.maxX() - 12.0f) << "the price runs onto the button's rounded end";
        EXPECT_GE(ink.minY(), body.minY());
        EXPECT_LE(ink.maxY(), body.maxY());
    }
};

TEST_F(DialogLayout, BoosterPricesStandRightOfTheGem) {
    startLevel(0);
    nodeflow* f = flow();
    press(f->propBuy[0]);
    driver->stepSeconds(1.0f);  // the buttons have come in
    ASSERT_TRUE(f->buyPanel->isVisible()) << "no purchase panel";
    auto* buy = dynamic_cast<QZMenu*>(f->buyPanel->getChildren().back());
    ASSERT_NE(buy, nullptr);
    for (int price : nodeflow::propPrices) {
        labelOf(buy)->setString(std::to_string(price));
        expectClearOfGem(buy, "p7", "p7-03.png");
    }
}

TEST_F(DialogLayout, FiveMovesPricesStandRightOfTheGemInPlayAndInTheOffer) {
    // Moves bought before in this level raise the price: two digits, then three.
    for (int bought : {0, 400}) {
        SCOPED_TRACE(bought);
        TearDown();
        SetUp();
        startLevel(3);
        flow()->addMoves = bought;
        const int price = flowrules::movesPrice(kLevel, bought);
        ASSERT_EQ(std::to_string(price).size(), bought ? 3u : 2u);
        flow()->move_call_addr();
        driver->stepSeconds(1.0f);
        ASSERT_NE(flow()->buyLayer, nullptr) << "no five-moves dialog";
        auto* buy = dynamic_cast<QZMenu*>(flow()->buyLayer->getChildren().back());
        ASSERT_NE(buy, nullptr);
        ASSERT_EQ(labelOf(buy)->getString(), std::to_string(price));
        expectClearOfGem(buy, "p8", "p8-05.png");
        // The same price on the out-of-moves offer.
        flow()->game_moves();
        driver->stepSeconds(0.6f);
        ASSERT_NE(flow()->offerBuyButton, nullptr);
        ASSERT_EQ(labelOf(flow()->offerBuyButton)->getString(), std::to_string(price));
        expectClearOfGem(flow()->offerBuyButton, "p17", "p17-05.png");
    }
}

// The buttons `over` stand on the panel and leave its print readable.
void expectPrintClear(eng::Node* panel, const std::vector<eng::Node*>& over, const char* atlas, const char* frame) {
    SCOPED_TRACE(frame);
    eng::Image picture;
    ASSERT_TRUE(framePicture(atlas, frame, picture));
    ASSERT_GT(printUnder(picture, panel, worldBox(panel)), 1000) << "no print found on the panel";
    for (size_t i = 0; i < over.size(); ++i) {
        EXPECT_TRUE(inside(worldBox(over[i]), worldBox(panel))) << "button " << i << " leaves the panel";
        EXPECT_EQ(printUnder(picture, panel, worldBox(over[i])), 0) << "button " << i << " covers the panel's print";
    }
}

// A purchase dialog's parts: its panel's picture, then its close button (on the corner by design),
// the masonry pill and the buy button.
void expectPurchasePrintClear(const std::vector<eng::Node*>& dialog, const char* atlas, const char* frame) {
    std::vector<eng::Node*> parts;
    for (eng::Node* c : dialog)
        if (c->isVisible()) parts.push_back(c);
    ASSERT_EQ(parts.size(), 4u) << "panel, close, masonry and buy";
    expectPrintClear(parts[0], {parts[2], parts[3]}, atlas, frame);
}

TEST_F(DialogLayout, DialogButtonsLeaveThePanelsPrintReadable) {
    startLevel(0);
    nodeflow* f = flow();
    press(f->propBuy[0]);
    driver->stepSeconds(1.0f);
    ASSERT_TRUE(f->buyPanel->isVisible());
    expectPurchasePrintClear(f->buyPanel->getChildren(), "p7", "p7-04.png");
    press(f->buyPanel->getChildren()[1]);  // close
    driver->stepSeconds(1.0f);
    ASSERT_FALSE(f->buyPanel->isVisible());

    f->move_call_addr();
    driver->stepSeconds(1.0f);
    ASSERT_NE(f->buyLayer, nullptr);
    expectPurchasePrintClear(f->buyLayer->getChildren(), "p8", "p8-04.png");
}

TEST_F(DialogLayout, NoEnoughMasonryStandsBelowTheDialog) {
    startLevel(3);
    nodeflow* f = flow();
    data->masonry = 0;
    f->move_call_addr();
    driver->stepSeconds(1.0f);
    ASSERT_NE(f->buyLayer, nullptr);
    eng::Node* movesPanel = f->buyLayer->getChildren().front();
    auto* movesBuy = dynamic_cast<QZMenu*>(f->buyLayer->getChildren().back());
    ASSERT_NE(movesBuy, nullptr);
    press(movesBuy);
    eng::Node* text = f->getChildByTag(nodeflow::movesNoMasonryTag);
    ASSERT_NE(text, nullptr) << "no word that the masonry is short";
    EXPECT_FALSE(worldBox(text).intersectsRect(worldBox(movesPanel))) << "the words are drawn over the five-moves dialog";
    // The same words under the out-of-moves offer.
    f->game_moves();
    driver->stepSeconds(0.6f);
    press(f->offerBuyButton);
    text = f->getChildByTag(nodeflow::offerNoMasonryTag);
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(worldBox(text).intersectsRect(worldBox(f->offerPanel))) << "the words are drawn over the offer";
}

TEST_F(DialogLayout, PauseConfirmationsLeaveTheirWordsReadable) {
    startLevel(3);
    chainRowZero();  // scored: restarting or leaving now asks first
    untilSettled();
    nodeflow* f = flow();
    for (bool restart : {true, false}) {
        SCOPED_TRACE(restart);
        press(f->pauseButton);
        driver->stepSeconds(1.0f);
        ASSERT_NE(f->pauseLayer, nullptr);
        press(restart ? f->restartButton : f->leaveButton);
        driver->stepSeconds(1.0f);
        ASSERT_NE(f->confirmLayer, nullptr) << "no confirmation";
        expectPrintClear(f->confirmLayer->getChildren().front(), {f->confirmNo, f->confirmYes}, "p15",
                         restart ? "p15-04.png" : "p15-01.png");
        press(f->confirmNo);
        ASSERT_EQ(f->confirmLayer, nullptr);
        f->pauseResume(false);
        driver->stepSeconds(1.0f);
    }
}

} // namespace
