// QZSkeleton: the framework's skeleton animation node (the engine's SkeletonNode), starting at the
// centre of the visible screen, with the developer's lists and dump of its data.
#pragma once

#include "engine/core/SkeletonNode.h"
#include "qzos/core/QZDebug.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class QZRectHint;

class QZSkeleton : public eng::SkeletonNode {
public:
    // Reads the data (and loads the atlas); a file that cannot be read leaves an empty node (the
    // reason logged, isLoaded() false). The caller owns the new node's reference.
    // `site` (the caller) is recorded as the creation site of the developer hint.
    QZSkeleton(const std::string& dataFile, const std::string& atlasFile, float scale, const QZSourceSite& site = QZSourceSite::current());
    // The same, autoreleased.
    static QZSkeleton* create(const std::string& dataFile, const std::string& atlasFile, float scale = 1,
                              const QZSourceSite& site = QZSourceSite::current());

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

    // Developer hint "QZSkeleton" (see qz_rectHintAssignStackLevel), drawn around the attachments
    // shown in the current pose.
    void assignStackLevel(int level);
    void assignFileLine(const std::string& file, int line);
    const QZRectHint* getRectHint() const { return m_rectHint.get(); }
    // The box around every attachment shown, in the node's space (empty when none is).
    eng::Rect getPoseBounds() const;

    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) override;

private:
    bool m_loaded = false;
    std::shared_ptr<QZRectHint> m_rectHint;
    QZStackInfo m_site;
};
