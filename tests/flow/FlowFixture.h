// The play scene with the level flow, headless: the play scene fixture's levels and drags, a save
// folder of its own per test, and a stand-in map scene that records the way back.
#pragma once

#include "tests/play_scene/PlaySceneFixture.h"
#include "tests/qzos_ui/UiTestSupport.h"

#include "engine/backend/SdlImageIO.h"
#include "engine/core/Image.h"
#include "engine/core/Label.h"
#include "engine/core/Sprite.h"
#include "engine/core/SpriteFrameCache.h"
#include "engine/core/TextureCache.h"
#include "engine/math/AffineTransform.h"
#include "engine/services/UserDefault.h"
#include "flow/LevelFlow.h"
#include "flow/nodeflow.h"
#include "meta/shared/LifeGold.h"
#include "meta/shared/PageData.h"
#include "qzos/core/QZFile.h"
#include "qzos/core/QZScene.h"
#include "vesk/hSNode.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace flowtest {

using namespace playtest;

inline eng::Rect worldBox(const eng::Node* n) {
    const eng::Size s = n->getContentSize();
    return n->getNodeToWorldTransform().applyToRect({0.0f, 0.0f, s.width, s.height});
}

// The drawn glyphs of a bitmap-font label, in world space (its box also holds the advance and
// the line's room above and below the digits).
inline eng::Rect inkBox(const eng::Label* l) {
    eng::Rect r;
    bool any = false;
    for (const eng::Label::Glyph& g : l->getGlyphs()) {
        if (g.rect.size.width <= 0.0f) continue;
        const eng::Rect w = l->getNodeToWorldTransform().applyToRect(g.rect);
        r = any ? r.unionWithRect(w) : w;
        any = true;
    }
    return r;
}

inline bool inside(const eng::Rect& inner, const eng::Rect& outer) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}

// The picture `frame` as packed into the built atlas `atlas`, top row first.
inline bool framePicture(const std::string& atlas, const std::string& frame, eng::Image& out) {
    const std::string dir = std::string(QZ_BINARY_DIR) + "/res/atlas/";
    std::ifstream plist(dir + atlas + ".plist");
    std::ifstream png(dir + atlas + ".png", std::ios::binary);
    if (!plist || !png) return false;
    std::stringstream text;
    text << plist.rdbuf();
    const std::string body = text.str();
    const std::regex entry("<key>" + frame + "</key>\\s*<dict>\\s*<key>frame</key>\\s*<string>\\{\\{(\\d+),(\\d+)\\},\\{(\\d+),(\\d+)\\}\\}</string>"
                           "\\s*<key>offset</key>\\s*<string>[^<]*</string>\\s*<key>rotated</key>\\s*<false/>");
    std::smatch m;
    if (!std::regex_search(body, m, entry)) return false;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>());
    eng::Image sheet;
    if (!eng::sdlDecodeImage(bytes.data(), bytes.size(), sheet)) return false;
    const int x = std::stoi(m[1]), y = std::stoi(m[2]), w = std::stoi(m[3]), h = std::stoi(m[4]);
    out.initWithSize(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) out.setPixel(i, j, sheet.pixelAt(x + i, y + j));
    return true;
}

// The world box of the pixels of `picture` (shown by `node` at its size) that `pick` selects;
// empty when none does.
template <class Pick>
eng::Rect pixelsBox(const eng::Image& picture, const eng::Node* node, Pick pick) {
    int x0 = picture.getWidth(), x1 = -1, y0 = picture.getHeight(), y1 = -1;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            if (pick(picture.pixelAt(x, y))) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    if (x1 < 0) return {};
    const eng::Size s = node->getContentSize();
    const float sx = s.width / float(picture.getWidth()), sy = s.height / float(picture.getHeight());
    const eng::Rect local{x0 * sx, (picture.getHeight() - 1 - y1) * sy, (x1 - x0 + 1) * sx, (y1 - y0 + 1) * sy};
    return node->getNodeToWorldTransform().applyToRect(local);
}

