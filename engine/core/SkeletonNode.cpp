// SkeletonNode: reading and checking the data, the tracks, the pose and the slot sprites.
#include "engine/core/SkeletonNode.h"

#include "engine/core/JsonReader.h"
#include "engine/core/Sprite.h"
#include "engine/core/SpriteFrame.h"
#include "engine/core/SpriteFrameCache.h"
#include "engine/services/FileUtils.h"
#include "engine/services/ServiceLog.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace eng {

namespace {

// Turns JSON text into checked skeleton data, then plays it: animations queued on numbered tracks
// become bone transforms, and those place one child sprite for each slot that has something to
// draw. The reader builds a complete SkeletonData or gives a single error message, so the playing
// code indexes bones and slots without checking them again. After that, control runs advance,
// fireEvents, pose, placeSlots: time moves and events fire first, then bones are computed from
// setup values and track times, then sprites follow the bones. Track entries hold pointers into
// m_data.animations, so m_data must stay as it is while a track has entries.
constexpr float kPi = 3.14159265358979f;
constexpr size_t kMaxBones = 1000;
// Bounds the work of one fireEvents call on a looping animation, where a very short loop and a
// long step could otherwise mean a huge number of passes. Events beyond the limit are dropped, not
// saved for the next call.
constexpr int kMaxEventsPerAdvance = 256;
// One string shared by all nodes: a failed load writes it and the next successful initWithJson
// clears it, so read it right after the create call it belongs to.
std::string s_lastError;

// Carries a message from any depth of the reading helpers up to readSkeletonData, which catches it
// and turns it into false plus error text. The helpers that throw it are therefore meant to be
// called only inside that try block.
struct DataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An absent key and a NONE value both give the shared empty map, so callers can loop over optional
// sections without a test; any other type is an error. The result is a reference into the parsed
// tree, which must outlive it.
const ValueMap& mapAt(const ValueMap& m, const char* key)
{
    static const ValueMap kEmpty;
    auto it = m.find(key);
    if (it == m.end() || it->second.getType() == Value::Type::NONE) return kEmpty;
    if (it->second.getType() != Value::Type::MAP) throw DataError(std::string("\"") + key + "\" must be an object");
    return it->second.asValueMap();
}

const ValueVector& listAt(const ValueMap& m, const char* key)
{
    static const ValueVector kEmpty;
    auto it = m.find(key);
    if (it == m.end() || it->second.getType() == Value::Type::NONE) return kEmpty;
    if (it->second.getType() != Value::Type::VECTOR) throw DataError(std::string("\"") + key + "\" must be a list");
    return it->second.asValueVector();
}

// Only an absent key gives the fallback. A value of a wrong type, NONE included, is an error here,
// as is a number that is not finite, which would otherwise spread through the bone transforms.
float num(const ValueMap& m, const char* key, float fallback)
{
    auto it = m.find(key);
    if (it == m.end()) return fallback;
    const auto t = it->second.getType();
    if (t != Value::Type::INTEGER && t != Value::Type::REAL) throw DataError(std::string("\"") + key + "\" must be a number");
    const float v = it->second.asFloat();
    if (!std::isfinite(v)) throw DataError(std::string("\"") + key + "\" is not finite");
    return v;
}

// Unlike num, this does not throw on a wrong type: it gives "" just as for a missing key, so
// callers that need a name test for empty.
std::string str(const ValueMap& m, const char* key)
{
    auto it = m.find(key);
    return it == m.end() || it->second.getType() != Value::Type::STRING ? std::string() : it->second.asString();
}

const ValueMap& asMap(const Value& v, const std::string& what)
{
    if (v.getType() != Value::Type::MAP) throw DataError(what + " must be an object");
    return v.asValueMap();
}

// Reads the keys of one timeline; a and b name the two channels and fa and fb stand in for missing
// ones. With b null the second channel stays 0, as for rotate. The scale factor is applied to the
// fallback as well.
std::vector<SkeletonKey> keys(const ValueVector& list, const char* a, const char* b, float fa, float fb, float scale,
                              const std::string& where)
{
    std::vector<SkeletonKey> out;
    for (const Value& v : list) {
        const ValueMap& k = asMap(v, where + " key");
        // Equal times are accepted, which allows a jump: with keys at 0, 1, 1 and 2, the value
        // reaches the first key of the pair at time 1 and continues from the second one just after
        // it. The order checked here is what sample's search relies on.
        SkeletonKey key {num(k, "time", 0), num(k, a, fa) * scale, b ? num(k, b, fb) * scale : 0};
        if (key.time < 0 || (!out.empty() && key.time < out.back().time))
            throw DataError(where + ": key times must start at 0 or later and never go back");
        out.push_back(key);
    }
    return out;
}

// The value of a timeline at `t`: linear between keys, held outside them.
std::pair<float, float> sample(const std::vector<SkeletonKey>& ks, float t)
{
    // Needs at least one key, so callers test for an empty timeline first. These two exits also
    // leave t strictly between the first and last times, which keeps the search below inside the
    // list.
    if (t <= ks.front().time) return {ks.front().a, ks.front().b};
    if (t >= ks.back().time) return {ks.back().a, ks.back().b};
    size_t i = 1;
    while (ks[i].time < t) ++i;
    const SkeletonKey& p = ks[i - 1];
    const SkeletonKey& n = ks[i];
    // With keys of value 0 at time 0 and 10 at time 2, t = 0.5 gives f = 0.25 and the value 2.5.
    const float f = n.time > p.time ? (t - p.time) / (n.time - p.time) : 1;
    return {p.a + (n.a - p.a) * f, p.b + (n.b - p.b) * f};
}

AffineTransform local(float x, float y, float degrees, float sx, float sy)
{
    return AffineTransform::scale(sx, sy)
        .concat(AffineTransform::rotation(degrees * kPi / 180))
        .concat(AffineTransform::translation(x, y));
}

} // namespace

