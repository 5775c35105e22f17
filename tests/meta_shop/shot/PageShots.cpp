// The three meta pages drawn headless over the map's background, one picture each, for a look at
// their layout: shop (gold near the cap), life refill (two lives, too little masonry) and sign-in
// (three days signed, today due). Save data goes to $QZ_SAVE_DIR, which the caller points at a
// fresh folder.
//
//   meta_shop_shots <out-dir>
#include "engine/backend/SdlApp.h"
#include "engine/core/Director.h"
#include "meta/Manasy.h"
#include "meta/PageGold.h"
#include "meta/PageLife.h"
#include "meta/shared/LifeGold.h"
#include "meta/shared/PageData.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/core/QZScene.h"
#include "qzos/ui/QZSprite.h"
#include "vesk/hSNode.h"
#include "vesk/hTimer.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace {

QZScene* backdrop()
{
    QZScene* scene = QZScene::create();
    scene->addChild(QZSprite::create("p5-01.png"), -10);
    return scene;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: meta_shop_shots <out-dir>\n");
        return 2;
    }
    const std::string out = std::string(argv[1]) + "/";
    eng::SdlAppOptions o;
    o.headless = true;
    o.renderDriver = "software";
    o.vsync = false;
    eng::SdlApp app;
    if (!app.init(o)) return 1;
    qz_gateInstallAtlasHook();
    qz_gateRecordResources();
    __vesk__::hTimer::getInstance();
    __vesk__::hSNode::setMusicOn(false);
    const int64_t now = int64_t(std::time(nullptr));
    LifeGold::setClock([now] { return now; });

    PageData* d = PageData::getInstance();
    d->gold = PageData::goldCap - 888;
    d->masonry = 20;
    d->lives = 2;
    d->lifeTime = int32_t(now - 300);
    d->signCount = 3;
    d->signTime = int32_t(now - 86400);
    std::snprintf(d->priceText[0], PageDataBlob::priceSlotSize, "$0.99");
    std::snprintf(d->priceText[1], PageDataBlob::priceSlotSize, "$2.99");
    std::snprintf(d->priceText[2], PageDataBlob::priceSlotSize, "$8.99");
    std::snprintf(d->priceText[3], PageDataBlob::priceSlotSize, "$19.99");

    bool ok = true;
    struct Shot {
        const char* file;
        eng::Node* (*make)(eng::Node* scene);
    } shots[] = {
        {"shop.png", [](eng::Node* s) -> eng::Node* { auto* p = PageGold::create(); s->addChild(p, 63); return p; }},
        {"life.png", [](eng::Node* s) -> eng::Node* { auto* p = PageLife::create(); s->addChild(p, 63); return p; }},
        {"signin.png", [](eng::Node* s) -> eng::Node* { return Manasy::showthis(s); }},
    };
    for (const Shot& shot : shots) {
        QZScene* scene = backdrop();
        eng::Director* director = eng::Director::getInstance();
        if (director->getRunningScene()) director->replaceScene(scene);
        else director->runWithScene(scene);
        app.step(2);
        shot.make(scene);
        app.step(150);  // slides and entries are over after 1.6 s
        ok = app.saveScreenshot(out + shot.file) && ok;
        scene->removeAllChildren();
        app.step(2);
    }
    LifeGold::setClock({});
    app.shutdown();
    return ok ? 0 : 1;
}
