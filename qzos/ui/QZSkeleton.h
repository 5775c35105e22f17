// QZSkeleton: the framework's skeleton animation node (the engine's SkeletonNode), starting at the
// centre of the visible screen, with the developer's lists and dump of its data.
#pragma once

#include "engine/core/SkeletonNode.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class QZRectHint;

class QZSkeleton : public eng::SkeletonNode {
public:
    // Reads the data (and loads the atlas); a file that cannot be read leaves an empty node (the
    // reason logged, isLoaded() false). The caller owns the new node's reference.
    QZSkeleton(const std::string& dataFile, const std::string& atlasFile, float scale);
    // The same, autoreleased.
    static QZSkeleton* create(const std::string& dataFile, const std::string& atlasFile, float scale = 1);

    bool isLoaded() const { return m_loaded; }

    // With `clear`, the track is cleared first; then the animation is set on it.
    void setAnimation(int track, const std::string& name, bool loop, bool clear);
    using eng::SkeletonNode::addAnimation;
    using eng::SkeletonNode::setAnimation;

    std::vector<std::string> getAnimations() const;
    std::vector<std::string> getSkins() const;
    // The names of the events the animation fires, in time order.
    std::vector<std::string> getEvents(const std::string& animation) const;
    // Each animation's length in seconds.
    std::map<std::string, float> getAnimationsTime() const;
    // A JSON dump of bones, slots, skins, events and animations for developers.
    std::string getSkeletonInfo() const;

private:
    bool m_loaded = false;
    std::shared_ptr<QZRectHint> m_rectHint;
};