// A linear search that gives -1 for an unknown name. While bones are being ordered it sees only
// those placed so far, and the ordering loop uses that to tell whether a parent is ready.
int SkeletonData::boneIndex(const std::string& n) const
{
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == n) return int(i);
    return -1;
}

bool readSkeletonData(const std::string& json, float scale, SkeletonData& out, std::string& error)
{
    Value root;
    if (!readJson(json, root, error)) {
        error = "bad JSON: " + error;
        return false;
    }
    // Everything is built in the local d and moved to out at the very end, so a data error leaves
    // out untouched.
    try {
        SkeletonData d;
        const ValueMap& top = asMap(root, "the file");
        d.name = str(mapAt(top, "skeleton"), "name");

        // Bones in any order; parents resolved, cycles refused, then ordered parents first.
        struct Raw {
            SkeletonBoneData bone;
            std::string parent;
        };
        std::vector<Raw> raw;
        for (const Value& v : listAt(top, "bones")) {
            const ValueMap& b = asMap(v, "a bone");
            Raw r;
            r.bone.name = str(b, "name");
            // Empty names must be refused because an empty parent means a root: the lookup of ""
            // then finds nothing, and that is what ends the walk up the parents below.
            if (r.bone.name.empty()) throw DataError("a bone without a name");
            for (const Raw& o : raw)
                if (o.bone.name == r.bone.name) throw DataError("bone \"" + r.bone.name + "\" is defined twice");
            r.parent = str(b, "parent");
            r.bone.x = num(b, "x", 0) * scale;
            r.bone.y = num(b, "y", 0) * scale;
            r.bone.rotation = num(b, "rotation", 0);
            r.bone.scaleX = num(b, "scaleX", 1);
            r.bone.scaleY = num(b, "scaleY", 1);
            r.bone.length = num(b, "length", 0) * scale;
            raw.push_back(std::move(r));
            if (raw.size() > kMaxBones) throw DataError("more than 1000 bones");
        }
        if (raw.empty()) throw DataError("no bones");
        auto find = [&](const std::string& n) {
            for (size_t i = 0; i < raw.size(); ++i)
                if (raw[i].bone.name == n) return int(i);
            return -1;
        };
        for (const Raw& r : raw)
            if (!r.parent.empty() && find(r.parent) < 0)
                throw DataError("bone \"" + r.bone.name + "\": parent \"" + r.parent + "\" is not a bone");
        // Walks up from each bone. Meeting the starting bone again is a cycle; the step limit
        // catches a walk that enters a cycle the start is not part of, such as A under B, B under
        // C and C under B, when starting from A. The ordering loop below depends on this check,
        // since bones in a cycle could never be placed and it would not end.
        for (const Raw& r : raw) {
            std::string chain = r.bone.name;
            int at = find(r.parent);
            for (size_t steps = 0; at >= 0; ++steps) {
                chain += " -> " + raw[size_t(at)].bone.name;
                if (raw[size_t(at)].bone.name == r.bone.name || steps > raw.size())
                    throw DataError("bones form a cycle: " + chain);
                at = find(raw[size_t(at)].parent);
            }
        }
        std::vector<bool> placed(raw.size(), false);
        // Each pass places the bones whose parent already has its place, and without cycles at
        // least one qualifies. For a list of child then root, the first pass skips child and gives
        // root index 0, and the second gives child index 1 with parent 0. Bone indices from here
        // on mean positions in d.bones, not in the file.
        while (d.bones.size() < raw.size())
            for (size_t i = 0; i < raw.size(); ++i) {
                if (placed[i]) continue;
                const int p = raw[i].parent.empty() ? -1 : d.boneIndex(raw[i].parent);
                if (!raw[i].parent.empty() && p < 0) continue;
                SkeletonBoneData b = raw[i].bone;
                b.parent = p;
                d.bones.push_back(b);
                placed[i] = true;
            }

        for (const Value& v : listAt(top, "slots")) {
            const ValueMap& s = asMap(v, "a slot");
            // A slot with no bone given looks up "", gets -1 and is refused below, so a slot's
            // bone index is valid once stored.
            SkeletonSlotData slot {str(s, "name"), d.boneIndex(str(s, "bone")), str(s, "attachment")};
            if (slot.name.empty()) throw DataError("a slot without a name");
            if (slot.bone < 0) throw DataError("slot \"" + slot.name + "\": bone \"" + str(s, "bone") + "\" is not a bone");
            d.slots.push_back(slot);
        }
        auto slotKnown = [&](const std::string& n) {
            return std::any_of(d.slots.begin(), d.slots.end(), [&](const SkeletonSlotData& s) { return s.name == n; });
        };
        for (const auto& [skinName, skinValue] : mapAt(top, "skins")) {
            SkeletonSkin skin;
            for (const auto& [slotName, slotValue] : asMap(skinValue, "skin \"" + skinName + "\"")) {
                if (!slotKnown(slotName)) throw DataError("skin \"" + skinName + "\": slot \"" + slotName + "\" is not a slot");
                for (const auto& [attName, attValue] : asMap(slotValue, "skin \"" + skinName + "\" slot")) {
                    const ValueMap& a = asMap(attValue, "an attachment");
                    SkeletonAttachment att;
                    att.region = str(a, "region").empty() ? attName : str(a, "region");
                    att.x = num(a, "x", 0) * scale;
                    att.y = num(a, "y", 0) * scale;
                    att.rotation = num(a, "rotation", 0);
                    // Attachment scale takes the load scale too, because the image itself has to
                    // shrink or grow with the skeleton. Bone scales do not: they pass down to
                    // children, so the factor would multiply again at each level.
                    att.scaleX = num(a, "scaleX", 1) * scale;
                    att.scaleY = num(a, "scaleY", 1) * scale;
                    skin[slotName][attName] = att;
                }
            }
            d.skins[skinName] = std::move(skin);
        }
        for (const auto& [eventName, unused] : mapAt(top, "events")) d.events.push_back(eventName);

        for (const auto& [animName, animValue] : mapAt(top, "animations")) {
            const std::string where = "animation \"" + animName + "\"";
            const ValueMap& a = asMap(animValue, where);
            SkeletonAnimation anim;
            anim.name = animName;
            for (const auto& [boneName, tv] : mapAt(a, "bones")) {
                const int bone = d.boneIndex(boneName);
                if (bone < 0) throw DataError(where + ": bone \"" + boneName + "\" is not a bone");
                const ValueMap& t = asMap(tv, where + " bone");
                const std::string w = where + " bone \"" + boneName + "\"";
                SkeletonBoneTimelines tl;
                // Only translation is a distance and takes the load scale; angles and scale
                // factors are read with 1. A missing channel falls back to the value that changes
                // nothing: 0 where it is added to the setup, 1 where it multiplies it.
                tl.translate = keys(listAt(t, "translate"), "x", "y", 0, 0, scale, w + " translate");
                tl.rotate = keys(listAt(t, "rotate"), "angle", nullptr, 0, 0, 1, w + " rotate");
                tl.scale = keys(listAt(t, "scale"), "x", "y", 1, 1, 1, w + " scale");
                for (const auto* k : {&tl.translate, &tl.rotate, &tl.scale})
                    if (!k->empty()) anim.duration = std::max(anim.duration, k->back().time);
                anim.bones[bone] = std::move(tl);
            }
            for (const Value& v : listAt(a, "events")) {
                const ValueMap& e = asMap(v, where + " event");
                SkeletonEventKey key {num(e, "time", 0), str(e, "name")};
                if (std::find(d.events.begin(), d.events.end(), key.name) == d.events.end())
                    throw DataError(where + ": event \"" + key.name + "\" is not an event");
                if (key.time < 0) throw DataError(where + ": event \"" + key.name + "\" before time 0");
                // An event after the last bone key lengthens the animation: bone keys ending at
                // 1.0 and an event at 1.5 give a duration of 1.5, with the bones held for the last
                // half second.
                anim.duration = std::max(anim.duration, key.time);
                anim.events.push_back(key);
            }
            // Events, unlike timeline keys, may be listed in any order; those with equal times
            // keep their order in the file and fire in it.
            std::stable_sort(anim.events.begin(), anim.events.end(),
                             [](const SkeletonEventKey& x, const SkeletonEventKey& y) { return x.time < y.time; });
            d.animations[animName] = std::move(anim);
        }
        out = std::move(d);
        return true;
    } catch (const DataError& e) {
        error = e.what();
        return false;
    }
}

