// sceneTip: the tip screen that bridges every change between the level map and play. It shows one of
// five tip pictures while it builds the next scene and prepares what play needs, then replaces
// itself with that scene d + 0.1 seconds after it came on.
#pragma once

#include "engine/core/Layer.h"
#include "engine/core/RefPtr.h"
#include "qzos/core/QZScene.h"

class QZMenu;

class sceneTip : public eng::Layer {
public:
    // Seconds before the next scene is built.
    static constexpr float BUILD_DELAY = 0.1f;
    // Star effect nodes (nodestar) made ahead of the first play, on the first tip screen of a run.
    static constexpr int STARS_AHEAD = 47;

    // A scene named "sceneTip" holding a tip layer; `factory` builds the next scene, `d` seconds is
    // the time between building it and showing it (0.5 for map changes, 1.5 before play).
    static QZScene* createScene(const QZScene::CloneCallback& factory, float d);

    // The tip picture "p20-%02d.png" (1..5) as a button without press effect at (0, 0), and the timed
    // steps.
    bool initTip(const QZScene::CloneCallback& factory, float d);

    // The scene built for the replacement (kept until it is shown), or null.
    QZScene* getNextScene() const { return m_next.get(); }
    // Which tip picture (1..5) is shown.
    int getTipNumber() const { return m_tipNumber; }
    QZMenu* getPicture() const { return m_picture; }

    // Whether the star effects were made ahead already in this run (the first tip screen does it).
    static bool starsPrepared();
    static void resetStarsForTest();

protected:
    sceneTip() = default;
    ~sceneTip() override;

private:
    void buildNext();
    void prepareStars();
    void prepareLevels();
    void showNext();

    float m_duration = 0.5f;
    QZScene::CloneCallback m_factory;
    eng::RefPtr<QZScene> m_next;
    int m_tipNumber = 1;
    QZMenu* m_picture = nullptr;  // a child
};
