// The idle wobble: entries per node, the per-frame step of kind 6, and menu_action.
#include "vesk/AutoAction.h"

#include "board/h_rand.h"
#include "vesk/hSNode.h"
#include "vesk/hTimer.h"

#include <cmath>
#include <numbers>

namespace __vesk__ {

namespace {
AutoAction* s_auto = nullptr;
}

AutoAction* AutoAction::getInstance() {
    if (!s_auto) {
        s_auto = new AutoAction();
        hTimer* timer = hTimer::getInstance();
        timer->exitFuncs.push_back({s_auto, 0, [] {
                                        AutoAction* a = s_auto;
                                        s_auto = nullptr;
                                        if (a) a->release();
                                    }});
        timer->auto_func(s_auto, [] {
            if (s_auto) s_auto->call_funcs(hTimer::getInstance()->dt);
        }, -1);
    }
    return s_auto;
}

AutoAction* AutoAction::peekInstance() { return s_auto; }

AutoAction::~AutoAction() {
    if (s_auto == this) s_auto = nullptr;
}

bool AutoAction::add(eng::Node* n, uint32_t kind) {
    if (!n || datas.count(n)) return false;
    AutoActionData d;
    d.node = n;
    d.kind = kind;
    d.scaleX0 = n->getScaleX();
    d.scaleY0 = n->getScaleY();
    d.position0 = n->getPosition();
    d.rotation0 = n->getRotation();
    d.speed = 1.0f;
    d.start = hTimer::getInstance()->time + (0.5f - h_rand_0_1()) * 5.0f;
    d.phase = 0.0f;
    datas.emplace(n, std::move(d));
    count = datas.size();
    return true;
}

AutoActionData* AutoAction::find(const eng::Node* n) {
    auto it = datas.find(n);
    return it == datas.end() ? nullptr : &it->second;
}

void AutoAction::call_funcs(float dt) {
    // call_func only sets scales; nothing it does reaches back into the map, so erasing as we go
    // is safe. Dropping an entry releases its node.
    for (auto it = datas.begin(); it != datas.end();) {
        if (it->second.call_func(dt))
            ++it;
        else
            it = datas.erase(it);
    }
    count = datas.size();
}

bool AutoActionData::call_func(float dt) {
    if (!node || !node->isRunning()) return false;
    if (kind != 6) return false;
    const float now = hTimer::getInstance()->time;
    const float e = now - start;
    if (e <= 3.0f) return true;  // resting
    // A wobble that ended (phase past 2) starts again only on the first frames after the rest; a frame
    // long enough to jump past 3.33 s skips it and rests once more.
    if (phase > 1.65f && e < 3.33f) phase = 0.0f;
    phase += dt * speed;
    if (phase > 2.0f) {
        node->setScaleX(scaleX0);
        node->setScaleY(scaleY0);
        const float r1 = h_rand_0_1();
        const float r2 = h_rand_0_1();
        start = now + r1;
        direction = 0.5f - r2;
        return true;
    }
    const double p = phase;
    const bool horizontalLeads = direction > 0.0f;
    const double twoPi = 2.0 * std::numbers::pi;
    auto setLead = [&](double v) {
        if (horizontalLeads)
            node->setScaleX(static_cast<float>(scaleX0 * v));
        else
            node->setScaleY(static_cast<float>(scaleY0 * v));
    };
    auto setOther = [&](double v) {
        if (horizontalLeads)
            node->setScaleY(static_cast<float>(scaleY0 * v));
        else
            node->setScaleX(static_cast<float>(scaleX0 * v));
    };
    if (p < 0.5)
        setLead(1.0 - 0.05 * std::sin(twoPi * p));
    else if (p < 1.0)
        setOther(1.0 - 0.05 * std::sin(twoPi * (p - 0.5)));
    else if (p < 1.5)
        setLead(1.0 - 0.08 * std::sin(twoPi * (p - 1.0)));
    else
        setOther(1.0 - 0.08 * std::sin(twoPi * (p - 1.5)));
    return true;
}

eng::Node* menu_action_node(eng::Node* n, int kind) {
    if (!n) return n;
    hSNode::auto_once(n, [kind](eng::Node* node) { AutoAction::getInstance()->add(node, static_cast<uint32_t>(kind)); });
    return n;
}

} // namespace __vesk__