const std::string& SkeletonNode::lastError() { return s_lastError; }

SkeletonNode::~SkeletonNode() = default;

SkeletonNode* SkeletonNode::createWithFile(const std::string& dataFile, const std::string& atlasFile, float scale)
{
    const std::string json = FileUtils::getInstance()->getStringFromFile(dataFile);
    if (json.empty()) {
        s_lastError = "SKELETON: " + dataFile + ": missing or empty";
        serviceLog("%s\n", s_lastError.c_str());
        return nullptr;
    }
    return createWithJson(json, atlasFile, scale, dataFile);
}

SkeletonNode* SkeletonNode::createWithJson(const std::string& json, const std::string& atlasFile, float scale,
                                           const std::string& label)
{
    auto* node = new SkeletonNode();
    if (!node->initWithJson(json, atlasFile, scale, label)) {
        delete node;
        return nullptr;
    }
    // The reference from new goes to the autorelease pool, so a caller that keeps the node must
    // retain it or add it to a parent. A node that failed to initialize was not handed to the pool
    // and is deleted directly.
    node->autorelease();
    return node;
}

bool SkeletonNode::initWithJson(const std::string& json, const std::string& atlasFile, float scale,
                                const std::string& label)
{
    if (!Node::init()) return false;
    std::string error;
    if (!readSkeletonData(json, scale, m_data, error)) {
        s_lastError = "SKELETON: " + label + ": " + error;
        serviceLog("%s\n", s_lastError.c_str());
        return false;
    }
    s_lastError.clear();
    // The atlas has to be loaded before pose() below, which ends in placeSlots looking up frames
    // by region name. The two slot arrays must have their full size by then as well, since
    // placeSlots indexes them by slot.
    if (!atlasFile.empty()) SpriteFrameCache::getInstance()->addSpriteFramesWithFile(atlasFile);
    m_skin = m_data.skins.count("default") ? "default" : "";
    m_slotSprites.assign(m_data.slots.size(), nullptr);
    m_slotShown.assign(m_data.slots.size(), "");
    pose();
    return true;
}

