// PageMain: the title screen, the game's first scene — the background, the bouncing logo, the pulsing
// play button that leads through a tip screen to the level map, share and more games.
#pragma once

#include "engine/core/Layer.h"

#include <string>
#include <vector>

class QZMenu;
class QZScene;

class PageMain : public eng::Layer {
public:
    static QZScene* createScene();
    static PageMain* create();
    // The title's picture files (its background and its sheet), for decoding ahead at start-up.
    static std::vector<std::string> pictureFiles();
    bool init() override;

    eng::Node* getLogo() const { return m_logo; }
    QZMenu* getPlayButton() const { return m_play; }
    QZMenu* getShareButton() const { return m_share; }
    QZMenu* getMoreButton() const { return m_more; }

protected:
    PageMain() = default;
    ~PageMain() override;

private:
    void buildLogo();
    void pressPlay();

    eng::Node* m_logo = nullptr;  // children
    QZMenu* m_play = nullptr;
    QZMenu* m_share = nullptr;
    QZMenu* m_more = nullptr;
};
