// The game's frame clock and function scheduler: counts frames and time before every other per-frame
// update, calls the functions registered by target and tag, draws the host layer outside the scenes,
// hands out the fair coin of the rules, keeps objects alive to the end and runs the release functions
// of the game's singletons.
#pragma once

#include "engine/core/Node.h"
#include "engine/core/RefPtr.h"
#include "vesk/hCallable.h"

#include <cassert>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

namespace __vesk__ {

// One registered function. The target is only a key (any pointer, may be null); nothing is retained.
struct hTimer_Seleor {
    const void* target = nullptr;
    int tag = 0;
    std::function<void()> func;
};

// An engine node that never sits in a scene: the director holds it as its notification node, so it
// is drawn after every scene, and its update runs at the lowest priority open to the game, before
// every other per-frame update of the frame. Main thread only.
class hTimer : public eng::Node {
public:
    using FuncMap = std::map<const void*, std::list<hTimer_Seleor>>;

    const uint64_t serial = nextSerial(); // tells this timer from an earlier one at the same address
    uint32_t frame = 0;               // updates so far (creation runs one)
    mutable uint32_t rboolCount = 0;  // getRbool calls so far
    float time = 0.0f;                // seconds: the sum of all frame times
    float dt = 0.0f;                  // seconds: this frame's time
    bool inUpdate = false;
    FuncMap funcs;                    // per-frame functions: targets by address, each list in order
    std::list<std::function<void()>> pendingFuncs;
    bool inVisit = false;
    FuncMap ends;                     // draw-time functions
    std::list<std::function<void()>> pendingEnds;
    eng::RefPtr<eng::Node> overlay;   // host layer drawn every frame (set with setOverlay)
    std::vector<eng::RefPtr<eng::Ref>> keep;
    std::list<hTimer_Seleor> exitFuncs;

    // The timer, created on first use: scheduled at Scheduler::PRIORITY_NON_SYSTEM_MIN, made the
    // director's notification node (which keeps it alive), then updated once with 0. It lives until
    // the director lets go of its notification node; the next call then makes a new one. Creating it
    // also hooks the level store and the level counters up to the exit list and the running time.
    static hTimer* getInstance();
    // The timer if one exists; never creates it.
    static hTimer* peekInstance();
    // 1 for the first timer of the process, one more for each later one.
    static uint64_t nextSerial() {
        static uint64_t last = 0;
        return ++last;
    }

    void update(float dt) override;
    // Draws the overlay, then calls the draw-time functions.
    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) override;

    // Registers f under target and tag, after the target's earlier functions. f is callable with no
    // argument, or with the frame time (float), or is a member function of T taking nothing or the
    // frame time. During the update round the registration waits until the round is over.
    template <class T, class F>
    void auto_func(T* target, F f, int tag) {
        addTo(funcs, inUpdate, pendingFuncs, key(target), tag, bind(target, std::move(f)));
    }
    // The same for the draw-time functions (deferred while they are being called).
    template <class T, class F>
    void auto_ends(T* target, F f, int tag) {
        addTo(ends, inVisit, pendingEnds, key(target), tag, bind(target, std::move(f)));
    }
    // Removal of the target's functions with this tag, or of all of them; during their own round
    // the removal happens right after it.
    void free_func(const void* target, int tag);
    void free_func(const void* target);
    void free_ends(const void* target, int tag);
    void free_ends(const void* target);
    bool auto_func_isRuningByTag(const void* target, int tag) const;

    // A pseudo-random bool that cycles through eight differently shaped tests of h_rand_0_1 draws.
    bool getRbool() const;

    // Retains r until the timer goes away.
    void _onexit_release(eng::Ref* r);

    // Replaces the host layer: the previous one leaves the stage (exit and clean-up) if it was
    // running; the new one is entered by hand when it is not running yet (it belongs to no scene).
    void setOverlay(eng::Node* layer);

    // Debugging aids.
    static size_t _AllChildrenCount(const eng::Node* node);
    static void dbgString(const char*) {}

protected:
    hTimer() = default;
    ~hTimer() override;

private:
    template <class T>
    static const void* key(T* p) {
        return static_cast<const void*>(p);
    }

    template <class T, class F>
    std::function<void()> bind(T* target, F f) {
        if (detail::isEmptyCallable(f)) return {};
        if constexpr (std::is_member_function_pointer_v<F>) {
            if constexpr (std::is_invocable_v<F, T*, float>)
                return [this, target, f] { (target->*f)(dt); };
            else
                return [target, f] { (target->*f)(); };
        } else if constexpr (std::is_invocable_v<F&>) {
            return std::function<void()>(std::move(f));
        } else {
            static_assert(std::is_invocable_v<F&, float>, "hTimer: f takes nothing or the frame time");
            return [this, f = std::move(f)]() mutable { f(dt); };
        }
    }

    static void addTo(FuncMap& map, bool walking, std::list<std::function<void()>>& pending, const void* target,
                      int tag, std::function<void()> f);
    static void removeFrom(FuncMap& map, bool walking, std::list<std::function<void()>>& pending,
                           const void* target, bool anyTag, int tag);
    static void eraseNow(FuncMap& map, const void* target, bool anyTag, int tag);
    static void callAll(FuncMap& map, bool& walking, std::list<std::function<void()>>& pending);
};

} // namespace __vesk__