void SkeletonNode::onEnter()
{
    Node::onEnter();
    scheduleUpdate();
}

void SkeletonNode::update(float dt) { advance(dt); }

// An unknown name is logged and leaves the track playing what it had. A known one starts from time
// 0 even if it is already playing, and the pose shows it at once without waiting for the next
// advance.
void SkeletonNode::setAnimation(int track, const std::string& name, bool loop)
{
    auto it = m_data.animations.find(name);
    if (it == m_data.animations.end()) {
        serviceLog("SKELETON: no animation \"%s\"\n", name.c_str());
        return;
    }
    auto& q = m_tracks[track];
    q.clear();
    q.push_back({&it->second, loop, 0, 0});
    pose();
}

void SkeletonNode::addAnimation(int track, const std::string& name, bool loop, float delay)
{
    auto it = m_data.animations.find(name);
    if (it == m_data.animations.end()) {
        serviceLog("SKELETON: no animation \"%s\"\n", name.c_str());
        return;
    }
    auto& q = m_tracks[track];
    // A negative delay counts as 0. The delay is read only while an entry is second in the queue,
    // so on an empty track the animation starts immediately whatever its delay.
    q.push_back({&it->second, loop, std::max(delay, 0.0f), 0});
    // Only an entry that became the front changes what is shown; one queued behind another leaves
    // the pose as it is.
    if (q.size() == 1) pose();
}

