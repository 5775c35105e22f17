// QZLoading: a ready-made scene that runs preparation tasks one per frame under a "Loading..."
// caption and a progress bar along the bottom of the screen, then replaces itself with the next
// screen, built by that screen's factory.
#pragma once

#include "engine/core/Layer.h"
#include "engine/core/ProgressTimer.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Sprite.h"
#include "qzos/core/QZScene.h"

#include <functional>
#include <vector>

class QZLoading : public eng::Layer {
public:
    using Task = std::function<void()>;
    using Tasks = std::vector<Task>;

    // The loading scene, named "QZLoading", whose clone callback rebuilds it with the last tasks and
    // factory given to any loading layer. Neither a task nor the factory may be empty.
    static QZScene* createScene(const Tasks& tasks, const QZScene::CloneCallback& nextSceneClone);
    static QZScene* cloneLoading();

    // Store the value here and in the process-wide copy.
    void setTasks(const Tasks& tasks);
    void setNextSceneClone(const QZScene::CloneCallback& factory);

    // The scene that holds the layer, or null.
    QZScene* getQZScene() const;
    // Caption, bar, and the per-frame update.
    bool init() override;
    // One task per frame, the bar at index × 100 ÷ count percent; on the frame after the last
    // task the next scene replaces this one, keeping the current transition.
    void update(float dt) override;

    eng::Sprite* getBarBackground() const { return m_barBackground.get(); }
    eng::ProgressTimer* getProgressBar() const { return m_progressBar.get(); }

protected:
    QZLoading() = default;
    ~QZLoading() override;

private:
    unsigned m_index = 0;
    Tasks m_tasks;
    QZScene::CloneCallback m_nextSceneClone;
    eng::RefPtr<eng::Sprite> m_barBackground;
    eng::RefPtr<eng::ProgressTimer> m_progressBar;
};
