// The game's sound front end and per-node function runner: effects from "music/" with a repeat guard,
// background music, the press guard that every button handler asks first, functions bound to nodes
// (every frame while the node lives, or once two frames later) and the safe removal of a node.
#pragma once

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "vesk/hCallable.h"

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <set>
#include <string>
#include <type_traits>

namespace eng {
class CallFunc;
}

namespace __vesk__ {

// One bound function. In `onces` the tag holds the timer frame the entry was requested in.
struct func_node {
    eng::RefPtr<eng::Node> node;  // retained; may be null
    long tag = 0;
    uint32_t flags = 0;           // always 0 in the game
    std::function<void(eng::Node*)> func;
};

// By node address, then tag; equal keys keep their order of arrival.
struct func_node_less {
    bool operator()(const func_node& a, const func_node& b) const {
        if (a.node.get() != b.node.get()) return std::less<const eng::Node*>()(a.node.get(), b.node.get());
        return a.tag < b.tag;
    }
};

// A reference-counted singleton kept alive by the timer. Every operation is static and works on the
// instance (creating it when needed), so hSNode::lock(true) and hSNode::getInstance()->lock(true)
// are the same call. Main thread only.
class hSNode : public eng::Ref {
public:
    std::multiset<func_node, func_node_less> funcs;  // run every frame
    std::list<func_node> onces;                      // run once, two frames after the request
    std::list<std::function<void()>> pending;        // changes to funcs asked for during the walk
    std::map<std::string, float> lastPlayed;         // effect name -> timer time of its last start
    std::map<std::string, unsigned> effectIds;       // effect name -> id of its last start
    bool inRun = false;
    // Seconds; while above 0 every press is refused. Falls by each frame's time (below 0 too).
    float lockTime = 0.0f;
    bool soundOn = true;  // music and effects allowed; the application shell sets it at start

    // Created on first use: its update goes to the timer (target itself, tag -1) and the timer keeps
    // it to the end (_onexit_release).
    static hSNode* getInstance();
    static hSNode* peekInstance();

    // Each frame: lockTime -= dt, then the bound functions, then the due one-shot functions.
    void update(float dt);
    void upnt_func();
    void upnt_once();

    // ---- sound ----------------------------------------------------------------------------------
    // Plays "music/" + name once (pitch 1, pan 0, gain 1) and returns its id; an effect that started
    // less than 0.075 s of timer time ago is not started again and its last id is returned. 0 when
    // sound is off or name is null.
    static unsigned _playmusic(const char* name);
    static unsigned _playmusic(const std::string& name) { return _playmusic(name.c_str()); }
    static void _stopmusic(unsigned id);
    // Stops the last start of that effect if one is known; returns its id (0 when none).
    static unsigned _stopmusic(const char* name);
    // Starts `file` as looping background music, or resumes it when it is the track last started and
    // still playing. Nothing when sound is off or file is empty.
    static void PlayBack(const std::string& file);
    // Stops the background music if it plays, keeping its data loaded.
    static void StopBack();
    // Sets soundOn; starts or stops nothing by itself.
    static void setMusicOn(bool on);
    static void playMenuEffect();

    // ---- press guard ----------------------------------------------------------------------------
    // Refuses (false, no sound) while lockTime is above 0. Otherwise clicks when withSound and sound
    // is on, and refuses a press in the 5 frames after the last accepted one (that frame included).
    static bool lock(bool withSound);
    // lockTime := max(lockTime, seconds): no press acts for that long.
    static void raiseLockTime(float seconds);

    // ---- functions bound to nodes ---------------------------------------------------------------
    // f(node) every frame while n runs (in a scene on stage), until n has no parent; f takes the
    // node as N* (or nothing). A null n gets one call. Added after the walk when asked during it.
    template <class N, class F>
    static void auto_func(N* n, F f, long tag) {
        add_func(n, bindNode<N>(std::move(f)), tag);
    }
    static void add_func(eng::Node* n, std::function<void(eng::Node*)> f, long tag);
    static void free_func(const eng::Node* n);
    static void free_func(const eng::Node* n, int tag);
    static bool auto_func_isRuningByTag(const eng::Node* n, int tag);

    // f(n) once, in the first frame at least two timer frames after this one.
    template <class N, class F>
    static void auto_once(N* n, F f) {
        add_once(n, bindNode<N>(std::move(f)));
    }
    static void add_once(eng::Node* n, std::function<void(eng::Node*)> f);
    // Removes n from its parent (with clean-up) two frames from now; nothing for null.
    static void remover_node(eng::Node* n);
    // An action that calls remover_node(n) when it runs: the last step of a sequence, instead of
    // removing the node from inside its own action.
    static eng::CallFunc* remover_func(eng::Node* n);

private:
    hSNode();
    ~hSNode() override;

    template <class N, class F>
    static std::function<void(eng::Node*)> bindNode(F f) {
        if (detail::isEmptyCallable(f)) return {};
        if constexpr (std::is_invocable_v<F&, N*>) {
            return [f = std::move(f)](eng::Node* n) mutable { f(static_cast<N*>(n)); };
        } else {
            static_assert(std::is_invocable_v<F&>, "hSNode: f takes the node or nothing");
            return [f = std::move(f)](eng::Node*) mutable { f(); };
        }
    }
    void applyPending();
};

} // namespace __vesk__
