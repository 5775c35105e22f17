// SpriteFrameCache: named frames and the atlas files (formats 0, 1 and 2) that define them.
#include "engine/core/SpriteFrameCache.h"

#include "engine/core/Plist.h"
#include "engine/core/TextureCache.h"
#include "engine/services/ServiceLog.h"

#include <cmath>
#include <memory>

namespace eng {

namespace {
// Keeps sprite frames by name and fills that map from atlas property lists. Loading a file parses
// it, offers it to the atlas hook, settles the texture and lets addSpriteFramesWithDictionary turn
// entries into frames through frameFromDictionary. m_framesOfFile remembers which names an atlas
// contributed so they can be removed together, and m_loadedFiles makes repeated loads do nothing
// until a removal clears the mark. The single instance is created on first use and again after
// destroyInstance.
std::unique_ptr<SpriteFrameCache>& instanceSlot() {
    static std::unique_ptr<SpriteFrameCache> s;
    return s;
}

// Keeps the trailing slash so a file name can be appended directly: "ui/menu.plist" gives "ui/",
// and "menu.plist" gives an empty string.
std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string replaceExtension(const std::string& path, const std::string& ext) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder name, so "v1.2/menu" becomes "v1.2/menu.png"
    // and does not lose part of its path.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ext;
    return path.substr(0, dot) + ext;
}

bool readRect(const Value& v, Rect& out) { return v.getType() == Value::Type::STRING && Plist::parseRect(v.asString(), out); }
bool readPoint(const Value& v, Vec2& out) { return v.getType() == Value::Type::STRING && Plist::parsePoint(v.asString(), out); }
} // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    auto& s = instanceSlot();
    if (!s) s.reset(new SpriteFrameCache());
    return s.get();
}

void SpriteFrameCache::destroyInstance() { instanceSlot().reset(); }

bool SpriteFrameCache::frameFromDictionary(const ValueMap& entry, int format, Texture* texture,
                                           RefPtr<SpriteFrame>& out, std::string* error) {
    // Missing keys yield the shared null value, so the readers below can test presence and type
    // without a separate lookup.
    auto get = [&](const char* key) -> const Value& {
        auto it = entry.find(key);
        return it == entry.end() ? Value::Null : it->second;
    };
    auto fail = [&](const std::string& what) {
        if (error) *error = what;
        return false;
    };
    Rect rect;
    Vec2 offset;
    Size source;
    bool rotated = false;
    if (format == 0) {
        // The four rectangle values are required, as numbers or as strings; offsets and original
        // size are read without such a check.
        for (const char* k : {"x", "y", "width", "height"})
            if (!get(k).isNumber() && get(k).getType() != Value::Type::STRING) return fail(std::string("missing \"") + k + "\"");
        rect = {get("x").asFloat(), get("y").asFloat(), get("width").asFloat(), get("height").asFloat()};
        offset = {get("offsetX").asFloat(), get("offsetY").asFloat()};
        // The sign of the original size is dropped, and when both sides are zero the picture
        // counts as untrimmed.
        source = {std::fabs(get("originalWidth").asFloat()), std::fabs(get("originalHeight").asFloat())};
        if (source.width == 0 && source.height == 0) source = rect.size;
    } else if (format == 1 || format == 2) {
        if (!readRect(get("frame"), rect)) return fail("missing or malformed \"frame\"");
        // An absent offset is accepted, but one that is present and unreadable rejects the entry;
        // the same holds for the source size, which falls back to the frame's size.
        if (!get("offset").isNull() && !readPoint(get("offset"), offset)) return fail("malformed \"offset\"");
        Vec2 s;
        if (get("sourceSize").isNull()) s = {rect.size.width, rect.size.height};
        else if (!readPoint(get("sourceSize"), s)) return fail("malformed \"sourceSize\"");
        source = {s.x, s.y};
        // Only format 2 reads the rotation flag; in formats 0 and 1 it stays false.
        if (format == 2) rotated = get("rotated").asBool();
    } else {
        return fail("format " + std::to_string(format) + " is not supported");
    }
    if (rect.size.width < 0 || rect.size.height < 0) return fail("negative frame size");
    // The output is written only here, so a rejected entry leaves the caller's pointer as it was.
    out = SpriteFrame::createWithTexture(texture, rect, rotated, offset, source);
    return true;
}

int SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& content, Texture* texture,
                                                    const std::string& source) {
    // The placeholder is for log lines only; the real, possibly empty source decides further down
    // whether names are recorded.
    const std::string where = source.empty() ? std::string("<atlas>") : source;
    auto metaIt = content.find("metadata");
    // An atlas without metadata is read as format 0.
    int format = 0;
    if (metaIt != content.end()) format = metaIt->second["format"].asInt();
    if (format < 0 || format > 2) {
        serviceLog("ATLAS: %s: metadata format %d is not supported (0, 1 or 2); frames skipped\n", where.c_str(), format);
        return 0;
    }
    auto framesIt = content.find("frames");
    if (framesIt == content.end() || framesIt->second.getType() != Value::Type::MAP) return 0;
    int added = 0;
    for (const auto& [name, entry] : framesIt->second.asValueMap()) {
        // The first definition of a name wins. A skipped name is neither counted nor recorded for
        // this atlas, so removing this atlas later does not drop a frame that another one
        // supplied.
        if (m_frames.count(name)) continue;
        if (entry.getType() != Value::Type::MAP) {
            serviceLog("ATLAS: %s: frame \"%s\" is not a dictionary; skipped\n", where.c_str(), name.c_str());
            continue;
        }
        RefPtr<SpriteFrame> frame;
        std::string err;
        if (!frameFromDictionary(entry.asValueMap(), format, texture, frame, &err)) {
            serviceLog("ATLAS: %s: frame \"%s\": %s; skipped\n", where.c_str(), name.c_str(), err.c_str());
            continue;
        }
        m_frames[name] = frame;
        if (!source.empty()) m_framesOfFile[source].insert(name);
        ++added;
    }
    return added;
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) { addSpriteFramesWithFile(plist, std::string()); }

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    ValueMap content;
    std::string err;
    // Parsing comes before the loaded check because the hook is given the content on each request,
    // even for an atlas that is already loaded.
    const bool readOk = Plist::readFile(plist, content, &err);
    // When the hook takes over, this method does not mark the atlas as loaded, so the next request
    // reaches the hook again.
    if (m_hook && m_hook(plist, textureFile, content)) return;
    if (m_loadedFiles.count(plist)) return;
    // A read error is reported only once the hook has declined, since the hook may serve an atlas
    // whose file cannot be read.
    if (!readOk) {
        serviceLog("ATLAS: %s: %s\n", plist.c_str(), err.c_str());
        return;
    }
    std::string texPath = textureFile;
    if (texPath.empty()) {
        auto meta = content.find("metadata");
        if (meta != content.end()) {
            std::string name = meta->second["textureFileName"].asString();
            if (!name.empty()) texPath = directoryOf(plist) + name;
        }
    }
    if (texPath.empty()) texPath = replaceExtension(plist, ".png");
    Texture* tex = TextureCache::getInstance()->addImage(texPath);
    if (!tex) {
        serviceLog("ATLAS: %s: texture \"%s\" cannot be loaded; no frames added\n", plist.c_str(), texPath.c_str());
        // Returning before the file is marked as loaded lets a later call try again.
        return;
    }
    addSpriteFramesWithDictionary(content, tex, plist);
    // The mark is set even if no frame was added, for instance because the names were taken or the
    // format is unsupported.
    m_loadedFiles.insert(plist);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture* texture) {
    ValueMap content;
    std::string err;
    const bool readOk = Plist::readFile(plist, content, &err);
    if (m_hook && m_hook(plist, texture ? TextureCache::getInstance()->getTextureFilePath(texture) : std::string(), content))
        return;
    if (m_loadedFiles.count(plist)) return;
    if (!readOk) {
        serviceLog("ATLAS: %s: %s\n", plist.c_str(), err.c_str());
        return;
    }
    // Without a texture the file form takes over and works out the picture from metadata or the
    // atlas name.
    if (!texture) {
        addSpriteFramesWithFile(plist, std::string());
        return;
    }
    addSpriteFramesWithDictionary(content, texture, plist);
    m_loadedFiles.insert(plist);
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const { return m_loadedFiles.count(plist) != 0; }

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // The name is not recorded under an atlas here.
    m_frames[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = m_frames.find(name);
    return it == m_frames.end() ? nullptr : it->second.get();
}

SpriteFrame* SpriteFrameCache::findSpriteFrame(const std::string& name) {
    if (SpriteFrame* f = getSpriteFrameByName(name)) return f;
    if (!m_missHook || name.empty()) return nullptr;
    // The hook returns nothing, so its success shows only in the second lookup.
    m_missHook(name);
    return getSpriteFrameByName(name);
}

// The atlas that supplied the frame stays marked as loaded, so requesting it again does not bring
// this frame back.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { m_frames.erase(name); }

void SpriteFrameCache::removeSpriteFrames() {
    m_frames.clear();
    m_framesOfFile.clear();
    m_loadedFiles.clear();
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = m_framesOfFile.find(plist);
    if (it != m_framesOfFile.end()) {
        for (const std::string& n : it->second) m_frames.erase(n);
        m_framesOfFile.erase(it);
    }
    m_loadedFiles.erase(plist);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    bool removed = false;
    for (auto it = m_frames.begin(); it != m_frames.end();) {
        // A count of 1 is the map's own reference. A frame held by someone else, or with its
        // autorelease still pending, counts higher and stays.
        if (it->second->getReferenceCount() == 1) {
            it = m_frames.erase(it);
            removed = true;
        } else
            ++it;
    }
    // Atlases that lost frames may be loaded again to restore them.
    if (removed) m_loadedFiles.clear();
}

} // namespace eng
