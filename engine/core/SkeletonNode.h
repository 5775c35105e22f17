// A skeleton animation node of our own: bones with translate / rotate / scale timelines, slots that
// show region attachments (sprite frames of an atlas), skins, events, and tracks with loop and
// delay. The data is a small JSON format of ours, documented in engine/core/SkeletonFormat.md.
//
// Pose: every bone starts from its setup values; each track (in ascending order) applies its
// current animation's timelines at its time (translate adds to the setup position, rotate to the
// setup angle, scale multiplies the setup scale; keys are interpolated linearly, held before the
// first and after the last key); a later track overrides what an earlier one keyed. A bone's world
// transform is its local one (scale, then counter-clockwise rotation in degrees, then translation)
// followed by its parent's.
//
// A file with a missing bone, slot or event, a bone cycle, keys out of order or bad JSON gives a
// log line "SKELETON: ..." and no node (create gives null).
#pragma once

#include "engine/core/Node.h"
#include "engine/core/Value.h"
#include "engine/math/AffineTransform.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace eng {

class Sprite;

struct SkeletonBoneData {
    std::string name;
    int parent = -1;  // index, -1 for a root
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, length = 0;
};

struct SkeletonSlotData {
    std::string name;
    int bone = 0;
    std::string attachment;  // shown at setup ("" for none)
};

struct SkeletonAttachment {
    std::string region;  // sprite frame name
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

// slot name -> attachment name -> attachment
using SkeletonSkin = std::map<std::string, std::map<std::string, SkeletonAttachment>>;

struct SkeletonKey {
    float time = 0;
    float a = 0, b = 0;  // translate x, y / rotate angle / scale x, y
};

struct SkeletonBoneTimelines {
    std::vector<SkeletonKey> translate, rotate, scale;
};

struct SkeletonEventKey {
    float time = 0;
    std::string name;
};

struct SkeletonAnimation {
    std::string name;
    float duration = 0;  // the last key's time
    std::map<int, SkeletonBoneTimelines> bones;
    std::vector<SkeletonEventKey> events;  // by time
};

struct SkeletonData {
    std::string name;
    std::vector<SkeletonBoneData> bones;  // parents before children
    std::vector<SkeletonSlotData> slots;  // drawing order
    std::map<std::string, SkeletonSkin> skins;
    std::vector<std::string> events;
    std::map<std::string, SkeletonAnimation> animations;

    int boneIndex(const std::string& name) const;
};

// Reads the JSON form; positions and translations are multiplied by `scale`. False with `error`.
bool readSkeletonData(const std::string& json, float scale, SkeletonData& out, std::string& error);

class SkeletonNode : public Node {
public:
    using EventListener = std::function<void(int track, const std::string& event)>;

    // Autoreleased; null when the data cannot be read (logged). `atlasFile` (a sprite-frame atlas)
    // may be "" when its frames are loaded already.
    static SkeletonNode* createWithFile(const std::string& dataFile, const std::string& atlasFile, float scale = 1);
    static SkeletonNode* createWithJson(const std::string& json, const std::string& atlasFile, float scale,
                                        const std::string& label);
    bool initWithJson(const std::string& json, const std::string& atlasFile, float scale, const std::string& label);

    // Replaces what the track plays (and what was queued on it).
    void setAnimation(int track, const std::string& name, bool loop);
    // Queues an animation: it starts `delay` seconds after the one before it has played once.
    void addAnimation(int track, const std::string& name, bool loop, float delay);
    void clearTrack(int track);
    void clearTracks();
    // The animation a track plays now ("" for none) and its time within it.
    std::string getCurrentAnimation(int track) const;
    float getTrackTime(int track) const;

    bool setSkin(const std::string& name);
    const std::string& getSkin() const { return m_skin; }
    bool hasAnimation(const std::string& name) const { return m_data.animations.count(name) != 0; }
    bool hasSkin(const std::string& name) const { return m_data.skins.count(name) != 0; }
    const SkeletonData& getData() const { return m_data; }

    void setEventListener(EventListener listener) { m_listener = std::move(listener); }

    // Advances every track by dt (events fire for the times passed), then poses the bones and
    // places the slots. The node's update calls it once it is running.
    void advance(float dt);
    // The bone's transform into the node's space (identity for an unknown name).
    AffineTransform getBoneWorld(const std::string& name) const;
    // The sprite showing the slot's attachment, null when it shows none.
    Sprite* getSlotSprite(const std::string& slot) const;

    static const std::string& lastError();

    void onEnter() override;
    void update(float dt) override;

protected:
    SkeletonNode() = default;
    ~SkeletonNode() override;

private:
    struct TrackEntry {
        const SkeletonAnimation* animation = nullptr;
        bool loop = false;
        float delay = 0;
        float elapsed = 0;  // seconds played, not wrapped
    };

    void pose();
    void placeSlots();
    void fireEvents(int track, const TrackEntry& e, float from, float to);
    const SkeletonAttachment* attachmentFor(size_t slot) const;

    SkeletonData m_data;
    std::string m_skin;
    std::map<int, std::deque<TrackEntry>> m_tracks;
    std::vector<AffineTransform> m_world;
    std::vector<Sprite*> m_slotSprites;  // children, one per slot (null: not made)
    std::vector<std::string> m_slotShown;  // the region each slot sprite shows
    EventListener m_listener;
};

} // namespace eng
