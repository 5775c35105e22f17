// QZArmature: a frame-by-frame armature node that plays the animations of a QZArmatureInfo, with
// the framework's touch mix-in. A new one stands at the centre of the visible screen.
#pragma once

#include "engine/core/Sprite.h"
#include "qzos/core/QZDebug.h"
#include "qzos/core/QZIntrusivePtr.h"
#include "qzos/ui/QZArmatureInfo.h"
#include "qzos/ui/QZTouchable.h"

#include <functional>
#include <memory>
#include <string>

class QZRectHint;

class QZArmature : public eng::Sprite, public QZTouchable<QZArmature> {
public:
    // (armature, animation, event, frame index)
    using FrameEventCallback = std::function<void(QZArmature*, const std::string&, const std::string&, int)>;

    // Empty, at qz_vsAt(0.5, 0.5); autoreleased. The caller is recorded as the creation site of the
    // developer hint.
    static QZArmature* create(const QZSourceSite& site = QZSourceSite::current());

    // Registers the description (as JSON) under "__%03d_qz_armatureinfo" with a running number, takes
    // it as this armature's animations and shows the first picture of the first one. Returns the
    // registered name ("" for a null info).
    std::string addInfo(QZArmatureInfo* info);
    // The JSON registered under `name`, or null.
    static const std::string* getRegisteredDescription(const std::string& name);

    // Starts `animation` at its first frame (whose events fire at once); false when unknown.
    bool play(const std::string& animation);
    void stop();
    bool isPlaying() const { return m_playing; }
    const std::string& getCurrentAnimation() const { return m_current; }
    // Frame index within the animation.
    int getCurrentFrame() const { return m_frame; }
    void setFrameEventCallback(FrameEventCallback callback) { m_onEvent = std::move(callback); }
    QZArmatureInfo* getInfo() const { return m_info.get(); }

    // Developer hint "QZArmature" (see qz_rectHintAssignStackLevel), drawn around the picture shown.
    void assignStackLevel(int level);
    void assignFileLine(const std::string& file, int line);
    const QZRectHint* getRectHint() const { return m_rectHint.get(); }

    void update(float dt) override;
    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) override;

protected:
    QZArmature() : QZTouchable<QZArmature>(this) {}

private:
    const QZArmatureAnimationInfo* animation() const;
    void fireEvents(const QZArmatureAnimationInfo& a, int frame);
    void showImage(const std::string& name);

    qzboost::intrusive_ptr<QZArmatureInfo> m_info;
    std::string m_current;
    bool m_playing = false;
    double m_time = 0.0;  // seconds since the start of the current lap
    int m_frame = 0;
    int m_shownImage = -1;
    FrameEventCallback m_onEvent;
    std::shared_ptr<QZRectHint> m_rectHint;  // developer hint (developer builds only)
    QZStackInfo m_site;
};
