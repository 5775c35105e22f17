// QZRenderTexture: a render texture with a settable viewport origin.
#include "qzos/ui/QZRenderTexture.h"

// Creates an autoreleased render texture that remembers its requested size, and sets its viewport
// origin on demand while keeping a copy for the getters.
QZRenderTexture* QZRenderTexture::create(int width, int height)
{
    auto* rt = new QZRenderTexture();
    if (!rt->initWithWidthAndHeight(width, height)) {
        delete rt;
        return nullptr;
    }
    rt->m_width = width;
    rt->m_height = height;
    rt->autorelease();
    return rt;
}

void QZRenderTexture::initBegin(float x, float y)
{
    m_viewportX = x;
    m_viewportY = y;
    setViewportOrigin({x, y});
}