// Bones that only this track keyed return to their setup values, because pose starts from those on
// each call.
void SkeletonNode::clearTrack(int track)
{
    m_tracks.erase(track);
    pose();
}

void SkeletonNode::clearTracks()
{
    m_tracks.clear();
    pose();
}

std::string SkeletonNode::getCurrentAnimation(int track) const
{
    auto it = m_tracks.find(track);
    return it == m_tracks.end() || it->second.empty() ? "" : it->second.front().animation->name;
}

float SkeletonNode::getTrackTime(int track) const
{
    auto it = m_tracks.find(track);
    if (it == m_tracks.end() || it->second.empty()) return 0;
    const TrackEntry& e = it->second.front();
    const float d = e.animation->duration;
    // A duration of 0 is answered before fmod, which would give NaN for it. With a duration of 2
    // and 5 seconds elapsed, a looping entry reports 1 and a non-looping one 2; pose derives its
    // time by the same rule.
    if (d <= 0) return 0;
    return e.loop ? std::fmod(e.elapsed, d) : std::min(e.elapsed, d);
}

bool SkeletonNode::setSkin(const std::string& name)
{
    if (!hasSkin(name)) {
        serviceLog("SKELETON: no skin \"%s\"\n", name.c_str());
        return false;
    }
    m_skin = name;
    // Skins affect only which attachments the slots show, so the bone transforms from the last
    // pose can be used again.
    placeSlots();
    return true;
}

// Fires the events in the span after from, up to and including to. Leaving out from keeps an event
// that falls exactly on the border of two advances from firing twice. Both times are unwrapped, so
// a finished non-looping animation has its events behind it and does not repeat them.
void SkeletonNode::fireEvents(int track, const TrackEntry& e, float from, float to)
{
    const SkeletonAnimation& a = *e.animation;
    if (a.events.empty() || to <= from) return;
    int fired = 0;
    const float d = a.duration;
    if (!e.loop || d <= 0) {
        for (const SkeletonEventKey& k : a.events)
            if (k.time > from && k.time <= to && m_listener) m_listener(track, k.name);
        return;
    }
    // Every pass through the loop that (from, to] touches.
    for (float base = std::floor(from / d) * d; base <= to && fired < kMaxEventsPerAdvance; base += d)
        for (const SkeletonEventKey& k : a.events) {
            const float t = base + k.time;
            if (t > from && t <= to && fired++ < kMaxEventsPerAdvance && m_listener) m_listener(track, k.name);
        }
}

