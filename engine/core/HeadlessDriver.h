// Runs the director without a window: fixed frame steps, touches at design coordinates, and
// readers for the scene graph. Same inputs give the same frames.
#pragma once

#include "engine/core/NullRenderer.h"
#include "engine/core/GLView.h"
#include "engine/math/Vec2.h"

#include <cstdint>
#include <string>

namespace eng {

class Director;
class Node;
class Scene;
enum class KeyCode : int;

// Owns the director for its lifetime: the constructor makes a fresh one with a headless view of
// the design size, the destructor ends and destroys it and drains the autorelease pool, so each
// test starts from nothing.
class HeadlessDriver {
public:
    struct Options {
        Size designSize{720, 1280};
        Size frameSize{720, 1280};
        ResolutionPolicy policy = ResolutionPolicy::NO_BORDER;
        float frameTime = 1.0f / 60.0f;
    };

    HeadlessDriver();
    explicit HeadlessDriver(const Options& options);
    ~HeadlessDriver();
    HeadlessDriver(const HeadlessDriver&) = delete;
    HeadlessDriver& operator=(const HeadlessDriver&) = delete;

    Director& director() const;
    NullRenderer& renderer() { return m_renderer; }

    // Runs the scene (first scene) or replaces the running one, then steps one frame so that it
    // is running.
    void runScene(Scene* scene);
    // Advances n frames of the fixed frame time (or of dt).
    void step(int frames = 1);
    void stepDt(float dt, int frames = 1);
    // Advances whole frames until at least `seconds` more have passed; returns the frames run.
    int stepSeconds(float seconds);
    float frameTime() const { return m_frameTime; }
    void setFrameTime(float dt) { m_frameTime = dt; }
    uint64_t frames() const { return m_frames; }
    // Sum of frame times since construction.
    double time() const { return m_time; }

    // Touches at design coordinates (delivered at once, between frames).
    void touchBegan(int id, const Vec2& p);
    void touchMoved(int id, const Vec2& p);
    void touchEnded(int id, const Vec2& p);
    void touchCancelled(int id, const Vec2& p);
    // Down and up at one point.
    void tap(const Vec2& p, int id = 0);
    // Down at `from`, `steps` moves one frame apart ending at `to`, up at `to`.
    void drag(const Vec2& from, const Vec2& to, int steps = 10, int id = 0);
    void key(KeyCode key, bool pressed);

    // First node named `name` in draw order under root (root itself included), or null.
    static Node* findByName(Node* root, const std::string& name);
    // One line per node, indented by depth: name or "-", tag, position, z, visibility.
    static std::string dumpTree(const Node* root);

private:
    NullRenderer m_renderer;
    float m_frameTime;
    uint64_t m_frames = 0;
    double m_time = 0.0;
};

} // namespace eng
