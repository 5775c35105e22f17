// nodebake: the level's unchanging layers drawn once into one opaque picture.
#include "play/nodebake.h"

#include "engine/core/Director.h"
#include "engine/core/NullRenderer.h"
#include "pieces/nodedwon.h"

#include <cmath>

nodebake* nodebake::create() {
    auto* n = new nodebake();
    if (!n->init()) {
        delete n;
        return nullptr;
    }
    n->autorelease();
    return n;
}

void nodebake::setLayers(eng::Node* background, eng::Node* board, int tileZ, nodedwon* outline) {
    release();
    m_background = background;
    m_board = board;
    m_tileZ = tileZ;
    m_outline = outline;
}

void nodebake::request(int framesAhead) {
    m_pending = true;
    m_wait = framesAhead > 0 ? framesAhead - 1 : 0;
}

void nodebake::release() {
    showLayers(true);
    m_baked = false;
    m_pending = false;
    m_picture = nullptr;
}

eng::Node* nodebake::outlinePicture() const { return m_outline ? m_outline->outlineTexture() : nullptr; }

void nodebake::showLayers(bool shown) {
    if (m_layersShown == shown) return;
    m_layersShown = shown;
    if (m_background) m_background->setVisible(shown);
    if (m_board)
        for (eng::Node* child : m_board->getChildren())
            if (child->getLocalZOrder() == m_tileZ) child->setVisible(shown);
    if (eng::Node* outline = outlinePicture()) outline->setVisible(shown);
}

bool nodebake::bake(eng::Renderer& renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) {
    // Without a window there are no pixels to keep: the layers stay as they are.
    if (dynamic_cast<eng::NullRenderer*>(&renderer)) return false;
    if (!m_background || !m_board) return false;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const int w = static_cast<int>(std::lround(win.width)), h = static_cast<int>(std::lround(win.height));
    if (!m_picture || m_picture->getContentSize().width != float(w) || m_picture->getContentSize().height != float(h)) {
        m_picture = eng::RenderTexture::create(w, h);
        if (!m_picture) return false;
        // Every texel is opaque: a plain copy, at its own size and on whole pixels (sampled at texel
        // centres, so the same as nearest).
        m_picture->getSprite()->setBlendFunc(eng::BlendFunc::disable());
    }
    m_picture->setPosition(win.width / 2.0f, win.height / 2.0f);

    // Drawn exactly as the frame would: the layers in their order, with their own blends and the
    // transforms they have on screen; the picture covers the window from this node's origin. The
    // target keeps its rows bottom-up, the window top-down: drawn upside down into it, every
    // picture lands on the target's rows as it does on the window's, so that the renderer copies
    // it the same way (a picture turned over on its way in is sampled a little differently), and
    // the picture is shown without turning it back.
    showLayers(true);
    const eng::Vec2 origin = parentTransform.apply({0.0f, 0.0f});
    const eng::AffineTransform upsideDown = eng::AffineTransform::make(1, 0, 0, -1, 0, 2.0f * origin.y + float(h));
    const eng::AffineTransform flipped = parentTransform.concat(upsideDown);
    const eng::AffineTransform boardTransform = m_board->getNodeToParentTransform().concat(flipped);
    m_picture->setViewportOrigin(origin);
    m_picture->getSprite()->setFlippedY(false);
    // Black, as the frame's clear.
    m_picture->beginWithClear(0.0f, 0.0f, 0.0f, 1.0f);
    if (m_background->getParent()) m_background->visit(renderer, flipped, parentFlags);
    for (eng::Node* child : m_board->getChildren())
        if (child->getLocalZOrder() == m_tileZ) child->visit(renderer, boardTransform, parentFlags);
    if (eng::Node* outline = outlinePicture(); outline && outline->getParent() == m_board)
        outline->visit(renderer, boardTransform, parentFlags);
    m_picture->end();
    return true;
}

void nodebake::visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) {
    if (!isVisible()) return;
    if (m_pending) {
        if (m_wait > 0) {
            --m_wait;
            return;
        }
        m_pending = false;
        m_baked = bake(renderer, parentTransform, parentFlags);
        if (!m_baked) {
            m_picture = nullptr;
            showLayers(true);
        }
    }
    if (!isBaked()) return;
    // This node draws before the layers, so the choice holds for this very frame.
    const bool covered = m_cover && m_cover->isVisible();
    showLayers(covered);
    if (!covered) m_picture->visit(renderer, parentTransform, parentFlags);
}
