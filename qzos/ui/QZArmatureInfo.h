// QZArmatureInfo: a frame-by-frame armature described in code — named animations made of pictures,
// their lengths, looping and frame events — that QZArmature plays.
//
// Times count frames of 1/60 s. Picture names are sprite-frame or image-file names (GBK).
#pragma once

#include "engine/core/Ref.h"

#include <map>
#include <string>
#include <vector>

class QZArmature;

// The events of one animation: at which frame which event names fire.
struct QZEventTimeLine {
    std::multimap<int, std::string> events;  // frame index -> event name, in order of addition
};

// One animation: its pictures shown in equal shares of its length.
struct QZArmatureAnimationInfo {
    std::string name;
    std::vector<std::string> images;
    int frames = 0;     // length in frames; at least one per picture
    bool loop = true;
    QZEventTimeLine timeLine;

    // The first frame of picture `imageIndex`.
    int firstFrameOfImage(int imageIndex) const;
    // The picture shown at `frame` (0 .. frames − 1).
    int imageAtFrame(int frame) const;
};

class QZArmatureInfo : public eng::Ref {
public:
    static QZArmatureInfo* create();

    // Adds or replaces animation `name`. Lengths below one frame per picture are raised to that;
    // an empty picture list adds nothing.
    void addAnimationWithFrameCount(const std::string& name, const std::vector<std::string>& images, int frames);
    void addAnimationWithTime(const std::string& name, const std::vector<std::string>& images, float seconds);
    // The pictures named by the printf pattern (one %d) for every index from `first` to `last`,
    // counting down when last < first; each name is cut to 199 bytes.
    void addAnimationWithFrameCount(const std::string& name, const char* pattern, int first, int last, int frames);
    void addAnimationWithTime(const std::string& name, const char* pattern, int first, int last, float seconds);
    void setLoop(const std::string& name, bool loop);

    // Frame events; each gives false when the animation or picture is unknown or the time lies
    // outside the animation.
    bool addFrameEventByFrameIndex(const std::string& animation, const std::string& event, int frame);
    bool addFrameEventByTime(const std::string& animation, const std::string& event, float seconds);
    bool addFrameEventByImageIndex(const std::string& animation, const std::string& event, int imageIndex);
    bool addFrameEventByImageName(const std::string& animation, const std::string& event, const std::string& image);

    // A new armature (autoreleased) that plays this description.
    QZArmature* createArmuatue();

    const std::vector<QZArmatureAnimationInfo>& getAnimations() const { return m_animations; }
    const QZArmatureAnimationInfo* findAnimation(const std::string& name) const;
    // The description as JSON text: {"animations": [{"name", "frames", "loop", "images", "events"}]}.
    std::string toJson() const;

protected:
    QZArmatureInfo() = default;

private:
    QZArmatureAnimationInfo* find(const std::string& name);
    std::vector<QZArmatureAnimationInfo> m_animations;
};
