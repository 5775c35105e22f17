// QZArmatureInfo: animations, looping and frame events of a code-built armature.
#include "qzos/ui/QZArmatureInfo.h"

#include "qzos/ui/QZArmature.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float kFramesPerSecond = 60.0f;

// Formats the names from first to last, both included, counting down when last is smaller: 3 to 1
// gives 3, 2, 1. A null pattern gives an empty list, which addAnimationWithFrameCount ignores.
std::vector<std::string> patternNames(const char* pattern, int first, int last)
{
    std::vector<std::string> names;
    if (!pattern)
        return names;
    const int step = last >= first ? 1 : -1;
    for (int i = first;; i += step) {
        char buffer[200];
        std::snprintf(buffer, sizeof buffer, pattern, i);
        names.emplace_back(buffer);
        // Tested after the name is added, so last is included and i never steps beyond it.
        if (i == last)
            break;
    }
    return names;
}

// Rounds to the nearest frame: 0.51 s is 30.6 frames and gives 31.
int framesOf(float seconds) { return int(std::lround(seconds * kFramesPerSecond)); }

void appendJsonString(std::string& out, const std::string& s)
{
    out += '"';
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        // The cast matters where char is signed: bytes from 0x80 up would be negative and be
        // escaped as control characters. They are copied unchanged instead.
        if (static_cast<unsigned char>(c) < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
            continue;
        }
        out += c;
    }
    out += '"';
}

} // namespace

// Rounds up, so that it gives the first frame for which imageAtFrame returns this image. With 10
// frames and 3 images they start at 0, 4 and 7; rounding down would give 3 for the second, where
// imageAtFrame still returns 0.
int QZArmatureAnimationInfo::firstFrameOfImage(int imageIndex) const
{
    const int n = int(images.size());
    return n ? int((int64_t(imageIndex) * frames + n - 1) / n) : 0;
}

int QZArmatureAnimationInfo::imageAtFrame(int frame) const
{
    const int n = int(images.size());
    if (n == 0 || frames <= 0)
        return 0;
    // Frames outside the animation count as its first or last one.
    frame = std::clamp(frame, 0, frames - 1);
    return std::min(n - 1, int(int64_t(frame) * n / frames));
}

QZArmatureInfo* QZArmatureInfo::create()
{
    auto* info = new QZArmatureInfo();
    info->autorelease();
    return info;
}

// The pointer leads into m_animations, so it must not be kept across a call that adds an
// animation.
QZArmatureAnimationInfo* QZArmatureInfo::find(const std::string& name)
{
    for (QZArmatureAnimationInfo& a : m_animations) {
        if (a.name == name)
            return &a;
    }
    return nullptr;
}

const QZArmatureAnimationInfo* QZArmatureInfo::findAnimation(const std::string& name) const
{
    return const_cast<QZArmatureInfo*>(this)->find(name);
}

void QZArmatureInfo::addAnimationWithFrameCount(const std::string& name, const std::vector<std::string>& images,
                                                int frames)
{
    if (images.empty())
        return;
    QZArmatureAnimationInfo a;
    a.name = name;
    a.images = images;
    // Each image gets at least one frame: 5 images with a count of 2 are given 5 frames.
    a.frames = std::max(frames, int(images.size()));
    // An existing name is replaced in place, keeping its position in the list, but its loop flag
    // and events are lost. Call setLoop and the addFrameEvent methods after this.
    if (QZArmatureAnimationInfo* old = find(name))
        *old = std::move(a);
    else
        m_animations.push_back(std::move(a));
}

void QZArmatureInfo::addAnimationWithTime(const std::string& name, const std::vector<std::string>& images,
                                          float seconds)
{
    addAnimationWithFrameCount(name, images, framesOf(seconds));
}

void QZArmatureInfo::addAnimationWithFrameCount(const std::string& name, const char* pattern, int first, int last,
                                                int frames)
{
    addAnimationWithFrameCount(name, patternNames(pattern, first, last), frames);
}

void QZArmatureInfo::addAnimationWithTime(const std::string& name, const char* pattern, int first, int last,
                                          float seconds)
{
    addAnimationWithFrameCount(name, patternNames(pattern, first, last), framesOf(seconds));
}

void QZArmatureInfo::setLoop(const std::string& name, bool loop)
{
    if (QZArmatureAnimationInfo* a = find(name))
        a->loop = loop;
}

bool QZArmatureInfo::addFrameEventByFrameIndex(const std::string& animation, const std::string& event, int frame)
{
    QZArmatureAnimationInfo* a = find(animation);
    // Playback visits frames 0 to frames - 1 only, so an event elsewhere could not fire.
    if (!a || frame < 0 || frame >= a->frames)
        return false;
    a->timeLine.events.emplace(frame, event);
    return true;
}

bool QZArmatureInfo::addFrameEventByTime(const std::string& animation, const std::string& event, float seconds)
{
    // Rounds down, unlike framesOf, to the frame on show at that time: 0.49 s is 29.4 and gives
    // frame 29. The small addend catches products just short of a whole number. In a 30-frame
    // animation 0.5 s gives frame 30 and is refused.
    return addFrameEventByFrameIndex(animation, event, int(std::floor(seconds * kFramesPerSecond + 1e-4f)));
}

bool QZArmatureInfo::addFrameEventByImageIndex(const std::string& animation, const std::string& event, int imageIndex)
{
    const QZArmatureAnimationInfo* a = findAnimation(animation);
    if (!a || imageIndex < 0 || imageIndex >= int(a->images.size()))
        return false;
    return addFrameEventByFrameIndex(animation, event, a->firstFrameOfImage(imageIndex));
}

bool QZArmatureInfo::addFrameEventByImageName(const std::string& animation, const std::string& event,
                                              const std::string& image)
{
    const QZArmatureAnimationInfo* a = findAnimation(animation);
    if (!a)
        return false;
    // An image listed more than once gets the event at its first place only.
    auto it = std::find(a->images.begin(), a->images.end(), image);
    if (it == a->images.end())
        return false;
    return addFrameEventByImageIndex(animation, event, int(it - a->images.begin()));
}

QZArmature* QZArmatureInfo::createArmuatue()
{
    QZArmature* armature = QZArmature::create();
    // The armature shares this info rather than copying it, and each call registers the
    // description under a new name.
    armature->addInfo(this);
    return armature;
}

// One animation without events gives, for example, {"animations": [{"name": "run", "frames": 30,
// "loop": true, "images": ["a.png"], "events": []}]}.
std::string QZArmatureInfo::toJson() const
{
    std::string out = "{\"animations\": [";
    for (size_t i = 0; i < m_animations.size(); ++i) {
        const QZArmatureAnimationInfo& a = m_animations[i];
        out += i ? ", {\"name\": " : "{\"name\": ";
        appendJsonString(out, a.name);
        out += ", \"frames\": " + std::to_string(a.frames) + ", \"loop\": " + (a.loop ? "true" : "false");
        out += ", \"images\": [";
        for (size_t k = 0; k < a.images.size(); ++k) {
            if (k)
                out += ", ";
            appendJsonString(out, a.images[k]);
        }
        out += "], \"events\": [";
        bool first = true;
        for (const auto& [frame, name] : a.timeLine.events) {
            out += first ? "{\"frame\": " : ", {\"frame\": ";
            first = false;
            out += std::to_string(frame) + ", \"name\": ";
            appendJsonString(out, name);
            out += "}";
        }
        out += "]}";
    }
    return out + "]}";
}
