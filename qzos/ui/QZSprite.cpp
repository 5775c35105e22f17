// QZSprite: pictures by frame or file name, placed by their laid-out records.
#include "qzos/ui/QZSprite.h"

#include "qzos/ui/QZRectHint.h"

#include "engine/core/SpriteFrameCache.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/core/QZGeometry.h"
#include "qzos/core/QZText.h"

// Builds sprites from a frame, an image file or a texture, falling back to an empty sprite when
// the picture cannot be loaded. The named initialisers centre the sprite first and then let a name
// ending in "1" override that position. The hint created here is updated by the assign functions
// and drawn after the sprite's own visit, and an attached hue state is refreshed after the
// engine's colour update.
QZSprite::QZSprite() : QZTouchable<QZSprite>(this), m_rectHint(QZRectHint::create(QZRectHint::SPRITE, this)) {}

QZSprite* QZSprite::create(const std::string& name, const QZSourceSite& site)
{
    auto* sprite = new QZSprite();
    // The site is stored before assignStackLevel runs, since that call passes m_site on to the
    // hint.
    sprite->m_site = qz_dbgStackInfo(site);
    sprite->assignStackLevel(0);
    sprite->initQZ(name);
    sprite->autorelease();
    return sprite;
}

QZSprite* QZSprite::createWithTexture(eng::Texture* texture, const QZSourceSite& site)
{
    auto* sprite = new QZSprite();
    sprite->m_site = qz_dbgStackInfo(site);
    sprite->assignStackLevel(0);
    if (!sprite->initWithTexture(texture))
        sprite->init();
    sprite->setPosition(qz_vsAt(0.5f, 0.5f));
    sprite->autorelease();
    return sprite;
}

QZSprite::~QZSprite() = default;

void QZSprite::placeIfPng1(const std::string& name)
{
    // Only the last character decides: "a.png1" moves and "a.png" stays. Calling back() on an
    // empty string is undefined, hence the first test.
    if (!name.empty() && name.back() == '1')
        setPosition(qz_gateGetPositionOfPng1InScreen(name));
}

bool QZSprite::initQZ(const std::string& name)
{
    // The atlas has to be loaded before the cache lookup below, or its frame would not be found
    // there.
    qz_gateCompilePlistForPng1(name);
    const std::string utf8 = qz_gbkToUtf8(name);
    eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(utf8);
    const bool shown = frame ? initWithSpriteFrame(frame) : initWithFile(utf8);
    if (!shown)
        init();
    setPosition(qz_vsAt(0.5f, 0.5f));
    placeIfPng1(name);
    return true;
}

bool QZSprite::initQZ(const std::string& fileName, const eng::Rect& rect)
{
    const bool ok = initWithFile(qz_gbkToUtf8(fileName), rect);
    if (!ok)
        init();
    setPosition(qz_vsAt(0.5f, 0.5f));
    placeIfPng1(fileName);
    return ok;
}

bool QZSprite::initQZWithSpriteFrameName(const std::string& name)
{
    qz_gateCompilePlistForPng1(name);
    const bool ok = initWithSpriteFrameName(qz_gbkToUtf8(name));
    if (!ok)
        init();
    setPosition(qz_vsAt(0.5f, 0.5f));
    // Unlike in the two initQZ functions, a failed load leaves the sprite at the centre.
    if (ok)
        placeIfPng1(name);
    return ok;
}

void QZSprite::visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags)
{
    eng::Sprite::visit(renderer, parentTransform, parentFlags);
    qz_rectHintDraw(m_rectHint, this, renderer, parentTransform);
}

void QZSprite::assignStackLevel(int level)
{
    qz_rectHintAssignStackLevel(m_rectHint, QZRectHint::SPRITE, this, m_site, level);
}

void QZSprite::assignFileLine(const std::string& file, int line)
{
    qz_rectHintAssignFileLine(m_rectHint, QZRectHint::SPRITE, this, file, line);
}

void QZSprite::ignoreAnchorPointForPosition(bool ignore) { eng::Sprite::ignoreAnchorPointForPosition(ignore); }

void QZSprite::setHueState(QZShaderHueState* state)
{
    m_hueState = state;
    // A null state only drops the old one; a new state is refreshed at once instead of at the next
    // colour update.
    if (m_hueState)
        m_hueState->updateColor();
}

void QZSprite::updateColor()
{
    eng::Sprite::updateColor();
    if (m_hueState)
        m_hueState->updateColor();
}
