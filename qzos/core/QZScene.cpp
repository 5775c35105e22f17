// QZScene: name, clone callback and transition of a screen.
#include "qzos/core/QZScene.h"

#include "qzos/core/QZLog.h"
#include "qzos/core/QZSceneStack.h"

QZScene* QZScene::create()
{
    auto* scene = new QZScene();
    if (scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

QZScene::~QZScene()
{
    // The newest scene is a plain pointer; it must not outlive the scene it names (a later scene
    // at the same address would otherwise pass for it).
    qz_sceneForgetNewest(this);
}

QZScene* QZScene::clone() const { return cloneScene(); }

QZScene* QZScene::cloneScene() const { return m_cloneCallback(); }

const char* QZScene::getSceneName() const { return m_sceneName.c_str(); }

void QZScene::setSceneName(const char* name)
{
    if (name)
        m_sceneName = name;
}

bool QZScene::init()
{
    if (!eng::Scene::init())
        return false;
    // The creation site of desktop developer builds; this platform has none to record.
    m_stackInfo = QZStackInfo{};
    return true;
}

void QZScene::onEnter() { eng::Scene::onEnter(); }

void QZScene::onExit() { eng::Scene::onExit(); }

QZScene* qz_sceneCreateNamed(const char* className, QZScene::CloneCallback factory)
{
    QZScene* scene = QZScene::create();
    if (!scene)
        return nullptr;
    scene->setSceneName(className);
    scene->setCloneCallback(std::move(factory));
    __QZLOG_WIN32_ONLY("\xA1\xEF\xB4\xB4\xBD\xA8\xB3\xA1\xBE\xB0\xA1\xEF %s\n", scene->getSceneName()); // ★创建场景★ %s
    return scene;
}
