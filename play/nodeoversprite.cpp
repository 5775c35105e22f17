// nodeoversprite: the celebration figures' frames by kind.
#include "play/nodeoversprite.h"

#include "qzos/ui/QZSprite.h"

#include <cstdio>

// Builds a figure whose size and pictures init() picks by the kind stored in the constructor; a
// failed init() releases it and gives null, otherwise the result is autoreleased and must be
// retained to last.
nodeoversprite* nodeoversprite::create(int kind) {
    auto* n = new nodeoversprite(kind);
    if (!n->init()) {
        n->release();
        return nullptr;
    }
    n->autorelease();
    return n;
}

bool nodeoversprite::init() {
    if (!nodeeyes::init()) return false;
    setCascadeOpacityEnabled(true);
    setAnchorPoint({0.5f, 0.5f});
    // Centres the picture by the content size at the time of the call, so setContentSize must come
    // first.
    auto framed = [this](const char* name) {
        QZSprite* s = QZSprite::create(name);
        if (s) s->setPosition(getContentSize().width / 2, getContentSize().height / 2);
        return s;
    };
    if (m_kind == carrierKind) {
        setContentSize({165.0f, 150.0f});
        QZSprite* s = framed("p9-14.png");
        if (s) s->setOpacity(0);
        push(s, 0.35f);
        return true;
    }
    setContentSize({90.0f, 90.0f});
    char a[32], b[32];
    std::snprintf(a, sizeof a, "p10-%02d.png", m_kind);
    std::snprintf(b, sizeof b, "p10-%02d-01.png", m_kind);
    push(framed(a), 0.1f);
    push(framed(b), 0.1f);
    return true;
}
