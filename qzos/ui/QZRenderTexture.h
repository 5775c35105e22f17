// QZRenderTexture: the engine's render texture with its size and the origin of the world region it
// draws, as the framework sets them.
#pragma once

#include "engine/core/RenderTexture.h"

#include <cstdint>

class QZRenderTexture : public eng::RenderTexture {
public:
    // Size in units; autoreleased, null when the renderer cannot make a target of that size.
    static QZRenderTexture* create(int width, int height);

    // Makes the world region starting at (x, y) (the window's size) the one that drawing between
    // begin() and end() lands in; the drawing itself keeps every node's own transform.
    void initBegin(float x, float y);

    // 0 until create() sets them.
    int32_t getTextureWidth() const { return m_width; }
    int32_t getTextureHeight() const { return m_height; }
    // (−1, −1) until initBegin().
    float getViewportOriginX() const { return m_viewportX; }
    float getViewportOriginY() const { return m_viewportY; }

protected:
    QZRenderTexture() = default;

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    float m_viewportX = -1.0f;
    float m_viewportY = -1.0f;
};
