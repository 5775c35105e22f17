// Lifecycle hooks and the engine hooks of the framework (see QZHooks.h).
#include "qzos/core/QZHooks.h"

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Scheduler.h"

#include <vector>

namespace {

class __QZHookClass;
__QZHookClass* s_hook = nullptr;  // the live object, held by the director's scheduler
eng::Scheduler* s_owner = nullptr;

// Runs the exit callbacks when the last reference — the director's scheduler's — goes.
class __QZHookClass : public eng::Ref {
public:
    std::vector<std::function<void()>> atExit;
    ~__QZHookClass() override
    {
        if (s_hook == this) {
            s_hook = nullptr;
            s_owner = nullptr;
        }
        for (auto& f : atExit)
            if (f) f();
    }
};

const char* const kHookKey = "__qzhook_key";

__QZHookClass* hookObject()
{
    eng::Scheduler* scheduler = eng::Director::getInstance()->getScheduler();
    if (!s_hook || s_owner != scheduler) {
        // A new director (or scheduler) holds a new object; the old one ran its callbacks with the
        // old scheduler.
        auto* h = new __QZHookClass();
        eng::RefPtr<__QZHookClass> held(h);
        h->release();
        scheduler->schedule([held](float) {}, h, 3600.0f, false, kHookKey);
        s_hook = h;
        s_owner = scheduler;
    }
    return s_hook;
}

} // namespace

void qz_hookAtEnterBackground(std::function<void()> callback)
{
    eng::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        eng::EVENT_COME_TO_BACKGROUND, [callback](eng::EventCustom*) { callback(); });
}

void qz_hookAtEnterForeground(std::function<void()> callback)
{
    eng::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        eng::EVENT_COME_TO_FOREGROUND, [callback](eng::EventCustom*) { callback(); });
}

void qz_hookAtExit(std::function<void()> callback) { hookObject()->atExit.push_back(std::move(callback)); }

void qz_multiTouchSetEnabled(bool enabled)
{
    eng::Director::getInstance()->getEventDispatcher()->setMultipleTouchEnabled(enabled);
}
