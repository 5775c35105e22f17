// QZLoading: the caption, the bar and the task loop.
#include "qzos/ui/QZLoading.h"

#include "engine/core/Director.h"
#include "qzos/core/QZGeometry.h"
#include "qzos/core/QZSceneStack.h"
#include "qzos/core/QZVersion.h"
#include "qzos/ui/QZLabel.h"
#include "qzos/ui/QZLoadingBarImages.h"

#include <cassert>

namespace {
// The last tasks and factory given to any loading layer: what the clone callback rebuilds.
QZLoading::Tasks& lastTasks()
{
    // Built on first use and kept until the program ends, so the tasks outlive the layer that was
    // given them.
    static QZLoading::Tasks tasks;
    return tasks;
}

QZScene::CloneCallback& lastFactory()
{
    static QZScene::CloneCallback factory;
    return factory;
}
} // namespace

QZLoading::~QZLoading() = default;

QZScene* QZLoading::createScene(const Tasks& tasks, const QZScene::CloneCallback& nextSceneClone)
{
    qz_checkVersion(3, 406);
    QZScene* scene = QZScene::create();
    if (!scene) return nullptr;
    scene->setSceneName("QZLoading");
    // A static function bound to no layer, so the callback stays usable after this layer is gone.
    scene->setCloneCallback(&QZLoading::cloneLoading);
    auto* layer = new QZLoading();
    layer->autorelease();
    layer->setTasks(tasks);
    layer->setNextSceneClone(nextSceneClone);
    layer->setContentSize(eng::Director::getInstance()->getWinSize());
    scene->addChild(layer);
    // Called last because init() schedules the update, which reads the tasks and the factory set
    // above.
    layer->init();
    return scene;
}

// The arguments are the shared copies themselves, so the setters end up assigning each to itself,
// which std::vector and std::function allow.
QZScene* QZLoading::cloneLoading() { return createScene(lastTasks(), lastFactory()); }

void QZLoading::setTasks(const Tasks& tasks)
{
    // With NDEBUG defined the assert disappears and leaves the loop variable unused, hence the
    // attribute.
    for ([[maybe_unused]] const Task& t : tasks) assert(t && "QZLoading: a task is empty");
    m_tasks = tasks;
    lastTasks() = tasks;
}

void QZLoading::setNextSceneClone(const QZScene::CloneCallback& factory)
{
    assert(factory && "QZLoading: the next scene's factory is empty");
    m_nextSceneClone = factory;
    lastFactory() = factory;
}

QZScene* QZLoading::getQZScene() const { return dynamic_cast<QZScene*>(getScene()); }

bool QZLoading::init()
{
    if (QZLabel* caption = QZLabel::createWithSystemFont("Loading...", 48, "Arial")) {
        caption->setPosition(qz_vsAt(0.5f, 0.5f));
        addChild(caption);
    }

    eng::Texture* back = qz_loadingBarBackTexture();
    eng::Texture* fill = qz_loadingBarFillTexture();
    // Without a texture an empty sprite stands in, so the bar nodes exist and update() can set the
    // percentage.
    m_barBackground = back ? eng::Sprite::createWithTexture(back) : eng::Sprite::create();
    eng::Sprite* fillSprite = fill ? eng::Sprite::createWithTexture(fill) : eng::Sprite::create();
    m_progressBar = eng::ProgressTimer::create(fillSprite);
    m_progressBar->setType(eng::ProgressTimer::Type::BAR);
    // The midpoint at the left and a change rate along x only make the bar grow from left to right
    // at full height.
    m_progressBar->setMidpoint({0, 0});
    m_progressBar->setBarChangeRate({1, 0});
    m_progressBar->setPercentage(0);

    const eng::Size backSize = m_barBackground->getContentSize();
    // Half the picture's height above the visible bottom: a picture 16 high is placed 8 above it.
    const eng::Vec2 place(qz_vsX(0.5f), qz_vsY() + backSize.height / 2);
    // The guard avoids dividing by the zero width of an empty sprite.
    const float stretch = backSize.width > 0 ? qz_vsWidth() / backSize.width : 1.0f;
    for (eng::Node* n : {static_cast<eng::Node*>(m_barBackground.get()), static_cast<eng::Node*>(m_progressBar.get())}) {
        n->setPosition(place);
        n->setScaleX(stretch);
        addChild(n);
    }
    scheduleUpdate();
    return true;
}

void QZLoading::update(float)
{
    if (m_index < m_tasks.size()) {
        // A copy: the task may replace this layer's tasks (or the scene) while it runs.
        eng::RefPtr<eng::Ref> hold(this);
        Task task = m_tasks[m_index];
        task();
        ++m_index;
        // With four tasks the bar shows 25 after the first and 100 after the fourth.
        m_progressBar->setPercentage(float(m_index) * 100.0f / float(m_tasks.size()));
        return;
    }
    // An empty task list arrives here on the first update, so the percentage is never divided by
    // zero. Updates stop before the next scene is requested, so that it is not requested twice.
    unscheduleUpdate();
    qz_sceneReplace(m_nextSceneClone(), true);
}
