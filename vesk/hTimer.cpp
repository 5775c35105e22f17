// The game's frame clock and function scheduler.
#include "vesk/hTimer.h"

#include "board/h_rand.h"
#include "board/nodecont.h"
#include "board/nodefile.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"

namespace __vesk__ {

namespace {

hTimer* s_timer = nullptr;

// The level store and the level counters are plain board code that cannot see the timer; they
// announce their creation through hooks, and these put their release on the exit list of whichever
// timer is alive then, and give the counters the running time for their star fallback.
void hookUpBoard() {
    nodefile::setOnCreate([] {
        hTimer::getInstance()->exitFuncs.push_back({nullptr, 0, [] { nodefile::release(); }});
    });
    nodecont::setOnCreate([] {
        hTimer::getInstance()->exitFuncs.push_back({nullptr, 0, [] { nodecont::release(); }});
    });
    nodecont::setAngleSource([] {
        hTimer* t = hTimer::peekInstance();
        return t ? t->time : 0.0f;
    });
}

// Runs a pending list to its end; the functions run outside their round, so they apply at once.
void runPending(std::list<std::function<void()>>& pending) {
    while (!pending.empty()) {
        std::list<std::function<void()>> batch;
        batch.swap(pending);
        for (auto& f : batch) f();
    }
}

} // namespace

hTimer* hTimer::getInstance() {
    if (!s_timer) {
        auto* t = new hTimer();
        s_timer = t;
        t->scheduleUpdateWithPriority(eng::Scheduler::PRIORITY_NON_SYSTEM_MIN);
        eng::Director::getInstance()->setNotificationNode(t);
        t->release();  // the director's reference is the one that counts from here
        t->update(0.0f);
        hookUpBoard();
    }
    return s_timer;
}

hTimer* hTimer::peekInstance() { return s_timer; }

hTimer::~hTimer() {
    funcs.clear();
    pendingFuncs.clear();
    ends.clear();
    pendingEnds.clear();
    // Releasing kept objects or running an exit function may hand the timer more of either (a
    // singleton made during the shutdown); keep going until nothing is left.
    for (int round = 0; round < 16 && (!keep.empty() || overlay || !exitFuncs.empty()); ++round) {
        std::vector<eng::RefPtr<eng::Ref>> kept;
        kept.swap(keep);
        kept.clear();
        if (eng::RefPtr<eng::Node> host = std::move(overlay)) {
            if (host->isRunning()) {
                host->onExitTransitionDidStart();
                host->onExit();
            }
            host->cleanup();
        }
        std::list<hTimer_Seleor> exits;
        exits.swap(exitFuncs);
        for (auto& e : exits)
            if (e.func) e.func();
    }
    if (s_timer == this) s_timer = nullptr;
}

void hTimer::update(float delta) {
    ++frame;
    dt = delta;
    time += delta;
    if (!funcs.empty()) callAll(funcs, inUpdate, pendingFuncs);
    runPending(pendingFuncs);
}

void hTimer::visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) {
    if (overlay) overlay->visit(renderer, parentTransform, parentFlags);
    if (!ends.empty()) callAll(ends, inVisit, pendingEnds);
    runPending(pendingEnds);
}

void hTimer::callAll(FuncMap& map, bool& walking, std::list<std::function<void()>>& pending) {
    // Every change to the map is deferred while `walking` is set, so plain iteration is safe.
    walking = true;
    for (auto& [target, list] : map)
        for (auto& s : list) s.func();
    walking = false;
}

void hTimer::addTo(FuncMap& map, bool walking, std::list<std::function<void()>>& pending, const void* target,
                   int tag, std::function<void()> f) {
    assert(f && "hTimer: registering an empty function");
    if (!f) return;
    if (walking) {
        pending.push_back([&map, target, tag, f = std::move(f)]() mutable {
            map[target].push_back({target, tag, std::move(f)});
        });
        return;
    }
    map[target].push_back({target, tag, std::move(f)});
}

void hTimer::removeFrom(FuncMap& map, bool walking, std::list<std::function<void()>>& pending,
                        const void* target, bool anyTag, int tag) {
    if (walking) {
        pending.push_back([&map, target, anyTag, tag] { eraseNow(map, target, anyTag, tag); });
        return;
    }
    eraseNow(map, target, anyTag, tag);
}

void hTimer::eraseNow(FuncMap& map, const void* target, bool anyTag, int tag) {
    auto it = map.find(target);
    if (it == map.end()) return;
    if (anyTag)
        it->second.clear();
    else
        it->second.remove_if([tag](const hTimer_Seleor& s) { return s.tag == tag; });
    if (it->second.empty()) map.erase(it);
}

void hTimer::free_func(const void* target, int tag) { removeFrom(funcs, inUpdate, pendingFuncs, target, false, tag); }
void hTimer::free_func(const void* target) { removeFrom(funcs, inUpdate, pendingFuncs, target, true, 0); }
void hTimer::free_ends(const void* target, int tag) { removeFrom(ends, inVisit, pendingEnds, target, false, tag); }
void hTimer::free_ends(const void* target) { removeFrom(ends, inVisit, pendingEnds, target, true, 0); }

bool hTimer::auto_func_isRuningByTag(const void* target, int tag) const {
    auto it = funcs.find(target);
    if (it == funcs.end()) return false;
    for (const auto& s : it->second)
        if (s.tag == tag) return true;
    return false;
}

bool hTimer::getRbool() const {
    ++rboolCount;
    // Each case draws only what it tests, in the order written.
    switch (rboolCount % 8) {
    case 0: return h_rand_0_1() < 0.5;
    case 1: {
        float r = h_rand_0_1();
        return r < 0.25 || r > 0.75;
    }
    case 2: {
        float r = h_rand_0_1();
        float r2 = h_rand_0_1();
        return r < r2;
    }
    case 3: {
        float r = h_rand_0_1();
        return r > 0.15 && r < 0.65;
    }
    case 4: return h_rand_0_1() > 0.5;
    case 5: {
        float r = h_rand_0_1();
        return r > 0.25 && r > 0.75;
    }
    case 6: {
        float r = h_rand_0_1();
        return r < 0.35 || r > 0.85;
    }
    default: {
        float r = h_rand_0_1();
        float r2 = h_rand_0_1();
        return r > r2;
    }
    }
}

void hTimer::_onexit_release(eng::Ref* r) {
    if (r) keep.emplace_back(r);
}

void hTimer::setOverlay(eng::Node* layer) {
    if (layer == overlay.get()) return;
    eng::RefPtr<eng::Node> old = std::move(overlay);
    if (old && old->isRunning()) {
        old->onExitTransitionDidStart();
        old->onExit();
        old->cleanup();
    }
    overlay = layer;
    if (layer && !layer->isRunning()) {
        layer->onEnter();
        layer->onEnterTransitionDidFinish();
    }
}

size_t hTimer::_AllChildrenCount(const eng::Node* node) { return node ? node->getDescendantCount() : 0; }

} // namespace __vesk__
