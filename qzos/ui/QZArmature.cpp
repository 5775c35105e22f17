// QZArmature: frame-by-frame playback of code-built armatures.
#include "qzos/ui/QZArmature.h"

#include "engine/core/SpriteFrameCache.h"
#include "engine/core/TextureCache.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/core/QZGeometry.h"
#include "qzos/core/QZText.h"
#include "qzos/ui/QZRectHint.h"

#include <cmath>
#include <cstdio>
#include <map>

namespace {

constexpr double kFramesPerSecond = 60.0;

// The registered descriptions by name, for the life of the process.
std::map<std::string, std::string>& registry()
{
    static std::map<std::string, std::string> s_registry;
    return s_registry;
}

// Shared by all armatures and raised by each addInfo call with an info, so adding the same info
// twice registers two names. The number is padded to three digits, as in 007, and simply grows
// longer past 999.
int s_nextNumber = 0;

} // namespace

QZArmature* QZArmature::create(const QZSourceSite& site)
{
    auto* armature = new QZArmature();
    armature->init();
    armature->m_site = qz_dbgStackInfo(site);
    // Needs m_site, which therefore has to be filled first.
    armature->assignStackLevel(0);
    armature->setPosition(qz_vsAt(0.5f, 0.5f));
    armature->autorelease();
    return armature;
}

std::string QZArmature::addInfo(QZArmatureInfo* info)
{
    if (!info)
        return std::string();
    char name[64];
    std::snprintf(name, sizeof name, "__%03d_qz_armatureinfo", s_nextNumber++);
    // The registry keeps a snapshot: later changes to the info do not reach this text, though play
    // sees them through m_info.
    registry()[name] = info->toJson();
    m_info = info;
    stop();
    m_current.clear();
    m_shownImage = -1;
    if (!info->getAnimations().empty() && !info->getAnimations()[0].images.empty())
        showImage(info->getAnimations()[0].images[0]);
    return name;
}

const std::string* QZArmature::getRegisteredDescription(const std::string& name)
{
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : &it->second;
}

const QZArmatureAnimationInfo* QZArmature::animation() const
{
    return m_info ? m_info->findAnimation(m_current) : nullptr;
}

// Starts over at frame 0 even when the same animation is already running. An unknown name leaves
// the current playback as it is.
bool QZArmature::play(const std::string& name)
{
    if (!m_info || !m_info->findAnimation(name))
        return false;
    m_current = name;
    m_playing = true;
    m_time = 0.0;
    m_frame = 0;
    m_shownImage = -1;
    const QZArmatureAnimationInfo& a = *animation();
    showImage(a.images[0]);
    m_shownImage = 0;
    scheduleUpdate();
    // Fired last, since a callback may itself call play or stop and must find the new state
    // complete.
    fireEvents(a, 0);
    return true;
}

void QZArmature::stop()
{
    m_playing = false;
    unscheduleUpdate();
}

void QZArmature::fireEvents(const QZArmatureAnimationInfo& a, int frame)
{
    if (!m_onEvent)
        return;
    auto [from, to] = a.timeLine.events.equal_range(frame);
    // The callback may play another animation: the events are copied first.
    std::vector<std::string> names;
    for (auto it = from; it != to; ++it)
        names.push_back(it->second);
    const std::string playing = a.name;
    // All copied events are delivered, even when the first callback switches to another animation.
    for (const std::string& e : names)
        m_onEvent(this, playing, e, frame);
}

// Steps through each frame passed instead of jumping to the newest one, so a slow tick loses no
// events: from frame 0, a dt of 0.1 s reaches frame 6 and fires the events of frames 1 to 6 in
// turn.
void QZArmature::update(float dt)
{
    const QZArmatureAnimationInfo* a = animation();
    if (!m_playing || !a)
        return;
    const std::string playing = m_current;
    m_time += dt;
    for (;;) {
        // Whole frames reached since the start of the lap (a small tolerance for summed frame times).
        const int reached = int(std::floor(m_time * kFramesPerSecond + 1e-6));
        if (m_frame >= reached)
            break;
        int next = m_frame + 1;
        if (next >= a->frames) {
            if (!a->loop) {
                // m_frame and the picture stay on the last frame, and m_current keeps its name.
                stop();
                return;
            }
            next = 0;
            // Only the lap's length is taken off, so surplus time carries over: with 30 frames,
            // 0.52 s becomes 0.02 s, and the loop goes on to frame 1.
            m_time -= a->frames / kFramesPerSecond;
        }
        m_frame = next;
        const int image = a->imageAtFrame(m_frame);
        if (image != m_shownImage) {
            showImage(a->images[image]);
            m_shownImage = image;
        }
        fireEvents(*a, m_frame);
        // After a switch, a no longer describes what is playing. Replaying the same name passes
        // this test, but m_time and m_frame are then 0 and the loop ends by itself.
        if (m_current != playing || !m_playing)
            return;  // the callback changed the animation
    }
}

void QZArmature::showImage(const std::string& name)
{
    qz_gateCompilePlistForPng1(name);
    const std::string utf8 = qz_gbkToUtf8(name);
    if (eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(utf8)) {
        setSpriteFrame(frame);
        return;
    }
    // With no sprite frame of that name, it is loaded as a picture of its own and shown whole. If
    // that fails too, the former picture stays.
    if (eng::Texture* texture = eng::TextureCache::getInstance()->addImage(utf8)) {
        setTexture(texture);
        setTextureRect(eng::Rect({0, 0}, texture->getContentSize()));
    }
}

void QZArmature::visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags)
{
    eng::Sprite::visit(renderer, parentTransform, parentFlags);
    qz_rectHintDraw(m_rectHint, this, renderer, parentTransform);
}

void QZArmature::assignStackLevel(int level)
{
    qz_rectHintAssignStackLevel(m_rectHint, QZRectHint::ARMATURE, this, m_site, level);
}

void QZArmature::assignFileLine(const std::string& file, int line)
{
    qz_rectHintAssignFileLine(m_rectHint, QZRectHint::ARMATURE, this, file, line);
}
