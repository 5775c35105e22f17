// The framework's frame scheduler (see MyScheduler.h).
#include "qzos/core/MyScheduler.h"

#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"

void MyScheduler::update(float dt) { eng::Scheduler::update(clamp(dt)); }

void MyScheduler::installOnDirector()
{
    eng::Director* d = eng::Director::getInstance();
    auto* s = new MyScheduler();
    d->setScheduler(s);
    s->release();  // the director's reference keeps it
    eng::ActionManager* am = d->getActionManager();
    s->scheduleUpdate(am, eng::Scheduler::PRIORITY_SYSTEM, false, [am](float dt) { am->update(dt); });
}
