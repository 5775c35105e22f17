// The sound front end, the press guard and the functions bound to nodes.
#include "vesk/hSNode.h"

#include "engine/core/ActionInstant.h"
#include "engine/services/AudioEngine.h"
#include "qzos/core/QZPlayer.h"
#include "vesk/hTimer.h"

#include <algorithm>
#include <cassert>
#include <iterator>

namespace __vesk__ {

namespace {

hSNode* s_snode = nullptr;

// Process-wide: the frame of the last accepted press and the background track last started. The
// helper exists once per process, so they start afresh with it.
uint32_t s_lastPressFrame = 0;
std::string s_lastBackFile;

constexpr float kRepeatGuard = 0.075f;  // seconds between two starts of one effect
constexpr uint32_t kPressFrames = 5;    // frames after an accepted press that are refused
const char* const kMenuEffect = "music/menu.wav";

hTimer* timer() { return hTimer::getInstance(); }

} // namespace

hSNode::hSNode() {
    s_lastPressFrame = 0;
    s_lastBackFile.clear();
}

hSNode::~hSNode() {
    if (s_snode == this) s_snode = nullptr;
}

hSNode* hSNode::getInstance() {
    if (!s_snode) {
        auto* h = new hSNode();
        s_snode = h;
        hTimer* t = timer();
        t->auto_func(h, &hSNode::update, -1);
        t->_onexit_release(h);
        h->release();  // the timer's reference keeps it
    }
    return s_snode;
}

hSNode* hSNode::peekInstance() { return s_snode; }

void hSNode::update(float dt) {
    lockTime -= dt;
    upnt_func();
    upnt_once();
}

// ---- functions bound to nodes ----------------------------------------------------------------------

void hSNode::upnt_func() {
    // Changes asked for by the functions wait in `pending`; only this walk erases entries.
    inRun = true;
    for (auto it = funcs.begin(); it != funcs.end();) {
        const func_node& e = *it;
        if (!e.func) {
            it = funcs.erase(it);
            continue;
        }
        if (!e.node) {
            e.func(nullptr);
            it = funcs.erase(it);
            continue;
        }
        if (e.node->isRunning()) e.func(e.node.get());
        if (!e.node->getParent())
            it = funcs.erase(it);
        else
            ++it;
    }
    inRun = false;
    applyPending();
}

void hSNode::applyPending() {
    while (!pending.empty()) {
        std::list<std::function<void()>> batch;
        batch.swap(pending);
        for (auto& f : batch) f();
    }
}

void hSNode::upnt_once() {
    const uint32_t now = timer()->frame;
    // Entries added by the functions below carry this frame's stamp and wait; list iterators stay
    // valid while they are appended.
    for (auto it = onces.begin(); it != onces.end();) {
        if (now - static_cast<uint32_t>(it->tag) >= 2u) {
            func_node e = std::move(*it);
            it = onces.erase(it);
            if (e.func) e.func(e.node.get());
        } else {
            ++it;
        }
    }
}

void hSNode::add_func(eng::Node* n, std::function<void(eng::Node*)> f, long tag) {
    hSNode* h = getInstance();
    func_node e{eng::RefPtr<eng::Node>(n), tag, 0, std::move(f)};
    if (h->inRun) {
        h->pending.push_back([h, e = std::move(e)]() mutable { h->funcs.insert(std::move(e)); });
        return;
    }
    h->funcs.insert(std::move(e));
}

void hSNode::free_func(const eng::Node* n) {
    hSNode* h = getInstance();
    auto drop = [h, n] { std::erase_if(h->funcs, [n](const func_node& e) { return e.node.get() == n; }); };
    if (h->inRun)
        h->pending.push_back(drop);
    else
        drop();
}

void hSNode::free_func(const eng::Node* n, int tag) {
    hSNode* h = getInstance();
    auto drop = [h, n, tag] {
        std::erase_if(h->funcs, [n, tag](const func_node& e) { return e.node.get() == n && e.tag == tag; });
    };
    if (h->inRun)
        h->pending.push_back(drop);
    else
        drop();
}

bool hSNode::auto_func_isRuningByTag(const eng::Node* n, int tag) {
    const hSNode* h = getInstance();
    return std::any_of(h->funcs.begin(), h->funcs.end(),
                       [n, tag](const func_node& e) { return e.node.get() == n && e.tag == tag; });
}

void hSNode::add_once(eng::Node* n, std::function<void(eng::Node*)> f) {
    hSNode* h = getInstance();
    h->onces.push_back({eng::RefPtr<eng::Node>(n), static_cast<long>(timer()->frame), 0, std::move(f)});
}

void hSNode::remover_node(eng::Node* n) {
    if (!n) return;
    add_once(n, [](eng::Node* node) { node->removeFromParentAndCleanup(true); });
}

eng::CallFunc* hSNode::remover_func(eng::Node* n) {
    // The action holds the node: a sequence on another node may outlive it otherwise. When the
    // action runs on n itself this is no cycle that outlasts it, since the action manager lets go
    // of finished and cleaned-up actions.
    eng::RefPtr<eng::Node> hold(n);
    return eng::CallFunc::create([hold] { remover_node(hold.get()); });
}

// ---- sound -----------------------------------------------------------------------------------------

unsigned hSNode::_playmusic(const char* name) {
    hSNode* h = getInstance();
    if (!h->soundOn || !name) return 0;
    const float now = timer()->time;
    auto last = h->lastPlayed.find(name);
    if (last != h->lastPlayed.end() && last->second + kRepeatGuard > now) {
        auto id = h->effectIds.find(name);
        return id == h->effectIds.end() ? 0 : id->second;
    }
    h->lastPlayed[name] = now;
    unsigned id = QZPlayer::getInstance()->playEffect(std::string("music/") + name, false);
    h->effectIds[name] = id;
    return id;
}

void hSNode::_stopmusic(unsigned id) { QZPlayer::getInstance()->stopEffect(id); }

unsigned hSNode::_stopmusic(const char* name) {
    if (!name) return 0;
    hSNode* h = getInstance();
    auto it = h->effectIds.find(name);
    if (it == h->effectIds.end()) return 0;
    _stopmusic(it->second);
    return it->second;
}

void hSNode::PlayBack(const std::string& file) {
    hSNode* h = getInstance();
    if (!h->soundOn || file.empty()) return;
    eng::AudioEngine* audio = eng::AudioEngine::getInstance();
    if (file == s_lastBackFile && audio->isBackgroundMusicPlaying())
        audio->resumeBackgroundMusic();
    else
        QZPlayer::getInstance()->playBackgroundMusic(file, true);
    s_lastBackFile = file;
}

void hSNode::StopBack() {
    eng::AudioEngine* audio = eng::AudioEngine::getInstance();
    if (audio->isBackgroundMusicPlaying()) audio->stopBackgroundMusic(false);
}

void hSNode::setMusicOn(bool on) { getInstance()->soundOn = on; }

void hSNode::playMenuEffect() {
    if (getInstance()->soundOn) QZPlayer::getInstance()->playEffect(kMenuEffect, false);
}

// ---- press guard -----------------------------------------------------------------------------------

bool hSNode::lock(bool withSound) {
    hSNode* h = getInstance();
    if (h->lockTime > 0.0f) return false;
    if (withSound && h->soundOn) QZPlayer::getInstance()->playEffect(kMenuEffect, false);
    const uint32_t frame = timer()->frame;
    if (frame >= s_lastPressFrame && frame <= s_lastPressFrame + kPressFrames) return false;
    s_lastPressFrame = frame;
    return true;
}

void hSNode::raiseLockTime(float seconds) {
    hSNode* h = getInstance();
    h->lockTime = std::max(h->lockTime, seconds);
}

} // namespace __vesk__
