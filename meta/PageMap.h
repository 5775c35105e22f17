// PageMap: the level map — the hub between levels. A 720 x 6000 landscape scrolls vertically with one
// button per level, the stars won on each open level, a hopping marker on the focused level, colour
// clouds drifting over the levels far ahead, the lives-and-currency display and the bottom bar. The
// map is rebuilt each time it is entered; its statics carry the button places and the arrival flags
// that the end of a level sets.
#pragma once

#include "engine/core/Layer.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Sprite.h"
#include "engine/math/Vec2.h"

#include <array>
#include <list>
#include <vector>

class QZMenu;
class QZScene;
class QZScrollView;
class nodenode;

// One drifting cloud over the levels ahead.
struct colordata {
    eng::RefPtr<eng::Sprite> sprite;  // "p23-10.png" in the map's content
    int colour = 0;                   // palette id 0..9 (ccc3ById)
    eng::Vec2 home;                   // the level place it belongs to
    eng::Vec2 velocity;               // units per second

    // One frame: moves by the timer's frame time and turns back towards home when it strays more
    // than 120 units (y weighed 1.2, x 0.9).
    void update();
};

class PageMap : public eng::Layer {
public:
    static constexpr int levelCount = 135;
    static constexpr float contentWidth = 720.0f;
    static constexpr float contentHeight = 6000.0f;
    static constexpr int buttonTagBase = 0x1000;
    static constexpr int starTagBase = 0x2000;
    static constexpr int lockTagBase = 0x4000;
    static constexpr int buttonZ = 10;
    static constexpr int starZ = 11;
    static constexpr int lockZ = 12;
    static constexpr int markerZ = 13;
    static constexpr int cloudZ = 23;
    static constexpr int gateTextZ = 1122;
    static constexpr int markerHopTag = 0x5F1;

    // Content places of the level buttons, the p24 layout records; filled once, on first use.
    static std::vector<eng::Vec2> menu_pos;
    // Set by the end of a level: the level to open the dialog for, and why the map is entered. The
    // level flow owns them (it cannot see the map); these are its flags under the map's names.
    static int& mapsleve;
    static bool& isreplay;
    static bool& istonext;
    static bool& isudlock;  // the last win unlocked a new level

    // The scene "PageMap" holding a built map.
    static QZScene* createScene();
    static PageMap* create();
    // Fills menu_pos when it is empty.
    static void loadMenuPos();

    bool init() override;
    // Runs upcolor.
    void update(float dt) override;

    // Focuses a level: marker, stored focus and scroll offset, and (unless the level was beyond the
    // highest unlocked one and was replaced by it) an animated scroll there.
    void resetLeveTs(int level);
    // Opens the level start dialog (MapHooks).
    void callPlay(int level);
    // One cloud at p in the content.
    void coloraction(const eng::Vec2& p);
    // Every frame: a few steps of the cloud scan, then every cloud moves.
    void upcolor(float dt);

    // Parts, for the bottom bar and tests.
    QZScrollView* getScrollView() const { return m_scroll; }
    eng::Node* getContent() const { return m_content; }
    QZMenu* getButton(int level) const { return m_buttons[size_t(level)]; }
    eng::Sprite* getStars(int level) const { return m_stars[size_t(level)]; }
    eng::Node* getMarkerHolder() const { return m_markerHolder; }
    nodenode* getMarker() const { return m_marker; }
    const std::list<colordata>& getClouds() const { return m_clouds; }
    int getScanIndex() const { return m_scanIndex; }
    // The scroll offset that centres a level's button in the view (clamped to the content).
    float offsetFor(int level) const;

protected:
    PageMap() = default;
    ~PageMap() override;

private:
    void buildScroll();
    void buildMarker();
    void buildBackground();
    void buildButtons();
    void buildDecorations();
    void arrive();
    void playUnlock(int level);
    void pressLevel(int level);
    void showGateText();
    void startCloudColours(colordata* cloud);

    QZScrollView* m_scroll = nullptr;  // children of the map or its content
    eng::Node* m_content = nullptr;
    std::array<QZMenu*, levelCount> m_buttons{};
    std::array<eng::Sprite*, levelCount> m_stars{};
    eng::Node* m_markerHolder = nullptr;
    nodenode* m_marker = nullptr;
    int m_scanIndex = levelCount;
    std::list<colordata> m_clouds;  // stable addresses: the colour cycles point at their entries
};
