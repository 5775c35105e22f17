// The representative board in a real window: runs the picture's frames, shows the last one and saves
// it. Prints "VIDEO <driver>" so that the caller can tell a real window from an offscreen one.
//
//   pieces_board_window <out.png>
#include "engine/backend/SdlApp.h"
#include "engine/core/Director.h"
#include "engine/services/FileUtils.h"
#include "pieces/nodenode.h"
#include "qzos/ui/QZParticle.h"
#include "tests/pieces/BoardPicture.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pieces_board_window <out.png>\n");
        return 2;
    }
    eng::SdlAppOptions o;
    o.title = "pieces board";
    o.renderDriver = "software";
    o.width = 720;
    o.height = 1280;
    o.vsync = false;
    eng::SdlApp app;
    if (!app.init(o)) return 1;
    std::printf("VIDEO %s\n", app.isHeadless() ? "headless" : app.videoDriver().c_str());
    nodegame rec;
    eng::Scene* scene = piecestest::createBoardPictureScene(rec);
    nodenode::__nodemove__ = reinterpret_cast<nodemove*>(scene); // stands in for the play scene
    eng::Director::getInstance()->runWithScene(scene);
    app.step(piecestest::pictureFrames);
    app.present();
    bool saved = app.saveScreenshot(argv[1]);
    nodenode::__nodemove__ = nullptr;
    QZParticle::removeAllPrototypes();
    app.shutdown();
    return saved ? 0 : 1;
}