void SkeletonNode::advance(float dt)
{
    // Elapsed time must not run backwards or become NaN, so a negative or non-finite step counts
    // as 0: no event fires for it, and the pose is still refreshed.
    if (dt < 0 || !std::isfinite(dt)) dt = 0;
    for (auto& [track, q] : m_tracks) {
        float left = dt;
        while (!q.empty()) {
            TrackEntry& e = q.front();
            const float before = e.elapsed;
            e.elapsed += left;
            fireEvents(track, e, before, e.elapsed);
            // The last entry stays on the track after it ends, so a non-looping animation keeps
            // holding its final pose.
            if (q.size() < 2) break;
            // The next entry starts its delay after this one has played once.
            const float startAt = e.animation->duration + q[1].delay;
            if (e.elapsed < startAt) break;
            // The time past the handover goes to the next entry, so no time is lost and a long
            // step can pass through several entries. With a duration of 1, a delay of 0.5 and
            // elapsed going from 1.4 to 1.7, the next entry begins with 0.2. This has to be
            // computed before pop_front, which destroys the entry e refers to.
            left = e.elapsed - startAt;
            q.pop_front();
            q.front().elapsed = 0;
            if (left <= 0) break;
        }
    }
    pose();
}

// Recomputes all bones from setup values and current track times. Nothing carries over from the
// previous pose, so calling it again without a time change gives the same result.
void SkeletonNode::pose()
{
    struct Local {
        float x, y, r, sx, sy;
    };
    std::vector<Local> locals;
    for (const SkeletonBoneData& b : m_data.bones) locals.push_back({b.x, b.y, b.rotation, b.scaleX, b.scaleY});
    for (const auto& [track, q] : m_tracks) {
        if (q.empty()) continue;
        const TrackEntry& e = q.front();
        const float d = e.animation->duration;
        const float t = d <= 0 ? 0 : e.loop ? std::fmod(e.elapsed, d) : std::min(e.elapsed, d);
        for (const auto& [bone, tl] : e.animation->bones) {
            const SkeletonBoneData& setup = m_data.bones[size_t(bone)];
            Local& l = locals[size_t(bone)];
            // Tracks override each other per timeline: an empty one leaves what a lower track set.
            // Values start from setup, not from l, so they replace and do not add up: with setup x
            // 10, a lower track at +5 and a higher one at +2 give 12, not 17.
            if (!tl.translate.empty()) {
                const auto [x, y] = sample(tl.translate, t);
                l.x = setup.x + x;
                l.y = setup.y + y;
            }
            // Angles are interpolated as plain numbers, not along the shorter way round: keys of
            // 170 and -170 turn the bone back through 0, a turn of 340 degrees.
            if (!tl.rotate.empty()) l.r = setup.rotation + sample(tl.rotate, t).first;
            if (!tl.scale.empty()) {
                const auto [x, y] = sample(tl.scale, t);
                l.sx = setup.scaleX * x;
                l.sy = setup.scaleY * y;
            }
        }
    }
    m_world.resize(m_data.bones.size());
    for (size_t i = 0; i < m_data.bones.size(); ++i) {
        const Local& l = locals[i];
        const AffineTransform m = local(l.x, l.y, l.r, l.sx, l.sy);
        const int p = m_data.bones[i].parent;
        // Reading the parent's entry works because the reader stores parents before children, so
        // that entry already belongs to this pose.
        m_world[i] = p < 0 ? m : m.concat(m_world[size_t(p)]);
    }
    placeSlots();
}

