// QZScissorBox: the process-wide stack of clipping rectangles (world coordinates) shared by the
// clipping layers and the scroll view. Each new rectangle is cut to the one below it, so nested
// clippers show only the overlap of their rectangles.
#pragma once

#include "engine/math/Vec2.h"

#include <cstddef>
#include <deque>

class QZScissorBox {
public:
    static QZScissorBox* getInstance();

    // Cuts (x, y, w, h) to the top rectangle (negative sizes become 0), pushes it and clips the
    // director's renderer to it.
    void pushBox(float x, float y, float w, float h);
    // Drops the top rectangle; the renderer clips to the one below again, or no longer clips once the
    // stack is empty (a clip the renderer had before the first push stays: it is the renderer's own).
    // Nothing when the stack is empty.
    void popBox();

    size_t getBoxCount() const { return m_boxes.size(); }
    // The top rectangle, or an empty one.
    eng::Rect getTopBox() const { return m_boxes.empty() ? eng::Rect{} : m_boxes.back(); }

private:
    QZScissorBox() = default;
    std::deque<eng::Rect> m_boxes;
};
