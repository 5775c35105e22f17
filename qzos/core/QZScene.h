// QZScene: a screen of the game — an engine scene with a name, a factory that rebuilds it, and the
// transition with which it entered the scene stack (read when it leaves, to play the reverse).
#pragma once

#include "engine/core/Scene.h"
#include "qzos/core/QZDebug.h"
#include "qzos/core/QZVersion.h"

#include <cstdint>
#include <functional>
#include <string>

// Objects that can make a copy of themselves.
class QZClonable {
public:
    virtual ~QZClonable() = default;
    // A new object (autoreleased when it is an engine object).
    virtual QZClonable* clone() const = 0;
};

class QZScene : public eng::Scene, public QZClonable {
public:
    // How the scene entered the stack. Stored as a 32-bit value; any value outside 1..6 pops
    // without a transition.
    enum TRANSITION : int32_t {
        NONE = 0,
        SLIDE_IN_LEFT = 1,
        SLIDE_IN_RIGHT = 2,
        SLIDE_IN_TOP = 3,
        SLIDE_IN_BOTTOM = 4,
        PAGE_FORWARD = 5,
        PAGE_BACKWARD = 6,
    };
    // The factory of a screen: builds a fresh scene of it (autoreleased).
    using CloneCallback = std::function<QZScene*()>;

    // A new, initialised and autoreleased scene; null when initialisation fails.
    static QZScene* create();

    // cloneScene() under the clonable interface.
    QZScene* clone() const override;
    // A fresh copy from the clone callback. An empty callback is a programming error and throws
    // std::bad_function_call.
    virtual QZScene* cloneScene() const;
    // "<null>" until set.
    virtual const char* getSceneName() const;
    // A null name is ignored.
    virtual void setSceneName(const char* name);

    bool init() override;
    void onEnter() override;
    void onExit() override;

    void setCloneCallback(CloneCallback callback) { m_cloneCallback = std::move(callback); }
    CloneCallback getCloneCallback() const { return m_cloneCallback; }
    void setTransition(TRANSITION transition) { m_transition = transition; }
    TRANSITION getTransition() const { return m_transition; }
    const QZStackInfo& getStackInfo() const { return m_stackInfo; }

protected:
    QZScene() = default;
    ~QZScene() override;

private:
    QZStackInfo m_stackInfo;
    CloneCallback m_cloneCallback;
    std::string m_sceneName = "<null>";
    TRANSITION m_transition = NONE;
};

// Steps (2) to (4) of a screen's createScene(): creates the scene, names it after the screen class
// and makes `factory` (the screen's own createScene) its clone callback. Desktop builds log
// "★创建场景★ <name>". Null only when the scene cannot be initialised.
QZScene* qz_sceneCreateNamed(const char* className, QZScene::CloneCallback factory);

// Steps (1) to (4): the version check first. It is inline so that it is compiled into the screen's
// factory and tests the framework headers that the screen was built with.
inline QZScene* qz_sceneCreateForScreen(const char* className, QZScene::CloneCallback factory)
{
    qz_checkVersion(3, 406);
    return qz_sceneCreateNamed(className, std::move(factory));
}
