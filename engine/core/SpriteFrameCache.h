// Named sprite frames and the atlases (property lists) that define them.
//
// Atlas files: a dictionary with "frames" (name -> frame dictionary) and "metadata" ("format",
// "textureFileName"). Formats: 0 ("x", "y", "width", "height", "offsetX", "offsetY",
// "originalWidth", "originalHeight"), 1 ("frame", "offset", "sourceSize") and 2 (format 1 plus
// "rotated"). Other formats are logged and skipped.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/SpriteFrame.h"
#include "engine/core/Value.h"

#include <functional>
#include <map>
#include <set>
#include <string>

namespace eng {

class Texture;

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // Called for every atlas file loaded through addSpriteFramesWithFile (either form), before the
    // cache does anything with it: `plist` as the caller gave it, `textureFile` the explicit
    // texture name ("" when none was given) and `content` the parsed file (empty when it could not
    // be read). Returning true means the hook took care of the atlas (it adds the frames itself,
    // e.g. through addSpriteFramesWithDictionary or addSpriteFrame) and the cache does nothing more.
    using AtlasLoadHook =
        std::function<bool(const std::string& plist, const std::string& textureFile, const ValueMap& content)>;
    void setAtlasLoadHook(AtlasLoadHook hook) { m_hook = std::move(hook); }
    const AtlasLoadHook& getAtlasLoadHook() const { return m_hook; }

    // Called when a picture asked for by file name is neither a file nor a known frame (once per
    // ask, before giving up): the hook may load the atlas that holds a frame of that name, so that
    // a picture moved from a file of its own into an atlas keeps resolving under its name.
    using FrameMissHook = std::function<void(const std::string& name)>;
    void setFrameMissHook(FrameMissHook hook) { m_missHook = std::move(hook); }

    // Loads an atlas: the texture is `textureFile` when given, else metadata "textureFileName"
    // (relative to the atlas' folder), else the atlas name with ".png" for its extension.
    // Frames that already exist are kept. An atlas is read once (isSpriteFramesWithFileLoaded).
    void addSpriteFramesWithFile(const std::string& plist);
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    void addSpriteFramesWithFile(const std::string& plist, Texture* texture);
    // The cache's own loader (no hook): creates the frames of an already parsed atlas.
    // `source` names the atlas in log lines. Returns the number of frames added.
    int addSpriteFramesWithDictionary(const ValueMap& content, Texture* texture, const std::string& source = "");
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    // Adds or replaces one frame.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null when absent (no log: callers fall back to image files).
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool hasSpriteFrame(const std::string& name) const { return m_frames.count(name) != 0; }
    // The frame of that name, asking the miss hook to load it when it is not known yet; null when
    // it is still absent.
    SpriteFrame* findSpriteFrame(const std::string& name);
    size_t getSpriteFrameCount() const { return m_frames.size(); }

    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFrames();
    void removeSpriteFramesFromFile(const std::string& plist);
    // Drops frames that only the cache still holds.
    void removeUnusedSpriteFrames();

    // Reads one frame entry of an atlas in the given format into a frame for `texture`; false (with
    // `error` set) for a malformed entry.
    static bool frameFromDictionary(const ValueMap& entry, int format, Texture* texture, RefPtr<SpriteFrame>& out,
                                    std::string* error = nullptr);

private:
    SpriteFrameCache() = default;

    std::map<std::string, RefPtr<SpriteFrame>> m_frames;
    std::map<std::string, std::set<std::string>> m_framesOfFile;  // atlas -> frame names it added
    std::set<std::string> m_loadedFiles;
    AtlasLoadHook m_hook;
    FrameMissHook m_missHook;
};

} // namespace eng