const SkeletonAttachment* SkeletonNode::attachmentFor(size_t slot) const
{
    const SkeletonSlotData& s = m_data.slots[slot];
    if (s.attachment.empty()) return nullptr;
    // The fallback is made slot by slot, so a skin needs to list only the attachments in which it
    // differs from "default". The pointer returned leads into m_data.
    for (const std::string& skinName : {m_skin, std::string("default")}) {
        auto skin = m_data.skins.find(skinName);
        if (skin == m_data.skins.end()) continue;
        auto forSlot = skin->second.find(s.name);
        if (forSlot == skin->second.end()) continue;
        auto att = forSlot->second.find(s.attachment);
        if (att != forSlot->second.end()) return &att->second;
    }
    return nullptr;
}

// m_slotShown remembers the outcome for each slot: "" before the first lookup, the region name
// once its frame is on the sprite, or "?" plus the region if no frame was found. A frame is looked
// up only when this differs from the wanted region.
void SkeletonNode::placeSlots()
{
    for (size_t i = 0; i < m_data.slots.size(); ++i) {
        const SkeletonAttachment* att = attachmentFor(i);
        Sprite*& sprite = m_slotSprites[i];
        if (!att) {
            if (sprite) sprite->setVisible(false);
            continue;
        }
        if (m_slotShown[i] != att->region) {
            SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(att->region);
            if (!frame) {
                // The "?" entry never equals the plain region name, so the lookup is repeated at
                // each placing and the slot appears once its atlas is loaded, while the log line
                // is written only the first time.
                if (m_slotShown[i] != "?" + att->region)
                    serviceLog("SKELETON: slot \"%s\": region \"%s\" is in no loaded atlas; not drawn\n",
                               m_data.slots[i].name.c_str(), att->region.c_str());
                m_slotShown[i] = "?" + att->region;
                if (sprite) sprite->setVisible(false);
                continue;
            }
            if (!sprite) {
                sprite = Sprite::createWithSpriteFrame(frame);
                // The slot index serves as the z-order, so later slots are drawn over earlier
                // ones. The node's child list keeps the sprite alive; m_slotSprites holds just a
                // plain pointer.
                addChild(sprite, int(i));
            } else {
                sprite->setSpriteFrame(frame);
            }
            m_slotShown[i] = att->region;
        }
        if (!sprite) continue;
        const AffineTransform m =
            local(att->x, att->y, att->rotation, att->scaleX, att->scaleY).concat(m_world[size_t(m_data.slots[i].bone)]);
        // Splits the matrix into the rotation and scales a sprite accepts. Scales of 2 and 3
        // turned by 90 degrees give a = 0, b = 2, c = -3, d = 0, so sx is 2, the angle 90 and the
        // determinant 6 / 2 = 3 is the y scale. The determinant keeps its sign, so a mirrored bone
        // gives a negative y scale; sx of 0 is handled apart to avoid dividing by it.
        const float sx = std::sqrt(m.a * m.a + m.b * m.b);
        sprite->setVisible(true);
        sprite->setPosition(m.tx, m.ty);
        sprite->setRotation(-std::atan2(m.b, m.a) * 180 / kPi);  // the node turns clockwise
        sprite->setScaleX(sx);
        sprite->setScaleY(sx > 0 ? (m.a * m.d - m.b * m.c) / sx : 0);
    }
}

AffineTransform SkeletonNode::getBoneWorld(const std::string& name) const
{
    const int i = m_data.boneIndex(name);
    // The size test covers a call before the first pose, when m_world is still empty. Otherwise
    // the result is the transform from the latest pose.
    return i < 0 || size_t(i) >= m_world.size() ? AffineTransform() : m_world[size_t(i)];
}

Sprite* SkeletonNode::getSlotSprite(const std::string& slot) const
{
    // A slot's sprite is kept and hidden when it has nothing to show, so the visibility test is
    // needed as well as the null test.
    for (size_t i = 0; i < m_data.slots.size(); ++i)
        if (m_data.slots[i].name == slot)
            return m_slotSprites[i] && m_slotSprites[i]->isVisible() ? m_slotSprites[i] : nullptr;
    return nullptr;
}

} // namespace eng
