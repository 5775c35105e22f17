// nodeeyes: the flip-book.
#include "pieces/nodeeyes.h"

#include "pieces/CellNode.h"

// Plays child nodes in a circle, one visible at a time: push queues them, and update, scheduled by
// init, adds up the time and moves on.
nodeeyes* nodeeyes::create() { return pieceart::autoInit(new nodeeyes()); }

bool nodeeyes::init() {
    if (!Node::init()) return false;
    pieceart::shapeAsCell(this);
    scheduleUpdate();
    return true;
}

void nodeeyes::push(eng::Node* node, float seconds, std::function<void(Frame&)> call) {
    if (!node) return;
    if (!node->getParent()) {
        node->setVisible(false);
        addChild(node);
    }
    m_frames.push_back({node, seconds, std::move(call)});
    if (m_frames.size() == 1) {
        m_current = 0;
        m_sum = 0.0f;
    }
    m_frames[m_current].node->setVisible(true);
}

void nodeeyes::update(float dt) {
    if (m_frames.empty()) return;
    m_sum += dt;
    if (m_sum > m_frames[m_current].seconds) {
        // The overshoot carries over: 3.02 s on a 3 s frame leaves 0.02 s for the next. One call
        // advances by at most one frame.
        m_sum -= m_frames[m_current].seconds;
        m_frames[m_current].node->setVisible(false);
        m_current = (m_current + 1) % m_frames.size();
        Frame& f = m_frames[m_current];
        if (f.call) f.call(f);
    }
    m_frames[m_current].node->setVisible(true);
}