class FlowTest : public PlaySceneTest {
protected:
    void SetUp() override {
        PlaySceneTest::SetUp();
        // Atlases load again, so that every picture's designed place is known in every test.
        eng::SpriteFrameCache::destroyInstance();
        qz_gateResetRecordsForTest();
        qz_gateInstallAtlasHook();
        qz_gateRecordResources();
        setenv("QZ_SAVE_DIR", saveDir.path().c_str(), 1);
        // A fresh player in every run of SetUp (tables of cases run it again).
        for (const auto& e : std::filesystem::directory_iterator(saveDir.path())) std::filesystem::remove_all(e.path());
        restartProgram();
        LevelFlow::resetAll();
        LevelFlow::install();
        mapsEntered = 0;
        LevelFlow::setMapFactory([this] {
            ++mapsEntered;
            return qz_sceneCreateForScreen("PageMapStandIn", {});
        });
        LifeGold::setClock([this] { return clock; });
    }
    void TearDown() override {
        PlaySceneTest::TearDown();
        LevelFlow::resetAll();
        LevelFlow::uninstall();
        LifeGold::setClock({});
        PageData::destroyInstance();
        eng::UserDefault::destroyInstance();
    }

    // What a new start of the program sees: the record read again from the stored settings.
    void restartProgram() {
        PageData::destroyInstance();
        eng::UserDefault::destroyInstance();
        eng::FileUtils::destroyInstance();
        qz_fileResetDirCache();
        data = PageData::getInstance();
    }

    nodeflow* flow() const { return dynamic_cast<nodeflow*>(scene); }

    // Steps until `done` holds; false after maxSeconds.
    template <class F>
    bool until(F done, float maxSeconds = 60.0f) {
        const double end = driver->time() + maxSeconds;
        while (!done() && driver->time() < end) driver->step();
        return done();
    }
    void waitForGuard() {
        driver->stepSeconds(std::max(0.0f, __vesk__::hSNode::getInstance()->lockTime) + 0.15f);
    }
    // A tap at the button's centre once the press guard lets it through.
    void press(eng::Node* button) {
        ASSERT_NE(button, nullptr);
        waitForGuard();
        driver->tap(button->getParent()->convertToWorldSpace(button->getPosition()));
        driver->step();
    }
    // Plays chains of the first three greens of row 0 until the level ends.
    void chainRowZero() {
        untilSettled();
        drag({{0, 0}, {1, 0}, {2, 0}});
        driver->step();
    }

    // The picture files shown under `node` that are neither among `ahead` nor among the play
    // screen's own (decoded while the tip shows): each would be decoded in the frame that opens
    // the screen. Sprites by their texture's file, bitmap-font labels by their font's page.
    static std::vector<std::string> picturesNotAhead(eng::Node* node, std::vector<std::string> ahead) {
        for (const std::string& f : nodemove::pictureFiles()) ahead.push_back(f);
        auto known = [&](const std::string& key) {
            return std::any_of(ahead.begin(), ahead.end(), [&](const std::string& f) {
                return key.size() >= f.size() && key.compare(key.size() - f.size(), f.size(), f) == 0;
            });
        };
        std::vector<std::string> late;
        auto note = [&](const std::string& key) {
            if (!key.empty() && !known(key) && std::find(late.begin(), late.end(), key) == late.end()) late.push_back(key);
        };
        std::function<void(eng::Node*)> walk = [&](eng::Node* n) {
            if (auto* s = dynamic_cast<eng::Sprite*>(n); s && s->getTexture())
                note(eng::TextureCache::getInstance()->getTextureFilePath(s->getTexture()));
            if (auto* l = dynamic_cast<eng::Label*>(n); l && !l->getBMFontFilePath().empty()) {
                const std::string fnt = l->getBMFontFilePath();
                note(fnt.substr(0, fnt.rfind('.')) + ".png");
            }
            for (eng::Node* child : n->getChildren()) walk(child);
        };
        if (node) walk(node);
        return late;
    }

    uitest::TempDir saveDir;
    PageData* data = nullptr;
    int mapsEntered = 0;
    int64_t clock = 1'800'000'000;
};

} // namespace flowtest
