// QZSprite: the framework's sprite. A new one stands at the centre of the visible screen; one made
// from a "png1" name (ending in "1") moves to the picture's designed place on the screen.
#pragma once

#include "engine/core/Sprite.h"
#include "qzos/ui/QZShaderHueState.h"
#include "qzos/core/QZDebug.h"
#include "qzos/ui/QZTouchable.h"

#include <memory>
#include <string>

class QZRectHint;

class QZSprite : public eng::Sprite, public QZTouchable<QZSprite> {
public:
    // At qz_vsAt(0.5, 0.5), then initQZ(name); autoreleased. Never null: a picture that is nowhere
    // gives an empty sprite (and the engine's log line naming it).
    // Every create function records its caller as the creation site (developer builds).
    static QZSprite* create(const std::string& name, const QZSourceSite& site = QZSourceSite::current());
    // A sprite of a whole texture (a render target, a snapshot) at the visible centre; never null.
    static QZSprite* createWithTexture(eng::Texture* texture, const QZSourceSite& site = QZSourceSite::current());

    // Loads the atlas recorded for `name` when it is not loaded yet, shows the sprite frame of that
    // name or else the image file of that name, and moves a "png1" name to its designed place.
    // Always true. Names are GBK.
    bool initQZ(const std::string& name);
    // The image file's texture cut to `rect`; a name ending in "1" is then placed. The engine's result.
    bool initQZ(const std::string& fileName, const eng::Rect& rect);
    // The sprite frame `name` (its atlas loaded first); on success a name ending in "1" is placed.
    // The engine's result.
    bool initQZWithSpriteFrameName(const std::string& name);

    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) override;

    // Developer hint "QZSprite" (see qz_rectHintAssignStackLevel). Every sprite carries one while
    // the developer aids are on; the create functions give it their caller's site.
    void assignStackLevel(int level);
    void assignFileLine(const std::string& file, int line);
    const QZRectHint* getRectHint() const { return m_rectHint.get(); }
    void ignoreAnchorPointForPosition(bool ignore) override;

    // The hue state that recolours this sprite (retained), or null.
    void setHueState(QZShaderHueState* state);
    QZShaderHueState* getHueState() const { return m_hueState.get(); }

protected:
    QZSprite();
    ~QZSprite() override;
    // After the engine's colour update the hue state refreshes its matrix and alpha.
    void updateColor() override;

private:
    // Moves the sprite to the designed place of `name` when it is a "png1" name.
    void placeIfPng1(const std::string& name);

    std::shared_ptr<QZRectHint> m_rectHint;  // developer outline (developer builds only)
    QZStackInfo m_site;
    eng::RefPtr<QZShaderHueState> m_hueState;
};
