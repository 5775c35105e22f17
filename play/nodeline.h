// nodeline: the connection line drawn through the centres of the chained cells, one segment per step.
#pragma once

#include "board/hPos.h"
#include "engine/core/Node.h"
#include "engine/core/RefPtr.h"
#include "engine/math/Vec2.h"

#include <vector>

// One segment of the line: an 85 x 85 node anchored at its centre holding the picture "p9-01-03.png"
// at (42.5, 42.5). The line places it half-way between two cell centres and turns it along the step.
class linenodepart : public eng::Node {
public:
    static linenodepart* create();
    bool init() override;

protected:
    linenodepart() = default;
};

// The process-wide line. Segments are never destroyed while a scene runs: taken off the line they
// wait in the pool and are reused, newest first. Main thread only.
class nodeline {
public:
    static constexpr int startZOrder = 25;
    static constexpr int boardZOrder = 35;

    // Created on first use; the creation puts its deletion on the timer's exit list.
    static nodeline* getInstance();
    // The instance if one exists; never creates it.
    static nodeline* peekInstance();
    // Deletes the instance and its pool (what the exit list runs).
    static void release();

    // Segments go under `parent` (retained) at z order `z` from now on. Segments already on the
    // line are cleared first when the parent changes, so none is left under a dead board.
    void setParent(eng::Node* parent, int z);
    eng::Node* getParent() const { return m_parent.get(); }
    int getZOrder() const { return m_zOrder; }

    // The first point (no segment yet) or the next cell's centre and a segment from the last point.
    void addEpos(const __vesk__::hPos& cell);
    void addEpos(const eng::Vec2& point);
    // Removes the last point and, when there is one, its segment (back into the pool).
    void subEpos();
    // Removes every point and segment.
    void clearPart();

    const std::vector<eng::Vec2>& points() const { return m_points; }
    size_t segmentCount() const { return m_segments.size(); }
    linenodepart* segment(size_t i) const { return m_segments[i].get(); }
    size_t poolSize() const { return m_pool.size(); }

private:
    nodeline() = default;
    ~nodeline();

    eng::RefPtr<eng::Node> m_parent;
    int m_zOrder = startZOrder;
    std::vector<eng::Vec2> m_points;
    std::vector<eng::RefPtr<linenodepart>> m_segments;  // children of m_parent, also retained here
    std::vector<eng::RefPtr<linenodepart>> m_pool;  // detached and retained
};
