// The representative board of the picture tests.
#include "tests/pieces/BoardPicture.h"

#include "board/h_rand.h"
#include "board/ptp.h"
#include "engine/core/LayerColor.h"
#include "engine/core/ParticleSystem.h"
#include "pieces/nodebuild.h"
#include "qzos/core/QZGateAtlas.h"
#include "tests/pieces/BoardText.h"

namespace piecestest {

const char* pictureBoardText() {
    // Top row first. Holes in the corners and in the middle, a bridge column piece, rails of every
    // side, ice of both thicknesses, blocks of every strength, spiders, a monster, keys and
    // locks, props, nets, ropes, glow and colour-free pieces.
    return ". o:1 o:2 o:3 o:4 o:5 .\n"
           "o:S1 o:S2 o:S3 o:S4 o:S5 o:M o:X1\n"
           "o:1k o:2l o:3b o:4w o:5h o:1wh o:X5\n"
           "o/1:2 o/2:3 o/1:4n o:5r o:1g o:C o:2n\n"
           "oT:3 oB:4 . = . oL:5 oR:1\n"
           "o:2 o:3 o:4 o:5 o:1 o:2 o:3\n"
           "oLR:4 o:5 o:1 o:2 o:3 o:4 oT:5\n"
           "o:1 o:2r o:3 o/2:4 o:5 o:1k o:2\n"
           ". o:3 o:4 o:5 o:1 o:2 .\n";
}

eng::Scene* createBoardPictureScene(nodegame& rec, nodedwon** out) {
    __vesk__::h_srand(7);
    eng::ParticleSystem::setDefaultRandomSeed(7);
    qz_gateParsePlist("atlas/p9.plist");
    rec = boardFromText(pictureBoardText());
    rec.resetSagaType();

    eng::Scene* scene = eng::Scene::create();
    scene->addChild(eng::LayerColor::create(eng::Color4B(40, 30, 70, 255)), -1);
    eng::Node* board = eng::Node::create();
    scene->addChild(board);
    // The 595 x 765 board centred on the 720 x 1280 screen.
    __vesk__::ptp_opos = eng::Vec2((720.0f - 595.0f) / 2.0f, (1280.0f - 765.0f) / 2.0f);
    nodedwon* dwon = nodedwon::create();
    board->addChild(dwon, 5);
    dwon->rsGame(rec);
    for (auto& row : rec.board)
        for (nodedata& c : row) createNodeByType(c, board);
    if (out) *out = dwon;
    return scene;
}

} // namespace piecestest
