// The representative board of the picture tests.
#include "tests/pieces/BoardPicture.h"

#include "board/h_rand.h"
#include "board/ptp.h"
#include "engine/core/LayerColor.h"
#include "engine/core/ParticleSystem.h"
#include "pieces/nodebuild.h"
#include "qzos/core/QZGateAtlas.h"
#include "tests/support/LevelBoard.h"

namespace piecestest {

const char* pictureBoardText() {
    // Top row first. Holes in the corners and in the middle, a bridge column piece, rails of every
    // side, ice of both thicknesses, blocks of every strength, spiders, a monster, keys and
    // locks, props, nets, ropes, glow and colour-free pieces.
    return "tiles\n"
           ". o o o o o .\n"
           "o o o o o o o\n"
           "o o o o o o o\n"
           "o o o o o o o\n"
           "o o . = . o o\n"
           "o o o o o o o\n"
           "o o o o o o o\n"
           "o o o o o o o\n"
           ". o o o o o .\n"
           "ice\n"
           ".  .  .  .  .  .  .\n"
           ".  .  .  .  .  .  .\n"
           ".  .  .  .  .  .  .\n"
           "I1 I2 I1 .  .  .  .\n"
           ".  .  .  .  .  .  .\n"
           ".  .  .  .  .  .  .\n"
           ".  .  .  .  .  .  .\n"
           ".  .  .  I2 .  .  .\n"
           ".  .  .  .  .  .  .\n"
           "pieces\n"
           ".   1   2   3   4   5   .\n"
           "S1  S2  S3  S4  S5  M   X1\n"
           "1k  2l  3b  4w  5h  1wh X5\n"
           "2   3   4n  5r  1g  C   2n\n"
           "3   4   .   .   .   5   1\n"
           "2   3   4   5   1   2   3\n"
           "4   5   1   2   3   4   5\n"
           "1   2r  3   4   5   1k  2\n"
           ".   3   4   5   1   2   .\n"
           "rails\n"
           ".  .  .  .  .  .  .\n"
           ".  .  .  .  .  .  .\n"
           ".  .  .  .  .  .  .\n"
           ".  .  .  .  .  .  .\n"
           "T  B  .  .  .  L  R\n"
           ".  .  .  .  .  .  .\n"
           "LR .  .  .  .  .  T\n"
           ".  .  .  .  .  .  .\n"
           ".  .  .  .  .  .  .\n";
}

eng::Scene* createBoardPictureScene(nodegame& rec, nodedwon** out) {
    __vesk__::h_srand(7);
    eng::ParticleSystem::setDefaultRandomSeed(7);
    qz_gateParsePlist("atlas/p9.plist");
    qz_gateParsePlist("atlas/p13.plist");
    rec = leveltest::board(pictureBoardText());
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
