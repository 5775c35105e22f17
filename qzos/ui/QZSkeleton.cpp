// QZSkeleton: loading at the visible centre, and the lists and dump of its data.
#include "qzos/ui/QZSkeleton.h"

#include "engine/services/FileUtils.h"
#include "engine/services/ServiceLog.h"
#include "qzos/core/QZGeometry.h"
#include "qzos/core/QZSimpleJsoWriter.h"
#include "qzos/ui/QZRectHint.h"

// Loads a skeleton from a data file and an atlas, places it on the screen and reports what the
// data contains. The constructor does all the loading, and a failed load still leaves an
// initialised node, with m_loaded false. The list methods read the loaded data anew on each call
// and return copies, and getSkeletonInfo gathers them into one JSON text. Drawing runs the base
// class first and then, if a hint exists, outlines the box from getPoseBounds.
QZSkeleton::QZSkeleton(const std::string& dataFile, const std::string& atlasFile, float scale,
                       const QZSourceSite& site)
    : m_site(qz_dbgStackInfo(site))
{
    const std::string json = eng::FileUtils::getInstance()->getStringFromFile(dataFile);
    if (json.empty()) eng::serviceLog("SKELETON: %s: missing or empty\n", dataFile.c_str());
    // The order of the tests matters: empty text never reaches initWithJson, and either kind of
    // failure leads to the plain init below.
    m_loaded = !json.empty() && initWithJson(json, atlasFile, scale, dataFile);
    if (!m_loaded) init();
    setPosition(qz_vsAt(0.5f, 0.5f));
    assignStackLevel(0);
}

// Returns a node even when loading failed, so a non-null result does not prove that the skeleton
// is there.
QZSkeleton* QZSkeleton::create(const std::string& dataFile, const std::string& atlasFile, float scale,
                               const QZSourceSite& site)
{
    auto* s = new QZSkeleton(dataFile, atlasFile, scale, site);
    s->autorelease();
    return s;
}

void QZSkeleton::setAnimation(int track, const std::string& name, bool loop, bool clear)
{
    // Clearing has to come first, or it would remove the animation set on the next line.
    if (clear) clearTrack(track);
    eng::SkeletonNode::setAnimation(track, name, loop);
}

std::vector<std::string> QZSkeleton::getAnimations() const
{
    std::vector<std::string> out;
    for (const auto& [name, a] : getData().animations) out.push_back(name);
    return out;
}

std::vector<std::string> QZSkeleton::getSkins() const
{
    std::vector<std::string> out;
    for (const auto& [name, s] : getData().skins) out.push_back(name);
    return out;
}

std::vector<std::string> QZSkeleton::getEvents(const std::string& animation) const
{
    std::vector<std::string> out;
    auto it = getData().animations.find(animation);
    // An unknown animation gives an empty list. A known one gives an entry per key, so an event
    // fired twice is listed twice.
    if (it != getData().animations.end())
        for (const eng::SkeletonEventKey& e : it->second.events) out.push_back(e.name);
    return out;
}

std::map<std::string, float> QZSkeleton::getAnimationsTime() const
{
    std::map<std::string, float> out;
    for (const auto& [name, a] : getData().animations) out[name] = a.duration;
    return out;
}

std::string QZSkeleton::getSkeletonInfo() const
{
    const eng::SkeletonData& d = getData();
    QZSimpleJsoWriter w;
    w.addStringP("name", d.name);
    w.addArrayP("bones");
    for (const eng::SkeletonBoneData& b : d.bones) {
        w.addObjectA();
        w.addStringP("name", b.name);
        // A negative parent index marks a bone without a parent, written as an empty name;
        // otherwise the index points into the same bone list.
        w.addStringP("parent", b.parent < 0 ? "" : d.bones[size_t(b.parent)].name);
        w.endObject();
    }
    w.endArray();
    w.addArrayP("slots");
    for (const eng::SkeletonSlotData& s : d.slots) w.addStringA(s.name);
    w.endArray();
    w.addArrayP("skins");
    for (const std::string& s : getSkins()) w.addStringA(s);
    w.endArray();
    w.addArrayP("events");
    // These are the events the skeleton defines, whereas getEvents lists the keys of one
    // animation.
    for (const std::string& e : d.events) w.addStringA(e);
    w.endArray();
    w.addObjectP("animations");
    // The durations come through a std::map, so the animations are written in name order.
    for (const auto& [name, seconds] : getAnimationsTime()) w.addNumberP(name, seconds);
    w.endObject();
    w.finishAll();
    return w.getJsonString();
}

void QZSkeleton::assignStackLevel(int level)
{
    qz_rectHintAssignStackLevel(m_rectHint, QZRectHint::SKELETON, this, m_site, level);
}

void QZSkeleton::assignFileLine(const std::string& file, int line)
{
    qz_rectHintAssignFileLine(m_rectHint, QZRectHint::SKELETON, this, file, line);
}

// Joins the boxes of the visible children that have an area; with none, the result is the default
// rectangle.
eng::Rect QZSkeleton::getPoseBounds() const
{
    eng::Rect box;
    bool any = false;
    for (const eng::Node* child : getChildren()) {
        if (!child->isVisible()) continue;
        const eng::Rect r = child->getBoundingBox();
        if (r.size.width <= 0 || r.size.height <= 0) continue;
        // The first box is taken as it is, since a union with the default rectangle could stretch
        // the result beyond the children.
        box = any ? box.unionWithRect(r) : r;
        any = true;
    }
    return box;
}

void QZSkeleton::visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags)
{
    // The skeleton is drawn before the outline, so the outline is issued after it.
    eng::SkeletonNode::visit(renderer, parentTransform, parentFlags);
    // The node itself has no size: the outline goes around what the pose shows.
    if (m_rectHint) qz_rectHintDraw(m_rectHint, this, renderer, parentTransform, getPoseBounds());
}
