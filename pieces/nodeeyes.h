// nodeeyes: a flip-book of child nodes shown one at a time for their own number of seconds, in a
// circle; the base of the blinking solid block and monster.
#pragma once

#include "engine/core/Node.h"
#include "engine/core/RefPtr.h"

#include <functional>
#include <vector>

class nodeeyes : public eng::Node {
public:
    struct Frame {
        eng::RefPtr<eng::Node> node;
        float seconds = 0.0f;
        std::function<void(Frame&)> call; // run when the frame becomes current; may change seconds
    };

    static nodeeyes* create();
    bool init() override;

    // Appends a frame. A node without a parent becomes an invisible child; the first frame pushed
    // becomes current.
    void push(eng::Node* node, float seconds, std::function<void(Frame&)> call = {});
    void update(float dt) override;

    size_t frameCount() const { return m_frames.size(); }
    size_t currentIndex() const { return m_current; }
    Frame& frame(size_t i) { return m_frames[i]; }

protected:
    nodeeyes() = default;

private:
    std::vector<Frame> m_frames;
    size_t m_current = 0;
    float m_sum = 0.0f; // seconds the current frame has been shown
};
